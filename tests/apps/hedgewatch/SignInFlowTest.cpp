// The game's own start-up path with the account panels, on the embedded
// backend: a new player sits through the intro, registers with the keyboard
// and the mouse, and the loading screen brings them to the menu with their
// wallet; after the operator bans the account, the next start signs the kept
// player out and the menu that the loading screen still reaches stays shut.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <string>

#include "apps/hedgewatch/PlayFlow.h"
#include "backend/client/BackendClient.h"
#include "backend/storage/Store.h"
#include "backend/service/BackendService.h"
#include "content/accounts/AccountPanels.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/AccountServices.h"
#include "game/accounts/AuthManager.h"
#include "game/accounts/BanRecord.h"
#include "game/accounts/LogInController.h"
#include "game/accounts/MainMenuBanCheck.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class SignInFlowTest : public ::testing::Test {
 protected:
  std::unique_ptr<app::PlayFlow> Start() {
    app::PlayFlowOptions options;
    options.dataDir = dir_.path() + "/player";
    auto flow = std::make_unique<app::PlayFlow>(options);
    World& w = flow->world();
    w.Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
    backend::BackendOptions backendOptions;
    backendOptions.embeddedDatabase = Database();
    backendOptions.embeddedSettings.passwordCost = backend::PasswordCost::Minimal;
    EXPECT_TRUE(StartAccountServices(w, backendOptions));
    RegisterAccountPanels(w);
    std::string error;
    EXPECT_TRUE(flow->Begin(error)) << error;
    return flow;
  }
  std::string Database() const { return dir_.path() + "/backend.sqlite"; }
  /// Steps until `done`, at most `seconds` of game time; each frame gives the backend's thread a moment.
  template <class Pred>
  static bool StepUntil(app::PlayFlow& flow, float seconds, Pred done) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
      if (done()) return true;
      flow.BeforeStep();
      flow.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  /// Steps until `done`, for an answer worked out on the backend's thread: bounded by 60 s of real time,
  /// not by frames, since a loaded machine may leave that thread without a core for hundreds of frames.
  template <class Pred>
  static bool StepUntilAnswered(app::PlayFlow& flow, Pred done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      flow.BeforeStep();
      flow.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static void Click(app::PlayFlow& flow, GameObject* g) {
    World& w = flow.world();
    w.input().SetMousePosition(g->GetComponent<RectTransform>()->screenPosition());
    for (bool down : {true, false}) {
      w.input().SetMouseButton(0, down);
      flow.BeforeStep();
      flow.Step();
    }
  }
  static void Type(app::PlayFlow& flow, const std::string& field, const std::string& text) {
    Click(flow, flow.world().Find(field));
    flow.world().Local<EventSystem>().SubmitText(text);
    flow.Step();
  }

  TempDir dir_;
};

TEST_F(SignInFlowTest, ANewPlayerRegistersOnTheWayToTheMenuAndABanLaterKeepsThemOut) {
  {
    auto flow = Start();
    World& w = flow->world();
    auto* intro = w.FindObjectOfType<LogInController>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(StepUntil(*flow, 40.0f, [&] { return intro->finished(); }))
        << w.activeSceneName() << " t=" << w.time().time << " " << (w.log().lines().empty() ? "" : w.log().lines().back().text);
    ASSERT_EQ(w.activeSceneName(), "MainLoad") << "the loading screen waits for the intro";
    auto* auth = w.FindObjectOfType<AuthManager>();
    ASSERT_NE(auth, nullptr);

    Type(*flow, "EmailInput", " player@example.com ");
    Type(*flow, "PasswordInput", "grow-1");
    EXPECT_EQ(auth->passwordInput->textComponent->text, "******");
    Click(*flow, w.Find("RegisterButton"));
    ASSERT_TRUE(auth->busy()) << auth->statusText->text;
    ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return !auth->busy(); }));
    EXPECT_EQ(auth->statusText->text, "Вход выполнен: player@example.com");

    ASSERT_TRUE(StepUntil(*flow, 20.0f, [&] { return w.activeSceneName() == "MenuScene"; }));
    auto* guard = w.FindObjectOfType<MainMenuBanCheck>();
    ASSERT_NE(guard, nullptr);
    Text* coins = w.Find("CoinsText")->GetComponent<Text>();
    ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return coins->text == "0"; })) << coins->text;
    EXPECT_FALSE(guard->panelShown());
  }
  {
    // The operator bans the account between two runs of the game.
    auto store = backend::OpenStore({Database(), true, 2});
    ASSERT_TRUE(store.ok()) << store.error();
    backend::BackendService service(std::move(*store), {});
    ASSERT_FALSE(service.SetBanned("player@example.com", true).has_value());
  }
  auto flow = Start();
  World& w = flow->world();
  ASSERT_TRUE(w.Local<backend::BackendClient>().CurrentUser().has_value()) << "the player stayed signed in";
  ASSERT_TRUE(StepUntil(*flow, 60.0f, [&] { return w.activeSceneName() == "MenuScene"; }))
      << "the loading screen moves on whatever the sign-in found";
  EXPECT_FALSE(w.Local<backend::BackendClient>().CurrentUser().has_value()) << "signed out at the start-up screen";
  auto* guard = w.FindObjectOfType<MainMenuBanCheck>();
  ASSERT_NE(guard, nullptr);
  EXPECT_TRUE(guard->panelShown());
  int interactable = 0;
  for (Button* b : w.FindObjectsOfType<Button>()) interactable += b->IsInteractable();
  EXPECT_EQ(interactable, 1) << "only the ban panel's logout takes input";
}

