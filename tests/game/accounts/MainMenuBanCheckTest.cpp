// The menu's ban guard on a real backend: the cache holds a ban before the
// menu takes input, offline and with nobody signed in; a cached "not banned"
// is deleted and the server asked again; a missing record is created; a
// player cannot lift their own ban; the logout leads back to the sign-in.
#include <gtest/gtest.h>

#include <optional>

#include "backend/client/BackendClient.h"
#include "engine/platform/NetworkReachability.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/accounts/SignInKit.h"

namespace hw::test {
namespace {

using backend::BackendClient;

// Runs the menu's guard against a real server and compares three records of a ban: the phone's
// cached one, the server's flag and the panel the player sees. A cached ban for the signed-in or
// last known user shows the panel at once, without asking the server; otherwise the server's
// answer decides and is then cached. Tests therefore prepare the cache and the server before they
// create the guard. Where a phone has to start again, its first World is closed before the second
// is made under the same name.
class MainMenuBanCheckTest : public SignInFixture {
 protected:
  static const Text& Message(const MainMenuBanCheck& guard) { return *guard.banPanel->GetComponentInChildren<Text>(true); }
  /// Steps until the guard's server check has shown its outcome in the log.
  static bool Checked(World& world) {
    // Either line ends the wait, so true means only that the check has ended, not that it
    // succeeded. The log keeps its lines, so this tells nothing about a second check in the same
    // world.
    return StepUntil(world, [&] {
      return world.log().Contains("Статус бана сохранен локально") || world.log().Contains("Ошибка проверки статуса бана");
    });
  }
};

TEST_F(MainMenuBanCheckTest, ACachedBanHoldsFromTheFirstFrameWithoutAnyServer) {
  struct Case {
    const char* what;
    bool signedIn;   ///< The banned uid is still the backend's current user.
    bool serverUp;
  };
  const Case cases[] = {
      {"signed in, server up", true, true},
      {"signed in, offline", true, false},
      {"signed out by the sign-in screen, offline", false, false},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A row before may have stopped the server, and the sign-up below needs one.
    RestartServer();
    // A phone of its own per row keeps caches and sessions apart; the same index makes the e-mail
    // unique.
    const std::string phone = "phone" + std::to_string(++index);
    std::string uid;
    {
      auto world = Phone(phone);
      uid = SignUp(*world, "held" + std::to_string(index) + "@example.com");
      if (!c.signedIn) world->Local<BackendClient>().SignOut();
      BanRecord::Store(world->prefs(), uid, true);
      // The cache has to be on disk before this World closes, because the guard under test runs in
      // a second World on the same phone.
      world->prefs().Save();
    }
    if (!c.serverUp) StopServer();
    auto world = Phone(phone);
    if (!c.serverUp) world->Local<NetworkReachability>().SetOverride(NetworkReachabilityState::NotReachable);
    MainMenuBanCheck& guard = MenuGuard(*world);
    // Before the first frame, so no click on the menu gets there first.
    EXPECT_TRUE(guard.panelShown()) << c.what;
    EXPECT_EQ(Message(guard).text, "Ваш аккаунт заблокирован!") << c.what;
    EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Пользователь забанен локально! Доступ запрещен.")) << c.what;
    EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Доступ к Главному меню заблокирован!")) << c.what;
    // The server was not told of this ban, so in the row with the server up a new check would find
    // a clean user. The panel staying up for 30 frames, with a single trace event marked as
    // cached, shows that the cached ban was final.
    world->StepFrames(30, kFrame);
    EXPECT_TRUE(guard.panelShown()) << c.what;
    EXPECT_TRUE(CachedBanned(*world, uid)) << c.what;
    const auto checks = world->Local<MatchTrace>().Named("ban_check");
    ASSERT_EQ(checks.size(), 1u) << c.what;
    EXPECT_EQ(checks[0]["cached"], true) << c.what;
    EXPECT_EQ(checks[0]["uid"], uid) << c.what;
  }
}

TEST_F(MainMenuBanCheckTest, ACachedNotBannedIsDeletedAndTheServerAskedAgain) {
  auto world = Phone();
  const std::string uid = SignUp(*world, "reset@example.com");
  BanRecord::Store(world->prefs(), uid, false);  // as a player who reset the cache would leave it
  // SetBanned returns a value only on an error, so an empty result means the ban is in place. From
  // here the phone and the server disagree.
  ASSERT_FALSE(server().service().SetBanned("reset@example.com", true).has_value());
  MainMenuBanCheck& guard = MenuGuard(*world);
  // The cached "not banned" does not show the panel, but it does not settle the matter either: the
  // panel appears once the server has answered.
  EXPECT_FALSE(guard.panelShown());
  ASSERT_TRUE(Checked(*world));
  EXPECT_TRUE(guard.panelShown());
  EXPECT_TRUE(CachedBanned(*world, uid));
  EXPECT_TRUE(world->log().Contains("Статус бана сохранен локально: ЗАБАНЕН"));

  // The player's own write of the flag is refused by the server's rules: nothing changes.
  guard.UnbanUser();
  // Waits for the refusal before looking at the panel and the cache; checked straight after the
  // call, they would be unchanged whatever the server decided.
  ASSERT_TRUE(StepUntil(*world, [&] { return world->log().Contains("Снять бан не удалось"); }));
  EXPECT_TRUE(guard.panelShown());
  EXPECT_TRUE(CachedBanned(*world, uid));
  EXPECT_FALSE(world->log().Contains("разбанен"));
  EXPECT_EQ(server().service().ReadAsOperator(BanRecord::BanFlagPath(uid))->value, true);
}

TEST(BanRecordTest, TheServerFlagIsReadAsAFlagWhateverItsForm) {
  struct Case {
    const char* what;
    backend::Json stored;
    // Empty means the stored form cannot be read as a flag, which is not the same as "not banned".
    // Non-zero numbers count as true, as 2.5 does, and text is read without regard to case or
    // surrounding spaces, so " false " is false while "maybe" is empty.
    std::optional<bool> banned;
  };
  const Case cases[] = {
      {"true", true, true},          {"false", false, false},      {"number 1", 1, true},
      {"number 0", 0, false},        {"number 2.5", 2.5, true},    {"text True", "True", true},
      {"text  false ", " false ", false}, {"text 1", "1", true},   {"text maybe", "maybe", std::nullopt},
      {"an object", backend::Json::object(), std::nullopt},        {"null", nullptr, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(BanRecord::FlagValue(c.stored), c.banned) << c.what;
}

TEST_F(MainMenuBanCheckTest, AMissingRecordIsCreatedAndCachedClean) {
  auto world = Phone();
  const std::string uid = SignUp(*world, "norecord@example.com");
  MainMenuBanCheck& guard = MenuGuard(*world);
  ASSERT_TRUE(Checked(*world));
  EXPECT_FALSE(guard.panelShown());
  EXPECT_TRUE(world->log().Contains("Создана запись пользователя " + uid + " в базе данных"));
  EXPECT_TRUE(world->log().Contains("Статус бана сохранен локально: Не забанен"));
  // The default of -1 tells a stored 0 from a missing key, so this proves that "not banned" was
  // written to the cache.
  EXPECT_EQ(world->prefs().GetInt(BanRecord::BAN_STATUS_KEY, -1), 0);
  const auto flag = server().service().ReadAsOperator(BanRecord::BanFlagPath(uid));
  EXPECT_EQ(flag->value, false);
}

TEST_F(MainMenuBanCheckTest, AnotherUsersCachedBanDoesNotHoldACleanUser) {
  auto world = Phone();
  // The cache stores a uid beside the flag, and the ban applies only when that uid is the current
  // user's. After the server check both are replaced, so the other user's ban is gone from this
  // phone.
  BanRecord::Store(world->prefs(), "someone-else", true);
  const std::string uid = SignUp(*world, "clean@example.com");
  MainMenuBanCheck& guard = MenuGuard(*world);
  EXPECT_FALSE(guard.panelShown());
  ASSERT_TRUE(Checked(*world));
  EXPECT_FALSE(guard.panelShown());
  EXPECT_EQ(world->prefs().GetString(BanRecord::BANNED_USER_ID_KEY), uid) << "the cache now speaks for this user";
}

TEST_F(MainMenuBanCheckTest, AFailedReadLeavesTheMenuUsable) {
  {
    // This World exists only to leave a signed-in user in the phone's folder while the server can
    // still register one.
    auto world = Phone();
    SignUp(*world, "offline@example.com");
  }
  StopServer();
  auto world = Phone();
  MainMenuBanCheck& guard = MenuGuard(*world);
  ASSERT_TRUE(Checked(*world));
  EXPECT_TRUE(world->log().Contains(LogLevel::Error, "Ошибка проверки статуса бана: "));
  EXPECT_FALSE(guard.panelShown());
  // A failed read is not a verdict: it neither shows the panel nor leaves an entry that a later
  // visit could take for an answer.
  EXPECT_FALSE(HasCache(*world));
}

TEST_F(MainMenuBanCheckTest, TheLogoutSignsOutAndGoesBackToTheSignIn) {
  auto world = Phone();
  const std::string uid = SignUp(*world, "leave@example.com");
  // The cached ban brings up the panel with its logout button, and the offline key is set so that
  // its removal can be seen afterwards.
  BanRecord::Store(world->prefs(), uid, true);
  world->prefs().SetInt(AuthManager::kOfflineModeKey, 1);
  MainMenuBanCheck& guard = MenuGuard(*world);
  ASSERT_TRUE(guard.panelShown());
  guard.logoutButton->onClick.Invoke();
  // The scene name is checked after one more frame, which gives the change asked for by the click
  // time to take place.
  world->Step(kFrame);
  EXPECT_EQ(world->activeSceneName(), "MainLoad");
  EXPECT_FALSE(world->Local<BackendClient>().CurrentUser().has_value());
  EXPECT_FALSE(world->prefs().HasKey(AuthManager::kOfflineModeKey));
  EXPECT_TRUE(world->log().Contains("Выход выполнен. Возврат на сцену авторизации."));
  EXPECT_EQ(world->Local<MatchTrace>().Named("signed_out")[0]["uid"], uid);
}

}  // namespace
}  // namespace hw::test
