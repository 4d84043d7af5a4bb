/*
 * Lends out damage numbers and takes them back. Awake claims the World's instance slot, Start
 * fills the pool, SpawnDamageText takes an idle number or makes one, and the number itself calls
 * Release when its life ends. Only idle numbers are held in pool_; those on show are not tracked
 * here.
 */
#include "game/presentation/DamageTextManager.h"

#include "engine/core/World.h"
#include "game/presentation/AdvancedBillboardCanvas.h"

namespace hw {

DamageTextManager* DamageTextManager::Instance(World& world) { return world.Instance<DamageTextManager>(); }

void DamageTextManager::Awake() {
  if (DamageTextManager* first = Instance(world()); first && first != this) {
    world().Destroy(gameObject());
    return;
  }
  world().SetInstance<DamageTextManager>(this);
  isInstance_ = true;
}

void DamageTextManager::Start() {
  // A duplicate turned away in Awake never sets the flag, so it fills no pool.
  if (!isInstance_) return;
  for (int i = 0; i < defaultCapacity; ++i) {
    AdvancedBillboardCanvas* number = Create();
    // A missing template would fail again on each pass, so the loop stops after one warning.
    if (!number) break;
    number->gameObject()->SetActive(false);
    pool_.emplace_back(number);
  }
}

void DamageTextManager::OnDestroy() {
  // The check keeps a departing duplicate from clearing the slot of the first manager.
  if (isInstance_ && Instance(world()) == this) world().SetInstance<DamageTextManager>(nullptr);
}

AdvancedBillboardCanvas* DamageTextManager::Create() {
  if (numberPrefab.empty() || !world().HasTemplate(numberPrefab)) {
    log().Warning("DamageTextManager: no damage number template \"" + numberPrefab + "\"");
    return nullptr;
  }
  GameObject* g = world().Instantiate(numberPrefab, transform());
  auto* number = g ? g->GetComponent<AdvancedBillboardCanvas>() : nullptr;
  if (!number) {
    log().Warning("DamageTextManager: the damage number template has no AdvancedBillboardCanvas");
    if (g) world().Destroy(g);
    return nullptr;
  }
  ++created_;
  return number;
}

void DamageTextManager::SpawnDamageText(Vector3 position, Color color, Color outlineColor, float damage) {
  AdvancedBillboardCanvas* number = nullptr;
  // An entry may read as null if its object was destroyed while idle; such entries are dropped
  // until a live one turns up.
  while (!number && !pool_.empty()) {
    number = pool_.back().get();
    pool_.pop_back();
  }
  if (!number) number = Create();
  if (!number) return;
  number->gameObject()->SetActive(true);
  number->SetupDamageText(position, color, outlineColor, damage, this);
}

void DamageTextManager::Release(AdvancedBillboardCanvas* number) {
  if (!number) return;
  // The cap limits idle numbers, not those on show: if 150 come back to an empty pool with a cap
  // of 100, the last 50 are destroyed.
  if (static_cast<int>(pool_.size()) >= maxPoolSize) {
    world().Destroy(number->gameObject());
    return;
  }
  number->gameObject()->SetActive(false);
  pool_.emplace_back(number);
}

}  // namespace hw
