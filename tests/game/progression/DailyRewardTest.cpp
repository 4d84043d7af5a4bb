// The daily pack on the World's clock: the countdown to the unlock hour, the
// claim and the next day's countdown, a clock turned back, stored times in
// every form they were ever written in, and a change of time zone.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/progression/BuyStickerPack.h"
#include "game/progression/DailyRewardManager.h"
#include "game/progression/RewardTime.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Runs the daily reward against a clock that the tests set and move, with stored times passed in
// as preference strings. Start builds a fresh World for a given instant, and Step advances it and
// lets the manager check the time. Wall times in the tests are Moscow time unless said otherwise,
// while instants and newly stored texts are UTC, three hours earlier. The last two tests call
// RewardTime's parsing and countdown directly, without a World.
constexpr int kMoscow = 180;  // minutes east of UTC

/// UTC milliseconds of a wall time in a zone `offsetMinutes` east of UTC.
std::int64_t At(const std::string& localIso, int offsetMinutes = kMoscow) {
  // Reads the text as if it were UTC and then takes the offset off: 10:00 at +180 minutes becomes
  // 07:00 UTC. The result of Parse is dereferenced unchecked, so the literal must be a valid ISO
  // time without a zone.
  return *RewardTime::Parse(localIso + "Z", {}) - offsetMinutes * 60000LL;
}

class DailyRewardTest : public ::testing::Test {
 protected:
  /// A World whose clock reads `now`, in Moscow time, with `stored` preference strings.
  void Start(std::int64_t now, const std::map<std::string, std::string>& stored = {}) {
    // Clock, time zone and preferences are set before the manager exists, so it never sees a start
    // without them. A second call replaces the World and all the pointers below, which stands for
    // a restart of the game; preferences have to be passed in again.
    WorldConfig config;
    clock_ = std::make_shared<SteppedClock>(now);
    config.clock = clock_;
    world_ = std::make_unique<World>(config);
    world_->Local<DeviceTimeZone>().fixedOffsetMinutes = kMoscow;
    for (const auto& [key, value] : stored) world_->prefs().SetString(key, value);
    // Ends with the function, so the manager wakes once its templates, button and text are
    // assigned.
    World::ConstructionScope scope(*world_);
    shop_ = world_->CreateGameObject(DailyRewardManager::kShopObjectName);
    shopList_ = shop_->AddComponent<BuyStickerPack>();
    GameObject* strip = world_->CreateGameObject(DailyRewardManager::kCardParentName);
    strip->AddComponent<RectTransform>();
    // packReward names this template for the shop card. packPrefab is a plain name that ends up in
    // the shop's list, so no template is registered for it.
    world_->RegisterTemplate("DailyCard", [](GameObject& root) {
      root.AddComponent<RectTransform>();
      root.AddComponent<Button>();
    });
    daily_ = shop_->AddComponent<DailyRewardManager>();
    daily_->packReward = "DailyCard";
    daily_->packPrefab = "DailyPackObject";
    daily_->claimButton = world_->CreateGameObject("Claim")->AddComponent<Button>();
    daily_->timeRemainingText = world_->CreateGameObject("Countdown")->AddComponent<Text>();
  }
  // Stepping also moves the clock, as the unlock hour test shows: a one-second step takes one
  // second off the countdown.
  void Step(float seconds = kFrame) { world_->StepSeconds(seconds, kFrame); }
  std::string Shown() const { return daily_->timeRemainingText->text; }
  bool ButtonShown() const { return daily_->claimButton->gameObject()->activeSelf(); }
  std::string Stored(const char* key) const { return world_->prefs().GetString(key); }

  std::shared_ptr<SteppedClock> clock_;
  std::unique_ptr<World> world_;
  GameObject* shop_ = nullptr;
  BuyStickerPack* shopList_ = nullptr;
  DailyRewardManager* daily_ = nullptr;
};

