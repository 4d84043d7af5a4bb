// Every map of the catalog as its data file lays it out: the scene loads with
// what the garden mode needs, its points stand on the walkable ground, and the
// navigation mesh leads from every zombie spawn and tombstone to every garden
// point, pot and evacuation zone. Then the layout file's reader: what it
// refuses, and that a bad entry costs only itself.
#include <cmath>
#include <string>

#include "content/garden/GardenContent.h"
#include "content/maps/MapCatalog.h"
#include "content/maps/MapLayout.h"
#include "content/maps/MapPicture.h"
#include "engine/camera/Camera.h"
#include "engine/nav/NavMeshSystem.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/plants/SpawnPots.h"
#include "game/zombies/tombstones/TombstoneSpawner.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Loads a map's scene by the name gtest passes in and asks three things of it in turn: that the
// objects the garden mode uses exist, that its points lie on the navigation mesh, and that
// complete paths join them. The helpers search the loaded scene, not the layout file, so the tests
// see what was really built. The plain tests further down need no loaded scene: they compare the
// catalog's tables, feed layout text to the parser with a log of their own, and measure ground
// heights by calculation.
class MapSceneTest : public WorldFixture, public ::testing::WithParamInterface<const char*> {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so the tests can rely on the scene
  // being loaded.
  void SetUp() override {
    RegisterGardenTestContent(world());
    ASSERT_TRUE(world().LoadSceneNow(GetParam()));
  }
  // True includes inactive objects. Parts of the scene start switched off, as the first test
  // checks for SpawnZombies and the zones, and a plain search could miss them.
  ShambletZombieSpawn* Director() { return world().FindObjectOfType<ShambletZombieSpawn>(true); }
  std::vector<Vector3> GardenPoints() {
    std::vector<Vector3> points;
    // The points come in the order the tag search returns them, and the numbers in later failure
    // messages count in that order.
    for (GameObject* g : world().FindGameObjectsWithTag("GardenPos")) points.push_back(g->transform()->position());
    return points;
  }
};

TEST_P(MapSceneTest, LoadsWithEverythingTheGardenModeNeedsAndNoComplaint) {
  EXPECT_FALSE(log().Contains(LogLevel::Error, "")) << "the map's file or scene logged an error";
  EXPECT_EQ(world().activeSceneName(), GetParam());
  EXPECT_GE(GardenPoints().size(), 3u);
  ShambletZombieSpawn* d = Director();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(world().FindIncludingInactive("SpawnZombies")->activeSelf());
  // The counts are lower limits, so a map may offer more spawns or zones without touching this
  // test.
  EXPECT_GE(d->spawnPositions.size(), 4u);
  EXPECT_GE(d->evoZones.size(), 2u);
  for (const auto& zone : d->evoZones) EXPECT_FALSE(zone->activeSelf());
  EXPECT_NE(world().FindIncludingInactive("GardenHealthIBar"), nullptr);
  EXPECT_NE(Camera::main(world()), nullptr);
  EXPECT_GE(world().FindGameObjectsWithTag("ObjectForDamage").size(), 4u) << "breakable props";
  auto* tombstones = world().FindObjectOfType<TombstoneSpawner>(true);
  ASSERT_NE(tombstones, nullptr);
  // There must be at least one position per tombstone: a count of 5 with 4 positions would leave
  // one without a place of its own.
  EXPECT_GE(tombstones->tombstoneSpawnPositions.size(), static_cast<size_t>(tombstones->tombstonesCount));
  // The two tests below sample this mesh and plan paths on it, so it must be ready as soon as the
  // scene has loaded.
  EXPECT_TRUE(world().Local<NavMeshSystem>().hasNavMesh());
}

