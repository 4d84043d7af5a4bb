#include "game/heroes/abilities/HealProjectile.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/common/NetRole.h"
#include "game/heroes/abilities/Mendbloom.h"
#include "game/heroes/health/PlayerHealth.h"

namespace hw {

namespace {
const std::string kPlantHeroTag = "Player";
}

void HealProjectile::Initialize(Vector3 force, float radius) {
  if (!rb) rb = GetComponent<Rigidbody>();
  if (rb) rb->AddForce(force, ForceMode::Impulse);
  healRadius = radius;
}

void HealProjectile::Start() {
  Invoke([this] { canHeal = true; }, kInertSeconds);
  world().Destroy(gameObject(), timeToDestroy);
}

bool HealProjectile::DecidesHeals() const { return RoleOf(world()) != NetRole::Other; }

void HealProjectile::Update() {
  if (!canHeal || !DecidesHeals() || gameObject()->IsDestroyRequested()) return;
  bool healed = false;
  std::vector<PlayerHealth*> done;
  for (Collider* c : Physics::OverlapSphere(world(), transform()->position(), healRadius)) {
    GameObject* g = c->gameObject();
    if (!g->CompareTag(kPlantHeroTag)) continue;
    auto* hero = g->GetComponent<PlayerHealth>();
    if (!hero || hero->isDie || std::find(done.begin(), done.end(), hero) != done.end()) continue;
    done.push_back(hero);
    const float before = hero->playerHealth;
    hero->playerHealth += healValue;
    hero->UpdateUI();
    if (thrower) thrower->ReportHeal(*hero, hero->playerHealth - before);
    healed = true;
  }
  // Every hero found in this frame is healed; the sun goes at the end of it.
  if (healed) world().Destroy(gameObject());
}

}  // namespace hw
