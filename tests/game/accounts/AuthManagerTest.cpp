// The sign-in screen on a real backend: what the form sends and refuses, the
// error texts, a new account's record, and the ban check at sign-in (a cached
// ban is final, a server ban is cached and signs the player out, a failed read
// falls back to the cache).
#include <gtest/gtest.h>

#include <chrono>

#include "backend/client/BackendClient.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/accounts/SignInKit.h"

namespace hw::test {
namespace {

using backend::BackendClient;

class AuthManagerTest : public SignInFixture {};

// Milliseconds since the epoch, the unit of the stamps in the account record, used to bracket
// them.
std::int64_t NowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A code without a text of its own, zero and negative ones included, shows its number.
TEST_F(AuthManagerTest, ErrorCodesHaveTheirTexts) {
  const std::pair<int, const char*> cases[] = {
      {8, "Этот email уже используется"}, {11, "Некорректный email"},
      {12, "Неверный пароль"},            {14, "Пользователь не найден"},
      {23, "Пароль слишком слабый (мин. 6 символов)"},
      {38, "Пароль не указан"},           {17, "Ошибка: 17"},
      {0, "Ошибка: 0"},                   {-3, "Ошибка: -3"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(AuthManager::GetErrorMessage(code), text) << code;
}

// One screen serves all cases, so their order matters: the successful sign-in comes last, because
// it clears the fields and disables the login button.
TEST_F(AuthManagerTest, TheFormTrimsTheEmailOnlyAndRefusesWhatItMust) {
  auto world = Phone();
  Registered(*world, "known@example.com");
  AuthManager& auth = SignInScreen(*world);
  ASSERT_TRUE(Settle(*world, auth));
  EXPECT_EQ(Status(auth), "Войдите или зарегистрируйтесь");
  EXPECT_TRUE(auth.loginButton->interactable);
  EXPECT_FALSE(auth.logoutButton->interactable);

  struct Case {
    const char* what;
    bool create;
    const char* email;
    const char* password;
    const char* status;
  };
  // The six-character minimum holds for registration alone and counts characters: "парол" is 10
  // bytes in UTF-8 but still too short. A password of blanks is not trimmed to nothing, so it
  // reaches the server and is wrong there. The last e-mail ends in a non-breaking space, which has
  // to be trimmed like the tab and the space.
  const Case cases[] = {
      {"no e-mail", false, "", "secret1", "Заполните все поля!"},
      {"blanks are no e-mail", false, "  \t ", "secret1", "Заполните все поля!"},
      {"no password", false, "known@example.com", "", "Заполните все поля!"},
      {"5 characters refused for registration", true, "fresh@example.com", "12345",
       "Пароль должен быть минимум 6 символов!"},
      {"5 Cyrillic characters are 5, not 10 bytes", true, "fresh@example.com", "парол",
       "Пароль должен быть минимум 6 символов!"},
      {"5 characters go to the server for sign-in", false, "nobody@example.com", "12345", "Пользователь не найден"},
      {"blanks-only password is sent as typed", false, "known@example.com", "   ", "Неверный пароль"},
      {"taken e-mail", true, "known@example.com", "secret12", "Этот email уже используется"},
      {"not an e-mail", true, "not-an-email", "secret12", "Некорректный email"},
      {"e-mail with blanks around it signs in", false, " \t known@example.com \xC2\xA0", "secret1",
       "Вход выполнен: known@example.com"},
  };
  for (const Case& c : cases) {
    auth.emailInput->SetText(c.email);
    auth.passwordInput->SetText(c.password);
    if (c.create) auth.Register();
    else auth.Login();
    ASSERT_TRUE(Settle(*world, auth)) << c.what;
    EXPECT_EQ(Status(auth), c.status) << c.what;
  }
  // The account is known by the trimmed address, not by what was typed.
  EXPECT_EQ(world->Local<BackendClient>().CurrentUser()->email, "known@example.com");
  EXPECT_EQ(auth.emailInput->text(), "") << "both fields are cleared after a sign-in";
  EXPECT_EQ(auth.passwordInput->text(), "");
  EXPECT_FALSE(auth.loginButton->interactable);
  EXPECT_TRUE(auth.logoutButton->interactable);
}

// Goes through the button's `onClick`, so the wiring of the form is tested too. The status is read
// before any frame is stepped: the progress text and the disabled button must be there as soon as
// the click returns.
TEST_F(AuthManagerTest, ABackendErrorShowsItsTextAndTheFormAgain) {
  auto world = Phone();
  AuthManager& auth = SignInScreen(*world);
  ASSERT_TRUE(Settle(*world, auth));
  auth.emailInput->SetText("nobody@example.com");
  auth.passwordInput->SetText("secret1");
  auth.loginButton->onClick.Invoke();
  EXPECT_EQ(Status(auth), "Вход...");
  EXPECT_FALSE(auth.registerButton->interactable) << "no second request while one runs";
  ASSERT_TRUE(Settle(*world, auth));
  EXPECT_EQ(Status(auth), "Пользователь не найден") << "the error stays readable, not replaced by the prompt";
  EXPECT_TRUE(auth.loginButton->interactable);
  EXPECT_TRUE(auth.registerButton->interactable);
}

// The address is typed with capitals and a trailing blank; the status and the stored record must
// both show it trimmed and in lower case.
TEST_F(AuthManagerTest, ANewAccountGetsItsRecordFromTheServerClockAndACleanCache) {
  auto world = Phone();
  AuthManager& auth = SignInScreen(*world);
  ASSERT_TRUE(Settle(*world, auth));
  // Taken before the request, so each stamp has to lie between this moment and the time of its
  // check.
  const std::int64_t before = NowMillis();
  auth.emailInput->SetText("New@Example.com ");
  auth.passwordInput->SetText("secret1");
  auth.registerButton->onClick.Invoke();
  EXPECT_EQ(Status(auth), "Регистрация...");
  ASSERT_TRUE(Settle(*world, auth));
  EXPECT_EQ(Status(auth), "Вход выполнен: new@example.com") << "the account's e-mail once the check is done";
  ASSERT_TRUE(auth.currentUser.has_value());
  const std::string uid = auth.currentUser->uid;
  // The record is read straight from the service below, so the client's writes must have been
  // answered first.
  Drain(*world);

  const auto record = server().service().ReadAsOperator("users/" + uid);
  ASSERT_TRUE(record.ok());
  const backend::Json& settings = record->value["mainPlayerSettings"];
  EXPECT_EQ(settings["isBanned"], false);
  for (const char* stamp : {"createdAt", "lastLoginAt"}) {
    // The type is checked first, as the lines below read the stamp as a number.
    ASSERT_TRUE(settings[stamp].is_number_integer()) << stamp;
    EXPECT_GE(settings[stamp].get<std::int64_t>(), before) << stamp;
    EXPECT_LE(settings[stamp].get<std::int64_t>(), NowMillis()) << stamp;
  }
  EXPECT_EQ(record->value["email"], "new@example.com");
  // The default of -1 tells a missing entry from a stored 0, which means not banned.
  EXPECT_EQ(world->prefs().GetInt(BanRecord::BAN_STATUS_KEY, -1), 0);
  EXPECT_EQ(world->prefs().GetString(BanRecord::BANNED_USER_ID_KEY), uid);
  EXPECT_TRUE(world->log().Contains("Статус бана сохранен: Чист"));

  const auto& trace = world->Local<MatchTrace>();
  ASSERT_EQ(trace.Count("signed_in"), 1);
  EXPECT_EQ(trace.Named("signed_in")[0]["uid"], uid);
  const auto checks = trace.Named("ban_check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["banned"], false);
  // The verdict came from the server's answer and not from the cache.
  EXPECT_EQ(checks[0]["cached"], false);
}

// The cache says banned while the server does not. The check has to end at the cache: the player
// is signed out, the form gives way to the ban panel, and the only trace entry is marked as
// cached.
TEST_F(AuthManagerTest, ACachedBanIsFinalEvenAfterTheServerClearedIt) {
  auto world = Phone();
  const std::string uid = Registered(*world, "cached@example.com");
  BanRecord::Store(world->prefs(), uid, true);  // the server's flag was never set, or was cleared since
  AuthManager& auth = SignInScreen(*world);
  ASSERT_TRUE(Settle(*world, auth));
  auth.emailInput->SetText("cached@example.com");
  auth.passwordInput->SetText("secret1");
  auth.Login();
  ASSERT_TRUE(Settle(*world, auth));

  EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Пользователь забанен локально!"));
  EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Доступ запрещен - пользователь забанен!"));
  // This line is logged when a server answer is stored, as the new-account and server-ban tests
  // show, so its absence means there was none.
  EXPECT_FALSE(world->log().Contains("Статус бана сохранен")) << "the server is not asked";
  EXPECT_FALSE(world->Local<BackendClient>().CurrentUser().has_value());
  EXPECT_FALSE(auth.currentUser.has_value());
  EXPECT_TRUE(auth.banPanel->activeSelf());
  EXPECT_EQ(Status(auth), "Ваш аккаунт заблокирован!");
  // The casts give fields and buttons one common type, which the braced list needs.
  for (Component* hidden : {static_cast<Component*>(auth.emailInput.get()), static_cast<Component*>(auth.passwordInput.get()),
                            static_cast<Component*>(auth.loginButton.get()), static_cast<Component*>(auth.registerButton.get()),
                            static_cast<Component*>(auth.logoutButton.get())}) {
    EXPECT_FALSE(hidden->gameObject()->activeSelf()) << hidden->name();
  }
  const auto checks = world->Local<MatchTrace>().Named("ban_check");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0]["cached"], true);
  EXPECT_EQ(checks[0]["banned"], true);

  // The ban panel's logout is the only way on: back to the start-up scene, offline mode forgotten.
  world->prefs().SetInt(AuthManager::kOfflineModeKey, 1);
  auth.bannedLogoutButton->onClick.Invoke();
  // The scene is checked after a frame, not right after the click.
  world->Step(kFrame);
  EXPECT_EQ(world->activeSceneName(), "MainLoad");
  EXPECT_FALSE(world->prefs().HasKey(AuthManager::kOfflineModeKey));
  EXPECT_TRUE(CachedBanned(*world, uid)) << "signing out keeps the cache";
  EXPECT_TRUE(world->log().Contains("Игрок вышел. Возврат на сцену входа."));
}

// Nobody fills in the form here: the session kept from the first run leads straight to the ban
// check.
TEST_F(AuthManagerTest, AServerBanIsCachedAndSignsTheKeptUserOut) {
  std::string uid;
  {
    // This world must be gone before the next one opens on the same phone data, hence the block.
    auto world = Phone();
    uid = SignUp(*world, "banned@example.com");  // stays signed in for the next run
  }
  // An empty result means that the ban was set; a value would be an error.
  ASSERT_FALSE(server().service().SetBanned("banned@example.com", true).has_value());
  auto world = Phone();
  // Without a kept session the screen would just wait for input and the test would prove nothing.
  ASSERT_TRUE(world->Local<BackendClient>().CurrentUser().has_value());
  AuthManager& auth = SignInScreen(*world);
  ASSERT_TRUE(Settle(*world, auth));
  EXPECT_TRUE(CachedBanned(*world, uid));
  EXPECT_TRUE(world->log().Contains("Статус бана сохранен: ЗАБАНЕН"));
  EXPECT_FALSE(world->Local<BackendClient>().CurrentUser().has_value());
  EXPECT_TRUE(auth.banPanel->activeSelf());
  const auto& trace = world->Local<MatchTrace>();
  EXPECT_EQ(trace.Named("signed_in")[0]["how"], "kept");
  EXPECT_EQ(trace.Named("ban_check")[0]["cached"], false);
  // The trace gives the ban as the reason for signing out.
  EXPECT_EQ(trace.Named("signed_out")[0]["reason"], "banned");
}

// Each case prepares a kept session and a cached verdict, then opens the screen with the server
// down. Cached as clean, the player stays signed in; cached as banned, the player is signed out.
TEST_F(AuthManagerTest, AFailedReadFallsBackToTheCache) {
  struct Case {
    const char* what;
    bool cachedBanned;
    bool banned;
  };
  const Case cases[] = {{"cached as clean", false, false}, {"cached as banned", true, true}};
  for (const Case& c : cases) {
    std::string uid;
    // A separate phone for each case keeps the session and cache of one from reaching the other.
    const std::string phone = std::string("phone-") + (c.cachedBanned ? "b" : "c");
    {
      auto world = Phone(phone);
      uid = SignUp(*world, std::string(c.cachedBanned ? "b" : "c") + "@example.com");
      BanRecord::Store(world->prefs(), uid, c.cachedBanned);
    }
    // Stopped only after the account exists and its session is stored, so the ban check is what
    // fails.
    StopServer();
    auto world = Phone(phone);
    AuthManager& auth = SignInScreen(*world);
    ASSERT_TRUE(Settle(*world, auth)) << c.what;
    // The next pass registers a new account and needs the server again.
    RestartServer();
    if (!c.cachedBanned) {
      // A cache of "clean" is not consulted before asking; the read that fails then lets the player on.
      EXPECT_TRUE(world->log().Contains(LogLevel::Warning, "Не удалось проверить статус бана")) << c.what;
    }
    EXPECT_EQ(auth.banPanel->activeSelf(), c.banned) << c.what;
    EXPECT_EQ(world->Local<BackendClient>().CurrentUser().has_value(), !c.banned) << c.what;
    EXPECT_EQ(Status(auth), c.banned ? "Ваш аккаунт заблокирован!" : "Вход выполнен: " + std::string(c.cachedBanned ? "b" : "c") + "@example.com")
        << c.what;
  }
}

// The prompt to sign in must not appear without a backend: the status goes from connecting to the
// error and stays there.
TEST_F(AuthManagerTest, WithoutABackendTheFormStaysDisabled) {
  auto world = MakeWorld(1, "phone");  // the client never configured
  AuthManager& auth = SignInScreen(*world);
  world->Step(kFrame);
  EXPECT_EQ(Status(auth), "Подключение к серверу...");
  // Waits for the text itself to change, since how many frames the attempt takes is not fixed
  // here.
  ASSERT_TRUE(StepUntil(*world, [&] { return Status(auth) != "Подключение к серверу..."; }));
  EXPECT_EQ(Status(auth), "Ошибка бэкенда: UnavailableOther");
  EXPECT_FALSE(auth.loginButton->interactable);
  EXPECT_FALSE(auth.registerButton->interactable);
  auth.emailInput->SetText("a@example.com");
  auth.passwordInput->SetText("secret1");
  // Called directly, past the disabled button. The form is filled in, so an unchanged status shows
  // that the method itself refuses.
  auth.Login();
  EXPECT_EQ(Status(auth), "Ошибка бэкенда: UnavailableOther") << "nothing is sent";
}

}  // namespace
}  // namespace hw::test
