#pragma once
// The zombie status effects a projectile reaches (FireDebuffEffect,
// FrozenDebuffEffect, GoopDebuffScript): those components implement these, so
// a shot finds them on the struck object or a parent without knowing their
// classes; while a kind is not in the scene its effect is skipped. Damage
// itself goes through DamageReceiver; the prop and plant entries below are
// superseded by it, called by nothing, and stay until their implementers drop them.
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
