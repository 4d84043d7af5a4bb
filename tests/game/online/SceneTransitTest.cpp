// Going from scene to scene through the loading screen: ButtonTransit writes
// the destination and waits, TransitToScene shows the map and loads it,
// TIPScript's heading follows the tip's index, and a button pressed inside a
// room takes the player out of the room and back to the menu.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/online/BlackAnimationController.h"
#include "game/online/ButtonTransit.h"
#include "game/online/LoadingSettings.h"
#include "game/online/TIPScript.h"
#include "game/online/TransitToScene.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// Scenes are empty apart from what a test adds after loading one.
void RegisterEmptyScenes(World& w) {
  for (const char* name : {"MenuScene", "LoadingScene", "Garden"}) w.RegisterScene(name, [](World&) {});
}

// Builds a button whose texts and index differ from one another, so a value copied into the wrong
// setting is noticed. The wait is one second, which the timings in the tests build on.
ButtonTransit* AddTransitButton(World& w, const std::string& destination) {
  GameObject* g = w.CreateGameObject("PlayGarden");
  auto* button = g->AddComponent<Button>();
  auto* transit = g->AddComponent<ButtonTransit>();
  transit->button = button;
  transit->secondsForLoad = 1.0f;
  transit->nameScene = destination;
  transit->mapName = "Сад";
  transit->mapInfo = "Грядки и изгороди";
  transit->gameMode = "Оборона сада";
  transit->sceneIndex = 2;
  return transit;
}

class ButtonTransitTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterEmptyScenes(world());
    ASSERT_TRUE(world().LoadSceneNow("MenuScene"));
  }
  // Names of the scenes loaded through the game's own path, in order. LoadSceneNow leaves no such
  // record, which is why the menu loaded in SetUp does not appear.
  std::vector<std::string> Loads() {
    std::vector<std::string> out;
    for (const auto& e : world().Local<MatchTrace>().Named("level_load")) out.push_back(e["name"]);
    return out;
  }
};

TEST_F(ButtonTransitTest, InTheMenuItWritesTheSettingsAndReachesTheLoadingSceneAfterItsWait) {
  ButtonTransit* transit = AddTransitButton(world(), "Garden");
  // The new component gets one frame to start before the click arrives.
  StepFrames(1);
  transit->button->onClick.Invoke();
  const LoadingSettings& s = world().Local<LoadingSettings>();
  EXPECT_EQ(s.loadSceneName, "Garden");
  EXPECT_EQ(s.mapNameString, "Сад");
  EXPECT_EQ(s.mapInfoString, "Грядки и изгороди");
  EXPECT_EQ(s.gameModeString, "Оборона сада");
  EXPECT_FALSE(s.isDefaultLoad);
  EXPECT_EQ(s.sceneIndex, 2);
  // A second click in the wait starts nothing more.
  StepSeconds(0.5f);
  transit->button->onClick.Invoke();
  EXPECT_EQ(world().activeSceneName(), "MenuScene") << "not before secondsForLoad";
  // 1.1 s after the first click and 0.6 s after the second. Had the second click restarted the
  // wait, the load would come at 1.5 s and the menu would still be active here.
  StepSeconds(0.6f);
  EXPECT_EQ(world().activeSceneName(), "LoadingScene");
  EXPECT_EQ(Loads(), std::vector<std::string>{"LoadingScene"});
}

TEST_F(ButtonTransitTest, TheBlackOverlayDarkensForTheWait) {
  ButtonTransit* transit = AddTransitButton(world(), "Garden");
  GameObject* overlay = Make("Black");
  // The controller needs only the bool that the overlay sets. Its one state has no clip, as the
  // test reads the parameter and not a picture.
  auto controller = AnimatorController::Create("Black");
  controller->AddBool(BlackAnimationController::kIsBlack);
  controller->AddState("Clear", nullptr);
  auto* animator = overlay->AddComponent<Animator>(controller);
  transit->blackAnimationController = overlay->AddComponent<BlackAnimationController>();
  StepFrames(1);
  transit->ButtonTransition();
  EXPECT_TRUE(animator->GetBool(BlackAnimationController::kIsBlack));
}

