#pragma once
// Which attack a potted plant's controller runs, and what every attack offers it.

namespace hw {

enum class PlantAttackType { Pea = 0, Thwackleaf = 1, Rimecap = 2, Dreadcap = 3, Glintsprout = 4, Vaporcap = 5 };

/// One attack component: the controller calls TickAttack every frame while the
/// plant is alive, holds a valid target and this client decides (alone or master).
class PlantAttack {
 public:
  virtual ~PlantAttack() = default;
  virtual void TickAttack() = 0;
};

}  // namespace hw
