#include "game/progression/PendingMatchCoins.h"

#include <climits>
#include <cmath>

#include "engine/core/World.h"
#include "game/progression/CoinWallet.h"
#include "game/trace/MatchTrace.h"

namespace hw {

PendingMatchCoins::PendingMatchCoins(World& world) : world_(world) {}

std::string PendingMatchCoins::KeyFor(const std::string& owner) {
  return owner.empty() ? std::string(kPrefsKey) : std::string(kPrefsKey) + "_" + owner;
}

std::string PendingMatchCoins::LinkedOwner() const {
  const CoinWallet* wallet = world_.Local<WalletLink>().wallet;
  return wallet ? wallet->OwnerId() : std::string();
}

int PendingMatchCoins::Pending() const { return PendingUnder(KeyFor(LinkedOwner())); }

int PendingMatchCoins::PendingUnder(const std::string& key) const {
  const int stored = world_.prefs().GetInt(key, 0);
  if (stored < 0) {
    world_.log().Error("Сохранённые монеты матча (" + key + ") не число монет: " + std::to_string(stored) +
                       ", не начисляются");
    return 0;
  }
  return stored;
}

void PendingMatchCoins::Store(const std::string& key, int amount) {
  PreferenceStore& prefs = world_.prefs();
  if (amount > 0) prefs.SetInt(key, amount);
  else prefs.DeleteKey(key);
  if (!prefs.Save()) world_.log().Error("Монеты матча не записаны в хранилище настроек");
}

bool PendingMatchCoins::Keep(int amount) {
  if (amount <= 0) return false;
  // The coins are the signed-in player's: another account signing in later must not receive them.
  const std::string key = KeyFor(LinkedOwner());
  const int before = PendingUnder(key);
  // Saturates rather than wraps: an absurd total must not turn into a debt.
  const int total = before > INT_MAX - amount ? INT_MAX : before + amount;
  Store(key, total);
  const bool taken = CreditNow();
  if (!taken) world_.Local<MatchTrace>().Record("coins_credited", {{"amount", amount}, {"accepted", false}});
  return taken;
}

bool PendingMatchCoins::CreditNow() {
  const std::string owner = LinkedOwner();
  // Coins earned with nobody signed in go to the first account that can take them.
  const bool unowned = CreditFrom(KeyFor(""));
  const bool owned = !owner.empty() && CreditFrom(KeyFor(owner));
  return unowned || owned;
}

bool PendingMatchCoins::CreditFrom(const std::string& key) {
  CoinWallet* wallet = world_.Local<WalletLink>().wallet;
  const int amount = PendingUnder(key);
  if (!wallet || amount <= 0 || !wallet->CanWriteCoins()) return false;
  if (!wallet->TryAddCoins(amount)) {
    world_.log().Warning("Кошелёк не принял монеты матча (" + std::to_string(amount) + "), они ждут следующей попытки");
    return false;
  }
  // Cleared in the same step as the wallet took them, so they are credited once.
  Store(key, 0);
  world_.Local<MatchTrace>().Record("coins_credited", {{"amount", amount}, {"accepted", true}});
  world_.log().Info("Монеты матча начислены: " + std::to_string(amount));
  return true;
}

void PendingMatchCoins::OnEndOfFrame() {
  const double now = world_.time().realtimeSinceStartup;
  if (now < nextTryAt_) return;
  nextTryAt_ = now + (retryInterval > 0.0f ? retryInterval : 1.0f);
  if (world_.Local<WalletLink>().wallet) CreditNow();
}

// ---------------------------------------------------------------- the wallet link

void LinkCoinWallet(World& world, CoinWallet* wallet) {
  world.Local<WalletLink>().wallet = wallet;
  // Coins of earlier matches (also from before a restart) go in as soon as it can write.
  if (wallet) world.Local<PendingMatchCoins>().CreditNow();
}

void LinkCoinMultiplier(World& world, CoinMultiplierSource* source) { world.Local<WalletLink>().multiplier = source; }

float CurrentCoinMultiplier(World& world) {
  const CoinMultiplierSource* source = world.Local<WalletLink>().multiplier;
  if (!source) {
    world.log().Warning("В сцене нет компонента кошелька, используется множитель монет по умолчанию X1");
    return 1.0f;
  }
  const float m = source->CoinMultiplier();
  if (!std::isfinite(m) || m < 0.0f) {
    world.log().Warning("Множитель монет " + std::to_string(m) + " непригоден, используется X1");
    return 1.0f;
  }
  return m;
}

int MultipliedCoins(int coins, float multiplier) {
  const double exact = static_cast<double>(coins) * static_cast<double>(multiplier);
  // Halves go to the even neighbour whatever the floating-point rounding mode is.
  const double below = std::floor(exact);
  const double rest = exact - below;
  const double total = rest > 0.5 ? below + 1.0 : rest < 0.5 ? below : (std::fmod(below, 2.0) == 0.0 ? below : below + 1.0);
  if (!(total > 0.0)) return 0;
  return total >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(total);
}

}  // namespace hw
