/*
 * Links a health to the pool of damage numbers: ShowDamageNumber decides whether this client shows
 * the hit and makes sure there is a component to show it, and DamageText passes it to the manager.
 */
#include "game/presentation/TakeDamageTextScript.h"

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/presentation/DamageTextManager.h"
#include "net/views/NetworkView.h"

namespace hw {

void TakeDamageTextScript::DamageText(Color damageColor, Color outlineColor, float damage) {
  DamageTextManager* manager = DamageTextManager::Instance(world());
  if (!manager) return;
  manager->SpawnDamageText(transform()->position() + Vector3::up() * kHeightAbove, damageColor, outlineColor, damage);
}

void ShowDamageNumber(Component& health, Ref<TakeDamageTextScript>& link, Color color, Color outlineColor, float damage) {
  World& world = health.world();
  if (RoleOf(world) == NetRole::Alone) {
    world.log().Info("SetColorTextDamage");
  } else {
    const NetworkView* view = health.GetComponentInParent<NetworkView>();
    // In a room, a health with no view on itself or its parents shows no number.
    if (!view || !view->IsMine()) return;
  }
  // It has no settings of its own, so a health without one is given one.
  if (!link) link = health.GetComponent<TakeDamageTextScript>();
  // The link refers to the caller's own field, so the component found or added here is reused on
  // the next hit.
  if (!link) link = health.gameObject()->AddComponent<TakeDamageTextScript>();
  link->DamageText(color, outlineColor, damage);
}

}  // namespace hw
