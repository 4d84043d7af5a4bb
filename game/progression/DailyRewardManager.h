#pragma once
// The free daily pack. Every day at `rewardHour` local time the claim button
// appears; until then a countdown runs. Claiming adds a free "Daily Pack" to
// the sticker shop's list, opened there like any other pack.
//
// Times are stored as ISO 8601 in UTC (RewardTime.h) and flushed when
// written, so a claim survives a crash and a zone change is no time change.
// A clock that runs back behind the last start, resume or quit is an attempt
// to cheat: the claim time is dropped and the reward waits a full day.
//
// Trace: `daily_claimed` (time: the claim's UTC time).
#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace hw {

class Button;
class GameObject;
class Text;

class DailyRewardManager : public Component {
 public:
  static constexpr const char* LAST_CLAIM_KEY = "LastClaimTime";
  static constexpr const char* LAST_APP_OPEN_KEY = "LastAppOpenTime";
  static constexpr const char* kAvailableText = "Награда доступна!";
  static constexpr const char* kCheatWarning = "Обнаружена попытка обмана времени!";
  static constexpr const char* kPackName = "Daily Pack";
  static constexpr const char* kPackDescription = "Free daily pack.";
  static constexpr const char* kCardParentName = "ContentPacks";
  static constexpr const char* kShopObjectName = "DailyRewardManager";
  static constexpr float kRefreshSeconds = 1.0f;

  int rewardHour = 10;
  std::string packReward;  ///< Template of the shop card.
  std::string packPrefab;  ///< Template of the pack object.
  Ref<GameObject> parentForPackObj;
  Ref<Text> timeRemainingText;
  Ref<Button> claimButton;
  std::int64_t nextRewardTime = 0;  ///< UTC milliseconds.
  bool canClaimReward = false;

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void ClaimReward();
  void CheckRewardAvailability();
  void RefreshCountdown();

 private:
  Routine CountdownRoutine();
  /// A stored time, `missing` when absent and the earliest time when unreadable.
  std::int64_t ReadTime(const char* key, std::int64_t missing);
  void WriteTime(const char* key, std::int64_t utcMillis);
  void HandleTimeCheat(std::int64_t now);
  void ShowClaimButton(bool on);
  void AddPackToShop();
};

}  // namespace hw
