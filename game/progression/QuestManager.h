#pragma once
// The match's one active quest: drawn at random from the list, it counts the
// deeds of its own kind reported to the scene's GameEvents (plantings for
// growAPlant, kills for Killzombie) and, at its target, is done and the next
// one is drawn (the same one may come again, from 0). The labels and the
// progress bar show the quest, its progress as "count/required" and its
// reward. A done quest pays its reward into the match's coin ledger (shown
// as a notice, credited with the match's coins at its end): a reward shown
// and never paid would be a promise broken.
//
// Trace: `quest_progress` (quest, count, required), `quest_done` (quest).
#include <optional>

#include "engine/core/Component.h"
#include "game/progression/Quest.h"

namespace hw {

class QuestsScript;
class Text;

class QuestManager : public Component {
 public:
  static constexpr const char* kRandomQuestLog = "рандом квест";
  static constexpr const char* kQuestDoneLog = "квест выполнен";
  static constexpr const char* kQuestNotice = "Квест: ";

  DataBase questDataBase;
  std::optional<Quest> currentQuest;
  int requiredInt = 0;     ///< Kills counted.
  int requiredPlants = 0;  ///< Plantings counted.
  Ref<Text> nameQuestText;
  Ref<Text> descriptionQuestText;
  Ref<Text> currentQuantityText;
  Ref<Text> rewardText;
  Ref<QuestsScript> progressBar;

  void Start() override;
  void OnDestroy() override;

  void SelectRandomQuest();
  void CountKill();
  void CountPlanting();

 private:
  void Count(Quest::GameState kind, int& counter);
  void ShowQuest();
  void PayReward(const Quest& quest);
  /// The view id of this client's hero, or -1 (alone without a networked hero).
  int OwnHeroViewId() const;

  int killSubscription_ = 0;
  int plantSubscription_ = 0;
  Ref<Component> events_;
};

}  // namespace hw
