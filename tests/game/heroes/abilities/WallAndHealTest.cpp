// The wall placer and the healing flower alone: a single wall charge places
// one wall and leaves none, a wall with no ground below keeps falling, a
// zombie's hits end a wall, and one sun heals every hero it reaches in the
// same frame without passing full health; a volley of three leaves at 0, 120
// and 240 degrees.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/heroes/abilities/BulwixDrop.h"
#include "game/heroes/abilities/BulwixHealth.h"
#include "game/heroes/abilities/BulwixsSpawner.h"
#include "game/heroes/abilities/HealProjectile.h"
#include "game/heroes/abilities/Mendbloom.h"
#include "game/heroes/health/PlayerHealth.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/abilities/AbilityTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr const char* kWall = "TestWall";
constexpr const char* kSun = "TestSun";

// The templates are registered before each test, while the ground is left to the tests, since one
// of them needs a wall with nothing below it.
class WallAndHealTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate(kWall, [](GameObject& g) {
      g.SetTag("Bulwix");
      g.AddComponent<BulwixHealth>()->maxHealth = 100.0f;
      g.AddComponent<BulwixDrop>();
    });
    world().RegisterTemplate(kSun, [](GameObject& g) {
      g.AddComponent<Rigidbody>()->useGravity = false;
      auto* sun = g.AddComponent<HealProjectile>();
      sun->healValue = 30.0f;
      // Must outlast the 5.1 s between the first volley and the final count in the volley test, or
      // the first three suns would be missing from the six.
      sun->timeToDestroy = 6.0f;
    });
  }
  BulwixsSpawner& Placer(int walls) {
    GameObject* hero = Make("Hero");
    hero->transform()->SetPosition({0.0f, 0.0f, 0.0f});
    GameObject* hand = Make("Hand", hero->transform());
    hand->transform()->SetLocalPosition({0.0f, 1.5f, 0.0f});
    auto* s = hero->AddComponent<BulwixsSpawner>();
    s->bulwixPrefab = kWall;
    s->spawnPos = hand->transform();
    s->bulwixsCount = walls;
    StepFrames(1);
    return *s;
  }
  // The wanted health is written after the frame that starts the component, so nothing done at
  // start-up can replace it. The maximum is set before that frame.
  PlayerHealth* Hero(const std::string& name, Vector3 at, float health) {
    GameObject* g = Make(name);
    g->SetTag("Player");
    g->transform()->SetPosition(at);
    g->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* h = g->AddComponent<PlayerHealth>();
    h->maxPlayerHealth = 100.0f;
    StepFrames(1);
    h->playerHealth = health;
    return h;
  }
};

TEST_F(WallAndHealTest, OneWallChargePlacesOneWallThatDropsToTheGroundAndLeavesNone) {
  AddGround(world());
  BulwixsSpawner& s = Placer(1);
  s.SpawnBulwixs();
  // The second call finds no charge: it adds no wall, writes no trace line and leaves the count at
  // 0 instead of -1.
  s.SpawnBulwixs();
  StepSeconds(1.5f);
  const auto walls = world().FindObjectsOfType<BulwixHealth>();
  ASSERT_EQ(walls.size(), 1u);
  EXPECT_EQ(s.bulwixsCount, 0);
  EXPECT_NEAR(walls[0]->transform()->position().y, 0.0f, 1e-3f) << "stands on the ground";
  EXPECT_NEAR(walls[0]->transform()->position().z, BulwixsSpawner::kSpawnAhead, 1e-3f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("wall_placed"), 1);
  EXPECT_EQ(world().Local<MatchTrace>().Count("ability"), 1);

  // Zombie hits end it; it is gone 0.3 s after its death.
  BulwixHealth* wall = walls[0];
  // Three hits of 30 leave 10 of the 100 health; the fourth brings the wall down, and its death is
  // traced once.
  for (int i = 0; i < 4; ++i) wall->ReceiveDamage({.amount = 30.0f, .attacker = AttackerKind::Potted, .source = DamageSource::Melee});
  EXPECT_TRUE(wall->isDie);
  // The tag is checked before any frame runs: it must change within the fatal hit itself, while
  // the object is still there for another 0.3 s.
  EXPECT_EQ(wall->gameObject()->tag(), "Untagged") << "zombies stop picking it at once";
  StepSeconds(0.4f);
  EXPECT_TRUE(world().FindObjectsOfType<BulwixHealth>().empty());
  EXPECT_EQ(world().Local<MatchTrace>().Count("wall_death"), 1);
}

