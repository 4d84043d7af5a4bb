/*
 * Loads the garden scene into a world and checks it at rest, then by its navigation paths, then by
 * playing a round through the end of the first wave. The scene tests share a fixture that loads
 * the garden before the test body runs, so they begin unplanted, with the spawn root and the
 * health canvas inactive. Planting switches both on, so the played test has to plant before it
 * looks for waves or zombies. The data test at the end needs no world: it hands the shipped file
 * and short JSON texts to the parser, then compares the resulting tunables and the log.
 */
#include <set>

#include "content/garden/GardenContent.h"
#include "content/garden/GardenData.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/camera/Camera.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/ui/Image.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieHealth.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class GardenSceneTest : public WorldFixture {
 protected:
  void SetUp() override { LoadGarden(world()); }
  // The `true` includes inactive objects. It is needed because the director sits under
  // "SpawnZombies", which stays inactive until a garden is planted.
  ShambletZombieSpawn* Director() { return world().FindObjectOfType<ShambletZombieSpawn>(true); }
  /// A planter standing on garden point `i` holds the button until the garden is there.
  GardenHealth* PlantAt(int i) {
    // The point is dereferenced on the next line without a check, so `i` must name a point the
    // scene holds.
    GameObject* point = world().FindIncludingInactive("GardenPos" + std::to_string(i));
    GameObject* planter = world().Instantiate(kPlanterTemplate, point->transform()->position(), Quaternion::identity());
    LinkPlanter(*planter);
    StepFrames(1);
    PressPlantButton(world(), true);
    // The button stays down after this hold, as nothing here releases it. If no garden has
    // appeared by now the search returns null, which the caller has to check.
    StepSeconds(2.1f);
    return world().FindObjectOfType<GardenHealth>();
  }
};

TEST_F(GardenSceneTest, SceneHoldsWhatTheGardenModeNeeds) {
  EXPECT_GE(world().FindGameObjectsWithTag("GardenPos").size(), 3u);
  GameObject* spawnZombies = world().FindIncludingInactive("SpawnZombies");
  ASSERT_NE(spawnZombies, nullptr);
  EXPECT_FALSE(spawnZombies->activeSelf());
  ShambletZombieSpawn* d = Director();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->transform()->IsChildOf(spawnZombies->transform()));
  EXPECT_EQ(d->zombiePrefabs, ZombieSlotNames());
  // The director refers to zombies by template name, so a name without a template would otherwise
  // show up only at spawn time.
  for (const std::string& name : d->zombiePrefabs) EXPECT_TRUE(world().HasTemplate(name)) << name;
  EXPECT_EQ(d->spawnPositions.size(), 5u);
  EXPECT_GE(d->evoZones.size(), 1u);
  for (const auto& zone : d->evoZones) EXPECT_FALSE(zone->activeSelf());
  EXPECT_TRUE(d->timerText && d->waveText && d->waveNameText && d->waveAnimator && d->melodySourse);

  GameObject* healthCanvas = world().FindIncludingInactive("GardenHealthCanvas");
  ASSERT_NE(healthCanvas, nullptr);
  EXPECT_FALSE(healthCanvas->activeSelf());
  GameObject* bar = world().FindIncludingInactive("GardenHealthIBar");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->transform()->IsChildOf(healthCanvas->transform()));
  EXPECT_NE(bar->GetComponent<Image>(), nullptr);

  EXPECT_TRUE(world().Local<NavMeshSystem>().hasNavMesh());
  EXPECT_GT(world().Local<NavMeshSystem>().polygonCount(), 0);
  Camera* main = Camera::main(world());
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->gameObject()->tag(), "MainCamera");
  world().ForEachObject([](GameObject* g) {
    if (g->GetComponent<MeshRenderer>()) {
      EXPECT_NE(g->GetComponent<MeshFilter>(), nullptr) << g->name();
    }
  });
  EXPECT_TRUE(world().HasTemplate(kGardenTemplateName));
}

TEST_F(GardenSceneTest, ZombiesFromEverySpawnPointReachTheNavigationMeshAndItsGardenPoints) {
  NavMeshSystem& nav = world().Local<NavMeshSystem>();
  for (const auto& spawn : Director()->spawnPositions) {
    for (GameObject* point : world().FindGameObjectsWithTag("GardenPos")) {
      NavMeshPath path;
      ASSERT_TRUE(nav.CalculatePath(spawn->position(), point->transform()->position(), &path));
      // A true return from the call is not taken as arrival: the status is checked as well, so a
      // path that stops short of the point fails with both names.
      EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << spawn->gameObject()->name() << " to " << point->name();
    }
  }
}

