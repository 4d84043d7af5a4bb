#pragma once
// What every health in the match implements (zombies, their shields, heroes,
// the garden, props, plants, walls): one entry for a hit, so that projectiles,
// blasts and zombie bites reach whatever they struck without knowing its
// class. Tags still decide who may hit whom; the receiver decides what a hit
// does to it (under its own role rules: in a room most send it to the master).
//
//   class PlantHealth : public RemoteReceiver, public DamageReceiver {
//    public:
//     void ReceiveDamage(const DamageHit& hit) override {
//       SetState(static_cast<State>(hit.attacker));
//       TakeDamage(hit.amount, hit.dealerId, hit.isMineDealer);
//       if (hit.source != DamageSource::Melee) SetColorTextDamage(hit.textColor, hit.outlineColor, hit.amount);
//     }
//     const char* DamageKind() const override { return "plant"; }
//   };
//
//   // A projectile that struck `collider`:
//   if (DamageReceiver* target = DamageReceiverOf(collider)) target->ReceiveDamage(hit);
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/common/RewardEvents.h"

namespace hw {

class Collider;
class GameObject;

/// Who dealt a hit, as the health components' `State` enums count it.
enum class AttackerKind { Player = 0, Potted = 1 };

/// How a hit was delivered; a receiver may take each differently.
enum class DamageSource {
  Shot,      ///< A projectile's direct impact.
  Blast,     ///< The area around an impact or an explosion.
  Particle,  ///< A particle weapon's touch.
  Melee,     ///< A zombie's bite or blow.
};

struct DamageHit {
  float amount = 0.0f;
  Vector3 point;                         ///< Where it struck (the target's own place when unknown).
  int dealerId = kNoDamageDealer;        ///< The credited view id, or -1.
  AttackerKind attacker = AttackerKind::Player;
  DamageSource source = DamageSource::Shot;
  bool isMineDealer = false;             ///< Damage that may pay a kill reward to this client.
  Color textColor = Color::white();      ///< The floating damage number's colours.
  Color outlineColor = Color::white();
};

class DamageReceiver {
 public:
  virtual ~DamageReceiver() = default;
  virtual void ReceiveDamage(const DamageHit& hit) = 0;
  /// The target's kind in the match trace's "hit" lines ("zombie", "hero", "armour", "prop", "plant", ...).
  virtual const char* DamageKind() const = 0;
  /// True where every client applies hits to its own copy (a shield), rather
  /// than only the one copy of a projectile that speaks for the hit.
  virtual bool TakesEveryCopysHit() const { return false; }
  /// False for receivers that only direct hits reach (a shield stops the shot
  /// that strikes it, while a blast around it reaches the zombie behind).
  virtual bool TakesAreaDamage() const { return true; }
};

/// The receiver on `g` or its nearest parent that has one; null for none.
DamageReceiver* DamageReceiverOf(GameObject* g);
DamageReceiver* DamageReceiverOf(const Collider* collider);
/// The nearest receiver on `g` or a parent that a blast reaches.
DamageReceiver* AreaDamageReceiverOf(GameObject* g);

}  // namespace hw
