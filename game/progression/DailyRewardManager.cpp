/*
 * Grants a free sticker pack when its unlock time comes and counts down to the next one.
 * CheckRewardAvailability works out canClaimReward and nextRewardTime from the stored claim and
 * opening times, at start and on each resume. Between those checks a coroutine refreshes the label
 * and opens the claim itself when the countdown runs out. ClaimReward records the time, puts a
 * card into the shop and sets the next unlock. Times are UTC milliseconds in memory and text in
 * the preference store.
 */
#include "game/progression/DailyRewardManager.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/common/Presentation.h"
#include "game/progression/BuyStickerPack.h"
#include "game/progression/RewardTime.h"
#include "game/trace/MatchTrace.h"

namespace hw {

void DailyRewardManager::Start() {
  // Comes before the coroutine, whose refresh reads canClaimReward and nextRewardTime.
  CheckRewardAvailability();
  StartCoroutine(CountdownRoutine());
  if (claimButton) claimButton->onClick.AddListener([this] { ClaimReward(); });
}

void DailyRewardManager::OnApplicationPause(bool paused) {
  // The reward may have come due, or the device clock may have changed, while the application was
  // paused.
  if (!paused) CheckRewardAvailability();
}

void DailyRewardManager::OnApplicationQuit() {
  WriteTime(LAST_APP_OPEN_KEY, RewardTime::Now(world()));
  world().prefs().Save();
}

// An absent key gives the caller's `missing`, but text that does not parse gives kEarliest
// whatever the caller passed.
std::int64_t DailyRewardManager::ReadTime(const char* key, std::int64_t missing) {
  const PreferenceStore& prefs = world().prefs();
  if (!prefs.HasKey(key)) return missing;
  const std::string text = prefs.GetString(key);
  const auto parsed = RewardTime::Parse(text, world().Local<DeviceTimeZone>());
  if (parsed) return *parsed;
  log().Warning(std::string("Сохранённое время ") + key + " не читается: \"" + text + "\"");
  return RewardTime::kEarliest;
}

void DailyRewardManager::WriteTime(const char* key, std::int64_t utcMillis) {
  world().prefs().SetString(key, RewardTime::FormatUtc(utcMillis));
}

void DailyRewardManager::CheckRewardAvailability() {
  const std::int64_t now = RewardTime::Now(world());
  const std::int64_t lastClaim = ReadTime(LAST_CLAIM_KEY, RewardTime::kEarliest);
  // Defaulting to now means a first run, with no stored opening, is not taken for a clock that was
  // set back.
  const std::int64_t lastOpen = ReadTime(LAST_APP_OPEN_KEY, now);
  // A last opening at 10:00 with the clock now at 09:00 counts as set back; equal times do not.
  if (now < lastOpen) {
    HandleTimeCheat(now);
  } else {
    nextRewardTime = RewardTime::NextUnlock(lastClaim, now, rewardHour, world().Local<DeviceTimeZone>());
    canClaimReward = now >= nextRewardTime;
    ShowClaimButton(canClaimReward);
  }
  // Must follow the reads above, since the comparison needs the previous opening's time and this
  // overwrites it.
  WriteTime(LAST_APP_OPEN_KEY, now);
  world().prefs().Save();
}

void DailyRewardManager::HandleTimeCheat(std::int64_t now) {
  world().prefs().DeleteKey(LAST_CLAIM_KEY);
  nextRewardTime = now + RewardTime::kDayMillis;
  canClaimReward = false;
  ShowClaimButton(false);
  log().Warning(kCheatWarning);
}

void DailyRewardManager::ShowClaimButton(bool on) {
  if (claimButton) claimButton->gameObject()->SetActive(on);
}

Routine DailyRewardManager::CountdownRoutine() {
  while (true) {
    RefreshCountdown();
    co_await WaitForSeconds(kRefreshSeconds);
  }
}

void DailyRewardManager::RefreshCountdown() {
  if (canClaimReward) {
    SetLabel(timeRemainingText.get(), kAvailableText);
    return;
  }
  // Counts from the current clock instead of subtracting the refresh interval, so uneven waits do
  // not add up to an error. Exactly 0 left already opens the claim.
  const std::int64_t remaining = nextRewardTime - RewardTime::Now(world());
  if (remaining > 0) {
    SetLabel(timeRemainingText.get(), RewardTime::Countdown(remaining));
    return;
  }
  canClaimReward = true;
  ShowClaimButton(true);
  SetLabel(timeRemainingText.get(), kAvailableText);
}

void DailyRewardManager::ClaimReward() {
  // Turns away a second click, as canClaimReward drops to false during the first claim.
  if (!canClaimReward) return;
  const std::int64_t now = RewardTime::Now(world());
  WriteTime(LAST_CLAIM_KEY, now);
  // The claim is flushed before the pack is added, so quitting between the two does not leave the
  // same reward open.
  world().prefs().Save();
  canClaimReward = false;
  world().Local<MatchTrace>().Record("daily_claimed", {{"time", RewardTime::FormatUtc(now)}});
  AddPackToShop();
  ShowClaimButton(false);
  // Needed before RefreshCountdown, which with canClaimReward now false shows the time left until
  // this new unlock.
  nextRewardTime = RewardTime::NextUnlock(now, now, rewardHour, world().Local<DeviceTimeZone>());
  RefreshCountdown();
}

void DailyRewardManager::AddPackToShop() {
  // Both objects are looked up by name at each claim, inactive ones included, so the shop need not
  // be open to receive the card.
  parentForPackObj = world().FindIncludingInactive(kCardParentName);
  GameObject* shopObject = world().FindIncludingInactive(kShopObjectName);
  BuyStickerPack* shop = shopObject ? shopObject->GetComponent<BuyStickerPack>() : nullptr;
  if (!parentForPackObj || !shop || packReward.empty() || !world().HasTemplate(packReward)) {
    log().Error("Ежедневный набор не добавлен: нет магазина (DailyRewardManager), списка (ContentPacks) или карточки набора");
    return;
  }
  GameObject* card = world().Instantiate(packReward, parentForPackObj->transform());
  Button* button = card->GetComponentInChildren<Button>(true);
  Animator* animator = card->GetComponentInChildren<Animator>(true);
  // Price 0 with the free flag set makes PurchaseSelectedPack skip the coin check and remove the
  // card once the pack is opened.
  shop->AddNewPack(card, button, 0, kPackName, kPackDescription, true, packPrefab, animator);
  shop->SetupButtonListeners();
}

}  // namespace hw
