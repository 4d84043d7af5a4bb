#pragma once
// The event coin multiplier from the backend's remote configuration
// ("coin_multiplier"; 1 when absent or unreachable). One scene-independent
// instance per World; the end-of-match summary reads it through the wallet
// link. A fetched value that is not a positive number is not taken: the
// multiplier in force stays, so a broken setting cannot zero a match's coins.
#include "engine/core/Component.h"
#include "game/progression/CoinWallet.h"

namespace hw {

class CoinsMultipiller : public Component, public CoinMultiplierSource {
 public:
  static constexpr const char* kConfigKey = "coin_multiplier";
  /// Seconds between looks for the backend at start.
  static constexpr float kBackendPollSeconds = 0.1f;

  static CoinsMultipiller* Instance(const World& world);

  float CoinMultiplier() const override { return coinMultiplier_; }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Routine FetchWhenBackendIsThere();
  void Activate();
  void Take(const std::string& text);
  void WarnKept(const std::string& why);

  bool isDuplicate_ = false;
  float coinMultiplier_ = 1.0f;
};

}  // namespace hw
