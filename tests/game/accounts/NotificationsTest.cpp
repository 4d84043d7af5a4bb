// Notices from the remote configuration (parsed defensively, queued once,
// closed for good, links only to web addresses), the daily reminder's time on
// the World's clock, the permission requests and push messaging.
#include <ctime>

#include "engine/core/Clock.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Permissions.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/accounts/AcceptRequestScript.h"
#include "game/accounts/CloudInit.h"
#include "game/accounts/NotificationManager.h"
#include "game/accounts/NotificationManagerMorn.h"
#include "tests/game/accounts/AccountsKit.h"

namespace hw::test {
namespace {

// Runs the notification code in simulated Worlds and checks what it leaves behind: queue, panel,
// preference marks, scheduled reminders and log lines. The fixture's tests build a World around
// one notices text, step past the first fetch, and then look at the queue or click. The fixture's
// manager_ and fetches_ follow the World that WorldWithNotices built last, so a test works with
// one such World at a time. The reminder tests need no backend: they start a stepped clock at a
// chosen local time and move it past the moment of interest.
class NotificationsTest : public AccountsFixture {
 protected:
  /// A World whose backend serves `notices` as "game_notifications", with a notice panel.
  std::unique_ptr<World> WorldWithNotices(const std::string& name, const std::string& notices) {
    // Settle compares this with lines in the World's own log. A new World starts with a fresh log,
    // so a count left over from the last one would make Settle wait for lines that never come.
    fetches_ = 0;
    backend::ServiceSettings settings = Settings();
    settings.remoteConfig["game_notifications"] = notices;
    // Each configuration on a database of its own: the embedded backend of one file keeps its first settings.
    auto world = MakeWorld(1, name, dir_.path() + "/" + name);
    backend::BackendOptions options;
    // The file is named after a hash of the notices text, while the World's directory follows
    // `name`. The same name with the same notices therefore models a second run of one game, and
    // the same name with other notices keeps the preferences but changes the configuration.
    options.embeddedDatabase = dir_.path() + "/" + std::to_string(std::hash<std::string>{}(notices)) + ".sqlite";
    options.embeddedSettings = settings;
    EXPECT_TRUE(world->Local<backend::BackendClient>().Configure(options));
    // Records the address instead of opening a browser, and reports success, so that a test can
    // count what got through to the system.
    world->Local<SystemBrowser>().SetOpener([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
    GameObject* panel = world->CreateGameObject("NotificationPanel");
    // The manager sits on an object of its own, not under the panel, so switching the panel off
    // leaves the manager's object active.
    manager_ = world->CreateGameObject("Notices")->AddComponent<NotificationManager>();
    manager_->notificationPanel = panel;
    manager_->titleText = world->CreateGameObject("Title", panel->transform())->AddComponent<Text>();
    manager_->messageText = world->CreateGameObject("Message", panel->transform())->AddComponent<Text>();
    manager_->closeButton = world->CreateGameObject("Close", panel->transform())->AddComponent<Button>();
    manager_->linkButton = world->CreateGameObject("Link", panel->transform())->AddComponent<Button>();
    return world;
  }
  /// Steps past the first fetch (4 s after the start) until its answer is in.
  void PastFirstFetch(World& world) {
    // The extra 0.1 s makes sure the delay has run out. The answer may take further frames, which
    // is why Settle follows.
    world.StepSeconds(NotificationManager::kFirstFetchDelay + 0.1f, kFrame);
    Settle(world);
  }
  /// Steps until every fetch asked for so far has been answered and read.
  void Settle(World& world) {
    // Raises the expected number of log lines by one, so it must be called once per fetch: the
    // first fetch waits for 1 line, three more fetches for 2, 3 and 4. The line is expected for an
    // unusable configuration too, with nothing queued.
    ++fetches_;
    EXPECT_TRUE(StepUntil(world, [&] { return world.log().Count("Уведомления: новых") >= fetches_; }));
  }
  // Keeps the queue's order, so comparing the result checks the order as well as the members.
  std::vector<std::string> QueuedIds() const {
    std::vector<std::string> ids;
    for (const auto& n : manager_->notificationQueue) ids.push_back(n.id);
    return ids;
  }
  bool PanelShown() const { return manager_->notificationPanel->activeSelf(); }
  // Calls the handler directly and does not look at whether the button is visible. The link test
  // depends on this to click a hidden button.
  void Click(const Ref<Button>& b) { b->onClick.Invoke(); }

  // Replaced by each WorldWithNotices call; use it only while the World returned by that call is
  // alive.
  NotificationManager* manager_ = nullptr;
  // Addresses handed to the opener, in order. WorldWithNotices does not empty it, so a test that
  // counts them over several Worlds clears it itself.
  std::vector<std::string> opened_;
  int fetches_ = 0;
};

TEST_F(NotificationsTest, TheConfigurationIsReadDefensively) {
  struct Case {
    const char* what;
    const char* value;
    // Ids expected in the queue, in order; an empty list also means that the panel must stay
    // hidden.
    std::vector<std::string> queued;
  };
  // In the last case two of eight entries survive. The number and the null are not objects, one
  // entry has no id and one an empty id, "b" has a string for its link flag and "c" a number for
  // its title. "d" has no message and is still taken: a missing optional field is fine, a field of
  // the wrong type drops its entry but not the neighbours.
  const Case cases[] = {
      {"empty", "", {}},
      {"empty array", "[]", {}},
      {"not JSON", "[{\"id\": \"a\"", {}},
      {"an object, not an array", R"({"id": "a", "title": "T"})", {}},
      {"text that would break a wrapper", R"([], "items": [{"id": "x"}])", {}},
      {"bad entries among good ones",
       R"([{"id": "a", "title": "A", "message": "первое"}, 5, {"title": "no id"}, {"id": ""},
           {"id": "b", "show_link_button": "yes"}, {"id": "c", "title": 7}, {"id": "d", "title": "D"}, null])",
       {"a", "d"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto world = WorldWithNotices(c.what, c.value);
    PastFirstFetch(*world);
    EXPECT_EQ(QueuedIds(), c.queued);
    EXPECT_EQ(PanelShown(), !c.queued.empty());
    if (!c.queued.empty()) {
      // The panel shows the front of the queue, here "a" and not the later "d".
      EXPECT_EQ(manager_->titleText->text, "A");
      EXPECT_EQ(manager_->messageText->text, "первое");
    }
  }
}

TEST_F(NotificationsTest, ClosedNoticesNeverComeBackAndRefetchingQueuesNothingTwice) {
  const std::string notices =
      R"([{"id": "old", "title": "Old"}, {"id": "n1", "title": "One"}, {"id": "n2", "title": "Two"}])";
  {
    // The block ends this World before the next one opens under the same name, so the second run
    // can know of closed notices only through what was stored.
    auto world = WorldWithNotices("w", notices);
    // Set before the first fetch, so that "old" already counts as closed when the answer is read.
    // The key is the prefix followed by the notice's id.
    world->prefs().SetInt("Closed_Notification_old", 1);
    PastFirstFetch(*world);
    EXPECT_EQ(QueuedIds(), (std::vector<std::string>{"n1", "n2"}));
    EXPECT_EQ(manager_->titleText->text, "One");
    for (int i = 0; i < 3; ++i) {
      // Asks at once, without the start delay. Each call is paired with one Settle, because Settle
      // expects exactly one more line.
      manager_->FetchRemoteData();
      Settle(*world);
    }
    EXPECT_EQ(QueuedIds(), (std::vector<std::string>{"n1", "n2"})) << "fetched three times more, queued once";

    // Closing marks the front notice, takes it off the queue and shows the next: from n1, n2 the
    // queue becomes n2 and the title "Two".
    Click(manager_->closeButton);
    EXPECT_EQ(world->prefs().GetInt("Closed_Notification_n1"), 1);
    EXPECT_EQ(manager_->titleText->text, "Two");
    manager_->FetchRemoteData();
    Settle(*world);
    EXPECT_EQ(QueuedIds(), (std::vector<std::string>{"n2"})) << "a closed notice is not queued again";
    Click(manager_->closeButton);
    EXPECT_FALSE(PanelShown());
    // The queue is empty here, so the handler has to cope without a front element.
    Click(manager_->closeButton);  // nothing left to close
  }
  // The marks were flushed: the next run of the game shows none of them.
  auto again = WorldWithNotices("w", notices);
  PastFirstFetch(*again);
  EXPECT_TRUE(QueuedIds().empty());
  EXPECT_FALSE(PanelShown());
}

TEST_F(NotificationsTest, TheLinkButtonOnlyForWebAddresses) {
  struct Case {
    const char* notice;
    // Whether the button is visible, and also whether a click on it may open the address.
    bool button;
  };
  const Case cases[] = {
      {R"({"id": "a", "show_link_button": true, "link_url": "https://example.com/news"})", true},
      {R"({"id": "b", "show_link_button": true, "link_url": "http://example.com/news"})", true},
      {R"({"id": "c", "show_link_button": true, "link_url": ""})", false},
      {R"({"id": "d", "show_link_button": false, "link_url": "https://example.com"})", false},
      {R"j({"id": "e", "show_link_button": true, "link_url": "javascript:alert(1)"})j", false},
      {R"({"id": "f", "show_link_button": true, "link_url": "file:///etc/passwd"})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.notice);
    // The list outlives the Worlds of the loop; without this the count would include addresses
    // from earlier cases.
    opened_.clear();
    // The cases share the name "w" and so their preferences. That works because none of them
    // closes its notice and each notice has an id of its own.
    auto world = WorldWithNotices("w", std::string("[") + c.notice + "]");
    PastFirstFetch(*world);
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(manager_->linkButton->gameObject()->activeSelf(), c.button);
    // Clicked even when hidden: the handler must refuse a bad address by itself and not rely on
    // the button being out of sight.
    Click(manager_->linkButton);
    EXPECT_EQ(opened_.size(), c.button ? 1u : 0u);
    EXPECT_TRUE(PanelShown()) << "the panel stays after the link";
  }
  // The browser itself refuses every other scheme, whoever asks.
  auto world = WorldWithNotices("w", "[]");
  opened_.clear();
  EXPECT_FALSE(world->Local<SystemBrowser>().OpenURL("javascript:alert(1)"));
  EXPECT_TRUE(opened_.empty());
}

TEST_F(NotificationsTest, AFailedFetchShowsNothing) {
  // No Configure call follows, so the fetch has no backend to ask. The manager also gets no panel
  // or texts, so the failure path must manage with those references unset.
  auto world = MakeWorld(1, "unconfigured", dir_.path() + "/u");
  auto* manager = world->CreateGameObject("Notices")->AddComponent<NotificationManager>();
  // Steps plainly instead of calling Settle, which waits for the log line of a fetch that was
  // read.
  world->StepSeconds(NotificationManager::kFirstFetchDelay + 0.5f, kFrame);
  EXPECT_TRUE(manager->notificationQueue.empty());
  EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Уведомления: удалённая конфигурация не загружена"));
}

// ---------------------------------------------------------------- the daily reminder

std::int64_t LocalMillis(int hour, int minute) {
  // Gives 10 March 2026 at the given local time. The struct counts years from 1900 and months from
  // 0, so month 2 is March.
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 10;
  t.tm_hour = hour;
  t.tm_min = minute;
  // A negative value lets mktime work out whether summer time is in force, so the hour stays the
  // local hour asked for in any time zone.
  t.tm_isdst = -1;
  // mktime returns seconds; widening before the multiplication keeps the milliseconds from
  // overflowing a narrower type.
  return static_cast<std::int64_t>(std::mktime(&t)) * 1000;
}

// The way back from LocalMillis, for reading the hour and day of a fire time. The part below a
// second is dropped.
std::tm LocalTime(std::int64_t millis) {
  const std::time_t s = static_cast<std::time_t>(millis / 1000);
  std::tm t{};
  localtime_r(&s, &t);
  return t;
}

TEST(DailyReminderTest, ScheduledBetweenEightAndElevenTodayOrTomorrow) {
  struct Case {
    int hour, minute;
    int day;  ///< Day of the month the reminder must fall on (10: today, 11: tomorrow), 0: either.
  };
  // Before eight the reminder is still to come today, and from eleven on even the latest time,
  // 10:59, has passed, so it falls on tomorrow. At 9:30 it depends on the drawn time: 8:15 would
  // mean tomorrow, 10:15 today, hence day 0.
  for (const Case c : {Case{0, 5, 10}, Case{7, 59, 10}, Case{11, 0, 11}, Case{11, 30, 11}, Case{23, 59, 11}, Case{9, 30, 0}}) {
    // Several seeds for each start time, so that the range checks do not rest on a single draw.
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " seed " + std::to_string(seed));
      WorldConfig config;
      config.seed = seed;
      config.clock = std::make_shared<SteppedClock>(LocalMillis(c.hour, c.minute));
      World world(config);
      world.CreateGameObject("Reminder")->AddComponent<NotificationManagerMorn>();
      // 1.9 s here and 0.2 s below put the two checks on either side of the 2 s delay.
      world.StepSeconds(1.9f, kFrame);
      EXPECT_EQ(world.Local<LocalNotifications>().Scheduled(100), nullptr) << "2 s after the start, not before";
      world.StepSeconds(0.2f, kFrame);
      const LocalNotification* n = world.Local<LocalNotifications>().Scheduled(100);
      ASSERT_NE(n, nullptr);
      const std::int64_t now = world.clock().UnixMillis();
      const std::tm fire = LocalTime(n->fireTimeMillis);
      EXPECT_GE(fire.tm_hour, 8);
      // Hour 10 is the last one allowed, so the latest reminder is at 10:59.
      EXPECT_LE(fire.tm_hour, 10);
      EXPECT_EQ(fire.tm_sec, 0);
      EXPECT_GE(n->fireTimeMillis, now);
      // With the check above, the first reminder lies between now and one day ahead: no time
      // already past, and no day skipped.
      EXPECT_LE(n->fireTimeMillis - now, NotificationManagerMorn::kDayMillis);
      if (c.day) {
        EXPECT_EQ(fire.tm_mday, c.day);
      }
      EXPECT_EQ(n->repeatIntervalMillis, NotificationManagerMorn::kDayMillis);
      EXPECT_EQ(n->title, "Играаааай!!!");
      EXPECT_EQ(n->text, "Пж, зайди в игру хотябы на 10 минут");
      EXPECT_EQ(n->smallIcon, "icon_0");
    }
  }
  // At 11:30 today's 8:00 has gone, so the answer is tomorrow's 8:00, exactly one day after
  // today's.
  EXPECT_EQ(NotificationManagerMorn::NextFireTime(LocalMillis(11, 30), 8, 0) - LocalMillis(8, 0),
            NotificationManagerMorn::kDayMillis);
  EXPECT_EQ(NotificationManagerMorn::NextFireTime(LocalMillis(10, 59), 10, 59), LocalMillis(10, 59)) << "that very minute is today";
}

TEST(DailyReminderTest, TheChannelThePermissionAndOneReminderThatRepeats) {
  WorldConfig config;
  // The test keeps its own pointer to the clock the World uses, to jump over hours without
  // stepping through them in frames.
  auto clock = std::make_shared<SteppedClock>(LocalMillis(6, 0));
  config.clock = clock;
  World world(config);
  std::vector<std::string> shown;
  // Stands in for the system's notification area; returning true reports the reminder as shown.
  world.Local<LocalNotifications>().SetPresenter([&](const LocalNotification& n) {
    shown.push_back(n.title);
    return true;
  });
  world.CreateGameObject("Reminder")->AddComponent<NotificationManagerMorn>();
  world.StepSeconds(2.1f, kFrame);
  EXPECT_TRUE(world.Local<Permissions>().HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
  EXPECT_TRUE(world.log().Contains("Разрешение android.permission.POST_NOTIFICATIONS выдано"));
  const NotificationChannel* channel = world.Local<LocalNotifications>().Channel("channel_id");
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->name, "Default Channel");
  EXPECT_EQ(channel->description, "Generic notifications");
  EXPECT_EQ(channel->importance, NotificationChannel::Importance::High);

  // A second start replaces the reminder: still one, under id 100.
  world.CreateGameObject("Again")->AddComponent<NotificationManagerMorn>();
  world.StepSeconds(2.1f, kFrame);
  // Read after the second start, because the replacement may have been given another time than the
  // first.
  const std::int64_t fire = world.Local<LocalNotifications>().Scheduled(100)->fireTimeMillis;
  EXPECT_EQ(world.Local<Permissions>().requests(), 1) << "granted once, not asked again";

  // Jumps to one second past the fire time; the difference is in milliseconds and Advance takes
  // seconds.
  clock->Advance(static_cast<double>(fire - world.clock().UnixMillis()) / 1000.0 + 1.0);
  // Moving the clock shows nothing by itself; the due reminder is presented while the World steps.
  world.StepFrames(2, kFrame);
  EXPECT_EQ(shown, (std::vector<std::string>{"Играаааай!!!"}));
  // Once shown, the reminder stays under its id with the fire time moved on by one day.
  EXPECT_EQ(world.Local<LocalNotifications>().Scheduled(100)->fireTimeMillis, fire + NotificationManagerMorn::kDayMillis);
  clock->Advance(3 * 24 * 3600.0);  // a device asleep for three days shows it once
  world.StepFrames(2, kFrame);
  // The times one, two and three days after the first have all passed, yet the count goes from 1
  // to 2 and not to 4.
  EXPECT_EQ(shown.size(), 2u);
}

TEST(DailyReminderTest, WithoutANotificationServiceTheReminderIsLogged) {
  WorldConfig config;
  auto clock = std::make_shared<SteppedClock>(LocalMillis(6, 0));
  config.clock = clock;
  World world(config);
  // Returning false says that the reminder could not be shown, which sends its title and text to
  // the log.
  world.Local<LocalNotifications>().SetPresenter([](const LocalNotification&) { return false; });
  world.CreateGameObject("Reminder")->AddComponent<NotificationManagerMorn>();
  world.StepSeconds(2.1f, kFrame);
  // From 6:00 this leads to about 12:00, past the latest possible time of 10:59, so the reminder
  // is due whatever time was drawn.
  clock->Advance(6 * 3600.0);
  world.StepFrames(2, kFrame);
  EXPECT_TRUE(world.log().Contains("Уведомление: Играаааай!!! — Пж, зайди в игру хотябы на 10 минут"));
}

TEST(PermissionRequestTest, TheMicrophoneThenNotificationsASecondLater) {
  World world;
  world.CreateGameObject("Permissions")->AddComponent<AcceptRequestScript>();
  // Enough for the first request but far short of a second, so the notification permission must
  // still be missing below.
  world.StepFrames(2, kFrame);
  Permissions& p = world.Local<Permissions>();
  EXPECT_TRUE(p.HasUserAuthorizedPermission("android.permission.RECORD_AUDIO"));
  EXPECT_FALSE(p.HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
  world.StepSeconds(1.1f, kFrame);
  EXPECT_TRUE(p.HasUserAuthorizedPermission("android.permission.POST_NOTIFICATIONS"));
}

TEST_F(NotificationsTest, PushMessagingStartsAndLogsTitlesNotTokens) {
  auto world = EmbeddedWorld("push");
  SignUp(*world, "push@example.com");
  world->CreateGameObject("Push")->AddComponent<CloudInit>();
  world->StepFrames(3, kFrame);
  EXPECT_TRUE(world->log().Contains("Пуш-сообщения запущены"));
  // The backend's events are raised by hand, so the handlers are tested without a push server.
  // Both handlers were attached during the frames stepped above.
  world->Local<backend::BackendClient>().pushTokenReceived.Invoke("secret-device-token");
  world->Local<backend::BackendClient>().pushMessageReceived.Invoke(backend::PushMessage{1, "Новый ивент", "тело", 0});
  EXPECT_TRUE(world->log().Contains("Получен пуш внутри игры: Новый ивент"));
  // A device token lets others address the device, so it must stay out of the log.
  EXPECT_FALSE(world->log().Contains("secret-device-token"));

  // This World's backend is never configured: the start must end in a logged error.
  auto unconfigured = MakeWorld(1, "none");
  unconfigured->CreateGameObject("Push")->AddComponent<CloudInit>();
  unconfigured->StepFrames(3, kFrame);
  EXPECT_TRUE(unconfigured->log().Contains(LogLevel::Error, "Пуш-сообщения не запущены"));
}

}  // namespace
}  // namespace hw::test