TEST_F(DailyRewardTest, TheCountdownRunsToTheUnlockHourOnTheWorldsClock) {
  // In these cases `now` is Moscow wall time, while the stored strings end in Z and are UTC.
  struct Case {
    const char* name;
    std::map<std::string, std::string> stored;
    const char* now;
    bool available;
    const char* shown;
  };
  // The reward follows a fixed hour, 10:00 local time, not 24 hours from the last claim. A claim
  // at 20:00 UTC is 23:00 in Moscow, so at 08:00 two hours remain. A claim at 10:30 yesterday
  // allows one at 10:00 today, after 23.5 hours, because the hour itself counts as unlocked.
  const Case cases[] = {
      {"first start at 09:00", {}, "2026-03-10T09:00:00", false, "01:00:00"},
      {"first start at 15:00", {}, "2026-03-10T15:00:00", true, DailyRewardManager::kAvailableText},
      {"claimed yesterday 23:00, started at 08:00",
       {{"LastClaimTime", "2026-03-09T20:00:00Z"}, {"LastAppOpenTime", "2026-03-09T20:30:00Z"}},
       "2026-03-10T08:00:00", false, "02:00:00"},
      {"claimed today 10:30, started at 12:00",
       {{"LastClaimTime", "2026-03-10T07:30:00Z"}, {"LastAppOpenTime", "2026-03-10T07:30:00Z"}},
       "2026-03-10T12:00:00", false, "22:00:00"},
      {"claimed yesterday 10:30, started at 10:00 sharp",
       {{"LastClaimTime", "2026-03-09T07:30:00Z"}}, "2026-03-10T10:00:00", true, DailyRewardManager::kAvailableText},
      {"an unreadable claim time counts as never claimed",
       {{"LastClaimTime", "вчера"}}, "2026-03-10T11:00:00", true, DailyRewardManager::kAvailableText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(At(c.now), c.stored);
    Step();
    EXPECT_EQ(daily_->canClaimReward, c.available);
    EXPECT_EQ(ButtonShown(), c.available);
    EXPECT_EQ(Shown(), c.shown);
    // The opening time is written on start in every case, whether or not the reward is ready. The
    // clock check of the next start compares against it.
    EXPECT_EQ(Stored(DailyRewardManager::LAST_APP_OPEN_KEY), RewardTime::FormatUtc(At(c.now)));
  }
}

TEST_F(DailyRewardTest, AtTheUnlockHourTheButtonAppears) {
  Start(At("2026-03-10T09:00:00"));
  Step();
  EXPECT_EQ(Shown(), "01:00:00");
  // Leaves about two seconds. The next step uses one of them, and the rest, slightly under a
  // second because of the first frame, is rounded up to 00:00:01.
  clock_->Advance(3600.0 - 2.0);
  Step(1.0f);
  EXPECT_EQ(Shown(), "00:00:01");
  EXPECT_FALSE(ButtonShown());
  // Slightly more than the remaining second, so the countdown passes zero within this step. No
  // claim or restart is needed for the button to show.
  Step(1.1f);
  EXPECT_TRUE(ButtonShown());
  EXPECT_TRUE(daily_->canClaimReward);
  EXPECT_EQ(Shown(), DailyRewardManager::kAvailableText);
}

TEST_F(DailyRewardTest, AClaimAddsAFreeDailyPackAndCountsDownToTomorrow) {
  Start(At("2026-03-10T10:05:00"));
  Step();
  ASSERT_TRUE(ButtonShown());
  // No step follows the click: the button, the flag, the text and the shop list have to change
  // within the call itself.
  daily_->claimButton->onClick.Invoke();
  EXPECT_FALSE(ButtonShown());
  EXPECT_FALSE(daily_->canClaimReward);
  // Counts from 10:05 to 10:00 the next day, five minutes short of 24 hours.
  EXPECT_EQ(Shown(), "23:55:00");
  EXPECT_EQ(daily_->nextRewardTime, At("2026-03-11T10:00:00"));
  // Stops the test if no pack was added, since the lines below index entry 0.
  ASSERT_EQ(shopList_->packCount(), 1);
  EXPECT_EQ(shopList_->packNames[0], "Daily Pack");
  EXPECT_EQ(shopList_->packDescriptions[0], "Free daily pack.");
  EXPECT_TRUE(shopList_->isFreePack[0]);
  EXPECT_EQ(shopList_->packPrices[0], 0);
  EXPECT_EQ(shopList_->packPrefabs[0], "DailyPackObject");
  EXPECT_EQ(shopList_->packsForPurchase[0]->transform()->parent()->gameObject()->name(), "ContentPacks");
  EXPECT_EQ(Stored(DailyRewardManager::LAST_CLAIM_KEY), "2026-03-10T07:05:00Z") << "UTC, in ISO 8601";
  EXPECT_EQ(world_->Local<MatchTrace>().Named("daily_claimed")[0]["time"], "2026-03-10T07:05:00Z");
  // Called directly, past the hidden button: the limit is kept by ClaimReward itself and not just
  // by what is shown.
  daily_->ClaimReward();
  EXPECT_EQ(shopList_->packCount(), 1) << "one claim a day";

  // A restart later that day: still waiting.
  const std::map<std::string, std::string> kept{{"LastClaimTime", Stored("LastClaimTime")},
                                                {"LastAppOpenTime", Stored("LastAppOpenTime")}};
  // The stored strings were copied into `kept` beforehand, because Start discards the World they
  // came from. From 18:00 to 10:00 tomorrow is 16 hours.
  Start(At("2026-03-10T18:00:00"), kept);
  Step();
  EXPECT_FALSE(ButtonShown());
  EXPECT_EQ(Shown(), "16:00:00");
}

TEST_F(DailyRewardTest, AClockTurnedBackIsACheatAndTheRewardWaitsADay) {
  // The last opening was at 09:00 UTC, which is 12:00 in Moscow, and the clock now reads 11:00.
  // With a claim from the day before, the reward would be ready at this hour if the clock had not
  // gone back.
  Start(At("2026-03-10T11:00:00"),
        {{"LastClaimTime", "2026-03-09T08:00:00Z"}, {"LastAppOpenTime", "2026-03-10T09:00:00Z"}});
  Step();
  EXPECT_TRUE(world_->log().Contains(LogLevel::Warning, DailyRewardManager::kCheatWarning));
  EXPECT_FALSE(ButtonShown());
  EXPECT_FALSE(daily_->canClaimReward);
  // The penalty is a full day from now, not the time to the next unlock hour, which would be 23
  // hours.
  EXPECT_EQ(Shown(), "24:00:00");
  // The stored claim time is removed as well, although one was there at the start.
  EXPECT_FALSE(world_->prefs().HasKey(DailyRewardManager::LAST_CLAIM_KEY));
  daily_->ClaimReward();
  EXPECT_EQ(shopList_->packCount(), 0);
}

TEST_F(DailyRewardTest, ATimeZoneChangeIsNoClockChange) {
  // Opened at 12:00 Moscow time (09:00 UTC); an hour later the phone is in
  // London, where it is 10:00: local time went back, the clock did not.
  Start(At("2026-03-10T12:00:00") + 3600000, {{"LastAppOpenTime", "2026-03-10T09:00:00Z"}});
  world_->Local<DeviceTimeZone>().fixedOffsetMinutes = 0;
  Step();
  EXPECT_FALSE(world_->log().Contains(DailyRewardManager::kCheatWarning));
  EXPECT_TRUE(ButtonShown()) << "10:00 in London: the reward is there";

  // And the other way: a clock set back two hours while moving two zones east
  // reads the same local time, and is still caught.
  Start(At("2026-03-10T12:00:00") - 2 * 3600000, {{"LastAppOpenTime", "2026-03-10T09:00:00Z"}});
  world_->Local<DeviceTimeZone>().fixedOffsetMinutes = kMoscow + 120;
  Step();
  EXPECT_TRUE(world_->log().Contains(DailyRewardManager::kCheatWarning));
}

TEST_F(DailyRewardTest, QuittingAndReturningFromTheBackgroundKeepTheOpenTime) {
  Start(At("2026-03-10T09:00:00"));
  Step();
  clock_->Advance(7200.0);
  world_->SetApplicationPaused(true);
  Step();
  // Two hours have passed on the clock, yet the stored time is still that of the launch.
  EXPECT_EQ(Stored(DailyRewardManager::LAST_APP_OPEN_KEY), RewardTime::FormatUtc(At("2026-03-10T09:00:00")))
      << "going to the background writes nothing";
  world_->SetApplicationPaused(false);
  Step();
  EXPECT_TRUE(ButtonShown()) << "the return checks again: 11:00";
  clock_->Advance(60.0);
  world_->Quit();
  // The expected value is taken from the World's clock rather than written out, since the frames
  // stepped above have moved it too.
  EXPECT_EQ(Stored(DailyRewardManager::LAST_APP_OPEN_KEY), RewardTime::FormatUtc(RewardTime::Now(*world_)));
}

TEST(RewardTimeTest, StoredTimesAreReadInEveryFormTheyWereWrittenIn) {
  // This zone applies to texts that name none. A text with Z or an offset ignores it.
  DeviceTimeZone moscow;
  moscow.fixedOffsetMinutes = kMoscow;
  struct Case {
    const char* text;
    const char* utc;  ///< Empty: unreadable.
  };
  // Slashed dates are month first, so 3/10 is 10 March, unless the first number cannot be a month,
  // as in 25/12; dotted dates are day first. 12:00 AM is midnight, so 31 December in Moscow
  // becomes 21:00 UTC on the 30th. Impossible dates, an hour of 13 with PM and trailing text are
  // refused rather than repaired.
  const Case cases[] = {
      {"2026-03-10T07:05:00Z", "2026-03-10T07:05:00Z"},
      {"2026-03-10T10:05:00+03:00", "2026-03-10T07:05:00Z"},
      {"2026-03-10T02:05:00-0500", "2026-03-10T07:05:00Z"},
      {"2026-03-10T10:05:00.1234567", "2026-03-10T07:05:00Z"},  // local, as a round-trip format without a zone
      {"3/10/2026 10:05:00 AM", "2026-03-10T07:05:00Z"},        // the invariant and US cultures
      {"3/10/2026 1:05:00 PM", "2026-03-10T10:05:00Z"},
      {"12/31/2026 12:00:00 AM", "2026-12-30T21:00:00Z"},
      {"25/12/2026 09:00:00", "2026-12-25T06:00:00Z"},           // day first
      {"10.03.2026 10:05:00", "2026-03-10T07:05:00Z"},           // ru-RU
      {"10.03.2026 10:05", "2026-03-10T07:05:00Z"},
      {"", ""},
      {"2026-02-30T10:00:00Z", ""},
      {"13/13/2026 10:00:00", ""},
      {"3/10/2026 13:05:00 PM", ""},
      {"2026-03-10T10:05:00Zjunk", ""},
      {"0", ""},
  };
  for (const Case& c : cases) {
    const auto parsed = RewardTime::Parse(c.text, moscow);
    if (std::string(c.utc).empty()) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      // The value is dereferenced below, so a failed parse must end the test here.
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(RewardTime::FormatUtc(*parsed), c.utc) << c.text;
    }
  }
}

TEST(RewardTimeTest, TheCountdownShowsWholeHoursPastADay) {
  EXPECT_EQ(RewardTime::Countdown(0), "00:00:00");
  // Part of a second counts as a whole one, so 999 ms shows 1 and 1001 ms shows 2. Zero therefore
  // appears only when no time is left.
  EXPECT_EQ(RewardTime::Countdown(999), "00:00:01");
  EXPECT_EQ(RewardTime::Countdown(1000), "00:00:01");
  EXPECT_EQ(RewardTime::Countdown(1001), "00:00:02");
  EXPECT_EQ(RewardTime::Countdown(((23 * 60) + 55) * 60000LL), "23:55:00");
  // Hours do not wrap at 24: a day plus 61 seconds is 24:01:01. Below, a moment already past is
  // shown as zero, not as a negative time.
  EXPECT_EQ(RewardTime::Countdown(RewardTime::kDayMillis + 61000), "24:01:01");
  EXPECT_EQ(RewardTime::Countdown(-5000), "00:00:00");
}

}  // namespace
}  // namespace hw::test
