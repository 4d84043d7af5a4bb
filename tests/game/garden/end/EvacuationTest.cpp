// The evacuation zone alone: when a hero's arrival ends the match, what the
// departure switches, the coins settled and shown, and the way to the menu.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/common/RewardEvents.h"
#include "game/garden/end/CoinsInLeaveHedgewatchEnd.h"
#include "game/garden/end/EvocuationScript.h"
#include "game/progression/CoinWallet.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/garden/end/EndOfMatchKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class EvacuationTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterEndTemplates(world());
    rig_ = BuildEndRig(world());
    StepFrames(2);
  }

  MatchTrace& trace() { return world().Local<MatchTrace>(); }
  bool Left() { return trace().Count("match_leave") > 0; }
  /// Seconds from the zone's opening to the match_leave line, or -1.
  double LeaveAfterOpening() {
    const auto leaves = trace().Named("match_leave");
    return leaves.empty() ? -1.0 : leaves.front()["t"].get<double>() - openedAt_;
  }
  void Open() {
    rig_.OpenZone();
    openedAt_ = world().time().timeAsDouble;
  }

  EndRig rig_;
  double openedAt_ = 0.0;
};

// The arrival time against the hero's way into the zone: one waiting inside
// goes when the 60 s run out, a later one on the frame it enters, one that
// stepped out before the time is up must come back in.
TEST_F(EvacuationTest, TheHeroLeavesOnlyFromInsideOnceTheArrivalTimeHasRunOut) {
  struct Case {
    const char* name;
    float enterAt;     ///< Seconds after the opening; < 0 already inside when it opens.
    float stepOutAt;   ///< Seconds after the opening; < 0 never.
    float reenterAt;   ///< Seconds after the opening; < 0 never.
    double leaveAt;    ///< Expected seconds after the opening; < 0 no leave within 90 s.
  };
  const Case cases[] = {
      {"inside when it opens", -1.0f, -1.0f, -1.0f, 60.0},
      {"arrives later", 75.0f, -1.0f, -1.0f, 75.0},
      {"stepped out before the time was up", -1.0f, 30.0f, -1.0f, -1.0},
      {"stepped out and back in", -1.0f, 30.0f, 80.0f, 80.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world_ = MakeWorld();
    SetUp();
    GameObject* hero = MakeLoneHero(world(), c.enterAt < 0.0f ? Vector3{} : FarFromZone());
    StepFrames(2);
    Open();
    auto stepTo = [&](float at) {
      while (world().time().timeAsDouble - openedAt_ < at && !Left()) StepFrames(1);
    };
    struct Move {
      float at;
      Vector3 to;
    };
    std::vector<Move> moves;
    if (c.enterAt >= 0.0f) moves.push_back({c.enterAt, {}});
    if (c.stepOutAt >= 0.0f) moves.push_back({c.stepOutAt, FarFromZone()});
    if (c.reenterAt >= 0.0f) moves.push_back({c.reenterAt, {}});
    for (const Move& m : moves) {
      stepTo(m.at);
      hero->transform()->SetPosition(m.to);
    }
    stepTo(90.0f);
    if (c.leaveAt < 0.0) {
      EXPECT_FALSE(Left());
      EXPECT_TRUE(rig_.zone->isCanTime);
    } else {
      ASSERT_TRUE(Left());
      EXPECT_NEAR(LeaveAfterOpening(), c.leaveAt, 2.5 * kFrame);
    }
  }
}

TEST_F(EvacuationTest, LeavingBeforeTheZoneOpenedOrWithoutTheHeroInsideChangesNothing) {
  GameObject* hero = MakeLoneHero(world(), FarFromZone());
  StepFrames(2);
  rig_.zone->Leave();  // Not open yet.
  Open();
  StepSeconds(61.0f);
  rig_.zone->Leave();  // Open, but the hero is far away.
  StepFrames(2);
  EXPECT_FALSE(Left());
  EXPECT_FALSE(rig_.departureCamera->activeSelf());

  hero->transform()->SetPosition({});
  StepFrames(3);
  ASSERT_TRUE(Left());
  rig_.zone->Leave();  // A second leave.
  rig_.zone->Leave_Offline();
  StepFrames(2);
  EXPECT_EQ(trace().Count("match_leave"), 1);
}

TEST_F(EvacuationTest, AHeroThatDiesInsideNoLongerHoldsTheZone) {
  GameObject* hero = MakeLoneHero(world(), {});
  Open();
  StepSeconds(10.0f);
  ASSERT_TRUE(rig_.zone->isInZONE);
  world().Destroy(hero);
  StepSeconds(55.0f);
  EXPECT_FALSE(Left());
  EXPECT_FALSE(rig_.zone->isInZONE);
}

TEST_F(EvacuationTest, TheDepartureSwitchesViewAndInterfaceThenTheSummaryLeadsToTheMenu) {
  MakeLoneHero(world(), {});
  Open();
  while (!Left()) StepFrames(1);
  const double leftAt = world().time().timeAsDouble;

  EXPECT_FALSE(rig_.overview->enabled());
  EXPECT_TRUE(rig_.departureCamera->activeInHierarchy());
  EXPECT_TRUE(rig_.departureCamera->GetComponent<Camera>()->enabled());
  EXPECT_FALSE(rig_.inMatchPanel->activeSelf());
  EXPECT_FALSE(rig_.notices->GetComponentInParent<Canvas>()->enabled());
  EXPECT_TRUE(rig_.departureCamera->GetComponent<Animator>()->GetBool("End"));

  StepSeconds(6.9f);
  EXPECT_FALSE(rig_.winPanel->activeInHierarchy());
  StepSeconds(0.2f);
  EXPECT_TRUE(rig_.winPanel->activeInHierarchy());
  EXPECT_FALSE(rig_.totalCoins->activeSelf());
  StepSeconds(0.7f);
  EXPECT_TRUE(rig_.totalCoins->activeSelf());

  while (world().activeSceneName() != "MenuScene" && world().time().timeAsDouble - leftAt < 20.0) StepFrames(1);
  ASSERT_EQ(world().activeSceneName(), "MenuScene");
  const auto loads = trace().Named("scene_load");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_EQ(loads.front()["name"], "MenuScene");
  EXPECT_NEAR(loads.front()["t"].get<double>() - leftAt, 7.0 + 0.7 + 5.0, 2.5 * kFrame);
}

// The summary shows what the wallet receives: the coins with the event
// multiplier, halves to the even neighbour.
TEST_F(EvacuationTest, TheSummaryShowsTheMultipliedTotalAndTheWalletIsCreditedWithIt) {
  FakeWallet wallet;
  FixedMultiplier event(1.5f);
  LinkCoinWallet(world(), &wallet);
  LinkCoinMultiplier(world(), &event);
  MakeLoneHero(world(), {});
  StepFrames(2);
  world().Local<RewardEvents>().OnZombieDied.Invoke(37, "Vanquished Zombie", kNoDamageDealer);
  ASSERT_EQ(rig_.ledger->coins, 37);
  Open();
  while (!Left()) StepFrames(1);
  StepSeconds(7.0f + 0.7f + 0.1f);

  EXPECT_EQ(rig_.totalCoinsText->text, "56");
  EXPECT_EQ(wallet.balance, 56);
  EXPECT_EQ(wallet.additions, 1);
  const auto shown = trace().Named("match_coins");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front()["coins"], 37);
  EXPECT_FLOAT_EQ(shown.front()["multiplier"].get<float>(), 1.5f);
  EXPECT_EQ(shown.front()["shown"], 56);
  const auto credited = trace().Named("coins_credited");
  ASSERT_EQ(credited.size(), 1u);
  EXPECT_EQ(credited.front()["amount"], 56);
  EXPECT_EQ(credited.front()["accepted"], true);
  LinkCoinWallet(world(), nullptr);
  LinkCoinMultiplier(world(), nullptr);
}

TEST_F(EvacuationTest, WithoutAWalletTheCoinsWaitInThePreferenceStoreAndTheSummaryShowsThemAtX1) {
  MakeLoneHero(world(), {});
  StepFrames(2);
  world().Local<RewardEvents>().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  Open();
  while (!Left()) StepFrames(1);
  StepSeconds(7.8f);
  EXPECT_EQ(rig_.totalCoinsText->text, "5");
  EXPECT_EQ(world().Local<PendingMatchCoins>().Pending(), 5);
  const auto credited = trace().Named("coins_credited");
  ASSERT_EQ(credited.size(), 1u);
  EXPECT_EQ(credited.front()["accepted"], false);
  EXPECT_TRUE(log().Contains("X1"));
}

}  // namespace
}  // namespace hw::test
