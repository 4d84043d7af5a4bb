// Leaving a match in a room of three: by the match's leave button or by
// quitting the game, as the master or as another client. The leaver goes back
// to the menu (a quit just goes) and is out of the room at once; the two
// others keep playing the match, a new master carrying it on when the master
// left. Over an instant link and a lagged one.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/ui/Button.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/online/ButtonTransit.h"
#include "game/online/DisconectOnQuit.h"
#include "game/online/LeaveButton.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/game/garden/GardenTestKit.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"

namespace hw::test {
namespace {

constexpr int kDirectorView = 1;
constexpr int kGardenView = 2;
constexpr const char* kMap = "Garden";

enum class Leave { Button, Quit };

struct LeaveCase {
  const char* name;
  int leaver;
  Leave how;
};

const LeaveCase kLeaveCases[] = {
    {"MasterByButton", 0, Leave::Button},
    {"OtherByButton", 1, Leave::Button},
    {"MasterByQuit", 0, Leave::Quit},
    {"OtherByQuit", 2, Leave::Quit},
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

/// The map: the director (two short waves, then the zone), the garden and the match's leave button.
void BuildMap(World& w) {
  DirectorRig rig = BuildDirector(w, kDirectorView);
  rig.director->maxWave = 3;
  rig.director->initialWaveCooldown = 3.0f;
  rig.director->minWaveCooldown = 3.0f;
  rig.director->initialSpawnCount = 2;
  rig.director->minDelay = rig.director->maxDelay = 0.3f;
  GameObject* garden = w.CreateGameObject("Garden");
  garden->SetTag("Garden");
  garden->AddComponent<NetworkView>()->sceneViewId = kGardenView;
  garden->AddComponent<GardenHealth>();
  GameObject* leave = w.CreateGameObject("LeaveMatch");
  auto* transit = leave->AddComponent<ButtonTransit>();
  transit->button = leave->AddComponent<Button>();
  transit->nameScene = kMenuSceneTarget;
  transit->isDefaultScn = true;
}

class LeavingRoomTest : public ::testing::TestWithParam<std::tuple<RoomLink, LeaveCase>> {
 protected:
  void SetUp() override {
    bed_.SetLink(std::get<0>(GetParam()).conditions);
    bed_.RegisterScene(kMap, BuildMap);
    bed_.RegisterScene(kMenuSceneTarget, [](World& w) { w.CreateGameObject("MenuCanvas"); });
    bed_.RegisterScene(kLoadingSceneName, [](World& w) { w.CreateGameObject("LoadingCanvas"); });
    bed_.AddWorlds(3);
    for (int i = 0; i < 3; ++i) bed_.world(i).CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
    ASSERT_TRUE(bed_.AllInRoom("room", {.PlayerTtl = 0}));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(bed_.world(i).LoadSceneNow(kMap));
      director(i)->transform()->parent()->gameObject()->SetActive(true);  // The garden is planted.
    }
  }

  ShambletZombieSpawn* director(int i) { return bed_.world(i).FindObjectOfType<ShambletZombieSpawn>(true); }
  int Wave(int i) { return director(i) ? director(i)->currentWave : -1; }
  /// Steps every client, the master killing each zombie as it appears.
  bool PlayUntil(const std::function<bool()>& done, int maxFrames) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      bed_.Step();
      for (int i = 0; i < bed_.size(); ++i) {
        if (bed_.world(i).activeSceneName() == kMap) KillAllZombies(bed_.world(i));
      }
    }
    return done();
  }
  void LeaveBy(int i, Leave how) {
    if (how == Leave::Quit) {
      bed_.world(i).Quit();
      return;
    }
    bed_.world(i).Find("LeaveMatch")->GetComponent<Button>()->onClick.Invoke();
  }

  NetTestbed bed_;
};

