// The match coin ledger alone and in a room, its notice stack, the total with
// the event multiplier, and the coins that wait for a wallet.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/common/RewardEvents.h"
#include "game/progression/CoinWallet.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/progression/RewardItem.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/garden/end/EndOfMatchKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Checks how reward events turn into coins, from the deed to the wallet. An event invoked on a
// World's RewardEvents reaches the ledger, which counts it, shows a row on the notice stack and
// writes a trace line with the outcome. Further tests cover the multiplied total, the store that
// keeps coins until a linked wallet accepts them, and the settling of a match. The room test uses
// two networked Worlds to show whose ledger counts a deed.
std::vector<std::string> Notices(const CoinsRewardNoti& stack) {
  std::vector<std::string> out;
  for (const auto& row : stack.activeRewards) {
    // Null entries are passed over, so the result can be shorter than activeRewards. The order is
    // that of the list, oldest first.
    if (row) out.push_back(row->rewardText->text);
  }
  return out;
}

class MatchCoinsTest : public WorldFixture {
 protected:
  void SetUp() override {
    // The templates come before the rig, because notice rows are made from a template by name. The
    // two frames let the rig start before a test invokes an event.
    RegisterEndTemplates(world());
    rig_ = BuildEndRig(world());
    StepFrames(2);
  }
  RewardEvents& rewards() { return world().Local<RewardEvents>(); }

  EndRig rig_;
};

TEST_F(MatchCoinsTest, AloneEveryDeedCountsAndShowsItsNotice) {
  // The arguments are the amount, the notice text and the dealer's view. Alone, a deed without a
  // dealer still counts, unlike in a room.
  rewards().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  rewards().OnGardenEndWave.Invoke(50, "Perfect Wave", kNoDamageDealer);
  rewards().OnGrowAPlant.Invoke(10, "Grow A Plant", kNoDamageDealer);
  EXPECT_EQ(rig_.ledger->coins, 65);
  EXPECT_EQ(Notices(*rig_.notices),
            (std::vector<std::string>{"+5 Vanquished Zombie", "+50 Perfect Wave", "+10 Grow A Plant"}));
  const auto lines = world().Local<MatchTrace>().Named("reward");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["coins"], 50);
  EXPECT_EQ(lines[1]["notice"], "Perfect Wave");
  EXPECT_EQ(lines[1]["dealer"], -1);
  EXPECT_EQ(lines[1]["counted"], true);
}

TEST_F(MatchCoinsTest, TheFifthNoticePushesTheOldestOutAndNoticesHideAfterFourSeconds) {
  for (int i = 1; i <= 4; ++i) rewards().OnZombieDied.Invoke(i, "Vanquished Zombie", kNoDamageDealer);
  // Taken before the fifth notice, because afterwards the row is no longer in the list. It can
  // still be inspected because no frame is stepped between the push and the checks.
  RewardItem* oldest = rig_.notices->activeRewards.front().get();
  ASSERT_NE(oldest, nullptr);
  StepSeconds(1.0f);
  rewards().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  EXPECT_EQ(Notices(*rig_.notices), (std::vector<std::string>{"+2 Vanquished Zombie", "+3 Vanquished Zombie",
                                                              "+4 Vanquished Zombie", "+5 Vanquished Zombie"}));
  EXPECT_TRUE(oldest->hiding());
  EXPECT_EQ(oldest->transform()->parent(), nullptr);
  // The newest row is on top of the container.
  EXPECT_EQ(rig_.notices->rewardContainer->GetChild(0), rig_.notices->activeRewards.back()->transform());

  StepSeconds(2.8f);  // 3.8 s after the first four: still shown.
  EXPECT_EQ(rig_.notices->activeRewards.size(), 4u);
  // Now 4.4 s for the first rows and 3.4 s for the fifth, which came a second later and so
  // remains.
  StepSeconds(0.6f);  // Past 4 s and the hide animation: the first four are gone.
  EXPECT_EQ(Notices(*rig_.notices), (std::vector<std::string>{"+5 Vanquished Zombie"}));
  EXPECT_EQ(rig_.notices->rewardContainer->childCount(), 1);
}

