#pragma once
// A quest as designers write it (content/progression/quests.json), and the
// list a match draws its quests from.
#include <string>
#include <vector>

namespace hw {

struct Quest {
  /// The kind of deed a quest counts.
  enum class GameState { growAPlant = 0, Killzombie = 1 };

  int required = 1;
  std::string questName;
  std::string description;
  int reawrdForQuest = 0;  ///< Coins paid into the match ledger when the quest is done.
  GameState currentState = GameState::growAPlant;
  bool isAnyIndex = true;  ///< With `indexPlant`: a plant-kind filter nothing reads yet.
  int indexPlant = 0;
};

struct DataBase {
  std::vector<Quest> quest;
};

}  // namespace hw
