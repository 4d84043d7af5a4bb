/*
 * Adds health straight to the heroes a sphere query finds around the sun, then destroys the sun.
 * The thrower calls Initialize right after creating it; Start sets the two timers, and Update
 * polls each frame until a heal or the timeout. Clients in the Other role run the same object
 * without changing health.
 */
#include "game/heroes/abilities/HealProjectile.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/Mendbloom.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
const std::string kPlantHeroTag = "Player";
}

void HealProjectile::Initialize(Vector3 force, float radius) {
  if (!rb) rb = GetComponent<Rigidbody>();
  if (rb) rb->AddForce(force, ForceMode::Impulse);
  healRadius = radius;
}

// With the defaults the sun can heal from 0.5 to 6 seconds after Start.
void HealProjectile::Start() {
  Invoke([this] { canHeal = true; }, kInertSeconds);
  world().Destroy(gameObject(), timeToDestroy);
}

bool HealProjectile::DecidesHeals() const { return RoleOf(world()) != NetRole::Other; }

void HealProjectile::Update() {
  // A sun already marked for destruction may still be updated, and must not heal again.
  if (!canHeal || !DecidesHeals() || gameObject()->IsDestroyRequested()) return;
  bool healed = false;
  std::vector<PlayerHealth*> done;
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), healRadius)) {
    GameObject* g = c->gameObject();
    if (!g->CompareTag(kPlantHeroTag)) continue;
    auto* hero = g->GetComponent<PlayerHealth>();
    // An object with several colliders can be found several times; `done` limits it to one heal.
    if (!hero || hero->isDie || std::find(done.begin(), done.end(), hero) != done.end()) continue;
    done.push_back(hero);
    const float before = hero->playerHealth;
    hero->playerHealth += healValue;
    hero->UpdateUI();
    // Measured after UpdateUI, so any limit applied there counts in the reported amount.
    const float amount = hero->playerHealth - before;
    const NetworkView* heroView = hero->GetComponentInParent<NetworkView>(true);
    world().Local<MatchTrace>().Record("heal", {{"view", heroView ? heroView->ViewID() : 0},
                                                {"amount", amount},
                                                {"health", hero->playerHealth}});
    if (thrower) thrower->ReportHeal(*hero, amount);
    healed = true;
  }
  // Every hero found in this frame is healed; the sun goes at the end of it.
  if (healed) world().Destroy(gameObject());
}

}  // namespace hw
