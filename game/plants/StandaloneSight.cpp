/*
 * Finds a zombie to aim at and turns a pivot towards a point. Neither function keeps state: the
 * caller holds lastRotation and lastTurnTime and must pass the same variables on each call.
 */
#include "game/plants/StandaloneSight.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/Presentation.h"

namespace hw {

Transform* NearestVisibleZombie(World& world, Vector3 from, float radius, unsigned zombieMask, unsigned obstacleMask) {
  Transform* best = nullptr;
  float bestDistance = 0.0f;
  for (Collider* c : Physics::OverlapSphere(world, from, radius, zombieMask)) {
    GameObject* g = c->gameObject();
    if (!g->CompareTag("Zombie")) continue;
    const Vector3 to = g->transform()->position() - from;
    const float d = to.magnitude();
    // The cheap distance test comes first, so no ray is cast for a zombie that could not win.
    if (best && d >= bestDistance) continue;
    if (d > 0.0f && Physics::Raycast(world, from, to / d, radius, obstacleMask)) continue;
    best = g->transform();
    bestDistance = d;
  }
  return best;
}

void TurnPivotTowards(World& world, Transform* pivot, Vector3 aim, float rate, Animator* animator, Quaternion& lastRotation,
                      float& lastTurnTime, float turnDegrees, float hold) {
  if (!pivot) return;
  Vector3 flat = aim - pivot->position();
  flat.y = 0.0f;
  // An aim straight above or below leaves no level direction, so the pivot keeps its rotation.
  if (flat.sqrMagnitude() > 0.0f) {
    pivot->SetRotation(Quaternion::Slerp(pivot->rotation(), Quaternion::LookRotation(flat), rate * world.time().deltaTime));
  }
  const float now = world.time().time;
  // Compares with the rotation at the end of the previous call. Small turns do not clear the flag
  // until `hold` has run out, which keeps the animation from flickering.
  if (Quaternion::Angle(pivot->rotation(), lastRotation) > turnDegrees) {
    SetAnimatorBool(animator, "IsTurning", true);
    lastTurnTime = now;
  } else if (now - lastTurnTime > hold) {
    SetAnimatorBool(animator, "IsTurning", false);
  }
  lastRotation = pivot->rotation();
}

}  // namespace hw