TEST_P(MapSceneTest, EveryPointStandsOnTheWalkableGround) {
  NavMeshSystem& nav = world().Local<NavMeshSystem>();
  // A lambda without a return value, as ASSERT_TRUE requires. A failed assert leaves only the
  // lambda, so the remaining points are still checked and one run reports every bad one.
  auto onGround = [&](Vector3 p, const std::string& what) {
    NavMeshHit hit;
    // The search radius of 2 is deliberately wide: it finds the mesh near a misplaced point too,
    // and the two checks below then tell whether the height or the place is wrong.
    ASSERT_TRUE(nav.SamplePosition(p, 2.0f, &hit)) << what;
    // The mesh lies within a few centimetres of the ground; a point floating
    // over a slope or sunk into a hill is off by the height it misses.
    EXPECT_NEAR(hit.position.y, p.y, 0.25f) << what;
    // Both heights are set to 0, so this is the distance on the ground plane. A point in the
    // middle of an obstacle has no mesh under it: if the nearest mesh is 1 unit to the side, the
    // search succeeds but 1 is over 0.6.
    EXPECT_LT(Vector3::Distance(Vector3{hit.position.x, 0.0f, hit.position.z}, Vector3{p.x, 0.0f, p.z}), 0.6f)
        << what << " is inside an obstacle";
  };
  for (const auto& s : Director()->spawnPositions) onGround(s->position(), s->gameObject()->name());
  for (const auto& z : Director()->evoZones) onGround(z->transform()->position(), z->name());
  int n = 0;
  for (Vector3 p : GardenPoints()) onGround(p, "garden point " + std::to_string(n++));
  for (const auto& t : world().FindObjectOfType<TombstoneSpawner>(true)->tombstoneSpawnPositions) {
    onGround(t->position(), t->gameObject()->name());
  }
}

TEST_P(MapSceneTest, TheNavigationMeshLeadsFromEverySpawnToEveryPlaceTheMatchIsPlayedAt) {
  NavMeshSystem& nav = world().Local<NavMeshSystem>();
  // Each position travels with a label, so a failure can name both ends of the path.
  std::vector<std::pair<std::string, Vector3>> starts, goals;
  for (const auto& s : Director()->spawnPositions) starts.push_back({s->gameObject()->name(), s->position()});
  for (const auto& t : world().FindObjectOfType<TombstoneSpawner>(true)->tombstoneSpawnPositions) {
    starts.push_back({t->gameObject()->name(), t->position()});
  }
  int n = 0;
  for (Vector3 p : GardenPoints()) goals.push_back({"garden point " + std::to_string(n++), p});
  for (const auto& z : Director()->evoZones) goals.push_back({z->name(), z->transform()->position()});
  auto* pots = world().FindObjectOfType<SpawnPots>(true);
  ASSERT_NE(pots, nullptr);
  // Counting starts again, so the pots are numbered from 0 and not on from the garden points.
  n = 0;
  for (const PotPoint& p : pots->potsSpawnPositins2) goals.push_back({"pot " + std::to_string(n++), p.position});
  // Every start is tried with every goal: 7 starts and 10 goals would make 70 paths.
  for (const auto& [from, a] : starts) {
    for (const auto& [to, b] : goals) {
      NavMeshPath path;
      ASSERT_TRUE(nav.CalculatePath(a, b, &path)) << from << " to " << to;
      // A successful call is not enough, since a path may stop short of its goal; the status must
      // say it arrives.
      EXPECT_EQ(path.status, NavMeshPathStatus::PathComplete) << from << " to " << to;
    }
  }
}

// The lambda makes the map's name the suffix of the test's name. gtest takes only letters, digits
// and underscores there, so a map name with a space would not work.
INSTANTIATE_TEST_SUITE_P(EveryMap, MapSceneTest, ::testing::ValuesIn(kMapNames.begin(), kMapNames.end()),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(MapCatalog, EveryMapHasItsFileItsPictureAndTipsInOrder) {
  // Must hold before the loop, which indexes both tables with the same i.
  ASSERT_EQ(kMaps.size(), kMapNames.size());
  for (size_t i = 0; i < kMaps.size(); ++i) {
    const MapInfo& map = kMaps[i];
    EXPECT_STREQ(map.name, kMapNames[i]);
    EXPECT_EQ(map.sceneIndex, static_cast<int>(i));
    // Compares addresses: FindMap has to return the catalog's own entry, not an equal copy.
    EXPECT_EQ(FindMap(map.name), &map);
    for (const char* tip : map.tips) EXPECT_GT(std::string(tip).size(), 10u) << map.name;
    Log log;
    EXPECT_TRUE(LoadMapLayout(DefaultMapLayoutPath(map.name), map.name, log).has_value()) << map.name;
    // Stricter than looking for errors: a line of whatever level fails the map.
    EXPECT_TRUE(log.lines().empty()) << map.name << ": " << (log.lines().empty() ? "" : log.lines().front().text);
    const auto picture = MapPicture(map, 64, 36);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texture->width, 64);
    // Four bytes a pixel: 64 * 36 * 4 = 9216.
    EXPECT_EQ(picture->texture->rgba.size(), 64u * 36u * 4u);
  }
  EXPECT_EQ(FindMap("MenuScene"), nullptr);
  // Pictures of different maps differ, so the loading screen tells them apart.
  EXPECT_NE(MapPicture(kMaps[1], 32, 18)->texture->rgba, MapPicture(kMaps[2], 32, 18)->texture->rgba);
}

