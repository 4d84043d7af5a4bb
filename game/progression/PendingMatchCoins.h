#pragma once
// Match coins on their way to the cloud wallet. A finished match's total is
// first written to the preference store and flushed, then handed to the wallet
// when it can write; the stored amount is cleared (and flushed) in the same
// step as the wallet accepts it. Coins that no wallet can take now (none
// linked, offline, balance not loaded) therefore survive a restart and are
// credited once, the next time a wallet can write.
//
// Reached as world.Local<PendingMatchCoins>(); while coins wait and a wallet
// is linked it retries every `retryInterval` seconds of real time.
#include "engine/core/WorldSystem.h"

namespace hw {

class World;

class PendingMatchCoins final : public WorldSystem {
 public:
  /// Preference key of the coins waiting for the wallet.
  static constexpr const char* kPrefsKey = "PendingMatchCoins";

  explicit PendingMatchCoins(World& world);

  float retryInterval = 1.0f;  ///< [Limit: > 0]

  /// Coins waiting in the store (0 when none or the stored value is unusable).
  int Pending() const;
  /// Adds `amount` to the waiting coins and flushes the store, then offers
  /// them to the wallet. Returns true when the wallet took them at once.
  bool Keep(int amount);
  /// Hands every waiting coin to the wallet if it can write now; true when it did.
  bool CreditNow();

  void OnEndOfFrame() override;

 private:
  void Store(int amount);

  World& world_;
  double nextTryAt_ = 0.0;
};

}  // namespace hw
