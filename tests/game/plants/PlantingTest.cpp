// Planting alone: the marker over the nearest pot strictly inside the reach,
// the panel with its seed counts, the last seed greying its kind, a refusal
// for want of seeds, the reward and the plant made into the pot.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/accounts/PlantData.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/RewardEvents.h"
#include "game/plants/PlantSystem.h"
#include "game/plants/SpawnPots.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/plants/PlantTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Drives a PlantSystem on a hero by moving the hero, stepping frames and calling the system's own
// handlers, then reads back the panel, seed counts, rewards, trace and tagged objects. SetUp makes
// two pots 6 units apart through SpawnPots and gives kind 0 one seed and kind 1 none. The system's
// buttons, texts and panel are wired before the first frame, and FindAllPots runs after the pots
// exist, so an order change there would leave it with no pots to find. The tests then walk the
// hero along z, where the distance to the pot at the origin is simply z.
class PlantingTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterPlantTemplate(world(), "TestPeaPlant", {});
    world().RegisterTemplate("Pot", [](GameObject& root) { root.SetTag("Pot"); });
    // Both kinds grow the same template, so a planted object does not tell them apart; the kind
    // index in the trace does.
    seeds_ = &MakeSeedInventory(world(), {"TestPeaPlant", "TestPeaPlant"}, {1, 0});
    GameObject* spawner = world().CreateGameObject("SpawnPots");
    pots_ = spawner->AddComponent<SpawnPots>();
    pots_->potPrefab = "Pot";
    pots_->potsSpawnPositins2 = {{{0, 0, 0}}, {{6, 0, 0}}};
    hero_ = world().CreateGameObject("Hero");
    // Starts out of reach of both pots: 2.5 from the one at the origin and 6.5 from the one at x =
    // 6.
    hero_->transform()->SetPosition({0, 0, 2.5f});
    GameObject* panel = world().CreateGameObject("Panel");
    system_ = hero_->AddComponent<PlantSystem>();
    system_->plantingPanel = panel;
    for (int i = 0; i < 2; ++i) {
      GameObject* b = world().CreateGameObject("Kind" + std::to_string(i), panel->transform());
      system_->plantButtons.push_back(b->AddComponent<Button>());
      system_->plantsCountTexts.push_back(world().CreateGameObject("Count", b->transform())->AddComponent<Text>());
    }
    system_->selectThisPlantButton = world().CreateGameObject("Confirm")->AddComponent<Button>();
    system_->closeButton = world().CreateGameObject("Close")->AddComponent<Button>();
    system_->openMenuPlantButton = world().CreateGameObject("Marker");
    system_->openMenuPlantButton->AddComponent<Button>();
    // Rewards are collected from the event, so a test can check their values and also that none
    // was raised.
    world().Local<RewardEvents>().OnGrowAPlant.Add([this](int c, const std::string& t, int d) { rewards_.push_back({c, t, d}); });
    StepFrames(1);
    pots_->SpawnPots2Void();
    system_->FindAllPots();
  }
  struct Reward {
    int coins;
    std::string text;
    int dealer;
  };
  PlantData* seeds_ = nullptr;
  SpawnPots* pots_ = nullptr;
  GameObject* hero_ = nullptr;
  PlantSystem* system_ = nullptr;
  std::vector<Reward> rewards_;
};

TEST_F(PlantingTest, TheMarkerShowsOnlyStrictlyInsideTheReach) {
  struct Case {
    float z;
    bool shown;
  } cases[] = {{2.5f, false}, {2.0f, false}, {1.99f, true}, {0.5f, true}, {2.5f, false}};
  // The cases share one hero and run in order, so the closing 2.5 checks that a marker already
  // shown at 0.5 is hidden again.
  for (const Case& c : cases) {
    hero_->transform()->SetPosition({0, 0, c.z});
    StepSeconds(0.4f);
    EXPECT_EQ(system_->openMenuPlantButton->activeSelf(), c.shown) << "at " << c.z << " m";
    EXPECT_EQ(static_cast<bool>(system_->currentPot), c.shown) << "at " << c.z << " m";
  }
  EXPECT_EQ(world().Local<MatchTrace>().Named("pots_spawned")[0]["count"], 2);
}

