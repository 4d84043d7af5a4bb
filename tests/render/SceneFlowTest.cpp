// The game as a player meets it, in the window: the start-up screen checks the
// network and goes on to the menu, a click on a map's button passes the
// loading screen into a local match, and after the evacuation the match ends
// in the menu again. Each screen is drawn offscreen; its labels must not lie
// over each other, and every button must be reachable from the keyboard.
// Screenshots of each screen go to HW_SCENE_SHOTS (a folder) when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "apps/hedgewatch/PlayFlow.h"
#include "apps/hedgewatch/SimCommand.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/DeathScreen.h"
#include "content/maps/MapCatalog.h"
#include "content/accounts/AccountPanels.h"
#include "content/menu/MenuScene.h"
#include "content/online/OnlinePanels.h"
#include "content/profile/ProfilePanels.h"
#include "content/progression/ProgressionContent.h"
#include "content/startup/StartupScene.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/NetworkReachability.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/KeyboardNavigation.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/MenuSignInEntry.h"
#include "game/bots/BotHeroDriver.h"
#include "game/online/ButtonTransit.h"
#include "game/online/ConnectToServer.h"
#include "game/trace/MatchTrace.h"
#include "tests/render/LayoutCheck.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/UiClicks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kW = 1280, kH = 720;

class SceneFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    view_ = OpenTestView(kW, kH);
    ASSERT_NE(view_, nullptr);
  }

  void Start(app::PlayFlowOptions options, NetworkReachabilityState network) {
    flow_ = std::make_unique<app::PlayFlow>(std::move(options));
    w().Local<NetworkReachability>().SetOverride(network);
    w().Local<Screen>().SetResolution(kW, kH, false);
    std::string error;
    ASSERT_TRUE(flow_->Begin(error)) << error;
  }

  World& w() { return flow_->world(); }
  const std::string& scene() { return w().activeSceneName(); }

  /// One frame as the window runs it: its events into the World's input, then the step.
  void Step() {
    view_->PollEvents(w());
    flow_->BeforeStep();
    flow_->Step();
  }
  /// The same, drawn (the pause menu takes its clicks while it draws).
  void DrawnStep() {
    Step();
    view_->Draw(w());
    view_->Present();
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  /// A mouse event at window pixels (top row 0).
  void Mouse(Uint32 type, int x, int y) { Push(MouseEvent(type, x, y)); }
  void ClickAt(int x, int y, bool drawn) {
    for (Uint32 type : {Uint32(SDL_MOUSEMOTION), Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
      Mouse(type, x, y);
      if (drawn) DrawnStep();
      else Step();
    }
  }
  bool StepUntil(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.0f) && !done(); ++i) Step();
    return done();
  }
  bool ReachScene(const std::string& name, float seconds) {
    return StepUntil([&] { return scene() == name; }, seconds);
  }

  /// Draws the World and, when HW_SCENE_SHOTS names a folder, saves the picture there.
  render::Picture Shot(const std::string& name) {
    view_->Draw(w());
    render::Picture picture = view_->Capture();
    view_->Present();
    if (const char* dir = std::getenv("HW_SCENE_SHOTS")) {
      std::string error;
      EXPECT_TRUE(picture.SavePng(std::string(dir) + "/scene-" + name + ".png", error)) << error;
    }
    return picture;
  }

  /// A left click of the window's mouse at the middle of the named control.
  void Click(const std::string& name) {
    GameObject* g = w().Find(name);
    ASSERT_NE(g, nullptr) << name << " is not shown";
    const Vector2 c = g->GetComponent<RectTransform>()->screenRect().center();
    ClickAt(static_cast<int>(c.x), kH - 1 - static_cast<int>(c.y), false);
  }

  /// Presses and releases `key`, a frame each; `drawn` draws those frames as the window would.
  void Key(SDL_Scancode key, bool drawn = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = key;
    Push(e);
    drawn ? DrawnStep() : Step();
    e.type = SDL_KEYUP;
    Push(e);
    drawn ? DrawnStep() : Step();
  }

  std::string Label(const std::string& name) {
    GameObject* g = w().Find(name);
    return g && g->GetComponent<Text>() ? g->GetComponent<Text>()->GetParsedText() : "";
  }

  std::unique_ptr<render::GameView> view_;
  std::unique_ptr<app::PlayFlow> flow_;
};

