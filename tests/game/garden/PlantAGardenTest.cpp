/*
 * Plays a hero planting a garden by holding a button near a garden point, alone and with three
 * clients. Each scene has its own points, button and progress bar, and LinkHero ties a hero to
 * them. Holding the button fills the progress; when it is full, a lone hero's garden appears,
 * while in a room the hero asks the master, which checks the request and makes one garden for
 * everybody. The planting also hides the points and activates "SpawnZombies", so the tests check
 * these on every client. Frames must be stepped after moving a hero or pressing the button before
 * the result can be read.
 */
#include "game/garden/PlantAGarden.h"

#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/SpawnGarden.h"
#include "game/trace/MatchTrace.h"
#include "net/views/NetworkView.h"
#include "tests/support/NetTestbed.h"
#include "tests/support/RoomLinks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// The points lie at least 10 apart and a hero reaches less than 3, so no position is in reach of
// two of them.
const Vector3 kPointA{0.0f, 0.0f, 0.0f};
const Vector3 kPointB{10.0f, 0.0f, 0.0f};
const Vector3 kPointC{-10.0f, 0.0f, 5.0f};

// Registration goes through a callback so that one set of templates serves both a single world and
// the network testbed.
void RegisterGardenTemplates(const std::function<void(const std::string&, TemplateBuilder)>& add) {
  add("TestGarden", [](GameObject& root) {
    root.SetTag("Garden");
    root.AddComponent<NetworkView>();
    root.AddComponent<GardenHealth>();
    root.AddComponent<SpawnGarden>();
  });
  add("TestHero", [](GameObject& root) {
    root.SetTag("Player");
    root.AddComponent<NetworkView>();
    // This name must match the garden template above, as it is what the hero plants.
    root.AddComponent<PlantAGarden>()->gardenPrefab = "TestGarden";
  });
}

/// The map's part of planting: three garden points, the director's inactive
/// holder and the interface the local hero plants with.
struct PlantingScene {
  std::vector<GameObject*> points;
  GameObject* spawnZombies = nullptr;
  Button* button = nullptr;
  Image* bar = nullptr;
};

PlantingScene BuildPlantingScene(World& w) {
  PlantingScene s;
  int n = 0;
  // The order here fixes the numbers the tests expect in the trace: 0 for kPointA, 1 for kPointB.
  for (Vector3 p : {kPointA, kPointB, kPointC}) {
    GameObject* g = w.CreateGameObject("GardenPos" + std::to_string(n++));
    g->SetTag("GardenPos");
    g->transform()->SetPosition(p);
    s.points.push_back(g);
  }
  s.spawnZombies = w.CreateGameObject("SpawnZombies");
  s.spawnZombies->SetActive(false);
  GameObject* canvas = w.CreateGameObject("HeroCanvas");
  s.button = w.CreateGameObject("PlantButton", canvas->transform())->AddComponent<Button>();
  s.bar = w.CreateGameObject("PlantProgress", canvas->transform())->AddComponent<Image>();
  return s;
}

// Sets pointers only, so linking the same hero to the same scene twice does no harm.
PlantAGarden& LinkHero(GameObject& hero, const PlantingScene& s) {
  auto* plant = hero.GetComponent<PlantAGarden>();
  plant->interactButton = s.button;
  plant->progressBar = s.bar;
  return *plant;
}

void Press(Button* b, bool down) {
  PointerEventData e;
  auto* trigger = b->GetComponent<EventTrigger>();
  // BuildPlantingScene adds no EventTrigger itself, hence the check. A failed ASSERT leaves this
  // helper only, and the calling test goes on.
  ASSERT_NE(trigger, nullptr);
  if (down) trigger->OnPointerDown(e);
  else trigger->OnPointerUp(e);
}