TEST(MapLayoutFile, RefusesWhatCannotBePlayedAndSkipsOnlyTheBadEntry) {
  // The smallest playable map: one point of each kind the mode cannot do without.
  const std::string kPoints = R"("zombieSpawns": [[0, 0, 20]], "gardenPoints": [[0, 0, 0]], "evacuationZones": [[10, 0, 0]])";
  struct Case {
    std::string text;
    const char* error;   ///< Part of the error line; each names the file.
    bool playable;
  };
  // A required list that is missing, or holds a point with two numbers instead of three, refuses
  // the whole map. A bad obstacle, prop or ground value leaves it playable. Of the two hills, one
  // has its flat top (8) reaching past its foot (5), the other its top (2) below its base (3).
  const Case cases[] = {
      {"not json", "not a JSON object", false},
      {"{" + std::string(R"("gardenPoints": [[0, 0, 0]], "evacuationZones": [[10, 0, 0]])") + "}", "\"zombieSpawns\" needs at least one point", false},
      {R"({"zombieSpawns": [[0, 0, 20]], "gardenPoints": [[0, 0]], "evacuationZones": [[1, 0, 1]]})", "gardenPoints 0: a point must be [x, y, z]", false},
      {"{" + kPoints + R"(, "obstacles": [{"name": "Hut", "look": "Castle", "position": [1, 0, 1], "size": [1, 1, 1]}]})", "obstacles 0: needs a \"look\"", true},
      {"{" + kPoints + R"(, "obstacles": [{"name": "Hut", "look": "Shed", "position": [1, 0, 1], "size": [1, 0, 1]}]})", "obstacles 0: needs a \"size\"", true},
      {"{" + kPoints + R"(, "obstacles": [{"look": "Shed", "position": [1, 0, 1], "size": [1, 1, 1]}]})", "obstacles 0: needs a \"name\"", true},
      {"{" + kPoints + R"(, "props": [{"kind": "Crate"}]})", "props 0: needs a \"position\"", true},
      {"{" + kPoints + R"(, "props": {"kind": "Crate"}})", "\"props\" must be a list", true},
      {"{" + kPoints + R"(, "ground": {"hills": [{"at": [0, 0], "height": 2, "flat": 8, "radius": 5}]}})", "ground hills 0: a hill's \"radius\" must be larger", true},
      {"{" + kPoints + R"(, "ground": {"hills": [{"at": [0, 0], "base": 3, "height": 2}]}})", "ground hills 0: a hill's \"height\" must be above its \"base\"", true},
      {"{" + kPoints + R"(, "ground": {"size": 5}})", "ground: \"size\" must be", true},
  };
  for (const Case& c : cases) {
    Log log;
    const std::optional<MapLayout> map = ParseMapLayout(c.text, "Hut", "maps/Hut.json", log);
    EXPECT_EQ(map.has_value(), c.playable) << c.text;
    EXPECT_TRUE(log.Contains(LogLevel::Error, std::string("maps/Hut.json")) && log.Contains(LogLevel::Error, c.error))
        << c.text;
    if (map) {
      // The faulty entry is the only one of its kind in each row, so skipping it must leave these
      // lists empty, while the good garden point survives.
      EXPECT_TRUE(map->obstacles.empty() && map->props.empty() && map->hills.empty()) << c.text;
      EXPECT_EQ(map->gardenPoints.size(), 1u) << c.text;
    }
  }

  Log missing;
  EXPECT_FALSE(LoadMapLayout("/nonexistent/maps/Hut.json", "Hut", missing).has_value());
  EXPECT_TRUE(missing.Contains(LogLevel::Error, "/nonexistent/maps/Hut.json: cannot read the map data file"));

  // A map that cannot be built leaves its scene unregistered, so nothing plays half a map.
  auto w = MakeWorld();
  GardenTunables tunables;
  EXPECT_FALSE(RegisterMapScene(*w, "NoSuchMap", tunables));
  EXPECT_FALSE(w->HasScene("NoSuchMap"));
}

