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
#include <string>

#include "engine/core/WorldSystem.h"

namespace hw {

class World;

class PendingMatchCoins final : public WorldSystem {
 public:
  /// Preference key of the coins waiting for the wallet.
  static constexpr const char* kPrefsKey = "PendingMatchCoins";

  explicit PendingMatchCoins(World& world);

  float retryInterval = 1.0f;  ///< [Limit: > 0]

  /// Coins waiting in the store for the linked wallet's owner (those earned
  /// with nobody signed in under kPrefsKey, a user's under kPrefsKey + "_" + uid;
  /// 0 when none or the stored value is unusable).
  int Pending() const;
  /// Adds `amount` to the waiting coins and flushes the store, then offers
  /// them to the wallet. Returns true when the wallet took them at once.
  bool Keep(int amount);
  /// Hands every waiting coin to the wallet if it can write now; true when it did.
  bool CreditNow();

  void OnEndOfFrame() override;

 private:
  static std::string KeyFor(const std::string& owner);
  std::string LinkedOwner() const;
  int PendingUnder(const std::string& key) const;
  void Store(const std::string& key, int amount);
  bool CreditFrom(const std::string& key);

  World& world_;
  double nextTryAt_ = 0.0;
};

}  // namespace hw