// The loading screen leaves a few seconds after the intro; a player who started
// on the form keeps it as long as they type, however slowly.
TEST_F(SignInFlowTest, APlayerTypingSlowlyKeepsTheStartUpScreenUntilTheFormIsSent) {
  auto flow = Start();
  World& w = flow->world();
  auto* intro = w.FindObjectOfType<LogInController>();
  ASSERT_TRUE(StepUntil(*flow, 40.0f, [&] { return intro->finished(); }));
  auto* auth = w.FindObjectOfType<AuthManager>();
  ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return auth->backendReady(); }));
  Type(*flow, "EmailInput", "slow@example.com");
  EXPECT_FALSE(StepUntil(*flow, 40.0f, [&] { return w.activeSceneName() != "MainLoad"; }))
      << "the screen left while the player was typing";
  Type(*flow, "PasswordInput", "grow-1");
  EXPECT_FALSE(StepUntil(*flow, 20.0f, [&] { return w.activeSceneName() != "MainLoad"; }));
  Click(*flow, w.Find("RegisterButton"));
  ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return !auth->busy(); }));
  EXPECT_EQ(auth->statusText->text, "Вход выполнен: slow@example.com");
  ASSERT_TRUE(StepUntil(*flow, 20.0f, [&] { return w.activeSceneName() == "MenuScene"; }));
  EXPECT_TRUE(w.Local<backend::BackendClient>().CurrentUser().has_value());
}

TEST_F(SignInFlowTest, APlayerWhoIgnoresOrLeavesTheFormReachesTheMenuUnsignedIn) {
  struct Case {
    const char* name;
    bool typeFirst;  ///< Types into the form, then presses "play without account".
  };
  for (const Case c : {Case{"ignores the form", false}, Case{"leaves the form", true}}) {
    SCOPED_TRACE(c.name);
    auto flow = Start();
    World& w = flow->world();
    auto* intro = w.FindObjectOfType<LogInController>();
    ASSERT_TRUE(StepUntil(*flow, 40.0f, [&] { return intro->finished(); }));
    if (c.typeFirst) {
      Type(*flow, "EmailInput", "someone@example.com");
      EXPECT_FALSE(StepUntil(*flow, 15.0f, [&] { return w.activeSceneName() != "MainLoad"; }));
      Click(*flow, w.Find(kWithoutAccountButtonName));
    }
    ASSERT_TRUE(StepUntil(*flow, 15.0f, [&] { return w.activeSceneName() == "MenuScene"; }));
    EXPECT_FALSE(w.Local<backend::BackendClient>().CurrentUser().has_value());
  }
}

TEST_F(SignInFlowTest, APlayerWhoSkippedTheFormSignsInFromTheMenu) {
  auto flow = Start();
  World& w = flow->world();
  ASSERT_TRUE(StepUntil(*flow, 60.0f, [&] { return w.activeSceneName() == "MenuScene"; }));
  GameObject* open = w.Find(kMenuSignInButtonName);
  ASSERT_NE(open, nullptr) << "nobody is signed in, so the menu offers the form";
  Click(*flow, open);
  auto* auth = w.FindObjectOfType<AuthManager>();
  ASSERT_NE(auth, nullptr);
  ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return auth->backendReady(); }));
  Type(*flow, "EmailInput", "late@example.com");
  Type(*flow, "PasswordInput", "grow-1");
  Click(*flow, w.Find("RegisterButton"));
  ASSERT_TRUE(StepUntilAnswered(*flow, [&] { return w.Local<backend::BackendClient>().CurrentUser().has_value(); }))
      << auth->statusText->text;
  flow->Step();
  EXPECT_EQ(w.Find(kMenuSignInButtonName), nullptr) << "signed in, the button goes";
  EXPECT_EQ(w.Find(kSignInFormName), nullptr) << "and the form closes";
}

}  // namespace
}  // namespace hw::test