TEST_P(LeavingRoomTest, TheLeaverIsOutAndTheOthersPlayOn) {
  const LeaveCase& c = std::get<1>(GetParam());
  std::vector<int> stay;
  for (int i = 0; i < 3; ++i) {
    if (i != c.leaver) stay.push_back(i);
  }
  ASSERT_TRUE(PlayUntil([&] { return Wave(0) == 1 && Wave(1) == 1 && Wave(2) == 1; }, 60 * 30));

  LeaveBy(c.leaver, c.how);
  // Gone from the room at once, not after the relay gives up on a silent connection.
  ASSERT_TRUE(bed_.StepUntil([&] {
    for (int i : stay) {
      if (bed_.client(i).PlayerList().size() != 2) return false;
    }
    return !bed_.client(c.leaver).InRoom();
  }, bed_.SettleFrames() + 10));
  if (c.how == Leave::Button) {
    bed_.Settle();
    EXPECT_EQ(bed_.world(c.leaver).activeSceneName(), kMenuSceneTarget);
    EXPECT_TRUE(bed_.client(c.leaver).IsConnectedAndReady()) << "a leave is not a disconnect";
    EXPECT_EQ(bed_.world(c.leaver).Local<MatchTrace>().Named("level_load").back()["name"], kMenuSceneTarget);
  } else {
    // Quitting ends the run where it is; only the room is left.
    EXPECT_EQ(bed_.world(c.leaver).activeSceneName(), kMap);
  }

  // One master among those who stay, the same for both.
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.client(stay[0]).IsMasterClient() != bed_.client(stay[1]).IsMasterClient(); }));
  const int master = bed_.client(stay[0]).IsMasterClient() ? stay[0] : stay[1];
  EXPECT_EQ(bed_.client(stay[0]).CurrentRoom()->MasterClientId(), bed_.client(stay[1]).CurrentRoom()->MasterClientId());
  if (c.leaver != 0) {
    EXPECT_EQ(master, 0) << "the master stays master";
  }

  // The match goes on for the two: the next waves and the zone, the same on both.
  ASSERT_TRUE(PlayUntil([&] { return director(stay[0])->isEvoState && director(stay[1])->isEvoState; }, 60 * 90));
  for (int i : stay) {
    EXPECT_EQ(Wave(i), 4) << "client " << i;
    EXPECT_EQ(bed_.world(i).activeSceneName(), kMap) << "client " << i;
    EXPECT_EQ(director(i)->currentEvo, director(master)->currentEvo) << "client " << i;
    EXPECT_TRUE(bed_.client(i).InRoom()) << "client " << i;
  }
  // The master's director ran waves 2 and 3 whoever it is.
  EXPECT_EQ(bed_.world(master).Local<MatchTrace>().Count("wave_start"), 3);
}

std::string LeaveCaseName(const ::testing::TestParamInfo<std::tuple<RoomLink, LeaveCase>>& info) {
  return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingRoomTest,
                         ::testing::Combine(::testing::ValuesIn(RoomLinks()), ::testing::ValuesIn(kLeaveCases)),
                         LeaveCaseName);

// ---------------------------------------------------------------- the ways of leaving, one client

class LeavingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterScene(kMap, [](World& w) { w.CreateGameObject("MapRoot"); });
    bed_.RegisterScene(kMenuSceneTarget, [](World& w) { w.CreateGameObject("MenuCanvas"); });
    bed_.RegisterScene(kLoadingSceneName, [](World& w) { w.CreateGameObject("LoadingCanvas"); });
    bed_.AddWorlds(2);
    ASSERT_TRUE(bed_.AllInRoom());
    ASSERT_TRUE(bed_.world(1).LoadSceneNow(kMap));
  }
  World& w() { return bed_.world(1); }
  NetTestbed bed_;
};

TEST_F(LeavingTest, OneInstanceForTheWholeRun) {
  auto* first = w().CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
  w().CreateGameObject("DisconectOnQuitAgain")->AddComponent<DisconectOnQuit>();
  bed_.Step();
  EXPECT_EQ(w().Instance<DisconectOnQuit>(), first);
  EXPECT_EQ(w().Find("DisconectOnQuitAgain"), nullptr);
  ASSERT_TRUE(w().LoadSceneNow(kMenuSceneTarget));
  EXPECT_NE(w().Find("DisconectOnQuit"), nullptr) << "kept across scene loads";
}

TEST_F(LeavingTest, AnyLeaveOfTheRoomOnAMapLeadsToTheMenu) {
  w().CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
  bed_.Step();
  // Not a button: cancelled matchmaking or anything else that leaves the room.
  ASSERT_TRUE(bed_.client(1).LeaveRoom(false));
  ASSERT_TRUE(bed_.StepUntil([&] { return w().activeSceneName() == kMenuSceneTarget; }, 60));
  EXPECT_EQ(w().Local<MatchTrace>().Count("level_load"), 1);
}

