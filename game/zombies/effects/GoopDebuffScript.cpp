/*
 * Runs one GoopProcess routine per application, and a zombie's routines share the count
 * _activeGoopStacks. Each start raises the count and puts the slowdown and look on again; each end
 * lowers it, and the one that brings it to zero calls EndGoop_Offline on its own client. Damage is
 * timed per routine, so it adds up, while the slowdown does not.
 */
#include "game/zombies/effects/GoopDebuffScript.h"

#include "engine/core/World.h"
#include "engine/fx/LookEffect.h"
#include "engine/fx/VisualEffect.h"
#include "engine/mesh/MeshRenderer.h"
#include "game/common/NetRole.h"
#include "game/common/ViewIdOf.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieHealth.h"
#include "game/zombies/effects/StatusLook.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
constexpr float kTickSeconds = 1.0f;
}

void GoopDebuffScript::Awake() {
  if (!zombieHealth) zombieHealth = GetComponent<ZombieHealth>();
  if (!shambletZombie) shambletZombie = GetComponent<ShambletZombie>();
  if (!look) look = GetComponent<LookEffect>();
  // One colour per renderer, white for an empty slot, keeps the indices equal. ShowGoop reads
  // plainColors_ by the same index, so zombieRenderers must not grow after Awake.
  for (const auto& r : zombieRenderers) plainColors_.push_back(r ? r->color : Color::white());
  RemoteOperations::ReceiveAll(GetComponent<NetworkView>(), this);
}

void GoopDebuffScript::ApplyGoopEffect(int damageDealerID) {
  ApplyGoopEffectOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { ApplyGoopEffect_Offline(damageDealerID); },
                                   damageDealerID);
}

void GoopDebuffScript::ApplyGoopEffect_RPC(int damageDealerID) { ApplyGoopEffect_Offline(damageDealerID); }

void GoopDebuffScript::ApplyGoopEffect_Offline(int damageDealerID) {
  // A dead zombie takes no new stack; one without ZombieHealth still gets the look and the
  // slowdown.
  if (zombieHealth && zombieHealth->currentHealth <= 0.0f) return;
  StartCoroutine(GoopProcess(damageDealerID));
}

Routine GoopDebuffScript::GoopProcess(int damageDealerID) {
  isGooped = true;
  ++_activeGoopStacks;
  SetSpeed();
  ShowGoop(true);
  if (goopParticles) goopParticles->SendEvent("OnPlay");
  world().Local<MatchTrace>().Record("effect", {{"view", ViewIdOf(gameObject())}, {"effect", "goop"}, {"value", _activeGoopStacks}});
  float timer = 0.0f;
  float damageTimer = 0.0f;
  // With the defaults and 0.25 s frames a stack ticks three times for 15 damage. A second one
  // started 1 s later makes it 30 and stretches the goop to about 4 s.
  while (timer < goopDuration) {
    const float dt = world().time().deltaTime;
    timer += dt;
    damageTimer += dt;
    if (damageTimer >= kTickSeconds - kTickSlack) {
      // The zombie's entry carries the tick to the master; other clients only watch.
      if (zombieHealth && !IsOtherClient(world())) zombieHealth->TakeDamage(damagePerSecond, vector, damageDealerID);
      damageTimer = 0.0f;
    }
    co_await NextFrame();
  }
  if (--_activeGoopStacks <= 0) {
    _activeGoopStacks = 0;
    EndGoop_Offline();
  }
}

void GoopDebuffScript::EndGoop() {
  EndGoopOp::RunFromMaster(world(), GetComponent<NetworkView>(), [&] { EndGoop_Offline(); });
}

void GoopDebuffScript::EndGoop_RPC() { EndGoop_Offline(); }

void GoopDebuffScript::EndGoop_Offline() {
  isGooped = false;
  if (goopParticles) goopParticles->SendEvent("OnStop");
  SetSpeed_Def();
  ShowGoop(false);
}

void GoopDebuffScript::SetSpeed() {
  if (_currentState != State::Shamblet || !shambletZombie) return;
  // The factor is set rather than multiplied in, so two stacks still leave 0.25 of the speed.
  shambletZombie->goopMultipiller = goopSpeedModifer;
  shambletZombie->SetSpeed();
}

void GoopDebuffScript::SetSpeed_Def() {
  if (_currentState != State::Shamblet || !shambletZombie) return;
  shambletZombie->goopMultipiller = 1.0f;
  shambletZombie->SetSpeed();
}

void GoopDebuffScript::ShowGoop(bool on) {
  ShowGooped(look.get(), on);
  for (const auto& g : goopEffectObjs) {
    if (g) g->SetActive(on);
  }
  for (size_t i = 0; i < zombieRenderers.size(); ++i) {
    if (!zombieRenderers[i]) continue;
    // Each goop gets its own streaks: a random shade of the goop colour.
    const float shade = on ? world().random().value() * 0.3f : 0.0f;
    // A shade of 0.15 turns the default tint into about 0.495, 0.70, 0.2; switching off puts back
    // the colour kept by Awake.
    zombieRenderers[i]->color = on ? Color(goopTint.r + shade * 0.3f, goopTint.g - shade, goopTint.b) : plainColors_[i];
  }
}

}  // namespace hw
