// Quests counted from the match's facts: plantings and kills by this client,
// the quest list restarting, the labels and the progress bar.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/common/MatchEvents.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/GameEvents.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/QuestManager.h"
#include "game/progression/QuestsScript.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Feeds plantings and zombie deaths into a World's MatchEvents and watches the quest manager count
// them. The manager takes a quest from its list, raises the counter for that quest's kind, and on
// reaching the required number pays the reward and picks a quest again. Progress shows in the
// labels and the counters at once, while the bar is read after a frame. Build must be followed by
// a step before events are sent, so that a quest has been picked.
Quest MakeQuest(const std::string& name, Quest::GameState kind, int required) {
  Quest q;
  q.questName = name;
  q.description = name + " text";
  q.currentState = kind;
  q.required = required;
  return q;
}

class QuestTest : public WorldFixture {
 protected:
  QuestManager* Build(std::vector<Quest> quests) {
    // Keeps the manager asleep until its list, labels and bar are assigned; it wakes when Build
    // returns. GameEvents sits on the same object and is added before the manager.
    World::ConstructionScope scope(world());
    GameObject* g = world().CreateGameObject("Quests");
    g->AddComponent<GameEvents>();
    auto* manager = g->AddComponent<QuestManager>();
    manager->questDataBase.quest = std::move(quests);
    manager->nameQuestText = world().CreateGameObject("Name")->AddComponent<Text>();
    manager->currentQuantityText = world().CreateGameObject("Count")->AddComponent<Text>();
    bar_ = world().CreateGameObject("Bar")->AddComponent<QuestsScript>();
    bar_->fillAmountBar = world().CreateGameObject("Fill")->AddComponent<Image>();
    manager->progressBar = bar_;
    return manager;
  }
  void Plant(const std::string& kind = "PottedPipwick") {
    world().Local<MatchEvents>().Planted.Invoke({.kind = kind});
  }
  void Kill() { world().Local<MatchEvents>().ZombieDied.Invoke({.kind = "ShambletZombie"}); }
  MatchTrace& trace() { return world().Local<MatchTrace>(); }

  QuestsScript* bar_ = nullptr;
};

TEST_F(QuestTest, AOneQuestListRestartsAtZeroAfterItsThirdPlanting) {
  QuestManager* manager = Build({MakeQuest("Садовник", Quest::GameState::growAPlant, 3)});
  StepFrames(1);
  ASSERT_TRUE(manager->currentQuest.has_value());
  EXPECT_EQ(manager->nameQuestText->text, "Садовник");
  EXPECT_EQ(manager->currentQuantityText->text, "0/3");
  Plant();
  Plant();
  EXPECT_EQ(manager->requiredPlants, 2);
  EXPECT_EQ(manager->currentQuantityText->text, "2/3");
  // The garden arrives through the same Planted event as plants do and is told apart by its kind
  // alone.
  Plant(kGardenKind);
  EXPECT_EQ(manager->requiredPlants, 2) << "planting the garden is no plant";
  Kill();
  EXPECT_EQ(manager->requiredPlants, 2) << "a kill is not a planting";
  Plant();
  // Completion, reset and the next pick all happen inside the event call, without a step. With one
  // quest in the list, the next pick can only be the same quest.
  EXPECT_EQ(manager->requiredPlants, 0) << "done, and the same quest again from 0";
  EXPECT_EQ(manager->currentQuantityText->text, "0/3");
  EXPECT_TRUE(world().log().Contains("квест выполнен"));
  // One pick at the start and one after completion.
  EXPECT_EQ(world().log().Count("рандом квест"), 2);
  EXPECT_EQ(trace().Named("quest_done").size(), 1u);
  const auto progress = trace().Named("quest_progress");
  // The garden and the kill left no progress line, so three plantings give three lines. The last
  // one reads 3 of 3 although the counter is already back at 0, so it records the count before the
  // reset.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[2]["count"], 3);
  EXPECT_EQ(progress[2]["required"], 3);
  EXPECT_EQ(progress[2]["quest"], "Садовник");
  StepFrames(1);
  EXPECT_FLOAT_EQ(bar_->fillAmountBar->fillAmount(), 0.0f) << "the bar starts again with the quest";
}

TEST_F(QuestTest, ADoneQuestPaysItsRewardIntoTheMatchLedger) {
  Quest q = MakeQuest("Охотник", Quest::GameState::Killzombie, 2);
  q.reawrdForQuest = 40;
  OfflineCoinsInGameplay* ledger = nullptr;
  {
    // Ledger and notice stack are built in a block of their own, so they are awake before the
    // quest manager is created. The stack is needed because the ledger counts a reward only while
    // one is there.
    World::ConstructionScope scope(world());
    ledger = world().CreateGameObject("MatchCoins")->AddComponent<OfflineCoinsInGameplay>();
    ledger->coinsRewardNoti = world().CreateGameObject("Notices")->AddComponent<CoinsRewardNoti>();
  }
  QuestManager* manager = Build({q});
  // The other tests leave this label unset, so the manager has to work without it.
  manager->rewardText = world().CreateGameObject("Reward")->AddComponent<Text>();
  StepFrames(1);
  Kill();
  // Nothing is paid for partial progress: one kill of two leaves the ledger at 0, and the second
  // brings the full 40.
  EXPECT_EQ(ledger->coins, 0);
  EXPECT_EQ(manager->rewardText->text, "+40");
  Kill();
  EXPECT_EQ(ledger->coins, 40);
  const auto paid = trace().Named("reward");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0]["notice"], "Квест: Охотник");
}

TEST_F(QuestTest, AKillQuestCountsKills) {
  QuestManager* manager = Build({MakeQuest("Охотник", Quest::GameState::Killzombie, 2)});
  StepFrames(1);
  Plant();
  Kill();
  // Kills and plantings have separate counters, and the planting above raised neither, since this
  // quest is about kills.
  EXPECT_EQ(manager->requiredInt, 1);
  EXPECT_EQ(manager->requiredPlants, 0);
  Kill();
  EXPECT_EQ(trace().Named("quest_done")[0]["quest"], "Охотник");
}

TEST_F(QuestTest, AnEmptyListHasNoQuestAndCountsNothing) {
  // The list is empty, so no quest can be picked; events must then pass without a counter, a trace
  // line or a crash.
  QuestManager* manager = Build({});
  StepFrames(1);
  Plant();
  Kill();
  EXPECT_FALSE(manager->currentQuest.has_value());
  EXPECT_EQ(trace().Count("quest_progress"), 0);
}

TEST_F(QuestTest, TheBarIsThreeQuartersFullAfterThreeOfFour) {
  auto scope = std::make_unique<World::ConstructionScope>(world());
  // The bar is used alone here, without a manager, so the test sets the target of 4 itself. Three
  // calls of AddScore give 3 / 4 = 0.75, and the image is checked after a further frame.
  auto* bar = world().CreateGameObject("Bar")->AddComponent<QuestsScript>();
  bar->fillAmountBar = world().CreateGameObject("Fill")->AddComponent<Image>();
  bar->questNeedScore = 4.0f;
  scope.reset();  // wake everything built above
  StepFrames(1);
  for (int i = 0; i < 3; ++i) bar->AddScore();
  StepFrames(1);
  EXPECT_FLOAT_EQ(bar->questProgressFloat, 0.75f);
  EXPECT_FLOAT_EQ(bar->fillAmountBar->fillAmount(), 0.75f);
}

}  // namespace
}  // namespace hw::test