TEST_F(MatchCoinsTest, ADeedCountsOnlyWhileANoticeStackIsThereAndANewHerosStackIsFoundAgain) {
  // The stack sits under the hero, as a scene may place it: the hero's death takes it along.
  GameObject* hero = MakeLoneHero(world(), {});
  // Destroys the stack's parent, and the stack goes with it as a child.
  world().Destroy(rig_.notices->gameObject()->transform()->parent()->gameObject());
  StepFrames(2);
  rewards().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  EXPECT_EQ(rig_.ledger->coins, 0);
  // The deed is still traced, marked as not counted. Its coins are lost: the ledger later starts
  // from 0 and reaches just 5.
  EXPECT_EQ(world().Local<MatchTrace>().Named("reward").back()["counted"], false);

  auto giveStack = [&](GameObject* h) {
    GameObject* s = world().CreateGameObject("HeroNotices", h->transform());
    auto* stack = s->AddComponent<CoinsRewardNoti>();
    stack->rewardPrefab = kNoticeRowTemplate;
    return stack;
  };
  giveStack(hero);
  // Nobody hands the new stack to the ledger, which has to find it by itself. It is given 1.6 s
  // here and a single frame after the second hero.
  StepSeconds(1.6f);
  rewards().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  EXPECT_EQ(rig_.ledger->coins, 5);

  world().Destroy(hero);  // Dies; the next hero brings its own stack.
  StepFrames(1);
  CoinsRewardNoti* second = giveStack(MakeLoneHero(world(), {}));
  StepFrames(1);
  rewards().OnPlayerDied.Invoke(100, "Player Vanquish", kNoDamageDealer);
  // The ledger does not live under the hero, so the 5 coins from before the death are kept and 100
  // are added.
  EXPECT_EQ(rig_.ledger->coins, 105);
  EXPECT_EQ(Notices(*second), (std::vector<std::string>{"+100 Player Vanquish"}));
}

TEST(MatchCoinsTotalTest, TheMultipliedTotalGoesToTheNearestIntegerHalvesToEven) {
  struct Case {
    int coins;
    float multiplier;
    int total;
  };
  // Halves go to the even neighbour: 37 x 1.5 = 55.5 gives 56, 5 x 0.5 = 2.5 gives 2 and 7 x 0.5 =
  // 3.5 gives 4. Two thousand million doubled does not fit an int and stops at its largest value
  // instead of wrapping.
  const Case cases[] = {{37, 1.5f, 56}, {5, 0.5f, 2}, {7, 0.5f, 4}, {37, 1.0f, 37}, {3, 2.0f, 6},
                        {0, 3.0f, 0},   {10, 0.0f, 0}, {1, 1.25f, 1}, {2000000000, 2.0f, 2147483647}};
  for (const Case& c : cases) {
    EXPECT_EQ(MultipliedCoins(c.coins, c.multiplier), c.total) << c.coins << " x " << c.multiplier;
  }
}

