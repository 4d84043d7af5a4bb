#pragma once
// What a zombie can hit: the garden, a potted plant, a hero or a wall. Each
// health component keeps its own damage entry (GardenHealth::TakeDamage,
// PlantHealth::TakeDamage, ...) and also implements this, so a zombie's attack
// reaches whatever it picked by tag without knowing every kind of health.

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
