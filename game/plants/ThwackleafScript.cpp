/*
 * Picks the nearest visible zombie each frame, turns the pivot towards it and, once the cooldown
 * is over and the zombie is in reach, starts a punch that runs on as a coroutine. Punch sets
 * isPunching and nextAttackTime, and Update reads both, so one plant's punches do not overlap. The
 * chosen target only triggers the punch: the damage goes to whatever stands around the fist when
 * the blow lands.
 */
#include "game/plants/ThwackleafScript.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/common/Presentation.h"
#include "game/plants/StandaloneSight.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

namespace {
constexpr float kTurnDegrees = 3.0f;
constexpr float kTurnHold = 0.2f;
constexpr float kWindUp = 0.2f;
constexpr float kRecover = 0.5f;
}  // namespace

void ThwackleafScript::Start() {
  SetAnimatorTrigger(plantAnimator, "Spawn");
  PlayRandomClip(audioSource, spawnSounds, world().random());
  if (horizontalPivot) lastRotation = horizontalPivot->rotation();
}

bool ThwackleafScript::InPunchReach(Vector3 toTarget) const {
  const Vector3 facing = horizontalPivot ? horizontalPivot->forward() : transform()->forward();
  return toTarget.magnitude() <= attackRange && Vector3::Angle(facing, toTarget) <= attackArc / 2.0f;
}

void ThwackleafScript::FindTarget() {
  currentTarget = NearestVisibleZombie(world(), transform()->position(), detectionRadius, zombieMask, obstacleMask);
}

void ThwackleafScript::Update() {
  FindTarget();
  if (!currentTarget) {
    SetAnimatorBool(plantAnimator, "IsTurning", false);
    return;
  }
  TurnPivotTowards(world(), horizontalPivot.get(), currentTarget->position(), rotationSpeed, plantAnimator.get(), lastRotation,
                   lastTurnTime, kTurnDegrees, kTurnHold);
  const float now = world().time().time;
  if (!isPunching && now >= nextAttackTime && InPunchReach(currentTarget->position() - transform()->position())) {
    StartCoroutine(Punch());
  }
}

Routine ThwackleafScript::Punch() {
  isPunching = true;
  // The cooldown runs from the start of the punch. At a rate of 1.5, the 0.2 wind-up and 0.5
  // recovery leave 0.8 seconds idle; at a rate below 0.7, isPunching is what holds back the next
  // punch.
  nextAttackTime = world().time().time + world().random().Range(minAttackRate, maxAttackRate);
  const bool left = world().random().Unit01Exclusive() > 0.5f;
  SetAnimatorTrigger(plantAnimator, "Punch0");
  co_await WaitForSeconds(kWindUp);
  PlayRandomClip(audioSource, punchSounds, world().random());
  if (attackParticles) attackParticles->Play();
  // The punch lands on the zombies around the fist, dealt once, by the deciding copy.
  Transform* fist = left ? leftFist.get() : rightFist.get();
  if (!IsOtherClient(world())) {
    // Read after the wind-up, so the sphere sits where the fist is now. Without a fist it is
    // centred on the plant and uses attackRange.
    const Vector3 at = fist ? fist->position() : transform()->position();
    const float reach = fist ? fistAttackRadius : attackRange;
    std::vector<ZombieHealth*> struck;
    for (Collider* c : Physics::OverlapSphere(world(), at, reach, zombieMask)) {
      auto* z = c->gameObject()->GetComponentInParent<ZombieHealth>();
      // Several colliders can lead to the same ZombieHealth, so the list keeps one punch from
      // hurting a zombie twice.
      if (!z || std::find(struck.begin(), struck.end(), z) != struck.end()) continue;
      struck.push_back(z);
      z->TakeDamage(attackDamage, at, kNoDamageDealer);
    }
  }
  co_await WaitForSeconds(kRecover);
  isPunching = false;
}

}  // namespace hw