class PlantAGardenTest : public WorldFixture {
 protected:
  void SetUp() override {
    RegisterGardenTemplates([&](const std::string& n, TemplateBuilder b) { world().RegisterTemplate(n, b); });
    scene_ = BuildPlantingScene(world());
    // One unit from kPointA is well within reach, so after the single frame below the hero already
    // has its target.
    hero_ = world().Instantiate("TestHero", kPointA + Vector3{1.0f, 0.0f, 0.0f}, Quaternion::identity());
    plant_ = &LinkHero(*hero_, scene_);
    StepFrames(1);
  }
  /// Frames until the garden appears while the button is held, at most `limit`.
  int HoldUntilPlanted(int limit) {
    // The button stays pressed on return; a test that needs it released must do so itself.
    Press(scene_.button, true);
    for (int f = 1; f <= limit; ++f) {
      // Counted from 1, so the result is the number of frames stepped, including the one in which
      // the garden appeared.
      StepFrames(1);
      if (world().FindObjectOfType<SpawnGarden>()) return f;
    }
    return -1;
  }

  PlantingScene scene_;
  GameObject* hero_ = nullptr;
  PlantAGarden* plant_ = nullptr;
};

TEST_F(PlantAGardenTest, HoldingTheButtonPlantsInTwoSecondsAndStartsTheMatch) {
  EXPECT_TRUE(plant_->isOwnHero());
  EXPECT_EQ(plant_->currentTarget.get(), scene_.points[0]);
  EXPECT_TRUE(scene_.button->gameObject()->activeSelf());

  const int frames = HoldUntilPlanted(200);
  // Two seconds at 60 frames a second are 120 frames, with one frame of slack for rounding.
  EXPECT_NEAR(frames, 120, 1);
  auto* garden = world().FindObjectOfType<SpawnGarden>();
  ASSERT_NE(garden, nullptr);
  EXPECT_EQ(garden->transform()->position(), kPointA);
  EXPECT_TRUE(garden->isSpawnedGarden);
  EXPECT_TRUE(scene_.spawnZombies->activeSelf());
  for (GameObject* p : scene_.points) EXPECT_FALSE(p->activeSelf());
  EXPECT_TRUE(plant_->isDone);
  EXPECT_FALSE(plant_->enabled());
  EXPECT_FALSE(scene_.bar->gameObject()->activeSelf());
  // The bar must be gone at once, but the button is given another half second before it is
  // checked.
  StepSeconds(0.5f);
  EXPECT_FALSE(scene_.button->gameObject()->activeSelf());
  ASSERT_EQ(world().Local<MatchTrace>().Count("garden_planted"), 1);
  EXPECT_EQ(world().Local<MatchTrace>().Named("garden_planted")[0]["point"], 0);
}

// One second of holding gives 0.5, and one second released brings it to 0.3, a loss of 0.2 a
// second. The missing 0.7 then takes 0.7 x 2 s = 1.4 s, or 84 frames.
TEST_F(PlantAGardenTest, ProgressDecaysWhileReleased) {
  Press(scene_.button, true);
  StepSeconds(1.0f);
  Press(scene_.button, false);
  StepSeconds(1.0f);
  EXPECT_NEAR(plant_->currentProgress, 0.3f, 0.01f);
  EXPECT_NEAR(scene_.bar->fillAmount(), 0.3f, 0.01f);
  EXPECT_NEAR(HoldUntilPlanted(200), 84, 2);  // 1.4 s more.
}

