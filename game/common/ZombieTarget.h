#pragma once
// Superseded by DamageReceiver (a zombie's bite is a hit of source Melee):
// nothing calls this any more; it stays until the healths that still
// implement it have dropped it.

namespace hw {

class ZombieTarget {
 public:
  virtual ~ZombieTarget() = default;
  /// One zombie hit of `damage`. `damageDealerID` is the summoner's view id for
  /// a summoned zombie (else -1); `isMyNPC` marks a summoned zombie. A target
  /// applies it through its own damage entry, under the same role rules.
  virtual void TakeZombieHit(float damage, int damageDealerID, bool isMyNPC) = 0;
};

}  // namespace hw