TEST(MatchCoinsTotalTest, AMultiplierThatIsNotAUsableNumberCountsAsOne) {
  auto world = MakeWorld();
  EXPECT_FLOAT_EQ(CurrentCoinMultiplier(*world), 1.0f);
  // A negative factor would take coins away, and NaN or infinity gives no usable total, so each of
  // them falls back to 1. Zero is a valid factor, as the table above shows.
  for (float bad : {-2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    FixedMultiplier source(bad);
    LinkCoinMultiplier(*world, &source);
    EXPECT_FLOAT_EQ(CurrentCoinMultiplier(*world), 1.0f) << bad;
  }
  FixedMultiplier event(2.0f);
  LinkCoinMultiplier(*world, &event);
  EXPECT_FLOAT_EQ(CurrentCoinMultiplier(*world), 2.0f);
  // The source is declared after the World and is destroyed before it, so the link is cleared
  // first. The wallets below are unlinked for the same reason.
  LinkCoinMultiplier(*world, nullptr);
}

// Coins that no wallet can write now stay in the store, a restart included,
// and are credited exactly once when one can.
TEST(PendingMatchCoinsTest, CoinsWaitThroughARestartAndAreCreditedOnceWhenAWalletCanWrite) {
  // Both Worlds use this directory for their store. Ending the inner block destroys the first
  // World, which makes the second one a restart.
  TempDir dir;
  {
    auto world = MakeWorld(1, "before", dir.path());
    // False means that the coins were stored but not credited, since no wallet is linked yet.
    EXPECT_FALSE(world->Local<PendingMatchCoins>().Keep(56));
    FakeWallet loading;
    loading.canWrite = false;  // Not loaded yet: its TryAddCoins would be overwritten by the load.
    LinkCoinWallet(*world, &loading);
    world->StepSeconds(3.0f, kFrame);
    EXPECT_EQ(loading.additions, 0);
    LinkCoinWallet(*world, nullptr);
  }
  auto world = MakeWorld(1, "after", dir.path());
  PendingMatchCoins& pending = world->Local<PendingMatchCoins>();
  EXPECT_EQ(pending.Pending(), 56);
  FakeWallet refusing;
  // This wallet can be written but turns the addition down. The amount may be cleared only after a
  // wallet has accepted it, so 56 must remain.
  refusing.accepts = false;
  LinkCoinWallet(*world, &refusing);
  world->StepSeconds(2.0f, kFrame);
  EXPECT_EQ(pending.Pending(), 56);

  FakeWallet wallet;
  wallet.canWrite = false;
  LinkCoinWallet(*world, &wallet);
  world->StepSeconds(2.0f, kFrame);
  EXPECT_EQ(wallet.additions, 0);
  // The wallet is not linked again: the pending store keeps trying and notices the change by
  // itself.
  wallet.canWrite = true;  // Online again, balance loaded.
  world->StepSeconds(2.0f, kFrame);
  EXPECT_EQ(wallet.balance, 56);
  EXPECT_EQ(pending.Pending(), 0);
  // The key is removed, not left behind with a value of 0.
  EXPECT_FALSE(world->prefs().HasKey(PendingMatchCoins::kPrefsKey));
  world->StepSeconds(3.0f, kFrame);
  // More time and a second link are the two occasions on which the same coins could be paid again;
  // the count of additions must stay at 1.
  LinkCoinWallet(*world, &wallet);
  EXPECT_EQ(wallet.additions, 1);

  // A later match adds to nothing left over.
  EXPECT_TRUE(pending.Keep(10));
  EXPECT_EQ(wallet.balance, 66);
  LinkCoinWallet(*world, nullptr);
}

TEST(PendingMatchCoinsTest, AStoredAmountThatIsNotCoinsIsNeitherCreditedNorTakenForCoins) {
  auto world = MakeWorld();
  world->prefs().SetInt(PendingMatchCoins::kPrefsKey, -40);
  FakeWallet wallet;
  // Linking alone makes the store try to pay, so the bad amount is met here without a step. It is
  // reported in the log under its key and reads as 0.
  LinkCoinWallet(*world, &wallet);
  EXPECT_EQ(wallet.additions, 0);
  EXPECT_EQ(world->Local<PendingMatchCoins>().Pending(), 0);
  EXPECT_TRUE(world->log().Contains(LogLevel::Error, PendingMatchCoins::kPrefsKey));
  LinkCoinWallet(*world, nullptr);
}

TEST_F(MatchCoinsTest, TakingTheCoinsOnDemandLeavesNothingForTheEndToCreditAgain) {
  FakeWallet wallet;
  LinkCoinWallet(world(), &wallet);
  rewards().OnZombieDied.Invoke(20, "Vanquished Zombie", kNoDamageDealer);
  rig_.ledger->TakeAllCoinsInCloud();
  EXPECT_EQ(wallet.balance, 20);
  rewards().OnZombieDied.Invoke(5, "Vanquished Zombie", kNoDamageDealer);
  // SettleMatch returns the match total, 25, but credits just what was not taken yet: 20 went on
  // demand, so 5 are added. The second call returns 25 again and adds nothing, leaving two
  // additions in all.
  EXPECT_EQ(rig_.ledger->SettleMatch(1.0f), 25);
  EXPECT_EQ(rig_.ledger->SettleMatch(1.0f), 25);
  EXPECT_EQ(wallet.balance, 25);
  EXPECT_EQ(wallet.additions, 2);
  LinkCoinWallet(world(), nullptr);
}

// In a room a deed pays only the client owning the dealer's view.
TEST(MatchCoinsRoomTest, OnlyTheDealersOwnerCountsItAndNobodyCountsADealerOfMinusOne) {
  NetTestbed bed;
  bed.RegisterTemplate(kNoticeRowTemplate, NoticeRowBuilder());
  bed.RegisterTemplate(kTestHeroTemplate, NetworkedHeroBuilder());
  bed.AddWorlds(2);
  ASSERT_TRUE(bed.AllInRoom());
  std::vector<EndRig> rigs;
  for (int i = 0; i < 2; ++i) rigs.push_back(BuildEndRig(bed.world(i)));
  // Client 0 creates the hero and so owns its view. The second that follows gives the hero time to
  // appear in the other World.
  GameObject* hero0 = bed.client(0).Instantiate(kTestHeroTemplate, {}, Quaternion::identity());
  ASSERT_NE(hero0, nullptr);
  bed.StepSeconds(1.0f);
  const int dealer = hero0->GetComponent<NetworkView>()->ViewID();
  // Each World gets the same three events by hand, as if the deeds had been heard on both clients.
  // Of the 60 coins offered, client 0 counts 5 and client 1 none, because neither -1 nor an
  // unknown view has an owner here.
  for (int i = 0; i < 2; ++i) {
    RewardEvents& r = bed.world(i).Local<RewardEvents>();
    r.OnZombieDied.Invoke(5, "Vanquished Zombie", dealer);     // Client 0's hero's kill, heard everywhere.
    r.OnGardenEndWave.Invoke(50, "Perfect Wave", kNoDamageDealer);
    r.OnZombieDied.Invoke(5, "Vanquished Zombie", 999999);     // A view that does not exist.
  }
  EXPECT_EQ(rigs[0].ledger->coins, 5);
  EXPECT_EQ(rigs[1].ledger->coins, 0);
  EXPECT_EQ(Notices(*rigs[0].notices), (std::vector<std::string>{"+5 Vanquished Zombie"}));
  EXPECT_TRUE(Notices(*rigs[1].notices).empty());
}

}  // namespace
}  // namespace hw::test