TEST_F(PlantAGardenTest, PointsAreSeenOnlyStrictlyWithinRangeAndMovingOnResetsProgress) {
  struct Case {
    Vector3 at;
    GameObject* expected;
  };
  // A distance of 2.99 finds the point and exactly 3.0 does not, on either axis. The last case
  // stands 2 above kPointB and still finds it.
  const Case cases[] = {
      {kPointA + Vector3{2.99f, 0.0f, 0.0f}, scene_.points[0]},
      {kPointA + Vector3{3.0f, 0.0f, 0.0f}, nullptr},
      {kPointA + Vector3{0.0f, 0.0f, -3.0f}, nullptr},
      {kPointB + Vector3{0.0f, 2.0f, 0.0f}, scene_.points[1]},
  };
  for (const Case& c : cases) {
    hero_->transform()->SetPosition(c.at);
    StepFrames(1);
    EXPECT_EQ(plant_->currentTarget.get(), c.expected) << c.at.x << " " << c.at.y << " " << c.at.z;
  }

  hero_->transform()->SetPosition(kPointA);
  StepFrames(1);
  Press(scene_.button, true);
  StepSeconds(1.0f);
  EXPECT_NEAR(plant_->currentProgress, 0.5f, 0.01f);
  // The button is still held during this jump. Progress gathered at one point must not carry over
  // to another, so both the hold and the 0.5 are dropped within a frame.
  hero_->transform()->SetPosition(kPointB);
  StepFrames(1);
  EXPECT_EQ(plant_->currentTarget.get(), scene_.points[1]);
  EXPECT_FALSE(plant_->isInteracting);
  EXPECT_FLOAT_EQ(plant_->currentProgress, 0.0f);

  // Far from all the points, the target is cleared and the button hidden.
  hero_->transform()->SetPosition({50.0f, 0.0f, 50.0f});
  StepSeconds(0.5f);
  EXPECT_EQ(plant_->currentTarget.get(), nullptr);
  EXPECT_FALSE(scene_.button->gameObject()->activeSelf());
}

// ---------------------------------------------------------------- in a room

class PlantAGardenRoomTest : public ::testing::TestWithParam<RoomLink> {
 protected:
  void SetUp() override {
    bed_.SetLink(GetParam().conditions);
    RegisterGardenTemplates([&](const std::string& n, TemplateBuilder b) { bed_.RegisterTemplate(n, b); });
    bed_.AddWorlds(3);
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < 3; ++i) {
      // The template below keeps its own copy of this scene, because a reference into the vector
      // would dangle once a later push_back moved the elements.
      scenes_.push_back(BuildPlantingScene(bed_.world(i)));
      // Every copy of a hero, the other players' included, is linked to the
      // scene's interface as the game's hero templates link it.
      bed_.world(i).RegisterTemplate("TestHero", [scene = scenes_.back()](GameObject& root) {
        root.SetTag("Player");
        root.AddComponent<NetworkView>();
        root.AddComponent<PlantAGarden>()->gardenPrefab = "TestGarden";
        // Copies of other players' heroes thus point at this player's own button, and must leave
        // it alone.
        LinkHero(root, scene);
      });
    }
  }
  /// Client `i` brings its hero in at `at`; waits until every client has it.
  PlantAGarden& Hero(int i, Vector3 at) {
    GameObject* hero = bed_.client(i).Instantiate("TestHero", at, Quaternion::identity());
    // A world added later has only the unlinked template from the start of SetUp, so its hero gets
    // its button and bar here.
    PlantAGarden& plant = LinkHero(*hero, scenes_[static_cast<size_t>(i)]);
    bed_.Settle();
    return plant;
  }
  int Gardens(int i) { return static_cast<int>(bed_.world(i).FindObjectsOfType<SpawnGarden>(true).size()); }
  bool ButtonShown(int i) { return scenes_[static_cast<size_t>(i)].button->gameObject()->activeSelf(); }
  void HoldAndStep(int i, float seconds) {
    // Leaves the button pressed. The tests pass 2.5 s: two for the planting and the rest for the
    // request and the garden to travel.
    Press(scenes_[static_cast<size_t>(i)].button, true);
    bed_.StepSeconds(seconds);
  }

  NetTestbed bed_;
  std::vector<PlantingScene> scenes_;
};

