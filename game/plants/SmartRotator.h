#pragma once
// A look-around rotator for objects that do not fight: it turns towards the
// nearest visible zombie, now and then towards a hero, and otherwise swings
// idly. It runs on each client and sends nothing.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class GameObject;
class Transform;

class SmartRotator : public Component {
 public:
  float rotationSpeed = 5.0f;
  float checkInterval = 0.3f;
  float playerCheckChance = 0.2f;
  unsigned obstacleLayers = 0;
  float maxDetectionDistance = 50.0f;
  Vector2 verticalLimits{-60.0f, 60.0f};
  Vector2 horizontalLimits{-120.0f, 120.0f};
  Vector3 rotationOffset;
  float idleRotationTime = 3.0f;
  float idleAngleChange = 30.0f;
  bool debugMode = true;

  Ref<Transform> currentTarget;
  float nextCheckTime = 0.0f;
  float nextIdleTime = 0.0f;
  Quaternion targetRotation = Quaternion::identity();
  Quaternion initialRotation = Quaternion::identity();
  std::vector<Ref<GameObject>> visibleTargets;

  void Start() override;
  void Update() override;

  bool IsVisible(const GameObject& g) const;
  void RefreshTarget();
  /// The rotation the rotator turns to for `target` (a hero or a zombie).
  Quaternion TargetRotationFor(const Transform& target, bool isHero) const;
  void IdleSwing();
};

}  // namespace hw
