#pragma once
// The damage entries a projectile reaches on targets whose own components live
// elsewhere: destructible props (ObjectHPScript), potted plants (PlantHealth)
// and the zombie status effects (FireDebuffEffect, FrozenDebuffEffect,
// GoopDebuffScript). Those components implement these, so a shot finds them on
// the struck object or a parent without knowing every kind; while a kind is
// not in the scene its hits are skipped.
#include "engine/math/Color.h"

namespace hw {

/// A prop tagged "ObjectForDamage".
class PropDamageEntry {
 public:
  virtual ~PropDamageEntry() = default;
  virtual void TakeDamage(float damage) = 0;
};

/// A potted plant tagged "Plant".
class PlantDamageEntry {
 public:
  virtual ~PlantDamageEntry() = default;
  virtual void TakeDamage(float damage, int damageDealerID, bool isMine) = 0;
  virtual void SetColorTextDamage(Color color, Color outlineColor, float damage) = 0;
};

class FireEffectEntry {
 public:
  virtual ~FireEffectEntry() = default;
  virtual void TakeFire(float fireTime) = 0;
};

class FrostEffectEntry {
 public:
  virtual ~FrostEffectEntry() = default;
  virtual void TakeFrozenBuff(float buffProcent) = 0;
};

class GoopEffectEntry {
 public:
  virtual ~GoopEffectEntry() = default;
  virtual void ApplyGoopEffect(int damageDealerID) = 0;
};

}  // namespace hw
