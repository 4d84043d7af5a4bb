// Tombstones alone: when they let zombies out, how they hold the wave open,
// and that one destroyed in a later wave does not count out a standing zombie.
#include <gtest/gtest.h>

#include "game/garden/ShambletZombieSpawn.h"
#include "game/garden/props/ObjectHPScript.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/tombstones/TombstoneSpawner.h"
#include "game/zombies/tombstones/TomstonScript.h"
#include "tests/game/heroes/abilities/AbilityTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Template names that also serve as object names: CountNamed finds the instantiated copies by
// them.
constexpr const char* kGrave = "TestTombstone";
constexpr const char* kRisen = "RisenZombie";

class TombstoneTest : public WorldFixture {
 protected:
  void SetUp() override {
    world().RegisterTemplate(kRisen, [](GameObject& g) { g.SetTag("Zombie"); });
    world().RegisterTemplate(kGrave, [](GameObject& g) {
      g.SetTag("ObjectForDamage");
      auto* hp = g.AddComponent<ObjectHPScript>();
      hp->isTombston = true;
      // 50 points, so the tests can destroy it with exactly its health or with 80, more than it
      // has.
      hp->maxObjectHP = 50.0f;
      auto* grave = g.AddComponent<TomstonScript>();
      // Three zombies a release and three slots below. With a maxSpawnTime of 10 the releases fall
      // at 5, 10 and 20 s.
      grave->zombieForTimeCount = 3;
      grave->maxSpawnTime = 10.0f;
      grave->zombiePrefabs = {kRisen};
      for (int i = 0; i < 3; ++i) {
        GameObject* p = g.world().CreateGameObject("Slot" + std::to_string(i), g.transform());
        p->transform()->SetLocalPosition({static_cast<float>(i), 0.0f, 2.0f});
        grave->spawnPositions.push_back(p->transform());
      }
    });
    // The director, as the map names it, mid-wave: its own spawns done, the field still counted.
    GameObject* d = Make("ShambletZombieSpawnManager");
    // Switched off before the director is added, so it does not run a wave of its own; the tests
    // set its wave, count and phase by hand.
    d->SetActive(false);
    director_ = d->AddComponent<ShambletZombieSpawn>();
    director_->currentWave = 2;
    director_->maxWave = 10;
  }
  int Risen() { return CountNamed(world(), kRisen); }

  ShambletZombieSpawn* director_ = nullptr;
};

TEST_F(TombstoneTest, ReleasesItsZombiesAtFiveTenAndTwentySecondsWhileItStands) {
  GameObject* grave = world().Instantiate(kGrave, Vector3::zero(), Quaternion::identity());
  EXPECT_EQ(director_->zombieOnSceneCount, 1) << "the tombstone itself counts in the wave";
  struct Mark {
    float at;    ///< Seconds after it was made.
    int risen;
  };
  float now = 0.0f;
  // Each pair of marks lies 0.1 s either side of a release, which pins down both its time and its
  // size.
  for (const Mark m : {Mark{4.9f, 0}, Mark{5.1f, 3}, Mark{9.9f, 3}, Mark{10.1f, 6}, Mark{19.9f, 6}, Mark{20.1f, 9}}) {
    StepSeconds(m.at - now);
    now = m.at;
    EXPECT_EQ(Risen(), m.risen) << "at " << m.at << " s";
  }
  // The tombstone's own 1 plus three releases of 3.
  EXPECT_EQ(director_->zombieOnSceneCount, 10) << "each zombie counted into the wave";
  EXPECT_EQ(world().Local<MatchTrace>().Count("tombstone_release"), 3);
  EXPECT_EQ(world().Local<MatchTrace>().Count("tombstone_spawn"), 1);

  grave->GetComponent<ObjectHPScript>()->TakeDamage(50.0f);
  StepFrames(1);
  EXPECT_EQ(director_->zombieOnSceneCount, 9) << "destroyed in its own wave: one off the count";
  // Twice the longest gap between the releases seen above, so a release still pending would show.
  StepSeconds(20.0f);
  EXPECT_EQ(Risen(), 9) << "a destroyed tombstone lets nobody out";
  EXPECT_EQ(world().Local<MatchTrace>().Count("prop_destroyed"), 1);
}

TEST_F(TombstoneTest, DestroyedInALaterWaveItTakesNothingOffThatWavesCount) {
  GameObject* grave = world().Instantiate(kGrave, Vector3::zero(), Quaternion::identity());
  ASSERT_EQ(director_->zombieOnSceneCount, 1);
  // The next wave starts: the count is cleared and its one zombie is counted.
  director_->currentWave = 3;
  // Equal to the count before the wave changed, but now it stands for another zombie. Taking the
  // tombstone off without comparing waves would leave 0.
  director_->zombieOnSceneCount = 1;
  grave->GetComponent<ObjectHPScript>()->TakeDamage(80.0f);
  StepFrames(1);
  EXPECT_EQ(director_->zombieOnSceneCount, 1) << "the wave's own zombie still stands";
}

TEST_F(TombstoneTest, NoZombiesComeOutBetweenWaves) {
  world().Instantiate(kGrave, Vector3::zero(), Quaternion::identity());
  director_->isInCooldown = true;
  // Passes the releases due at 5 and 10 s, both of which must be skipped.
  StepSeconds(12.0f);
  EXPECT_EQ(Risen(), 0);
  director_->isInCooldown = false;
  // Reaches 22 s, past the release at 20 s. Only 3 zombies come out, so the two skipped releases
  // are lost and not made up, which would have given 9.
  StepSeconds(10.0f);
  EXPECT_EQ(Risen(), 3) << "the next release after the countdown";
}

TEST_F(TombstoneTest, TheSpawnerPlacesTombstonesWhenAListedWaveStarts) {
  auto* spawner = Make("TombstoneSpawner")->AddComponent<TombstoneSpawner>();
  spawner->tombstonePrefab = kGrave;
  spawner->tombstonesCount = 2;
  spawner->spawnOnWaves = {3};
  // One point more than tombstonesCount, so a result of 2 comes from the count and not from
  // running out of points.
  for (int i = 0; i < 3; ++i) {
    GameObject* p = Make("Point" + std::to_string(i));
    p->transform()->SetPosition({10.0f * static_cast<float>(i), 0.0f, 0.0f});
    spawner->tombstoneSpawnPositions.push_back(p->transform());
  }
  // Spawning is already on during wave 2, so only the wave list can hold the tombstones back.
  director_->isSpawning = true;
  StepFrames(2);
  EXPECT_EQ(CountNamed(world(), kGrave), 0) << "wave 2 is not listed";
  director_->currentWave = 3;
  StepFrames(2);
  EXPECT_EQ(CountNamed(world(), kGrave), 2) << "tombstonesCount of them, at the first points";
  // The director is still spawning in wave 3 during these frames, so a spawner that checked only
  // the wave and the phase would place more.
  StepFrames(10);
  EXPECT_EQ(CountNamed(world(), kGrave), 2) << "once per wave";
}

}  // namespace
}  // namespace hw::test
