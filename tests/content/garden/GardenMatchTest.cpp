// A garden match on the real map in a room of three: the master runs it, a
// client that is not the master shoots the zombies through their damage entry,
// and when the master leaves mid-wave the next client carries the match on.
#include <map>

#include "content/garden/GardenContent.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieHealth.h"
#include "net/views/NetworkView.h"
#include "tests/content/garden/GardenContentKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr int kShooter = 2;  ///< Never the master in this match.

class GardenMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.AddWorlds(3);
    for (int i = 0; i < bed_.size(); ++i) RegisterGardenTestContent(bed_.world(i));
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < bed_.size(); ++i) ASSERT_TRUE(bed_.world(i).LoadSceneNow(kGardenSceneName));
  }

  ShambletZombieSpawn& Director(int i) { return *bed_.world(i).FindObjectOfType<ShambletZombieSpawn>(true); }
  MatchTrace& Trace(int i) { return bed_.world(i).Local<MatchTrace>(); }
  /// Live zombies by view id with their health, as client `i` sees them.
  std::map<int, float> Zombies(int i) {
    std::map<int, float> out;
    for (ZombieHealth* z : bed_.world(i).FindObjectsOfType<ZombieHealth>()) {
      if (z->isAlive) out[z->GetComponent<NetworkView>()->ViewID()] = z->currentHealth;
    }
    return out;
  }
  /// The shooter hits every zombie it sees for `damage`.
  void Shoot(float damage) {
    for (ZombieHealth* z : bed_.world(kShooter).FindObjectsOfType<ZombieHealth>()) {
      if (z->IsAlive() && z->started()) z->TakeDamage(damage, z->transform()->position(), -1);
    }
  }
  /// Steps, the shooter firing every quarter second, until `done`.
  bool FightUntil(const std::function<bool()>& done, float damage, int maxFrames = 60 * 90) {
    for (int f = 0; f < maxFrames; ++f) {
      if (done()) return true;
      if (f % 15 == 0) Shoot(damage);
      bed_.Step();
    }
    return done();
  }

  NetTestbed bed_;
};

TEST_F(GardenMatchTest, OtherClientKillsAWaveThenTheNextMasterCarriesTheMatchOn) {
  // Client 1's hero plants; the master makes the garden for everybody.
  GameObject* point = bed_.world(1).FindIncludingInactive("GardenPos0");
  GameObject* hero = bed_.client(1).Instantiate(kPlanterTemplate, point->transform()->position(), Quaternion::identity());
  LinkPlanter(*hero);
  bed_.Step(5);
  PressPlantButton(bed_.world(1), true);
  ASSERT_TRUE(bed_.StepUntil([&] {
    for (int i = 0; i < 3; ++i) {
      if (!bed_.world(i).FindObjectOfType<GardenHealth>()) return false;
    }
    return true;
  }, 60 * 5));

  // Wave 1: every zombie reaches every client; the shooter wears them down.
  ASSERT_TRUE(bed_.StepUntil([&] { return Director(2).currentWave == 1 && Director(2).isCanEndWave; }, 60 * 40));
  ASSERT_TRUE(bed_.StepUntil([&] { return Director(0).isCanEndWave; }, 60 * 10));
  EXPECT_EQ(Trace(0).Count("spawn"), 11);
  Shoot(20.0f);
  bed_.Step(30);
  const std::map<int, float> onMaster = Zombies(0);
  EXPECT_EQ(onMaster.size(), 11u);
  for (const auto& [view, health] : onMaster) EXPECT_FLOAT_EQ(health, 30.0f) << "zombie " << view;
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(Zombies(i), onMaster) << "client " << i;
    EXPECT_EQ(Director(i).zombieOnSceneCount, 11) << "client " << i;
  }

  ASSERT_TRUE(FightUntil([&] { return Director(0).isInCooldown && Director(1).isInCooldown && Director(2).isInCooldown; }, 20.0f));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Director(i).zombieOnSceneCount, 0) << "client " << i;
    EXPECT_EQ(Trace(i).Count("death"), 11) << "client " << i;
    EXPECT_EQ(Trace(i).Count("wave_end"), 1) << "client " << i;
  }

  // Wave 2: the master leaves while it is still spawning.
  ASSERT_TRUE(bed_.StepUntil([&] { return Director(0).currentWave == 2 && Trace(0).Count("spawn") >= 15; }, 60 * 40));
  bed_.client(0).LeaveRoom(false);
  ASSERT_TRUE(bed_.StepUntil([&] {
    const Player* master = bed_.client(2).MasterClient();
    return bed_.client(1).IsMasterClient() && master && master->ActorNumber() == bed_.client(1).LocalPlayer()->ActorNumber();
  }));

  ASSERT_TRUE(FightUntil([&] { return Director(1).isInCooldown && Director(2).isInCooldown && Director(1).currentWave == 2; },
                         25.0f, 60 * 60));
  EXPECT_EQ(Trace(1).Count("wave_end"), 2);
  EXPECT_EQ(Trace(2).Count("wave_end"), 2);
  EXPECT_GT(Trace(1).Count("spawn"), 0) << "the new master finished the wave's spawns";
  ASSERT_TRUE(bed_.StepUntil([&] { return Director(1).currentWave == 3 && Director(2).currentWave == 3; }, 60 * 30));
  EXPECT_EQ(Trace(2).Named("countdown").back()["wave"], 3);
  EXPECT_EQ(Director(1).GetComponent<NetworkView>()->OwnerActorNr(), bed_.client(1).LocalPlayer()->ActorNumber());
}

}  // namespace
}  // namespace hw::test
