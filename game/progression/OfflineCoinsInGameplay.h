#pragma once
// The match's coin ledger, one per match scene. It hears every reward event of
// its World (kills, hero deaths, destroyed plants, plantings, perfect waves),
// keeps the deeds that belong to this client's player, adds their coins to the
// match total and shows each one in the notice stack. At the end of the match
// the total, with the event multiplier, is settled once and goes to the wallet
// through PendingMatchCoins, so nothing is lost when the wallet cannot take it.
//
// Alone every deed counts; in a room only those whose dealer id is a network
// view this client owns (so a dealer of -1, the perfect-wave bonus, pays
// nobody). A deed counts only while a notice stack is linked: the notice and
// the count always go together.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace hw {

class CoinsRewardNoti;

class OfflineCoinsInGameplay : public Component {
 public:
  /// Seconds between two searches for a notice stack while none is linked.
  static constexpr float kRelinkInterval = 1.5f;

  int coins = 0;                       ///< The match total, before the multiplier.
  Ref<CoinsRewardNoti> coinsRewardNoti;

  /// The one handler of every reward event.
  void AddCoinsForZombie(int reward, const std::string& notification, int killer);
  /// Credits the coins not yet handed to the wallet, now. Nothing calls it in a
  /// match; an interface button may.
  void TakeAllCoinsInCloud();
  /// Settles the match once: coins x `multiplier` rounded halves-to-even is the
  /// total that is both credited and shown. Later calls return the same total
  /// (and hand over only coins earned since).
  int SettleMatch(float multiplier);
  bool settled() const { return settled_; }
  /// What the settlement credited, multiplier included.
  int settledTotal() const { return settledTotal_; }
  /// The multiplier of the settlement (1 before it).
  float settledMultiplier() const { return settledMultiplier_; }

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  /// Links the local hero's stack, else any in the scene. True when one is linked.
  bool LinkNoticeStack();
  bool LinkOwnHeroStack();
  Routine KeepNoticeStackLinked();
  bool DeedIsMine(int killer) const;
  int HandOver(int baseCoins, float multiplier);

  int subscriptions_[5] = {0, 0, 0, 0, 0};
  bool subscribed_ = false;
  bool settled_ = false;
  int settledTotal_ = 0;
  float settledMultiplier_ = 1.0f;
  int handedOverBase_ = 0;  ///< Coins of `coins` already handed to the wallet.
  RoutineHandle relink_;
};

}  // namespace hw
