// The zombie templates as content builds them: what each slot carries, the
// balance file and its errors, and the real clips driving a hit and a death.
#include <gtest/gtest.h>

#include <fstream>

#include "content/zombies/ZombieData.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/common/DamageReceiver.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/GremletAttackScript.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieAttackScript.h"
#include "game/zombies/ZombieHealth.h"
#include "net/views/NetworkView.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Stands in for the garden as a target and adds up the damage it is dealt, so a test can tell how
// much landed and when it stopped.
class GardenDouble : public Component, public DamageReceiver {
 public:
  float taken = 0.0f;
  void ReceiveDamage(const DamageHit& hit) override { taken += hit.amount; }
  const char* DamageKind() const override { return "garden"; }
};

class ZombieTemplatesTest : public WorldFixture {
 protected:
  void SetUp() override {
    // Registration comes first because the tests instantiate zombies by the names it returns. The
    // two systems below are fetched without using the result.
    names_ = RegisterZombieTemplates(world());
    world().Local<AnimationSystem>();
    world().Local<PhysicsWorld>();
  }
  // Hides the Make of WorldFixture: here the name must be that of a registered template, and the
  // object comes with all its components.
  GameObject* Make(const std::string& name, Vector3 at = {}) {
    return world().Instantiate(name, at, Quaternion::identity());
  }
  // Gives the zombies something to walk on. The floor is marked static and has its mesh before the
  // nav mesh is built from the world, so call this before making a zombie that has to walk. It
  // returns void because ASSERT_TRUE needs that.
  void BuildFloor() {
    GameObject* g = world().CreateGameObject("Floor");
    g->isStatic = true;
    g->transform()->SetLocalScale({8.0f, 1.0f, 8.0f});
    g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Plane(4);
    ASSERT_TRUE(world().Local<NavMeshSystem>().Build());
  }
  // Template names in slot order, as the registration returned them.
  std::vector<std::string> names_;
};

TEST_F(ZombieTemplatesTest, RegistersTheFiveSlotsInOrderFromTheDataFile) {
  EXPECT_EQ(names_, ZombieSlotNames());
  ASSERT_EQ(names_.size(), 5u);
  EXPECT_EQ(names_[0], "Zombie");
  // The balance file is read during registration, so an error about zombies in the log would mean
  // the shipped data did not load as written.
  EXPECT_FALSE(log().Contains(LogLevel::Error, "zombie"));
  for (const char* part : {kLooseArmTemplate, kLooseHeadTemplate, kLooseFlagTemplate}) EXPECT_TRUE(world().HasTemplate(part));
}

TEST_F(ZombieTemplatesTest, EveryZombieCarriesWhatTheGameAndTheWindowNeed) {
  for (const std::string& name : names_) {
    GameObject* z = Make(name);
    SCOPED_TRACE(name);
    EXPECT_EQ(z->tag(), "Zombie");
    EXPECT_EQ(z->layer(), kZombieLayer);
    EXPECT_NE(z->GetComponent<NetworkView>(), nullptr);
    EXPECT_NE(z->GetComponent<NavMeshAgent>(), nullptr);
    EXPECT_NE(z->GetComponent<ZombieHealth>(), nullptr);
    EXPECT_NE(z->GetComponent<ShambletZombie>(), nullptr);
    // Passing true takes in inactive children too, such as the looks of a headgear stage that is
    // not showing.
    EXPECT_FALSE(z->GetComponentsInChildren<MeshRenderer>(true).empty());
    EXPECT_FALSE(z->GetComponentsInChildren<MeshFilter>(true).empty());
    auto* animator = z->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->hasController());
    const bool melee = z->GetComponent<ZombieAttackScript>() != nullptr;
    // Both sides are bools, so "not equal" means exactly one of the two attack scripts is present;
    // none or both fails.
    EXPECT_NE(melee, z->GetComponent<GremletAttackScript>() != nullptr) << "one attack or the other";
    if (melee) {
      auto* attack = animator->runtimeAnimatorController()->FindState("Attack1");
      ASSERT_NE(attack, nullptr);
      bool hitFrame = false;
      // The damage of a melee attack is timed by an event inside the clip, so a clip swapped for
      // one without DealDamageEvent is caught here.
      for (const auto& e : attack->motion->events()) hitFrame |= e.functionName == "DealDamageEvent";
      EXPECT_TRUE(hitFrame);
    }
    // Each collider is checked on its own object, children included, because a hit is told apart
    // by the tag of the object that holds the collider.
    for (Collider* c : z->GetComponentsInChildren<Collider>(true)) {
      EXPECT_TRUE(c->gameObject()->tag() == "Zombie" || c->gameObject()->tag() == "Armour") << c->name();
    }
  }
}