/// Most of a picture is not one colour: a drawn screen, not an empty clear.
void ExpectDrawn(const render::Picture& img, const char* what) {
  const Color32 corner = img.At(0, 0);
  EXPECT_GT(CountPixels(img, Whole(img), [&](Color32 c) { return !(c == corner); }), img.width() * img.height() / 3)
      << what;
}

TEST_F(SceneFlowTest, FromTheStartUpScreenThroughALocalMatchBackToTheMenu) {
  app::PlayFlowOptions options;
  options.waves = 1;
  options.playerHero = false;  // a bot plays the hero, to reach the evacuation
  Start(options, NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  ASSERT_EQ(scene(), kMainLoadSceneName);
  ASSERT_TRUE(StepUntil([&] { return w().Find("LoadingNotice") != nullptr; }, 6.0f)) << "the loading notice shows";
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "start-up screen";
  ExpectDrawn(Shot("MainLoad"), "start-up screen");

  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 12.0f)) << "the check passes and the menu loads";
  EXPECT_EQ(w().Find("NoInternetPanelRim"), nullptr);
  Step();
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "menu";
  ExpectDrawn(Shot("MenuScene"), "menu");

  Click(std::string(kPlayButtonPrefix) + kGardenSceneName);
  ASSERT_TRUE(ReachScene("LoadingScene", 3.0f)) << "the map's button leads through the loading screen";
  Step();
  EXPECT_EQ(Label("MapNameText"), "Сад");
  EXPECT_EQ(Label("GameModeText"), "Оборона сада");
  EXPECT_FALSE(Label("TipText").empty());
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "loading screen";
  ExpectDrawn(Shot("LoadingScene"), "loading screen");

  ASSERT_TRUE(ReachScene(kGardenSceneName, 10.0f)) << "and on to the map";
  app::SimOptions sim;
  const BotMatchSettings match = app::GardenMatchSettings(sim);
  BotHeroDriver& bot = w().Local<BotHeroDriver>();
  bot.spawner.heroTemplate = match.heroTemplate;
  bot.spawner.spawnPoints = match.heroSpawnPoints(w());
  match.configureBot(bot);
  bot.Start();
  StepUntil([] { return false; }, 20.0f);
  Shot("Garden");

  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 900.0f)) << "the evacuation's end leads back to the menu";
  bot.Stop();
  Step();
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "menu after the match";
  ExpectDrawn(Shot("MenuScene-after-match"), "menu after the match");
  std::vector<std::string> loads;
  for (const auto& e : w().Local<MatchTrace>().Named("level_load")) loads.push_back(e["name"]);
  EXPECT_EQ(loads, (std::vector<std::string>{kMenuSceneTarget, "LoadingScene", kGardenSceneName}));
  const auto matchEnd = w().Local<MatchTrace>().Named("scene_load");
  ASSERT_FALSE(matchEnd.empty());
  EXPECT_EQ(matchEnd.back()["name"], kMenuSceneTarget) << "the way back is the match end's own";
}

// The menu as `play` composes it: every panel the program adds, at the window
// sizes players use, with no label over another or over a box not its own.
TEST_F(SceneFlowTest, TheMenuWithEveryPanelOfTheProgramReadsCleanlyAtCommonSizes) {
  app::PlayFlowOptions options;
  options.startScene = kMenuSceneTarget;
  flow_ = std::make_unique<app::PlayFlow>(options);
  RegisterProfilePanels(w());
  RegisterAccountPanels(w());
  StartOnlinePlay(w(), {}, false);
  RegisterProgression(w());
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    w().Local<Screen>().SetResolution(size.width, size.height, false);
    ASSERT_TRUE(w().LoadSceneNow(kMenuSceneTarget));
    for (int i = 0; i < 3; ++i) Step();
    for (const char* panel : {kLocalPlayName, "ProfilePanel", kRegionLineName, kOnlineStatsName, kMatchmakingName, "DailyReward"}) {
      GameObject* g = w().Find(panel);
      EXPECT_TRUE(g && g->activeInHierarchy()) << panel << " is not shown";
    }
    // Every map of the catalog can be played alone, not only the one the match content starts on.
    for (const char* map : kMapNames)
      EXPECT_NE(w().Find(std::string(kPlayButtonPrefix) + map), nullptr) << "no local play button for " << map;
    EXPECT_EQ(Overlaps(w()), std::vector<std::string>());
    auto* signIn = w().FindObjectOfType<MenuSignInEntry>();
    ASSERT_NE(signIn, nullptr);
    signIn->Open();
    Step();
    EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "with the sign-in form open";
  }
}

