#include "game/progression/OfflineCoinsInGameplay.h"

#include <climits>

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/common/RewardEvents.h"
#include "game/progression/CoinWallet.h"
#include "game/progression/CoinsRewardNoti.h"
#include "game/progression/DeedIsMine.h"
#include "game/progression/PendingMatchCoins.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {
const std::string kPlayerTag = "Player";
}  // namespace

// ---------------------------------------------------------------- lifecycle

void OfflineCoinsInGameplay::OnEnable() {
  if (subscribed_) return;
  RewardEvents& events = world().Local<RewardEvents>();
  auto handler = [this](int reward, const std::string& notification, int killer) {
    AddCoinsForZombie(reward, notification, killer);
  };
  RewardEvent* all[] = {&events.OnZombieDied, &events.OnPlayerDied, &events.OnPlantDied, &events.OnGrowAPlant,
                        &events.OnGardenEndWave};
  for (int i = 0; i < 5; ++i) subscriptions_[i] = all[i]->Add(handler);
  subscribed_ = true;
}

void OfflineCoinsInGameplay::OnDisable() {
  if (!subscribed_) return;
  RewardEvents& events = world().Local<RewardEvents>();
  RewardEvent* all[] = {&events.OnZombieDied, &events.OnPlayerDied, &events.OnPlantDied, &events.OnGrowAPlant,
                        &events.OnGardenEndWave};
  for (int i = 0; i < 5; ++i) all[i]->Remove(subscriptions_[i]);
  subscribed_ = false;
}

void OfflineCoinsInGameplay::Start() {
  if (!coinsRewardNoti) LinkOwnHeroStack();
  relink_ = StartCoroutine(KeepNoticeStackLinked());
}

// ---------------------------------------------------------------- the notice stack

bool OfflineCoinsInGameplay::LinkOwnHeroStack() {
  for (NetworkView* v : world().FindObjectsOfType<NetworkView>()) {
    if (!v->IsMine() || !v->gameObject()->CompareTag(kPlayerTag)) continue;
    if (auto* stack = v->GetComponentInChildren<CoinsRewardNoti>(true)) {
      coinsRewardNoti = stack;
      return true;
    }
  }
  return false;
}

bool OfflineCoinsInGameplay::LinkNoticeStack() {
  if (coinsRewardNoti) return true;
  if (LinkOwnHeroStack()) return true;
  coinsRewardNoti = world().FindObjectOfType<CoinsRewardNoti>();
  return static_cast<bool>(coinsRewardNoti);
}

Routine OfflineCoinsInGameplay::KeepNoticeStackLinked() {
  // Keeps looking also after a stack was found: one under a hero goes with the
  // hero when it dies, and the next hero's must take its place.
  while (true) {
    if (!coinsRewardNoti) LinkNoticeStack();
    co_await WaitForSeconds(kRelinkInterval);
  }
}

// ---------------------------------------------------------------- deeds

bool OfflineCoinsInGameplay::DeedIsMine(int killer) const { return hw::DeedIsMine(world(), killer); }

void OfflineCoinsInGameplay::AddCoinsForZombie(int reward, const std::string& notification, int killer) {
  // A hero that died a moment ago took its stack along; the new one's counts at once.
  if (!coinsRewardNoti) LinkNoticeStack();
  const bool counted = coinsRewardNoti && DeedIsMine(killer);
  if (counted) {
    coinsRewardNoti->ShowNotification(reward, notification);
    coins = reward > 0 && coins > INT_MAX - reward ? INT_MAX : coins + reward;
  }
  world().Local<MatchTrace>().Record("reward", {{"coins", reward},
                                                {"notice", notification},
                                                {"dealer", killer},
                                                {"counted", counted}});
}

// ---------------------------------------------------------------- the wallet

int OfflineCoinsInGameplay::HandOver(int baseCoins, float multiplier) {
  const int total = MultipliedCoins(baseCoins, multiplier);
  if (total > 0) world().Local<PendingMatchCoins>().Keep(total);
  return total;
}

int OfflineCoinsInGameplay::SettleMatch(float multiplier) {
  // A second call hands over only what was earned since (a last hit during the departure).
  if (!settled_) settledMultiplier_ = multiplier;
  settled_ = true;
  if (coins > handedOverBase_) {
    settledTotal_ += HandOver(coins - handedOverBase_, multiplier);
    handedOverBase_ = coins;
  }
  return settledTotal_;
}

void OfflineCoinsInGameplay::TakeAllCoinsInCloud() {
  // Taken out of the ledger as they go, so the end of the match cannot credit them again.
  if (!world().Local<WalletLink>().wallet || coins <= handedOverBase_) return;
  settledTotal_ += HandOver(coins - handedOverBase_, 1.0f);
  handedOverBase_ = coins;
}

}  // namespace hw
