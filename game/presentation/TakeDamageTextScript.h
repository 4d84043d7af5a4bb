#pragma once
// Sits on whatever takes damage and shows its floating damage numbers, 2 units
// above the object, through the scene's DamageTextManager.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace hw {

class TakeDamageTextScript : public Component {
 public:
  static constexpr float kHeightAbove = 2.0f;

  void DamageText(Color damageColor, Color outlineColor, float damage);
};

/// The damage-number rule every health shares: alone the number is logged
/// ("SetColorTextDamage") and shown; in a room it shows only on the client that
/// owns the health's network view. `link` is the health's damage text
/// component, filled from the health's own object when empty (and added to it
/// when it has none).
void ShowDamageNumber(Component& health, Ref<TakeDamageTextScript>& link, Color color, Color outlineColor, float damage);

}  // namespace hw