// Every screen around a match, with each view the menu opens, at the two
// window sizes players use: no label over another or over a box not its own.
TEST_F(SceneFlowTest, EveryScreenAroundTheMatchReadsCleanlyAtBothCommonSizes) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    flow_ = std::make_unique<app::PlayFlow>(app::PlayFlowOptions{});
    RegisterProfilePanels(w());
    RegisterAccountPanels(w());
    StartOnlinePlay(w(), {}, false);
    RegisterProgression(w());
    w().Local<NetworkReachability>().SetOverride(NetworkReachabilityState::ReachableViaLocalAreaNetwork);
    w().Local<Screen>().SetResolution(size.width, size.height, false);
    std::string error;
    ASSERT_TRUE(flow_->Begin(error)) << error;
    // The intro plays first, then the sign-in offer and the loading notice.
    ASSERT_TRUE(StepUntil([&] { return w().Find("LoadingNotice") != nullptr; }, 40.0f));
    EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "start-up screen";
    ASSERT_TRUE(ReachScene(kMenuSceneTarget, 20.0f));
    // Each view of the menu, opened from a fresh menu.
    struct View {
      const char* what;
      std::vector<std::string> clicks;
    };
    const View views[] = {
        {"menu", {}},
        {"shop", {kStickerShopButtonName}},
        {"customisation", {kCustomizeButtonName}},
        {"customisation editor", {kCustomizeButtonName, "EditButton"}},
        {"room by name", {"RoomByNameButton"}},
    };
    for (const View& v : views) {
      ASSERT_TRUE(w().LoadSceneNow(kMenuSceneTarget));
      for (int i = 0; i < 3; ++i) Step();
      for (const std::string& name : v.clicks) {
        ASSERT_TRUE(ClickObject(w(), name)) << v.what << ": no " << name;
        w().StepSeconds(1.0f, kFrame);
      }
      EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << v.what;
    }
    ASSERT_TRUE(w().LoadSceneNow(kMenuSceneTarget));
    for (int i = 0; i < 3; ++i) Step();
    ASSERT_TRUE(ClickObject(w(), std::string(kPlayButtonPrefix) + kGardenSceneName));
    ASSERT_TRUE(ReachScene("LoadingScene", 3.0f));
    Step();
    EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "loading screen";
  }
}

TEST_F(SceneFlowTest, KeyboardReachesAndPressesEveryButtonOfTheMenu) {
  Start({}, NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 12.0f));
  Step();
  auto* nav = w().FindObjectOfType<KeyboardNavigation>();
  ASSERT_NE(nav, nullptr);
  const std::vector<Selectable*> reachable = nav->Reachable();
  std::vector<std::string> buttons;
  for (Button* b : w().FindObjectsOfType<Button>()) {
    if (b->isActiveAndEnabled() && b->IsInteractable()) buttons.push_back(b->gameObject()->name());
  }
  ASSERT_FALSE(buttons.empty());
  std::vector<std::string> visited;
  for (size_t i = 0; i < reachable.size(); ++i) {
    Key(SDL_SCANCODE_TAB);
    GameObject* selected = w().Local<EventSystem>().currentSelectedGameObject();
    ASSERT_NE(selected, nullptr);
    visited.push_back(selected->name());
    EXPECT_TRUE(w().Find("FocusFrame") != nullptr) << "the focus frame shows on " << selected->name();
  }
  for (const std::string& b : buttons) {
    EXPECT_NE(std::find(visited.begin(), visited.end(), b), visited.end()) << b << " cannot be reached with Tab";
  }
  // Back up to the room-by-name button and press it with Return: its screen opens.
  for (int i = 0; i < static_cast<int>(reachable.size()) * 2; ++i) {
    GameObject* selected = w().Local<EventSystem>().currentSelectedGameObject();
    if (selected && selected->name() == "RoomByNameButton") break;
    Key(SDL_SCANCODE_UP);
  }
  Key(SDL_SCANCODE_RETURN);
  EXPECT_NE(w().Find(kRoomByNameName), nullptr) << "Return pressed the selected button";
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "room-by-name screen";
  Shot("MenuScene-RoomByName");
}

