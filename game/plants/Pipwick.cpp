/*
 * Turns the controller's ticks into projectile shots by way of the animator. TickAttack only sets
 * animation state; the "OnShootEvent" animation event later computes the velocity and sends it
 * through FireOp, and FireLocal plays the effects and launches the projectile. The target is read
 * again at the event, so a shot follows where the zombie is then, or goes straight ahead if it was
 * lost.
 */
#include "game/plants/Pipwick.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/fx/ParticleSystem.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantRules.h"
#include "game/plants/PlantShot.h"
#include "game/projectiles/PeaProjectile.h"

namespace hw {

namespace {
constexpr float kMuzzleEffectSeconds = 2.5f;

bool IsFiniteVector(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

void Pipwick::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  FireOp::Receive<&Pipwick::Fire_RPC>(GetComponent<NetworkView>(), this);
  RegisterAnimationEvent("OnShootEvent", [this] { OnShootEvent(); });
}

void Pipwick::TickAttack() {
  if (!behaviour || !behaviour->CanFire(firePoint.get()) || world().time().time < nextFireTime) return;
  Animator* animator = behaviour->PlantAnimator();
  // Tested before isTwinshot, so gatling wins if both are set. It returns without touching
  // nextFireTime, so fireRate has no effect on this variant.
  if (isGatling) {
    // The firing loop's own events fire the shots; the plant's idle turns it off.
    if (animator) animator->SetInteger("Idle", 1);
    return;
  }
  if (isTwinshot) {
    StartCoroutine(TwinshotShoot());
  } else {
    log().Info("CanFire");
    SetAnimatorTrigger(animator, "Shoot");
  }
  // The wait counts from the first shot of a pair: with a fireRate of 1.5, triggers at 10.0 and
  // 10.25 are followed by the next pair from 11.5.
  nextFireTime = world().time().time + (isHaveRandomFireRate ? world().random().Range(fireRateMin, fireRateMax) : fireRate);
}

Routine Pipwick::TwinshotShoot() {
  SetAnimatorTrigger(behaviour ? behaviour->PlantAnimator() : nullptr, "Shoot");
  co_await WaitForSeconds(kTwinshotGap);
  // Looks behaviour up again because it may have gone during the wait. The target is not checked
  // again, so the second shot comes even if the first one killed it.
  SetAnimatorTrigger(behaviour ? behaviour->PlantAnimator() : nullptr, "Shoot");
}

void Pipwick::OnShootEvent() {
  if (IsOtherClient(world())) return;
  // Computed once, where the plant decides, so every client flies the same shot.
  const Vector3 velocity = CalculateFireDirection(behaviour ? behaviour->CurrentTarget() : nullptr) * fireForce;
  FireOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { FireLocal(velocity); }, velocity);
}

Vector3 Pipwick::CalculateFireDirection(const Transform* target) {
  if (!firePoint) return Vector3::forward();
  if (!target) return firePoint->forward();
  const Vector3 aim = LiftedAim(target->position() - firePoint->position(), baseAddToShot, addMultipiller);
  // Normalising after the spray lets it bend the direction without changing the speed, which stays
  // at fireForce. A randomSpray of 0 adds nothing.
  return (aim + world().random().insideUnitSphere() * randomSpray).normalized();
}

void Pipwick::Fire_RPC(Vector3 velocity) {
  // One NaN or infinite component is enough to drop the whole shot before it reaches a projectile.
  if (!IsFiniteVector(velocity)) {
    log().Warning("Fire_RPC refused: the velocity is not a number");
    return;
  }
  FireLocal(velocity);
}

void Pipwick::FireLocal(Vector3 finalVelocity) {
  if (behaviour) {
    behaviour->PlayRandomSoundEffect(shootSounds);
    behaviour->PlayRandomSoundEffectDistant(shootSoundsDistant);
  }
  if (isTR && myParticles) {
    myParticles->Play();
  } else if (!shootParticles.empty() && shootParticlesPos && world().HasTemplate(shootParticles)) {
    GameObject* fx = world().Instantiate(shootParticles, shootParticlesPos->position(), shootParticlesPos->rotation());
    world().Destroy(fx, kMuzzleEffectSeconds);
  }
  if (!firePoint) return;
  RecordPlantAttack(*this, isGatling ? "gatling" : (isTwinshot ? "twinshot" : "pea"), behaviour.get());
  PeaProjectile* shot = FirePlantProjectile(*this, peaProjectilePrefab, *firePoint, finalVelocity);
  if (!shot) return;
  const IsMinePottedPlantReward* owner = behaviour ? behaviour->isMinePottedPlantReward.get() : nullptr;
  shot->SetParameters(minDamage, maxDamage, maxEffectiveDistance, fireForce, projectileLifetime, owner && owner->isMyNPC);
  // When playing alone, the projectile keeps the dealer ID it was created with.
  if (!IsAlone(world()) && behaviour) shot->damageDealerID = behaviour->DamageDealerID();
}

}  // namespace hw
