/*
 * Keeps one burn timer per target and turns it into flames, tint and damage ticks. A burn request
 * ends in TakeFire_Offline, which refuses unusable times and caps the rest. Update counts the time
 * down and calls Tick about once a second; Tick does nothing on other clients and elsewhere hands
 * the damage to the zombie or the hero.
 */
#include "game/zombies/effects/FireDebuffEffect.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/ParticleSystem.h"
#include "game/common/NetRole.h"
#include "game/common/ViewIdOf.h"
#include "game/common/DamageReceiver.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieHealth.h"
#include "game/zombies/effects/StatusLook.h"
#include "net/views/NetworkView.h"

namespace hw {

void FireDebuffEffect::Awake() {
  if (fireParticleSystem) fireParticleSystem->main.loop = true;
  if (!zombieHealth) zombieHealth = GetComponent<ZombieHealth>();
  if (!look) look = GetComponent<LookEffect>();
  if (!zombieHealth && !heroHealth) heroHealth = DamageReceiverOf(gameObject());
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
}

void FireDebuffEffect::TakeFire(float fireTime) {
  TakeFireOp::RunOrSend(world(), GetComponent<NetworkView>(), [&] { TakeFire_Offline(fireTime); }, fireTime);
}

void FireDebuffEffect::TakeFire_RPC(float fireTime) { TakeFire_Offline(fireTime); }

void FireDebuffEffect::TakeFire_Offline(float fireTime) {
  if (!IsUsableEffectAmount(fireTime)) {
    log().Warning("TakeFire refused: the burn time must be a finite number >= 0");
    return;
  }
  // A new flame replaces what is left of the old one, shorter or longer.
  currentFireTime = std::min(fireTime, static_cast<float>(maxFireTime));
  world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(gameObject())}, {"effect", "fire"}, {"value", currentFireTime}});
}

void FireDebuffEffect::Update() {
  if (currentFireTime <= 0.0f) {
    currentFireTime = 0.0f;
    // Drops the unfinished second, so the next burn waits a full second for its first tick. A new
    // flame during a burn does not come here and leaves the tick rhythm as it was.
    tickTimer_ = 0.0f;
    if (fireParticleSystem && fireParticleSystem->isPlaying()) fireParticleSystem->Stop();
    ShowBurning(look.get(), false);
    return;
  }
  if (fireParticleSystem && !fireParticleSystem->isPlaying()) fireParticleSystem->Play();
  ShowBurning(look.get(), true);
  const float dt = world().time().deltaTime;
  currentFireTime -= dt;
  tickTimer_ += dt;
  // Frame times summed in floats fall a hair short of a whole second.
  if (tickTimer_ >= kTickSeconds - kTickSlack) {
    // At 0.25 s frames a 5 s burn ticks in frames 4, 8, 12, 16 and 20, which makes 25 damage.
    Tick();
    tickTimer_ = 0.0f;
  }
}

void FireDebuffEffect::Tick() {
  // The target's entry carries the tick to the master: one sender is enough.
  if (IsOtherClient(world())) return;
  // The state picks the branch, not whichever reference is set: a hero must have it on Player, or
  // heroHealth is not asked.
  if (_currentState == State::Shamblet) {
    if (zombieHealth) zombieHealth->TakeDamage(kTickDamage, vector, damageDealerID);
  } else if (heroHealth) {
    DamageHit tick;
    tick.amount = kTickDamage;
    tick.point = transform()->position();
    tick.dealerId = damageDealerID;
    tick.source = DamageSource::Particle;
    heroHealth->ReceiveDamage(tick);
  }
}

}  // namespace hw