TEST_F(LeavingTest, InTheMenuOrOnTheLoadingScreenALeftRoomLoadsNothing) {
  w().CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
  for (const char* scene : {kMenuSceneTarget, kLoadingSceneName}) {
    SCOPED_TRACE(scene);
    if (!bed_.client(1).InRoom()) {
      ASSERT_TRUE(bed_.JoinRoom(1, "room"));
    }
    ASSERT_TRUE(w().LoadSceneNow(scene));
    const int handle = w().sceneHandle();
    ASSERT_TRUE(bed_.client(1).LeaveRoom(false));
    bed_.Settle();
    EXPECT_FALSE(bed_.client(1).InRoom());
    EXPECT_EQ(w().sceneHandle(), handle) << "not loaded again";
  }
}

TEST_F(LeavingTest, WithItTheMatchsButtonLeadsToTheMenuOnce) {
  w().CreateGameObject("DisconectOnQuit")->AddComponent<DisconectOnQuit>();
  GameObject* leave = w().CreateGameObject("LeaveMatch");
  auto* transit = leave->AddComponent<ButtonTransit>();
  transit->nameScene = kMenuSceneTarget;
  bed_.Step();
  transit->ButtonTransition();
  ASSERT_TRUE(bed_.StepUntil([&] { return w().activeSceneName() == kMenuSceneTarget; }, 60));
  bed_.StepSeconds(1.0f);
  EXPECT_EQ(w().activeSceneName(), kMenuSceneTarget) << "the button's own routine went with the map";
  EXPECT_EQ(w().Local<MatchTrace>().Count("level_load"), 1);
}

// ---------------------------------------------------------------- the quit panel

class LeaveButtonTest : public WorldFixture {
 protected:
  void SetUp() override {
    auto controller = AnimatorController::Create("QuitPanel");
    controller->AddBool(LeaveButton::kOpenFlag);
    controller->AddBool(LeaveButton::kCloseFlag);
    controller->AddState("Shown", nullptr);
    panel_ = Make("QuitPanel");
    animator_ = panel_->AddComponent<Animator>(controller);
    animator_->SetBool(LeaveButton::kCloseFlag, true);
    panel_->SetActive(false);
    GameObject* holder = Make("Canvas");
    leave_ = holder->AddComponent<LeaveButton>();
    leave_->EmptyPanel = panel_;
    leave_->panelAnimator = animator_;
    leave_->openPanel = Make("Open")->AddComponent<Button>();
    leave_->closePanel = Make("Close")->AddComponent<Button>();
    leave_->quitButton = Make("Quit")->AddComponent<Button>();
    StepFrames(1);
  }
  GameObject* panel_ = nullptr;
  Animator* animator_ = nullptr;
  LeaveButton* leave_ = nullptr;
};

TEST_F(LeaveButtonTest, OpenShowsThePanelCloseHidesItQuitEndsTheApplication) {
  leave_->openPanel->onClick.Invoke();
  EXPECT_TRUE(panel_->activeSelf());
  EXPECT_TRUE(animator_->GetBool("isOpenPanel"));
  EXPECT_FALSE(world().quitRequested());

  leave_->closePanel->onClick.Invoke();
  EXPECT_FALSE(panel_->activeSelf());
  // Closing clears the other flag, with a capital letter; the opening one stays as it was.
  EXPECT_FALSE(animator_->GetBool("IsOpenPanel"));
  EXPECT_TRUE(animator_->GetBool("isOpenPanel"));

  leave_->quitButton->onClick.Invoke();
  EXPECT_TRUE(world().quitRequested());
}

TEST_F(LeaveButtonTest, ButtonsThatOutliveThePanelsScriptDoNothing) {
  world().Destroy(leave_->gameObject());
  StepFrames(1);
  world().Find("Open")->GetComponent<Button>()->onClick.Invoke();
  world().Find("Quit")->GetComponent<Button>()->onClick.Invoke();
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_FALSE(world().quitRequested());
}

}  // namespace
}  // namespace hw::test