TEST_F(SceneFlowTest, ThePauseMenusWayOutOfAMatchLeadsToTheMenu) {
  app::PlayFlowOptions options;
  options.startScene = kGardenSceneName;
  Start(options, NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  view_->canLeaveMatch = [&](World&) { return flow_->CanLeaveMatch(); };
  view_->leaveMatch = [&](World&) { flow_->LeaveMatch(); };
  ASSERT_TRUE(StepUntil([&] { return flow_->hero() != nullptr; }, 2.0f)) << "the player has a hero on the map";
  w().input().cursorLockState = CursorLockMode::Locked;
  SDL_Event escape{};
  escape.type = SDL_KEYDOWN;
  escape.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  Push(escape);
  DrawnStep();
  ASSERT_TRUE(view_->pauseMenu().isOpen());
  const Vector2 leave = view_->pauseMenu().ButtonCenter(render::PauseMenu::Choice::Leave);
  ClickAt(static_cast<int>(leave.x), static_cast<int>(leave.y), true);
  EXPECT_FALSE(view_->pauseMenu().isOpen());
  EXPECT_FALSE(flow_->CanLeaveMatch()) << "on its way out";
  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 8.0f)) << "alone, through the loading screen to the menu";
  EXPECT_EQ(flow_->hero(), nullptr);
  EXPECT_EQ(w().input().cursorLockState, CursorLockMode::None) << "the menu has the cursor free";
  DrawnStep();
  Push(escape);
  DrawnStep();
  EXPECT_TRUE(view_->pauseMenu().isOpen());
  EXPECT_FALSE(flow_->CanLeaveMatch()) << "no way out of the menu itself";
}

TEST_F(SceneFlowTest, ThePauseMenuWorksFromTheKeyboard) {
  app::PlayFlowOptions options;
  options.startScene = kGardenSceneName;
  Start(options, NetworkReachabilityState::ReachableViaLocalAreaNetwork);
  view_->canLeaveMatch = [&](World&) { return flow_->CanLeaveMatch(); };
  view_->leaveMatch = [&](World&) { flow_->LeaveMatch(); };
  DrawnStep();
  auto press = [&](SDL_Scancode key) { Key(key, true); };
  press(SDL_SCANCODE_ESCAPE);
  ASSERT_TRUE(view_->pauseMenu().isOpen());
  press(SDL_SCANCODE_DOWN);
  EXPECT_EQ(view_->pauseMenu().keyboardChoice(), render::PauseMenu::Choice::Resume);
  press(SDL_SCANCODE_DOWN);
  EXPECT_EQ(view_->pauseMenu().keyboardChoice(), render::PauseMenu::Choice::Leave);
  press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(view_->pauseMenu().isOpen());
  EXPECT_FALSE(w().input().GetKey(KeyCode::DownArrow)) << "the menu's keys are not left held in the game";
  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 8.0f)) << "Return on \"В меню\" leaves the match";
}

TEST_F(SceneFlowTest, WithoutANetworkTheStartUpScreenOffersRetryAndOffline) {
  Start({}, NetworkReachabilityState::NotReachable);
  ASSERT_TRUE(StepUntil([&] { return w().Find("NoInternetPanelRim") != nullptr; }, 10.0f));
  EXPECT_EQ(w().Find("LoadingNotice"), nullptr) << "the panel takes the notice's place";
  EXPECT_EQ(Overlaps(w()), std::vector<std::string>()) << "no-network panel";
  Shot("MainLoad-no-network");
  auto* connect = w().FindObjectOfType<ConnectToServer>();
  ASSERT_NE(connect, nullptr);

  Click(kRetryButtonName);
  EXPECT_TRUE(connect->isLoading) << "the retry checks again";
  EXPECT_EQ(connect->loadingRuns(), 2);
  ASSERT_TRUE(StepUntil([&] { return w().Find("NoInternetPanelRim") != nullptr; }, 10.0f)) << "still no network";

  Click(kOfflineButtonName);
  EXPECT_EQ(w().prefs().GetInt(ConnectToServer::kOfflineModeKey), 1);
  ASSERT_TRUE(ReachScene(kMenuSceneTarget, 5.0f)) << "offline play goes on to the menu";
}

}  // namespace
}  // namespace hw::test