TEST_F(WallAndHealTest, AWallWithNoGroundBelowKeepsFallingAtItsFallSpeed) {
  BulwixsSpawner& s = Placer(1);
  // Set on the spawner before the wall exists, and the wall then falls by it: 2 units a second
  // over 2 s gives the 4 units expected below.
  s.fallSpeed = 2.0f;
  s.SpawnBulwixs();
  StepFrames(1);
  BulwixHealth* wall = world().FindObjectOfType<BulwixHealth>();
  ASSERT_NE(wall, nullptr);
  const float startY = wall->transform()->position().y;
  StepSeconds(2.0f);
  EXPECT_NEAR(startY - wall->transform()->position().y, 4.0f, 0.1f);
  EXPECT_FALSE(wall->GetComponent<BulwixDrop>()->landed);
}

TEST_F(WallAndHealTest, OneSunHealsEveryHeroItReachesInTheSameFrameNeverPastFullHealth) {
  // The two near heroes stand one unit to either side of the sun. With 30 healed, 40 becomes 70,
  // while 90 would become 120 and is held at 100.
  PlayerHealth* hurt = Hero("Hurt", {1.0f, 0.0f, 0.0f}, 40.0f);
  PlayerHealth* nearlyFull = Hero("NearlyFull", {-1.0f, 0.0f, 0.0f}, 90.0f);
  PlayerHealth* far = Hero("Far", {10.0f, 0.0f, 0.0f}, 40.0f);
  GameObject* sun = world().Instantiate(kSun, Vector3::zero(), Quaternion::identity());
  sun->GetComponent<HealProjectile>()->Initialize(Vector3::zero(), 3.0f);
  StepSeconds(0.4f);
  EXPECT_FLOAT_EQ(hurt->playerHealth, 40.0f) << "inert for half a second";
  // The two waits straddle the half second: nothing at 0.4 s, healed by 0.6 s.
  StepSeconds(0.2f);
  EXPECT_FLOAT_EQ(hurt->playerHealth, 70.0f);
  EXPECT_FLOAT_EQ(nearlyFull->playerHealth, 100.0f) << "held to its maximum";
  EXPECT_FLOAT_EQ(far->playerHealth, 40.0f);
  // One line per healed hero and none for the far one. The sun may go only after both are served,
  // or the second would depend on the order in which they are found.
  EXPECT_EQ(world().Local<MatchTrace>().Count("heal"), 2);
  EXPECT_EQ(CountNamed(world(), kSun), 0) << "the sun is used up";
}

TEST_F(WallAndHealTest, AVolleyOfThreeLeavesAtZeroOneHundredTwentyAndTwoHundredFortyDegrees) {
  GameObject* flower = Make("Flower");
  auto* bloom = flower->AddComponent<Mendbloom>();
  bloom->healProjectilePrefab = kSun;
  bloom->sunCount = 3;
  bloom->throwForce = 1.0f;
  bloom->maxTime = 5.0f;
  // The timer counts down, so starting it at maxTime puts the first volley at 5 s; the checks at
  // 4.9 and 5.1 s bracket it.
  bloom->timer = 5.0f;
  StepSeconds(4.9f);
  EXPECT_EQ(CountNamed(world(), kSun), 0);
  StepSeconds(0.2f);
  std::vector<float> headings;
  for (HealProjectile* sun : world().FindObjectsOfType<HealProjectile>()) {
    const Vector3 f = sun->transform()->forward();
    float degrees = std::atan2(f.x, f.z) * Mathf::Rad2Deg;
    // Headings left of forward come out negative, so 240 arrives as -120 and is shifted by a full
    // turn.
    if (degrees < -1e-3f) degrees += 360.0f;
    headings.push_back(std::round(degrees));
  }
  // Sorted because the search promises no order here; rounding to whole degrees is what makes the
  // exact comparison possible.
  std::sort(headings.begin(), headings.end());
  EXPECT_EQ(headings, (std::vector<float>{0.0f, 120.0f, 240.0f}));
  // This brings the clock to about 10.1 s, just past the second volley at 10 s, with the first
  // three suns still present.
  StepSeconds(5.0f);
  EXPECT_EQ(CountNamed(world(), kSun), 6) << "another volley every maxTime seconds";
}

}  // namespace
}  // namespace hw::test