TEST_P(PlantAGardenRoomTest, AnotherClientsHeroPlantsAndTheMasterMakesOneGardenForEverybody) {
  PlantAGarden& hero = Hero(1, kPointB);
  EXPECT_TRUE(hero.isOwnHero());
  // Client 1's hero is the only one in the room so far, so this finds the master's copy of it. It
  // stands at a point too, yet must take no target.
  PlantAGarden* copy = bed_.world(0).FindObjectOfType<PlantAGarden>();
  ASSERT_NE(copy, nullptr);
  EXPECT_FALSE(copy->isOwnHero());
  EXPECT_EQ(copy->currentTarget.get(), nullptr);

  HoldAndStep(1, 2.5f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Gardens(i), 1) << "client " << i;
    EXPECT_TRUE(scenes_[static_cast<size_t>(i)].spawnZombies->activeSelf()) << "client " << i;
    for (GameObject* p : scenes_[static_cast<size_t>(i)].points) EXPECT_FALSE(p->activeSelf()) << "client " << i;
    ASSERT_EQ(bed_.world(i).Local<MatchTrace>().Count("garden_planted"), 1) << "client " << i;
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Named("garden_planted")[0]["point"], 1) << "client " << i;
  }
  auto* garden = bed_.world(2).FindObjectOfType<SpawnGarden>();
  // The garden belongs to the room and not to the planter, so it can remain when that client
  // leaves.
  EXPECT_TRUE(garden->GetComponent<NetworkView>()->IsRoomView());
}

// The stale values say dead and bonus lost. Were they taken over, the new garden would start at 0
// health instead of its maximum.
TEST_P(PlantAGardenRoomTest, AGardenStateAnotherClientWroteBeforeThePlantingIsNotTheGardens) {
  // Written before the master ever wrote the garden's keys, so the relay still took it.
  bed_.client(2).CurrentRoom()->SetCustomProperties({{"GardenHP", NetValue(0.0f)}, {"sPerfectWaveKey", NetValue(false)}});
  bed_.Settle();
  Hero(1, kPointB);
  HoldAndStep(1, 2.5f);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) {
    auto* garden = bed_.world(i).FindObjectOfType<GardenHealth>();
    ASSERT_NE(garden, nullptr) << "client " << i;
    EXPECT_FALSE(garden->isDie) << "client " << i;
    EXPECT_FLOAT_EQ(garden->health(), garden->maxHealth) << "client " << i;
    EXPECT_TRUE(garden->isPerfectWave) << "client " << i;
  }
}

TEST_P(PlantAGardenRoomTest, TwoPlantingsAtOnceMakeOneGarden) {
  Hero(1, kPointB);
  Hero(2, kPointC);
  // Both buttons go down before any frame is stepped, so the two holds run side by side. The
  // master has to accept one request and refuse the other with a warning.
  Press(scenes_[1].button, true);
  Press(scenes_[2].button, true);
  bed_.StepSeconds(2.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Gardens(i), 1) << "client " << i;
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "the garden is planted already"));
}

TEST_P(PlantAGardenRoomTest, NoSecondGardenForALaterJoinerAfterThePlanterLeft) {
  Hero(1, kPointB);
  HoldAndStep(1, 2.5f);
  ASSERT_EQ(Gardens(0), 1);
  bed_.client(1).LeaveRoom(false);
  bed_.Settle();

  bed_.AddWorld();
  const int late = bed_.size() - 1;
  // The joiner's scene is built with its points active, so finding them inactive after the join
  // shows that the earlier planting was passed on to it.
  scenes_.push_back(BuildPlantingScene(bed_.world(late)));
  ASSERT_TRUE(bed_.Connect(late));
  ASSERT_TRUE(bed_.JoinRoom(late, "room"));
  bed_.Settle();
  EXPECT_EQ(Gardens(late), 1);
  for (GameObject* p : scenes_[static_cast<size_t>(late)].points) EXPECT_FALSE(p->activeSelf());

  // Even a hand-made request at a point the joiner still believes in is refused.
  PlantAGarden& hero = Hero(late, kPointA);
  EXPECT_EQ(hero.currentTarget.get(), nullptr);
  // Sent directly, because a hero without a target could not plant through the button. This tests
  // the master's refusal rather than the hero's own check.
  hero.GetComponent<NetworkView>()->RPC("RPC_MasterSpawnAndCleanup", RpcTarget::MasterClient, kPointA, Quaternion::identity());
  bed_.Settle();
  // Client 1 is skipped as it has left the room.
  for (int i : {0, 2, late}) EXPECT_EQ(Gardens(i), 1) << "client " << i;
}