TEST_F(ZombieTemplatesTest, HealthPoolsAndArmourFollowTheKind) {
  struct Case {
    const char* name;
    float pool;
    bool shield;
    bool flag;
  };
  // The screen door zombie has the same pool of 50 as the plain one: the door takes its damage
  // separately and adds nothing to the pool of its bearer. The cone, in contrast, shows up in the
  // pool itself, as 110.
  for (const Case c : {Case{"Zombie", 50, false, false}, Case{"ConeZombie", 110, false, false},
                       Case{"ScreenDoorZombie", 50, true, false}, Case{"FlagZombie", 60, false, true},
                       Case{"GremletZombie", 20, false, false}}) {
    GameObject* z = Make(c.name);
    // The pool is read after one frame, when the components have had their start.
    StepFrames(1);
    auto* health = z->GetComponent<ZombieHealth>();
    EXPECT_EQ(health->currentHealth, c.pool) << c.name;
    EXPECT_EQ(z->GetComponentInChildren<ScreenDoorScript>(true) != nullptr, c.shield) << c.name;
    EXPECT_EQ(health->isHaveFlag, c.flag) << c.name;
  }
}

TEST_F(ZombieTemplatesTest, ConeStagesShowDifferentLooks) {
  GameObject* z = Make("ConeZombie");
  StepFrames(1);
  auto* health = z->GetComponent<ZombieHealth>();
  // Gives the lowest index whose look is switched on, or -1 when no headgear shows.
  auto active = [&] {
    for (size_t i = 0; i < health->hatStats.size(); ++i) if (health->hatStats[i]->activeSelf()) return static_cast<int>(i);
    return -1;
  };
  // The untouched cone is the look at index 2. A hit of 40 against the pool of 110 brings up index
  // 0, so a higher index does not mean more damage.
  EXPECT_EQ(active(), 2);
  const Color intact = health->hatStats[2]->GetComponent<MeshRenderer>()->color;
  health->TakeDamage(40.0f, Vector3::zero(), -1);
  EXPECT_EQ(active(), 0);
  // A different index is not enough: the colour must change as well, or the player would see no
  // difference between the stages.
  EXPECT_FALSE(health->hatStats[0]->GetComponent<MeshRenderer>()->color == intact);
}

TEST_F(ZombieTemplatesTest, ABrokenScreenDoorLeavesThePlainZombiesAnimations) {
  GameObject* z = Make("ScreenDoorZombie");
  StepFrames(1);
  auto* door = z->GetComponentInChildren<ScreenDoorScript>();
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(door->gameObject()->tag(), "Armour");
  auto* animator = z->GetComponent<Animator>();
  EXPECT_NE(animator->runtimeAnimatorController()->name, "Zombie");
  // 200 is enough to break the door in one blow. No frame is stepped before the next check, so the
  // controller has to be swapped inside the call.
  door->TakeDamage(200.0f);
  EXPECT_EQ(animator->runtimeAnimatorController()->name, "Zombie");
}

// Runs the whole chain without a scripted shortcut: the zombie walks 8 units over the nav mesh,
// its attack clip raises the hit, and the garden double adds up the damage.
TEST_F(ZombieTemplatesTest, TheRealAttackClipLandsItsHitAndTheDeathRemovesTheZombie) {
  BuildFloor();
  GameObject* garden = world().CreateGameObject("Garden");
  garden->SetTag("Garden");
  garden->transform()->SetPosition({0, 0, 8});
  auto* target = garden->AddComponent<GardenDouble>();
  GameObject* z = Make("Zombie", {0, 0, 0});
  StepSeconds(8.0f);
  EXPECT_GE(target->taken, 20.0f) << "walked over and hit";
  // The handle turns false once the object is destroyed, while the raw pointer z would be left
  // dangling and must not be used after the long step below.
  Ref<GameObject> ref = z;
  // 50 is the full pool of the plain zombie, so this one hit kills it.
  z->GetComponent<ZombieHealth>()->TakeDamage(50.0f, Vector3::zero(), -1);
  const float takenAtDeath = target->taken;
  StepSeconds(6.2f);
  EXPECT_FALSE(ref);
  // With 20 taken at the time of death, up to 30 passes: one hit of 10 may still land, but a
  // second would show that the dead zombie goes on attacking.
  EXPECT_LE(target->taken, takenAtDeath + 10.0f) << "at most the swing already under way";
  // Exactly one entry: the death must not be traced again while the body waits to be removed.
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 1);
}

