#pragma once
// The arcing turret: it lobs volleys of `projectilesPerVolley` shells, 0.08 s
// apart, around the nearest unhidden thing on `zombieMask`, then recharges.
// Every client runs its own copy and flies its own shells.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace hw {

class Transform;

class CanelashTurret : public Component {
 public:
  static constexpr float kShellGap = 0.08f;

  float detectionRadius = 15.0f;
  unsigned zombieMask = 0;
  unsigned obstacleMask = 0;
  Ref<Transform> firePoint;
  std::string projectilePrefab;
  int projectilesPerVolley = 4;
  float spreadRadius = 1.5f;
  float apexHeight = 6.0f;
  float flightTime = 1.2f;
  float rechargeTime = 3.0f;
  bool isRecharging = false;

  void Update() override;
  /// The nearest unhidden target's position, by the centre of its bounds.
  bool FindTarget(Vector3& out) const;

 private:
  Routine Volley(Vector3 aim);
};

}  // namespace hw
