#pragma once
// A shell of the arcing turret: it flies the arc that rises `apexHeight`
// above its start and lands on its destination after `flightTime`, explodes
// where it lands or where its path meets an obstacle, and hurts the zombies in
// `splashRadius` (the master's copy, or the lone client's, deals the damage).
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "game/plants/PlantRules.h"

namespace hw {

class Collider;
class Transform;

class CanelashArcProjectile : public Component {
 public:
  float damage = 15.0f;
  float splashRadius = 2.5f;
  unsigned hittableMask = 0;
  unsigned obstacleMask = 0;
  std::string explosionVfx;

  // ---- Flight ----
  Vector3 startPos;
  Vector3 targetPos;
  float flightTime = 0.0f;
  float apexHeight = 0.0f;
  float gravity = 0.0f;
  float vy0 = 0.0f;
  Vector3 horizontalVelocity;
  float elapsed = 0.0f;
  bool exploded = false;
  bool inFlight = false;

  void Launch(const Transform& firePoint, Vector3 destination, float desiredApexHeight, float desiredFlightTime);
  void Update() override;
  void OnTriggerEnter(Collider* other) override;
  /// Returns how many zombies the blast reached.
  int Explode(Vector3 point);

 private:
  ArcFlight arc_;
};

}  // namespace hw
