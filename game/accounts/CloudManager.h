#pragma once
// The cloud wallet: the signed-in account's coin balance at users/<uid>/coins.
// One scene-independent instance per World (the first one wins, later ones
// destroy themselves), reached as CloudManager::Instance(world). It waits for
// a signed-in user, loads the balance once, and from then on applies every
// change locally first and writes the whole new balance. Writing stays locked
// until the balance has been read, so a balance that was never read is never
// written over the stored one.
//
// What the wallet promises: TryAddCoins and TrySpendCoins say true only for a
// change that has been handed to the backend client, which keeps unanswered
// writes on disk and delivers them when the server is reachable again. A write
// the server refused is written again (the next change, the network's return,
// a pause, or kRewriteSeconds later). Before the balance is loaded, changes are
// refused rather than kept in memory for the load to replace. When another user
// signs in, nothing of the first user's balance stays.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/progression/CoinWallet.h"

namespace hw {

class CloudManager : public Component, public CoinWallet {
 public:
  static constexpr const char* kDatabaseKey = "coins";
  /// Seconds (real time) before a write the server refused is tried again.
  static constexpr double kRewriteSeconds = 5.0;
  /// Seconds (real time) before a failed load of the balance is tried again.
  static constexpr double kReloadSeconds = 5.0;

  int playerCoins = 0;
  bool wasOnline = false;
  bool coinsLoaded = false;
  bool cloudReady = false;

  Event<int> OnCoinsChanged;
  Event<bool> OnOnlineStatusChanged;
  Event<> OnUserLoggedIn;

  static CloudManager* Instance(const World& world);
  /// The database path of `uid`'s balance.
  static std::string CoinsPath(const std::string& uid);

  int PlayerCoins() const { return playerCoins; }
  bool TryAddCoins(int amount) override;
  bool TrySpendCoins(int amount);
  void ForceSaveCoins();
  bool CanWriteCoins() const override;
  /// The signed-in user: match coins kept for the wallet wait under this id.
  std::string OwnerId() const override { return SignedInUid(); }
  /// The uid whose balance is held, empty while none is.
  const std::string& userId() const { return uid_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

 private:
  bool IsOnline() const;
  std::string SignedInUid() const;
  void WatchNetwork();
  void WatchUser();
  void ForgetUser();
  void LoadCoinsFromCloud();
  void ApplyLoaded(bool exists, long long stored);
  void SaveCoinsToCloud(int coins);
  void SetPlayerCoins(int coins);
  /// The checks TryAddCoins and TrySpendCoins share; false (logged) when the change is refused.
  bool CanChange(int amount, const char* offlineText, const char* nonPositiveText);
  void RecordChange(int delta);

  bool isDuplicate_ = false;
  std::string uid_;
  bool loading_ = false;
  bool loadFailed_ = false;
  bool writeFailed_ = false;
  int writeSeq_ = 0;
  double nextLoadAt_ = 0.0;
  double nextRewriteAt_ = 0.0;
};

}  // namespace hw