TEST(BlackAnimationControllerTest, FullFadeIsBlackForItsTimeThenClear) {
  auto w = MakeWorld();
  GameObject* g = w->CreateGameObject("Black");
  auto controller = AnimatorController::Create("Black");
  controller->AddBool(BlackAnimationController::kIsBlack);
  controller->AddState("Clear", nullptr);
  auto* animator = g->AddComponent<Animator>(controller);
  auto* black = g->AddComponent<BlackAnimationController>();
  w->StepFrames(1, kFrame);
  black->FullFade(1.0f);
  // Samples on both sides of the one-second fade: still black at 0.9 s, clear again at 1.1 s.
  w->StepSeconds(0.9f, kFrame);
  EXPECT_TRUE(animator->GetBool(BlackAnimationController::kIsBlack));
  w->StepSeconds(0.2f, kFrame);
  EXPECT_FALSE(animator->GetBool(BlackAnimationController::kIsBlack));
}

// Inside a room the button takes another way than in the menu: it leaves the room first and then
// loads the menu directly. Only the presser's world changes; the other player keeps both room and
// scene.
TEST(ButtonTransitRoomTest, PressedInsideARoomItLeavesTheRoomAndReturnsToTheMenu) {
  NetTestbed net;
  for (const char* name : {"MenuScene", "LoadingScene", "Garden"}) net.RegisterScene(name, [](World&) {});
  net.AddWorlds(2);
  ASSERT_TRUE(net.AllInRoom());
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(net.world(i).LoadSceneNow("Garden"));
  ButtonTransit* transit = AddTransitButton(net.world(1), "MenuScene");
  net.Step();
  transit->ButtonTransition();
  ASSERT_TRUE(net.StepUntil([&] { return net.world(1).activeSceneName() == "MenuScene"; }));
  EXPECT_FALSE(net.client(1).InRoom());
  EXPECT_TRUE(net.client(0).InRoom()) << "the others play on";
  EXPECT_EQ(net.world(0).activeSceneName(), "Garden");
  // Longer than the button's one-second wait, so a load of the loading screen still pending from
  // the click would have happened by now.
  net.StepSeconds(2.0f);
  EXPECT_EQ(net.world(1).activeSceneName(), "MenuScene") << "and the loading screen does not follow";
}

TEST(TransitToSceneRoomTest, ARoomJoinedOnTheWayIsLeftBeforeTheLocalSceneLoads) {
  // The player chose local play while a matchmaking join was still on its way; it lands during the loading screen.
  NetTestbed net;
  for (const char* name : {"MenuScene", "LoadingScene"}) net.RegisterScene(name, [](World&) {});
  // The map has its way back to the menu, which a "left the room" heard there would take.
  net.RegisterScene("Garden", [](World& w) { w.CreateGameObject("LeaveMatch")->AddComponent<ButtonTransit>()->nameScene = "MenuScene"; });
  net.AddWorlds(1);
  ASSERT_TRUE(net.AllInRoom());
  World& w = net.world(0);
  // Only the destination is set. The client is already in a room when the loading screen opens,
  // which stands in for the join that landed on the way.
  w.Local<LoadingSettings>().loadSceneName = "Garden";
  ASSERT_TRUE(w.LoadSceneNow("LoadingScene"));
  auto* transit = w.CreateGameObject("LoadingCanvas")->AddComponent<TransitToScene>();
  transit->isHaveBlack = false;
  ASSERT_TRUE(net.StepUntil([&] { return w.activeSceneName() == "Garden"; }, 60 * 5));
  // Lets late messages arrive while Garden is active. A "left the room" that came only now would
  // reach the LeaveMatch button and load the menu, and the next check would fail.
  net.Settle();
  EXPECT_EQ(w.activeSceneName(), "Garden") << "the leave was over before the map loaded";
  EXPECT_FALSE(net.client(0).InRoom()) << "a local match is not played inside a room";
  EXPECT_TRUE(net.client(0).IsConnectedAndReady());
}

