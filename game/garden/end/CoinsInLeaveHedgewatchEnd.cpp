#include "game/garden/end/CoinsInLeaveHedgewatchEnd.h"

#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "game/progression/CoinWallet.h"
#include "game/progression/OfflineCoinsInGameplay.h"
#include "game/trace/MatchTrace.h"

namespace hw {

void CoinsInLeaveHedgewatchEnd::Start() {
  if (!offlineCoinsInGameplay) offlineCoinsInGameplay = world().FindObjectOfType<OfflineCoinsInGameplay>(true);
  StartCoroutine(PodschetMonet());
}

Routine CoinsInLeaveHedgewatchEnd::PodschetMonet() {
  co_await WaitForSeconds(kRevealSeconds);
  if (totalCoinsObj) totalCoinsObj->SetActive(true);
  // The total shown is the total credited: the ledger settles it once, with
  // the multiplier in force, whether the departure or this summary asks first.
  int coins = 0;
  int shown = 0;
  float multiplier = 1.0f;
  if (OfflineCoinsInGameplay* ledger = offlineCoinsInGameplay.get()) {
    if (!ledger->settled()) ledger->SettleMatch(CurrentCoinMultiplier(world()));
    coins = ledger->coins;
    shown = ledger->settledTotal();
    multiplier = ledger->settledMultiplier();
  } else {
    multiplier = CurrentCoinMultiplier(world());
  }
  if (tmproTotalCoins) tmproTotalCoins->SetText(std::to_string(shown));
  world().Local<MatchTrace>().Record("match_coins", {{"coins", coins}, {"multiplier", multiplier}, {"shown", shown}});
  co_await WaitForSeconds(kMenuSeconds);
  world().Local<MatchTrace>().Record("scene_load", {{"name", kMenuScene}});
  world().LoadScene(kMenuScene);
}

}  // namespace hw
