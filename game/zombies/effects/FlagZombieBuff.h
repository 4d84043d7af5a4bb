#pragma once
// The flag bearer's aura: every half second, on every client, the zombies on
// `zombieLayer` within `auraRadius` are hurried by `speedMultiplier`; those
// that leave it, and all of them when the bearer goes, return to factor 1.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class SpeedBuffEffect;

class FlagZombieBuff : public Component {
 public:
  static constexpr float kFirstCheckDelay = 0.5f;

  float auraRadius = 5.0f;
  float speedMultiplier = 1.2f;
  float checkInterval = 0.5f;  ///< [Limit: > 0]
  unsigned zombieLayer = 0;
  std::vector<Ref<SpeedBuffEffect>> affectedZombies;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  /// One look around the bearer.
  void CheckAura();

 private:
  void ReleaseAll();
  RoutineHandle check_;
};

}  // namespace hw