TEST(MapLayoutGround, HillsHaveFlatTopsTerracesAndSlopesHeroesAndZombiesCanWalk) {
  Log log;
  // Two hills share a centre. The lower rises from 0 to 2, is flat out to 5 and ends at 15; the
  // upper rises from 2 to 4, is flat out to 2 and ends at 4.5.
  const std::optional<MapLayout> text = ParseMapLayout(
      R"({"zombieSpawns": [[0, 0, 20]], "gardenPoints": [[0, 0, 0]], "evacuationZones": [[10, 0, 0]],
          "ground": {"hills": [{"at": [0, 0], "height": 2, "flat": 5, "radius": 15},
                               {"at": [0, 0], "base": 2, "height": 4, "flat": 2, "radius": 4.5}]}})",
      "Terraces", "maps/Terraces.json", log);
  ASSERT_TRUE(text.has_value());
  const MapLayout& m = *text;
  EXPECT_FLOAT_EQ(m.GroundHeight(0.0f, 0.0f), 4.0f);   // the upper terrace's top
  EXPECT_FLOAT_EQ(m.GroundHeight(1.9f, 0.0f), 4.0f);
  // 4.8 lies between the upper foot at 4.5 and the lower flat's edge at 5, so only the lower
  // terrace counts.
  EXPECT_FLOAT_EQ(m.GroundHeight(0.0f, -4.8f), 2.0f);  // the lower terrace's ring, past the upper one's foot
  // (3.25 - 2) / (4.5 - 2) = 0.5 of the way down, so the height is 2 + 0.5 * (4 - 2) = 3.
  EXPECT_NEAR(m.GroundHeight(3.25f, 0.0f), 3.0f, 1e-4f);  // halfway up the upper one's slope, from its base
  EXPECT_FLOAT_EQ(m.GroundHeight(15.0f, 0.0f), 0.0f);
  // The y passed in counts as height above the ground: 4 + 0.5.
  EXPECT_FLOAT_EQ(m.OnGround({0.0f, 0.5f, 0.0f}).y, 4.5f);

  // The shipped maps: no slope steeper than heroes (45 degrees) and the navigation mesh can take, with room to spare.
  for (const char* name : kMapNames) {
    Log l;
    const std::optional<MapLayout> map = LoadMapLayout(DefaultMapLayoutPath(name), name, l);
    ASSERT_TRUE(map.has_value()) << name;
    float steepest = 0.0f;
    // The ground is centred on the origin, so half its size reaches each edge.
    const float half = map->groundSize * 0.5f, step = 0.5f;
    for (float x = -half; x < half; x += step) {
      for (float z = -half; z < half; z += step) {
        const float dx = map->GroundHeight(x + step, z) - map->GroundHeight(x, z);
        const float dz = map->GroundHeight(x, z + step) - map->GroundHeight(x, z);
        // The rises along x and z combine into the slope in the steepest direction. Rises of 0.3
        // and 0.4 over a step of 0.5 give 0.5 / 0.5 = 1, which is 45 degrees; 57.2958 turns
        // radians into degrees.
        steepest = std::max(steepest, std::atan(std::sqrt(dx * dx + dz * dz) / step) * 57.2958f);
      }
    }
    EXPECT_LT(steepest, 35.0f) << name;
  }
}

}  // namespace
}  // namespace hw::test