TEST(ButtonTransitRoomTest, InTheMenuALeftRoomDoesNotLoadTheMenuAgain) {
  NetTestbed net;
  for (const char* name : {"MenuScene", "LoadingScene", "Garden"}) net.RegisterScene(name, [](World&) {});
  net.AddWorlds(1);
  ASSERT_TRUE(net.AllInRoom());
  World& w = net.world(0);
  ASSERT_TRUE(w.LoadSceneNow("MenuScene"));
  AddTransitButton(w, "Garden");
  // A reload would give the same scene name, so the name cannot show it. The handle identifies
  // this one load of the menu and changes if the scene is loaded again.
  const int handle = w.sceneHandle();
  // Leaves the room without the button being pressed. The button still hears of it and has to do
  // nothing, because the menu is already the active scene.
  net.client(0).LeaveRoom(false);
  ASSERT_TRUE(net.StepUntil([&] { return net.client(0).IsConnectedAndReady(); }));
  net.Settle();
  EXPECT_EQ(w.sceneHandle(), handle) << "the menu's panels keep what they show";
  EXPECT_EQ(w.Local<MatchTrace>().Count("level_load"), 0);
}

struct LoadingScreen {
  TransitToScene* transit = nullptr;
  Text* name = nullptr;
  Text* info = nullptr;
  Text* mode = nullptr;
  GameObject* tip = nullptr;
  Image* background = nullptr;
};

// Builds the loading screen's objects and wires them to the component. The three texts are
// children of the tip object, so switching that one object shows or hides them together. The
// settings are read in the first frame, so a test fills them in before stepping.
LoadingScreen AddLoadingScreen(World& w) {
  LoadingScreen s;
  GameObject* root = w.CreateGameObject("LoadingCanvas");
  s.transit = root->AddComponent<TransitToScene>();
  s.tip = w.CreateGameObject("MapTexts", root->transform());
  s.name = w.CreateGameObject("MapNameText", s.tip->transform())->AddComponent<Text>();
  s.info = w.CreateGameObject("MapInfoText", s.tip->transform())->AddComponent<Text>();
  s.mode = w.CreateGameObject("GameModeText", s.tip->transform())->AddComponent<Text>();
  s.background = w.CreateGameObject("Backdrop", root->transform())->AddComponent<Image>();
  s.transit->tipObj = s.tip;
  s.transit->mapNameText = s.name;
  s.transit->mapInfoText = s.info;
  s.transit->gameModeText = s.mode;
  s.transit->bgImage = s.background;
  // The wait is picked between these two bounds, so the tests check only what holds for every
  // value from 1 to 2 s.
  s.transit->minSecondsLoad = 1.0f;
  s.transit->maxSecondsLoad = 2.0f;
  s.transit->isHaveBlack = true;
  return s;
}

class TransitToSceneTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterEmptyScenes(world());
    ASSERT_TRUE(world().LoadSceneNow("LoadingScene"));
    LoadingSettings& s = world().Local<LoadingSettings>();
    // Two pictures, at index 0 and 1. The tests choose a sceneIndex inside or beyond that range.
    for (const char* picture : {"GardenPicture", "EstatePicture"}) s.mapSpritesBG.push_back(Sprite::Named(picture, 16, 9));
  }
};

TEST_F(TransitToSceneTest, AMapsScreenShowsItsTextsAndPictureThenLoadsItAfterTheWaitAndTheFade) {
  LoadingSettings& s = world().Local<LoadingSettings>();
  s.isDefaultLoad = false;
  s.loadSceneName = "Garden";
  s.mapNameString = "Поместье";
  s.mapInfoString = "Усадьба и аллеи";
  s.gameModeString = "Оборона сада";
  // Index 1 selects the second picture, so "EstatePicture" is expected further down.
  s.sceneIndex = 1;
  LoadingScreen screen = AddLoadingScreen(world());
  GameObject* black = Make("Black");
  // Starts hidden, so the moment it becomes active marks the beginning of the fade.
  black->SetActive(false);
  screen.transit->black = black;
  StepFrames(1);
  EXPECT_TRUE(screen.tip->activeSelf());
  EXPECT_EQ(screen.name->text, "Поместье");
  EXPECT_EQ(screen.info->text, "Усадьба и аллеи");
  EXPECT_EQ(screen.mode->text, "Оборона сада");
  EXPECT_EQ(screen.background->spriteName(), "EstatePicture");
  EXPECT_EQ(screen.transit->sceneName, "Garden");
  // The wait is 1..2 s, then the 3 s fade: never before 4 s, always by 5 s.
  StepSeconds(0.95f);
  EXPECT_FALSE(black->activeSelf());
  StepSeconds(3.0f);
  EXPECT_EQ(world().activeSceneName(), "LoadingScene");
  StepSeconds(1.1f);
  EXPECT_EQ(world().activeSceneName(), "Garden");
}