TEST_F(GardenSceneTest, PlantingStartsTheWavesAndTheZombiesGoForTheGarden) {
  GardenHealth* garden = PlantAt(1);
  ASSERT_NE(garden, nullptr);
  EXPECT_TRUE(world().FindIncludingInactive("SpawnZombies")->activeSelf());
  EXPECT_TRUE(world().FindIncludingInactive("GardenHealthCanvas")->activeSelf());
  EXPECT_FLOAT_EQ(world().FindIncludingInactive("GardenHealthIBar")->GetComponent<Image>()->fillAmount(), 1.0f);
  // Planting at one point takes all of them out of the tag search, which found at least three in
  // the unplanted scene.
  EXPECT_EQ(world().FindGameObjectsWithTag("GardenPos").size(), 0u);

  ShambletZombieSpawn* d = Director();
  // The initial cooldown is 20 seconds in the shipped data, so 22.5 seconds steps past it into
  // wave 1.
  StepSeconds(22.5f);
  ASSERT_EQ(d->currentWave, 1);
  StepSeconds(3.0f);
  // The list is taken once and measured twice, so zombies spawning during the 8 seconds between
  // cannot shift the mean. It holds raw pointers, so no damage is dealt until the last use of it.
  std::vector<ZombieHealth*> zombies = world().FindObjectsOfType<ZombieHealth>();
  ASSERT_FALSE(zombies.empty());
  const Vector3 gardenAt = garden->transform()->position();
  auto meanDistance = [&] {
    float sum = 0.0f;
    for (ZombieHealth* z : zombies) sum += Vector3::Distance(z->transform()->position(), gardenAt);
    return sum / static_cast<float>(zombies.size());
  };
  const float before = meanDistance();
  StepSeconds(8.0f);
  EXPECT_LT(meanDistance(), before - 2.0f);
  for (ZombieHealth* z : zombies) {
    EXPECT_EQ(z->gameObject()->name(), ZombieSlotNames()[0]);
    EXPECT_EQ(z->GetComponent<ShambletZombie>()->target.get(), garden->gameObject());
  }

  // Every zombie of the wave shot down through its damage entry ends the wave.
  for (int f = 0; f < 60 * 30 && d->currentWave == 1 && !d->isInCooldown; ++f) {
    for (ZombieHealth* z : world().FindObjectsOfType<ZombieHealth>()) {
      if (z->isAlive && z->started()) z->TakeDamage(200.0f, z->transform()->position(), -1);
    }
    StepFrames(1);
  }
  EXPECT_TRUE(d->isInCooldown);
  // The exact count covers the whole wave: the zombies listed earlier and those that spawned
  // during the loop.
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 11);
  EXPECT_EQ(world().Local<MatchTrace>().Count("wave_end"), 1);
}

TEST(GardenData, ShippedFileHoldsTheDefaultsAndBadValuesFallBackOneByOne) {
  Log log;
  const GardenTunables shipped = LoadGardenTunables(DefaultGardenDataPath(), log);
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(shipped.director.maxWave, 10);
  EXPECT_FLOAT_EQ(shipped.director.initialWaveCooldown, 20.0f);
  EXPECT_FLOAT_EQ(shipped.gardenMaxHealth, 1000.0f);

  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"not json", "not a JSON object"},
      {R"([1, 2])", "not a JSON object"},
      {R"({"director": 5})", R"("director" must be an object)"},
      {R"({"director": {"maxWave": 0}})", R"(director: "maxWave" must be)"},
      {R"({"director": {"maxWave": 2.5}})", R"(director: "maxWave" must be)"},
      {R"({"director": {"minDelay": 2.0, "maxDelay": 1.0}})", R"(director: "maxDelay" must be)"},
      {R"({"director": {"fadeDuration": "slow"}})", R"(director: "fadeDuration" must be)"},
      {R"({"garden": {"maxHealth": -5}})", R"(garden: "maxHealth" must be)"},
  };
  for (const Case& c : cases) {
    // A new log for each case keeps one case's error from satisfying another's check.
    Log l;
    const GardenTunables t = ParseGardenTunables(c.text, "garden.json", l);
    EXPECT_TRUE(l.Contains(LogLevel::Error, c.error)) << c.text;
    EXPECT_EQ(t.director.maxWave, 10) << c.text;
    EXPECT_FLOAT_EQ(t.gardenMaxHealth, 1000.0f) << c.text;
    // In the case with minDelay 2.0 and maxDelay 1.0, the maximum lies below the minimum, so it is
    // refused and returns to 1.5.
    EXPECT_FLOAT_EQ(t.director.maxDelay, 1.5f) << c.text;
  }

  Log l;
  // One bad value among good ones: maxWave 3 and maxHealth 400 are kept, minDelay -1 falls back to
  // 0.5, and a single complaint is logged.
  const GardenTunables t = ParseGardenTunables(R"({"director": {"maxWave": 3, "minDelay": -1}, "garden": {"maxHealth": 400}})",
                                               "garden.json", l);
  EXPECT_EQ(t.director.maxWave, 3);
  EXPECT_FLOAT_EQ(t.director.minDelay, 0.5f);
  EXPECT_FLOAT_EQ(t.gardenMaxHealth, 400.0f);
  EXPECT_EQ(l.Count("must be"), 1);

  Log missing;
  LoadGardenTunables("/nonexistent/garden.json", missing);
  EXPECT_TRUE(missing.Contains(LogLevel::Error, "cannot read the garden data file"));
}

}  // namespace
}  // namespace hw::test
