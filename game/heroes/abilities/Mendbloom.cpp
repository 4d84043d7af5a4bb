/*
 * Counts down to a volley, creates the suns on each client and carries the healed health from the
 * master to the rest. Update leads to Volley, which goes through RunFromMaster to ThrowLocally,
 * either directly or by way of ThrowHealProjectiles_RPC. Later a sun that healed calls ReportHeal,
 * and Healed_RPC copies the result on the other clients. Awake has to bind both operations first.
 */
#include "game/heroes/abilities/Mendbloom.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/AbilityRules.h"
#include "game/heroes/abilities/BulwixHealth.h"
#include "game/heroes/abilities/HealProjectile.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieBody.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void Mendbloom::Awake() {
  NetworkView* v = GetComponent<NetworkView>();
  ThrowHealProjectilesOp::Receive<&Mendbloom::ThrowHealProjectiles_RPC>(v, this);
  HealedOp::Receive<&Mendbloom::Healed_RPC>(v, this);
}

void Mendbloom::Start() { PlayRandomClip(audioSource.get(), spawnSounds, world().random()); }

bool Mendbloom::PlantAlive() const { return !plantHealth || !plantHealth->isDie; }

void Mendbloom::Update() {
  if (!PlantAlive()) return;
  timer -= world().time().deltaTime;
  if (timer > 0.0f) return;
  Volley();
  // Restarting from maxTime drops the overshoot: at -0.02 the next volley still comes a full 5
  // seconds after this frame.
  timer = maxTime;
}

void Mendbloom::Volley() {
  ThrowHealProjectilesOp::RunFromMaster(world(), GetComponent<NetworkView>(), [this] { ThrowLocally(); });
}

void Mendbloom::ThrowHealProjectiles_RPC() { ThrowLocally(); }

void Mendbloom::ThrowLocally() {
  if (effectsAudioSource && effectSound) effectsAudioSource->PlayOneShot(effectSound);
  if (healProjectilePrefab.empty() || !world().HasTemplate(healProjectilePrefab)) return;
  const Transform* origin = throwOrigin ? throwOrigin.get() : transform();
  for (int i = 0; i < sunCount; ++i) {
    const Vector3 direction = VolleyDirection(i, sunCount);
    GameObject* sun = world().Instantiate(healProjectilePrefab, origin->position(), Quaternion::LookRotation(direction));
    if (!sun) continue;
    if (auto* heal = sun->GetComponent<HealProjectile>()) {
      // Set while the sun is still inert, because its heals report back through this reference.
      heal->thrower = this;
      heal->Initialize(direction * throwForce, healRadius);
    }
  }
}

void Mendbloom::ReportHeal(PlayerHealth& hero, float amount) {
  const NetworkView* heroView = hero.GetComponentInParent<NetworkView>(true);
  // Alone there is nobody to tell, and without a view the hero cannot be named to the others.
  if (RoleOf(world()) == NetRole::Master && heroView) {
    HealedOp::Send(GetComponent<NetworkView>(), heroView->ViewID(), amount, hero.playerHealth);
  }
}

void Mendbloom::Healed_RPC(int heroViewID, float amount, float health) {
  if (!std::isfinite(health) || !std::isfinite(amount)) {
    log().Warning("Healed_RPC refused: the health is not a number");
    return;
  }
  auto* relay = world().TryLocal<RelayClient>();
  NetworkView* heroView = relay ? relay->GetView(heroViewID) : nullptr;
  PlayerHealth* hero = heroView ? heroView->GetComponentInChildren<PlayerHealth>(true) : nullptr;
  if (!hero || hero->isDie) return;
  // The health is set, not added to: a copy at 65 told of 20 healed to 90 goes to 90, not 85.
  hero->playerHealth = health;
  hero->UpdateUI();
  world().Local<MatchTrace>().Record("heal", {{"view", heroViewID}, {"amount", amount}, {"health", hero->playerHealth}});
}

}  // namespace hw
