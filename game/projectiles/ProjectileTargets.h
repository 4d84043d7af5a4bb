#pragma once
// The zombie status effects a projectile reaches (FireDebuffEffect,
// FrozenDebuffEffect, GoopDebuffScript): those components implement these, so
// a shot finds them on the struck object or a parent without knowing their
// classes; while a kind is not in the scene its effect is skipped. Damage
// itself goes through DamageReceiver.

namespace hw {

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