// Each request breaks one rule: the first names a real point but comes from the wrong client, the
// second comes from the owner but names an empty place. The two warnings show that each was
// refused for its own reason.
TEST_P(PlantAGardenRoomTest, MasterRefusesPlantingForSomebodyElsesHeroOrAwayFromAPoint) {
  PlantAGarden& heroOf1 = Hero(1, kPointB);
  const int viewOf1 = heroOf1.GetComponent<NetworkView>()->ViewID();
  // Client 2 speaks for client 1's hero.
  bed_.client(2).GetView(viewOf1)->RPC("RPC_MasterSpawnAndCleanup", RpcTarget::MasterClient, kPointB, Quaternion::identity());
  // Client 1 asks for a garden where no point stands.
  heroOf1.GetComponent<NetworkView>()->RPC("RPC_MasterSpawnAndCleanup", RpcTarget::MasterClient, Vector3{30.0f, 0.0f, 30.0f},
                                           Quaternion::identity());
  bed_.Settle();
  EXPECT_EQ(Gardens(0), 0);
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "RPC_MasterSpawnAndCleanup refused: not sent by the owner"));
  EXPECT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "no garden point at the requested place"));
}

TEST_P(PlantAGardenRoomTest, AnotherHerosCopyComingOrGoingLeavesThePlayersButtonAlone) {
  PlantAGarden& own = Hero(1, kPointB);
  ASSERT_TRUE(ButtonShown(1)) << "at a garden point";
  PlantAGarden& other = Hero(2, kPointC);
  EXPECT_TRUE(ButtonShown(1)) << "another hero came";
  bed_.client(2).Destroy(other.gameObject());
  // Waits until client 1 has only its own hero left, so the button is checked after the other copy
  // is really gone.
  ASSERT_TRUE(bed_.StepUntil([&] { return bed_.world(1).FindObjectsOfType<PlantAGarden>().size() == 1u; }));
  EXPECT_TRUE(ButtonShown(1)) << "another hero went";
  bed_.world(1).Destroy(own.gameObject());
  bed_.Step();
  EXPECT_FALSE(ButtonShown(1)) << "the player's own hero went";
}

TEST_P(PlantAGardenRoomTest, APlanterWhoseRequestTheMasterRefusedPlantsAgain) {
  // The master does not know the point the planter stands at, so it refuses.
  scenes_[0].points[1]->SetActive(false);
  PlantAGarden& hero = Hero(1, kPointB);
  HoldAndStep(1, 2.5f);
  ASSERT_TRUE(bed_.world(0).log().Contains(LogLevel::Warning, "no garden point at the requested place"));
  EXPECT_EQ(Gardens(1), 0);
  // Here isDone means that the request is out, not that a garden exists.
  EXPECT_TRUE(hero.isDone) << "waiting for the master's garden";

  scenes_[0].points[1]->SetActive(true);
  // Stepping the whole answer time, on top of what is left of the 2.5 s, takes the hero past its
  // wait, so it gives up and offers the point again.
  bed_.StepSeconds(hero.gardenAnswerTime);
  EXPECT_FALSE(hero.isDone);
  EXPECT_TRUE(ButtonShown(1)) << "the point can be planted again";
  // The button has been down since the first attempt, so it is released to let the second begin
  // with a new press.
  Press(scenes_[1].button, false);
  HoldAndStep(1, 2.5f);
  bed_.Settle();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Gardens(i), 1) << "client " << i;
  EXPECT_TRUE(hero.isDone);
  // Being disabled is what sets a finished planting apart from one still waiting, as isDone is
  // true in both.
  EXPECT_FALSE(hero.enabled()) << "done for good once the garden came";
}

HW_ROOM_LINKS(PlantAGardenRoomTest);

}  // namespace
}  // namespace hw::test
