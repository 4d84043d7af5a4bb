// A potted plant's health: the hit that takes it to exactly zero kills it,
// unusable damage is refused, the kill reward follows the kind of the last
// attacker and is raised only by copies the planter did not create, and a pot
// grows back in the dead plant's place.
#include <gtest/gtest.h>

#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/RewardEvents.h"
#include "game/plants/PlantHealth.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/plants/PlantTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Fixture that records each kill reward raised in the world, so a test can check both its contents
// and that none was raised.
class PlantHealthTest : public WorldFixture {
 protected:
  struct Reward {
    int coins;
    std::string text;
    int dealer;
  };
  std::vector<Reward> rewards;
  void SetUp() override {
    // Subscribed before the test body builds a plant, so no death can slip past the list.
    world().Local<RewardEvents>().OnPlantDied.Add([this](int c, const std::string& t, int d) { rewards.push_back({c, t, d}); });
  }
};

TEST_F(PlantHealthTest, AHitForExactlyItsHealthKillsAndOneTenthLessLeavesItAlive) {
  PlantRig alive = BuildPlant(world(), {.position = {0, 0, 0}});
  PlantRig dead = BuildPlant(world(), {.position = {5, 0, 0}});
  StepFrames(1);
  // The dealer -1 stands for nobody, and the last argument says whether this damage may pay a
  // reward.
  alive.health->TakeDamage(99.9f, -1, true);
  dead.health->TakeDamage(100.0f, -1, true);
  EXPECT_FALSE(alive.health->isDie);
  // 100 - 99.9 is not exactly 0.1 in float, hence the tolerance.
  EXPECT_NEAR(alive.health->health, 0.1f, 1e-4f);
  EXPECT_TRUE(dead.health->isDie);
  // Losing the "Plant" tag takes a dying plant out of searches by tag while its object still
  // exists.
  EXPECT_EQ(dead.root->tag(), "Untagged");
  dead.health->TakeDamage(50.0f, -1, true);
  EXPECT_LE(dead.health->health, 0.0f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("plant_death"), 1) << "a dying plant takes no more hits";
}

TEST_F(PlantHealthTest, DamageThatIsNotAFiniteNumberFromZeroUpIsRefused) {
  PlantRig p = BuildPlant(world(), {});
  StepFrames(1);
  // Plain subtraction would let -10 heal the plant to 110, and NaN would leave a health that no
  // comparison with zero could ever find dead.
  for (float bad : {-10.0f, std::nanf(""), INFINITY, -INFINITY}) p.health->TakeDamage(bad, -1, false);
  EXPECT_FLOAT_EQ(p.health->health, 100.0f);
  p.health->TakeDamage(0.0f, -1, false);
  EXPECT_FLOAT_EQ(p.health->health, 100.0f);
}

TEST_F(PlantHealthTest, TheKillRewardFollowsTheLastAttackersKind) {
  struct Case {
    PlantHealth::State last;
    bool setByZombie;
    const char* text;
  } cases[] = {{PlantHealth::State::player, false, "Potted Plant Destroyed"},
               {PlantHealth::State::potted, true, "Summoned Zombie Vanquish"}};
  for (const Case& c : cases) {
    // Both cases share one world and one subscription, so the first case's reward must go before
    // the second is counted.
    rewards.clear();
    PlantRig p = BuildPlant(world(), {});
    StepFrames(1);
    if (c.setByZombie) {
      // Costs 10 of 100 health, so the plant lives on and carries the mark of a potted attacker
      // into the fatal hit. The other case relies on the state a new plant starts with.
      p.health->ReceiveDamage({.amount = 10.0f, .dealerId = 5, .attacker = AttackerKind::Potted, .source = DamageSource::Melee, .isMineDealer = true});
    }
    EXPECT_EQ(p.health->currentState, c.last);
    // This entry leaves the attacker mark as it is, so the reward text comes from the earlier hit.
    p.health->TakeDamage(200.0f, 5, true);
    ASSERT_EQ(rewards.size(), 1u) << c.text;
    EXPECT_EQ(rewards[0].coins, 10);
    EXPECT_EQ(rewards[0].text, c.text);
    EXPECT_EQ(rewards[0].dealer, -1) << "alone the dealer is nobody";
  }
}

TEST_F(PlantHealthTest, NoRewardForDamageThatMayNotPayOrForTheCopyThePlanterMade) {
  PlantRig notMine = BuildPlant(world(), {});
  PlantRig planted = BuildPlant(world(), {.position = {4, 0, 0}});
  StepFrames(1);
  // Marks this copy as the planter's own. Its fatal hit below is allowed to pay, so the mark alone
  // holds the reward back.
  planted.reward->isMyNPC = true;
  notMine.health->TakeDamage(200.0f, -1, false);
  planted.health->TakeDamage(200.0f, -1, true);
  EXPECT_TRUE(rewards.empty());
  // Both really died, so the empty list is not just the result of plants that survived.
  EXPECT_TRUE(notMine.health->isDie && planted.health->isDie);
}

TEST_F(PlantHealthTest, APotGrowsBackFiveSecondsAfterTheDeath) {
  PlantRig p = BuildPlant(world(), {.position = {2, 0, 3}});
  // The reference turns false once the plant is destroyed, which is how the test sees it go.
  Ref<GameObject> plant = p.root;
  StepFrames(1);
  p.health->TakeDamage(500.0f, -1, false);
  // 4.8 s and then 5.2 s lie on either side of the five seconds: first the dead plant is still
  // there without a pot, then the pot without the plant.
  StepSeconds(4.8f);
  EXPECT_TRUE(plant);
  EXPECT_TRUE(world().FindGameObjectsWithTag("Pot").empty());
  StepSeconds(0.4f);
  EXPECT_FALSE(plant);
  const auto pots = world().FindGameObjectsWithTag("Pot");
  ASSERT_EQ(pots.size(), 1u);
  EXPECT_EQ(pots[0]->transform()->position(), (Vector3{2, 0, 3}));
}

}  // namespace
}  // namespace hw::test
