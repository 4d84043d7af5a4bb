#pragma once
// A trauma-based shake on a camera object: blasts add trauma and a kick away
// from their source; each frame the shake takes off exactly what it added the
// frame before and adds a new noise offset, so it never drifts.
#include <optional>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

class Camera;

class CameraShake : public Component {
 public:
  float maxPositionOffset = 0.6f;
  float maxRotationOffset = 3.0f;  ///< Degrees of roll.
  float frequency = 25.0f;
  float recoverySpeed = 1.5f;      ///< Trauma lost per second. [Limit: >= 0]
  float traumaExponent = 2.0f;
  float kickStrength = 0.5f;
  float kickDecaySpeed = 6.0f;     ///< Kick lost per second. [Limit: >= 0]
  float fastLayerFrequencyMultiplier = 3.3f;
  float fastLayerWeight = 0.35f;   ///< [Limit: 0..1] read clamped.
  bool useFovPunch = false;
  Ref<Camera> targetCamera;        ///< The object's own camera when empty.
  float maxFovPunch = 6.0f;        ///< Degrees of field of view.

  void Awake() override;
  void LateUpdate() override;

  /// Adds shake; with a source the kick pushes away from it.
  void AddTrauma(float amount, std::optional<Vector3> explosionWorldPos = std::nullopt);
  /// Ends the shake at once, leaving the last offsets where they are.
  void StopShake();

  float trauma() const { return _trauma; }
  float kickAmount() const { return _kickAmount; }
  Vector3 kickDirection() const { return _kickDirection; }
  Vector3 lastPositionOffset() const { return _lastPositionOffset; }

 private:
  void UndoLastOffsets();
  void Decay(float dt);
  void ApplyOffsets(Vector3 position, Quaternion rotation, float fov);
  float Channel(float seed, float t1, float t2) const;

  float _trauma = 0.0f;      ///< [Limit: 0..1]
  float _kickAmount = 0.0f;  ///< [Limit: 0..1]
  Vector3 _kickDirection;    ///< Local space.
  float _baseFov = 60.0f;
  Vector3 _lastPositionOffset;
  Quaternion _lastRotationOffset = Quaternion::identity();
  float _lastFovOffset = 0.0f;
  float _seedX = 0.0f, _seedY = 0.0f, _seedZ = 0.0f, _seedRot = 0.0f;
};

}  // namespace hw
