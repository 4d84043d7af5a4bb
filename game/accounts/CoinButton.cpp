/*
 * Passes the button's fixed amount to the cloud wallet and logs whether it was accepted; without a
 * wallet the click does nothing.
 */
#include "game/accounts/CoinButton.h"

#include "engine/core/World.h"
#include "game/accounts/CloudManager.h"

namespace hw {

void CoinButton::AddCoins() {
  CloudManager* wallet = CloudManager::Instance(world());
  if (!wallet) return;
  if (wallet->TryAddCoins(coinsToAdd)) log().Info("+" + std::to_string(coinsToAdd) + " монет!");
  else log().Info("Не удалось начислить монеты (оффлайн)");
}

}  // namespace hw