// Needs no world, since the loading functions take only a path or text and the log they report to.
class ZombieDataTest : public ::testing::Test {
 protected:
  Log log_;
};

TEST_F(ZombieDataTest, TheShippedFileGivesEverySlotItsKind) {
  const auto shipped = LoadZombieKinds(std::string(HW_CONTENT_DIR) + "/zombies/zombies.json", log_);
  const auto slots = ZombieSlots();
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(shipped.size(), slots.size());
  EXPECT_TRUE(log_.lines().empty());
  for (size_t i = 0; i < shipped.size(); ++i) {
    EXPECT_EQ(shipped[i].templateName, slots[i].templateName);
    EXPECT_FALSE(shipped[i].choice.empty()) << "every slot says why it is there";
  }
  // What makes each slot its kind comes from the file alone.
  EXPECT_TRUE(shipped[1].hat.has_value());
  EXPECT_TRUE(shipped[2].shield.has_value());
  EXPECT_TRUE(shipped[3].flag.has_value());
  EXPECT_TRUE(shipped[4].gremlet);
  for (size_t i : {0u, 1u, 2u, 3u}) EXPECT_FALSE(shipped[i].gremlet) << i;
}

// Each text goes through the parser with a log of its own. Whatever the text holds, five kinds
// come back, and a value that cannot be used is reported while its default stays.
TEST_F(ZombieDataTest, BadFilesAndValuesAreLoggedAndLeaveTheTypeDefaults) {
  struct Case {
    const char* name;
    const char* text;
    // Part of the expected error; an empty string means that nothing at all may be logged.
    const char* logged;
    // Health of slot 0 after parsing. 50 is the default, so it also stands in the cases that touch
    // another slot.
    float slot0Health;
  };
  const Case cases[] = {
      {"not json", "{ zombies: ", "not a zombie data file", 50},
      {"no list", "{\"zombies\": 3}", "not a zombie data file", 50},
      {"negative health", "{\"zombies\": [{\"slot\": 0, \"maxHealth\": -5}]}", "\"maxHealth\" must be", 50},
      {"text for a number", "{\"zombies\": [{\"slot\": 0, \"maxHealth\": \"lots\"}]}", "\"maxHealth\" must be", 50},
      {"slot out of range", "{\"zombies\": [{\"slot\": 7, \"maxHealth\": 80}]}", "slot 7 is not one of 0 to 4", 50},
      {"renamed template", "{\"zombies\": [{\"slot\": 0, \"template\": \"Bob\", \"maxHealth\": 70}]}", "is the template \"Zombie\"", 70},
      {"bad headgear", "{\"zombies\": [{\"slot\": 1, \"hat\": {\"stageHealth\": [1, 2]}}]}", "\"hat\" must be", 50},
      {"good value", "{\"zombies\": [{\"slot\": 0, \"maxHealth\": 65}]}", "", 65},
  };
  // A fault costs only the value it sits in. The renamed template is reported and the name stays
  // "Zombie", yet the health of 70 beside it is taken; the 80 meant for slot 7 lands nowhere, so
  // slot 0 keeps 50.
  for (const Case& c : cases) {
    Log log;
    const auto kinds = ParseZombieKinds(c.text, "test.json", log);
    ASSERT_EQ(kinds.size(), 5u) << c.name;
    EXPECT_EQ(kinds[0].maxHealth, c.slot0Health) << c.name;
    EXPECT_EQ(kinds[0].templateName, "Zombie") << c.name;
    if (*c.logged) EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << c.name;
    else EXPECT_TRUE(log.lines().empty()) << c.name;
  }
  // The loop looks at slot 0 only, so the bad headgear is parsed once more to look at slot 1. The
  // hat is dropped as a whole and not kept with half its stages.
  EXPECT_FALSE(ParseZombieKinds("{\"zombies\": [{\"slot\": 1, \"hat\": {\"stageHealth\": [1, 2]}}]}", "t", log_)[1].hat)
      << "a headgear that cannot be read is none";
}

// A file that cannot be opened is no reason to stop: the caller still gets all five slots and can
// index them as usual.
TEST_F(ZombieDataTest, AMissingFileIsLoggedAndTheSlotsKeepTheirTypeDefaults) {
  const auto kinds = LoadZombieKinds("/nonexistent/zombies.json", log_);
  EXPECT_EQ(kinds.size(), 5u);
  EXPECT_TRUE(log_.Contains(LogLevel::Error, "cannot read the zombie data file"));
}

}  // namespace
}  // namespace hw::test
