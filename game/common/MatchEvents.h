#pragma once
// The match's facts, raised as they happen on each client and heard by
// whoever keeps account of them: the wave director counts zombies out, the
// match trace writes them down, and the coin ledger, quests and scoreboard
// add themselves. They belong to one World, so several clients in one process
// each hear only their own match. The match trace listens first, so its
// lines keep the order in which the facts happened.
//
//   // A listener (for example in Awake; remove it again in OnDestroy):
//   subscription_ = world().Local<MatchEvents>().ZombieDied.Add([this](const MatchFact& f) { CountOut(f); });
//   ...
//   world().Local<MatchEvents>().ZombieDied.Remove(subscription_);
//
//   // Where the fact happens:
//   world().Local<MatchEvents>().ZombieDied.Invoke({.kind = "ShambletZombie", .coins = 5,
//                                                   .notice = "Vanquished Zombie", .dealerId = 12, .viewId = 40});
//
// The reward events (RewardEvents.h) stay as they are: they are the deeds that
// pay, raised under their own rules; these are every fact, paid or not.
#include <string>

#include "engine/core/Event.h"
#include "game/common/RewardEvents.h"

namespace hw {

class World;

struct MatchFact {
  std::string kind;                ///< What it happened to: a template or hero name ("Garden" for the garden).
  int coins = 0;                   ///< The reward paid for it here (0 when none).
  std::string notice;              ///< The reward's notification text (empty when none).
  int dealerId = kNoDamageDealer;  ///< The credited view id, or -1.
  int viewId = 0;                  ///< The network view it happened to (0 when not networked).
  int place = -1;                  ///< For plantings: the garden point or pot index (-1 when none).
};

/// The kind of the garden's own planting fact.
inline constexpr const char* kGardenKind = "Garden";

using MatchFactEvent = Event<const MatchFact&>;

class MatchEvents {
 public:
  explicit MatchEvents(World& world);

  MatchFactEvent ZombieDied;   ///< A zombie's death started on this client (each zombie once).
  MatchFactEvent HeroDied;     ///< A hero died on this client.
  MatchFactEvent Planted;      ///< The garden or a plant was planted.
  MatchFactEvent PerfectWave;  ///< A wave ended with the garden untouched.
};

}  // namespace hw
