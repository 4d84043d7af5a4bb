/*
 * Swings at a nearby target and hurts one zombie per swing, in two separate steps. TickAttack
 * checks cooldown and reach and starts the attack effects; the damage waits for the animation
 * event, which leads to ExecuteMeleeDamage. That method searches the radius afresh instead of
 * using the target that started the swing.
 */
#include "game/plants/ThwackleafMelee.h"

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/Presentation.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantHealth.h"
#include "game/plants/PlantShot.h"
#include "game/zombies/ZombieBody.h"
#include "game/zombies/ZombieHealth.h"

namespace hw {

void ThwackleafMelee::Awake() {
  if (!behaviour) behaviour = GetComponent<PlantBehaviour>();
  NetworkView* v = GetComponent<NetworkView>();
  PlayAttackFXOp::Receive<&ThwackleafMelee::PlayAttackFX_RPC>(v, this);
  PlayHitSoundOp::Receive<&ThwackleafMelee::PlayHitSound_RPC>(v, this);
  // The handler runs only if the attack animation raises an event of exactly this name.
  RegisterAnimationEvent("OnThwackleafEvent", [this] { OnThwackleafEvent(); });
}

void ThwackleafMelee::TickAttack() {
  if (!behaviour || world().time().time < nextFireTime) return;
  const Transform* target = behaviour->CurrentTarget();
  if (!target || Vector3::Distance(transform()->position(), target->position()) > meleeAttackRadius) return;
  PlayAttackFXOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { PlayAttackFXLocal(); });
  // A new random pause is drawn for each swing, and it counts from the start of the swing whether
  // or not anything is hit later.
  nextFireTime = world().time().time + world().random().Range(fireRateMin, fireRateMax);
}

void ThwackleafMelee::PlayAttackFX_RPC() { PlayAttackFXLocal(); }

void ThwackleafMelee::PlayAttackFXLocal() {
  if (!behaviour) return;
  behaviour->PlayRandomSoundEffectDistant(shootSoundsDistant);
  if (behaviour->plantHealth) PlayRandomClip(behaviour->plantHealth->audioSource, shootVOSounds, world().random());
  SetAnimatorTrigger(behaviour->PlantAnimator(), "Attack");
  RecordPlantAttack(*this, "melee", behaviour.get());
}

void ThwackleafMelee::PlayHitSound_RPC() {
  if (behaviour) behaviour->PlayRandomSoundEffect(shootSounds);
}

void ThwackleafMelee::OnThwackleafEvent() {
  // The animation plays on every client, so this check keeps the others from dealing the damage as
  // well.
  if (!IsOtherClient(world())) ExecuteMeleeDamage();
}

bool ThwackleafMelee::ExecuteMeleeDamage() {
  if (!behaviour) return false;
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), meleeAttackRadius, behaviour->zombieMask)) {
    // Searching the parents lets a collider on a body part lead to its zombie's health.
    auto* zombie = c->gameObject()->GetComponentInParent<ZombieHealth>();
    if (!zombie) continue;
    PlayHitSoundOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { PlayHitSound_RPC(); });
    zombie->TakeDamage(thwackleafDamage, vector, behaviour->DamageDealerID());
    // Stops at the first zombie the search lists, which need not be the nearest. If all have left
    // the radius by now, the swing misses and no hit sound is played.
    return true;
  }
  return false;
}

}  // namespace hw