TEST_F(PlantingTest, PlantingTheLastSeedRewardsAndGreysTheKind) {
  hero_->transform()->SetPosition({0, 0, 1.0f});
  // The hero is moved before this frame so that a pot is near when the marker is clicked; without
  // one the panel would not open.
  StepFrames(1);
  system_->OnMarkerButtonClick();
  EXPECT_TRUE(system_->plantingPanel->activeSelf());
  EXPECT_EQ(system_->selectedPlantIndex, 0) << "opening selects kind 0";
  // This is the same Text as plantsCountTexts[0], since SetUp hangs each count under its button.
  EXPECT_EQ(system_->plantButtons[0]->GetComponentInChildren<Text>()->text, "1");
  EXPECT_TRUE(system_->plantButtons[0]->interactable);
  EXPECT_FALSE(system_->plantButtons[1]->interactable);

  system_->ConfirmPlantSelection();
  EXPECT_EQ(seeds_->plantCounts[0], 0);
  EXPECT_EQ(system_->plantsCountTexts[0]->text, "0");
  // The count must read 0 straight after confirming, while the greyed button is checked after an
  // explicit refresh.
  system_->UpdateUI();
  EXPECT_FALSE(system_->plantButtons[0]->interactable) << "the last seed greys its kind";
  ASSERT_EQ(rewards_.size(), 1u);
  EXPECT_EQ(rewards_[0].coins, 10);
  EXPECT_EQ(rewards_[0].text, "Grow A Plant");
  EXPECT_EQ(rewards_[0].dealer, -1);

  StepFrames(2);
  const auto plants = world().FindGameObjectsWithTag("Plant");
  ASSERT_EQ(plants.size(), 1u);
  // The plant stands where pot 0 stood; the pot at x = 6 is the one still counted below.
  EXPECT_EQ(plants[0]->transform()->position(), Vector3::zero());
  EXPECT_TRUE(plants[0]->GetComponent<IsMinePottedPlantReward>()->isMyNPC);
  EXPECT_EQ(world().FindGameObjectsWithTag("Pot").size(), 1u) << "the pot planted into is gone";
  MatchTrace& trace = world().Local<MatchTrace>();
  ASSERT_EQ(trace.Count("plant_planted"), 1);
  const auto planted = trace.Named("plant_planted")[0];
  EXPECT_EQ(planted["pot"], 0);
  EXPECT_EQ(planted["kind"], 0);
  EXPECT_EQ(planted["coins"], 10);
  EXPECT_EQ(planted["notice"], "Grow A Plant");
  EXPECT_EQ(trace.Named("seed_spent")[0]["left"], 0);
  StepSeconds(0.6f);
  EXPECT_FALSE(system_->plantingPanel->activeSelf()) << "a completed planting closes the panel";
}

TEST_F(PlantingTest, WithoutSeedsNothingIsPlantedAndThePanelStaysOpen) {
  hero_->transform()->SetPosition({0, 0, 1.0f});
  StepFrames(1);
  system_->OpenPlantingUI();
  // Calling the handler directly selects a kind that has no seeds, so the refusal has to come from
  // the confirm step.
  system_->OnPlantButtonClicked(1);
  EXPECT_EQ(system_->selectedPlantIndex, 1);
  system_->ConfirmPlantSelection();
  EXPECT_TRUE(log().Contains("Недостаточно ресурсов!"));
  EXPECT_EQ(system_->selectedPlantIndex, -1);
  EXPECT_TRUE(rewards_.empty());
  // Waits as long as the successful planting is given to close its panel, so a refusal that closed
  // it late would be caught.
  StepSeconds(0.6f);
  EXPECT_TRUE(system_->plantingPanel->activeSelf());
  EXPECT_TRUE(world().FindGameObjectsWithTag("Plant").empty());
  // The refusal has already reset the selection to -1, and index 7 of two kinds must leave it so.
  system_->OnPlantButtonClicked(7);
  EXPECT_EQ(system_->selectedPlantIndex, -1) << "a kind that does not exist is ignored";
}

TEST_F(PlantingTest, WalkingAwayClosesThePanel) {
  hero_->transform()->SetPosition({0, 0, 1.0f});
  StepFrames(1);
  system_->OpenPlantingUI();
  // Nine units from the first pot and about 10.8 from the second, so neither can keep the panel
  // open.
  hero_->transform()->SetPosition({0, 0, 9.0f});
  StepSeconds(0.6f);
  EXPECT_FALSE(system_->plantingPanel->activeSelf());
  EXPECT_FALSE(system_->openMenuPlantButton->activeSelf());
  system_->OpenPlantingUI();
  EXPECT_FALSE(system_->plantingPanel->activeSelf()) << "no pot near, no panel";
}

}  // namespace
}  // namespace hw::test