TEST_F(TransitToSceneTest, APlainScreenHidesTheMapTextsAndKeepsItsOwnPictureForAnIndexPastThePictures) {
  LoadingSettings& s = world().Local<LoadingSettings>();
  s.isDefaultLoad = true;
  s.loadSceneName = "MenuScene";
  // Far beyond the two pictures. The index must be checked against the list, and the image then
  // keeps the sprite it already has.
  s.sceneIndex = 7;
  LoadingScreen screen = AddLoadingScreen(world());
  screen.background->sprite = Sprite::Named("OwnPicture", 16, 9);
  StepFrames(1);
  EXPECT_FALSE(screen.tip->activeSelf());
  EXPECT_EQ(screen.background->spriteName(), "OwnPicture");
  // The longest wait of 2 s and the fade of 3 s make 5 s, so the load is due whatever wait was
  // picked.
  StepSeconds(5.1f);
  EXPECT_EQ(world().activeSceneName(), "MenuScene");
}

// The destination was never registered as a scene. The screen has to find that out itself, name it
// in a warning and load the menu instead; otherwise the player would have no way off the loading
// screen.
TEST_F(TransitToSceneTest, ADestinationThisBuildLacksGoesToTheMenuInstead) {
  world().Local<LoadingSettings>().loadSceneName = "NoSuchMap";
  AddLoadingScreen(world());
  StepSeconds(5.1f);
  EXPECT_EQ(world().activeSceneName(), "MenuScene") << "not stuck on the loading screen";
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "NoSuchMap"));
}

/// The heading after TIPScript picked from `tips` in a World of `seed`.
std::pair<int, std::string> PickTip(std::uint64_t seed, int tips) {
  auto w = MakeWorld(seed);
  GameObject* g = w->CreateGameObject("Tip");
  auto* script = g->AddComponent<TIPScript>();
  for (int i = 0; i < tips; ++i) script->tipInfoStrings.push_back("tip " + std::to_string(i));
  script->nameTipInfoText = w->CreateGameObject("Heading", g->transform())->AddComponent<Text>();
  // A heading put there beforehand. If it comes back unchanged, the script left it alone.
  script->nameTipInfoText->SetText("Совет");
  script->tipInfoText = w->CreateGameObject("Text", g->transform())->AddComponent<Text>();
  w->StepFrames(1, kFrame);
  if (tips > 0) {
    // The shown text has to belong to the reported index; with no tips there is nothing to compare
    // and the index is -1.
    EXPECT_EQ(script->tipInfoText->text, "tip " + std::to_string(script->chosenTip()));
  }
  return {script->chosenTip(), script->nameTipInfoText->text};
}

TEST(TIPScriptTest, TheHeadingFollowsTheTipsIndex) {
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    const auto [index, heading] = PickTip(seed, 6);
    // Adds the index to any failure in this pass, since the seed alone does not say which tip was
    // picked.
    SCOPED_TRACE(index);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, 6);
    seen.insert(index);
    // Of six tips, 0 and 1 are headed "Zombies" and 2 and 3 "Plants", while 4 and 5 keep the
    // heading that was there.
    const char* expected = index < 2 ? "Zombies" : index < 4 ? "Plants" : "Совет";
    EXPECT_EQ(heading, expected);
  }
  // With even picks, 60 seeds miss one of six tips about once in ten thousand sets. As the seeds
  // are fixed, the outcome does not vary between runs.
  EXPECT_EQ(seen.size(), 6u) << "every tip can come up";
  // With two tips the index can only be 0 or 1, so both fall under the first heading whatever the
  // seed.
  for (std::uint64_t seed = 1; seed <= 20; ++seed) EXPECT_EQ(PickTip(seed, 2).second, "Zombies") << "two tips";
  EXPECT_EQ(PickTip(1, 0), std::make_pair(-1, std::string("Совет"))) << "no tips: nothing picked or changed";
}

}  // namespace
}  // namespace hw::test
