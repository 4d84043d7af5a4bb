// A finished match's coins reach the cloud wallet once: through the
// evacuation's summary with the remote multiplier, on the embedded backend;
// coins of a match that ended offline wait for their earner's account and
// for nobody else's.
#include <gtest/gtest.h>

#include "engine/ui/Text.h"
#include "game/accounts/CloudManager.h"
#include "game/accounts/CoinsMultipiller.h"
#include "engine/platform/NetworkReachability.h"
#include "game/common/RewardEvents.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/garden/end/EvocuationScript.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/accounts/AccountsKit.h"
#include "tests/game/garden/end/EndOfMatchKit.h"

namespace hw::test {
namespace {

class MatchCoinsWalletTest : public AccountsFixture {
 protected:
  /// A phone on the embedded backend (coin_multiplier `multiplier`) with the
  /// wallet and the multiplier at start, and a match scene with one lone hero.
  void StartPhone(const char* multiplier) {
    auto settings = Settings();
    settings.remoteConfig[CoinsMultipiller::kConfigKey] = multiplier;
    world_ = EmbeddedWorld("phone", settings);
    wallet_ = world_->CreateGameObject("CloudManager")->AddComponent<CloudManager>();
    world_->CreateGameObject("CoinsMultipiller")->AddComponent<CoinsMultipiller>();
    RegisterEndTemplates(*world_);
    rig_ = BuildEndRig(*world_);
    MakeLoneHero(*world_, {});
    world_->StepFrames(2, kFrame);
  }
  MatchTrace& trace() { return world_->Local<MatchTrace>(); }
  /// Earns `coins`, opens the zone and steps past the departure.
  void PlayToTheEnd(int coins) {
    world_->Local<RewardEvents>().OnZombieDied.Invoke(coins, "Vanquished Zombie", kNoDamageDealer);
    rig_.OpenZone();
    // The hero waits in the zone: it leaves when the zone's arrival time has run out, in game time.
    world_->StepSeconds(rig_.zone->timeToLeave + 0.5f, kFrame);
    ASSERT_GT(trace().Count("match_leave"), 0);
    world_->StepSeconds(7.0f + 0.7f + 0.1f, kFrame);
  }
  int Stored(const std::string& uid) {
    Drain(*world_);
    const auto snapshot = Read(*world_, CloudManager::CoinsPath(uid));
    return snapshot.exists && snapshot.value.is_number_integer() ? snapshot.value.get<int>() : -1;
  }

  std::unique_ptr<World> world_;
  CloudManager* wallet_ = nullptr;
  EndRig rig_;
};

TEST_F(MatchCoinsWalletTest, TheShownTotalIsCreditedToTheCloudOnce) {
  StartPhone("1.5");
  const std::string uid = SignUp(*world_, "match@example.com");
  ASSERT_TRUE(StepUntil(*world_, [&] { return wallet_->coinsLoaded && world_->log().Contains("[ИВЕНТ] В игре запущен ивент!"); }));
  PlayToTheEnd(37);
  EXPECT_EQ(rig_.totalCoinsText->text, "56");
  world_->StepSeconds(6.0f, kFrame);  // the menu scene, and the pending coins' retries
  EXPECT_EQ(CloudManager::Instance(*world_), wallet_) << "the wallet outlives the match scene";
  EXPECT_EQ(wallet_->PlayerCoins(), 56);
  EXPECT_EQ(Stored(uid), 56);
  const auto credited = trace().Named("coins_credited");
  ASSERT_EQ(credited.size(), 1u);
  EXPECT_EQ(credited[0]["amount"], 56);
  EXPECT_EQ(credited[0]["accepted"], true);
  const auto changes = trace().Named("coins_changed");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0]["delta"], 56);
  EXPECT_EQ(changes[0]["written"], true);
  EXPECT_EQ(world_->Local<PendingMatchCoins>().Pending(), 0);
}

TEST_F(MatchCoinsWalletTest, CoinsOfAMatchThatEndedOfflineWaitForTheirEarnerOnly) {
  StartPhone("1");
  const std::string earner = SignUp(*world_, "earner@example.com");
  ASSERT_TRUE(StepUntil(*world_, [&] { return wallet_->coinsLoaded; }));
  world_->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::NotReachable);
  PlayToTheEnd(20);
  EXPECT_EQ(world_->Local<PendingMatchCoins>().Pending(), 20);
  ASSERT_EQ(trace().Named("coins_credited").size(), 1u);
  EXPECT_EQ(trace().Named("coins_credited")[0]["accepted"], false);

  world_->Local<backend::BackendClient>().SignOut();
  world_->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  const std::string other = SignUp(*world_, "other@example.com");
  ASSERT_TRUE(StepUntil(*world_, [&] { return wallet_->coinsLoaded && wallet_->userId() == other; }));
  world_->StepSeconds(3.0f, kFrame);
  EXPECT_EQ(wallet_->PlayerCoins(), 0) << "another account gets none of them";
  EXPECT_EQ(Stored(other), 0);

  world_->Local<backend::BackendClient>().SignOut();
  SignIn(*world_, "earner@example.com");
  ASSERT_TRUE(StepUntil(*world_, [&] { return wallet_->coinsLoaded && wallet_->userId() == earner; }));
  world_->StepSeconds(3.0f, kFrame);
  EXPECT_EQ(wallet_->PlayerCoins(), 20);
  EXPECT_EQ(Stored(earner), 20);
  const auto credited = trace().Named("coins_credited");
  ASSERT_EQ(credited.size(), 2u);
  EXPECT_EQ(credited[1]["amount"], 20);
  EXPECT_EQ(credited[1]["accepted"], true);
  EXPECT_EQ(world_->Local<PendingMatchCoins>().Pending(), 0);
}

}  // namespace
}  // namespace hw::test
