// The heroes' abilities as the templates build them, in a room of three: each
// client throws a mine from its hero's button at the same zombies, and every
// client agrees on the zombies' health, their deaths and every hero's charges
// left; a client cannot throw more mines than its charges allow; a tombstone
// stays for a later joiner after the master who placed it has left.
#include <gtest/gtest.h>

#include "content/garden/GardenProps.h"
#include "content/heroes/HeroTemplates.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Button.h"
#include "game/heroes/abilities/Spudrik.h"
#include "game/heroes/abilities/SpudrikSpawner.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieHealth.h"
#include "net/views/NetworkView.h"
#include "tests/content/heroes/HeroContentKit.h"
#include "tests/support/NetTestbed.h"

namespace hw::test {
namespace {

constexpr const char* kField = "AbilityField";

class HeroAbilitiesRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bed_.RegisterScene(kField, FlatFieldScene(80.0f));
    bed_.AddWorlds(3);
    for (int i = 0; i < 3; ++i) Prepare(bed_.world(i));
    ASSERT_TRUE(bed_.AllInRoom());
    for (int i = 0; i < 3; ++i) bed_.world(i).LoadSceneNow(kField);
    bed_.Step(2);
  }
  static void Prepare(World& w) {
    w.Local<PhysicsWorld>();
    w.Local<AnimationSystem>();
    RegisterZombieTemplates(w);
    RegisterHeroTemplates(w);
    RegisterGardenPropTemplates(w, GardenPropsData{});
  }
  /// Client `i`'s own mine thrower, standing at x, facing +z.
  int SpawnHero(int i, float x) {
    GameObject* hero = bed_.client(i).Instantiate("Spudwick", {x, 0.05f, 0.0f}, Quaternion::identity());
    return hero->GetComponent<NetworkView>()->ViewID();
  }
  SpudrikSpawner* Thrower(int client, int heroView) {
    NetworkView* v = bed_.client(client).GetView(heroView);
    return v ? v->GetComponent<SpudrikSpawner>() : nullptr;
  }
  ZombieHealth* Zombie(int client, int view) {
    NetworkView* v = bed_.client(client).GetView(view);
    return v ? v->GetComponent<ZombieHealth>() : nullptr;
  }
  void PressMineButton(int client, int heroView) {
    NetworkView* v = bed_.client(client).GetView(heroView);
    for (Button* b : v->GetComponentsInChildren<Button>(true)) {
      if (b->gameObject()->name() == "MineButton") b->onClick.Invoke();
    }
  }

  NetTestbed bed_;
};

TEST_F(HeroAbilitiesRoomTest, EveryClientThrowsAMineAtTheSameZombiesAndAllAgree) {
  const int heroes[3] = {SpawnHero(0, -2.0f), SpawnHero(1, 0.0f), SpawnHero(2, 2.0f)};
  std::vector<int> zombies;
  for (float x : {-2.0f, 0.0f, 2.0f}) {
    GameObject* z = bed_.client(0).InstantiateRoomObject(ZombieSlotNames()[0], {x, 0.0f, 2.6f}, Quaternion::identity());
    zombies.push_back(z->GetComponent<NetworkView>()->ViewID());
  }
  bed_.StepSeconds(1.5f);
  for (int i = 0; i < 3; ++i) {
    for (int h : heroes) ASSERT_NE(Thrower(i, h), nullptr) << "client " << i << " has every hero";
    for (int z : zombies) ASSERT_NE(Zombie(i, z), nullptr);
  }
  const float full = Zombie(0, zombies[0])->currentHealth;
  for (int i = 0; i < 3; ++i) PressMineButton(i, heroes[i]);
  bed_.StepSeconds(3.0f);

  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("mine_blast"), 3) << "client " << i;
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("ability"), 3) << "client " << i;
    for (int h : heroes) EXPECT_EQ(Thrower(i, h)->currentSpudrikCount, 2) << "client " << i << " hero " << h;
    for (size_t z = 0; z < zombies.size(); ++z) {
      EXPECT_FLOAT_EQ(Zombie(i, zombies[z])->currentHealth, Zombie(0, zombies[z])->currentHealth) << "client " << i;
    }
  }
  EXPECT_LT(Zombie(0, zombies[1])->currentHealth, full) << "the blasts hurt, once each";

  // A hit ends every zombie the mines left at zero, on every client alike.
  for (int z : zombies) Zombie(1, z)->TakeDamage(1.0f, Vector3::zero(), -1);
  bed_.Step(10);
  const int deaths = bed_.world(0).Local<MatchTrace>().Count("death");
  EXPECT_GT(deaths, 0);
  for (int i = 1; i < 3; ++i) EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("death"), deaths) << "client " << i;
}

TEST_F(HeroAbilitiesRoomTest, TheMasterHoldsAClientToItsCharges) {
  const int hero = SpawnHero(2, 0.0f);
  bed_.StepSeconds(1.0f);
  NetworkView* own = bed_.client(2).GetView(hero);
  // A client that ignores its own button sends six throws at once.
  for (int n = 0; n < 6; ++n) SpudrikSpawner::SpawnSpudrikOp::Send(*own, 0, Vector3{0.0f, 0.0f, 2.0f}, Quaternion::identity());
  bed_.StepSeconds(1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<int>(bed_.world(i).FindObjectsOfType<Spudrik>().size()), 3) << "client " << i;
    EXPECT_EQ(Thrower(i, hero)->currentSpudrikCount, 0) << "client " << i;
  }
  // A landing spot far from the hero is refused too, and costs nothing.
  bed_.StepSeconds(5.5f);
  SpudrikSpawner::SpawnSpudrikOp::Send(*own, 0, Vector3{30.0f, 0.0f, 30.0f}, Quaternion::identity());
  bed_.StepSeconds(0.5f);
  EXPECT_EQ(Thrower(0, hero)->currentSpudrikCount, 1);
}

TEST_F(HeroAbilitiesRoomTest, ATombstoneOutlivesTheMasterWhoPlacedItAndALaterJoinerSeesIt) {
  GameObject* grave = bed_.client(0).InstantiateRoomObject(kTombstoneTemplate, {5.0f, 0.0f, 5.0f}, Quaternion::identity());
  const int id = grave->GetComponent<NetworkView>()->ViewID();
  bed_.Step(10);
  bed_.client(0).LeaveRoom(false);
  bed_.Step(30);
  bed_.AddWorld();
  Prepare(bed_.world(3));
  bed_.world(3).LoadSceneNow(kField);
  ASSERT_TRUE(bed_.Connect(3));
  ASSERT_TRUE(bed_.JoinRoom(3, "room"));
  bed_.Step(20);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NE(bed_.client(i).GetView(id), nullptr) << "client " << i;
    EXPECT_EQ(bed_.world(i).Local<MatchTrace>().Count("tombstone_spawn"), 1) << "client " << i;
  }
}

}  // namespace
}  // namespace hw::test
