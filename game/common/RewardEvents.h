#pragma once
// The match's reward events: every deed that may pay coins is raised here with
// (coins, notification text, damage dealer id). They belong to one World, so
// several clients in one process each hear only their own match; the coin
// ledger subscribes through world.Local<RewardEvents>().
#include <string>

#include "engine/core/Event.h"

namespace hw {

using RewardEvent = Event<int, const std::string&, int>;

struct RewardEvents {
  RewardEvent OnZombieDied;     ///< A wave, tombstone or summoned zombie was killed.
  RewardEvent OnPlayerDied;     ///< A hero was killed.
  RewardEvent OnPlantDied;      ///< A potted plant was destroyed.
  RewardEvent OnGrowAPlant;     ///< A potted plant was planted.
  RewardEvent OnGardenEndWave;  ///< A wave ended; the perfect-wave bonus.
};

/// Damage dealer id used alone and when nobody is credited.
inline constexpr int kNoDamageDealer = -1;

}  // namespace hw
