// The devouring hero alone: the bite's rate, the swallow from behind (not in
// the air), the hold and the wait before the next swallow, and the bone the
// back marker hangs on.
#include <gtest/gtest.h>

#include "game/heroes/devour/GulpetAttack.h"
#include "game/heroes/movement/PlayerController.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/abilities/AbilityTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Puts one hero with its attack at the origin and lets each test place zombies just ahead of it.
// The movement component stays disabled and serves as a record: the attack reads isGrounded from
// it and writes the hold and the speed factor to it.
class GulpetAttackTest : public WorldFixture {
 protected:
  void SetUp() override {
    AddGround(world());
    // The marker needs no parts: the tests look only at whether one exists.
    world().RegisterTemplate("Marker", [](GameObject&) {});
    GameObject* hero = Make("Gulpet");
    move_ = hero->AddComponent<PlayerController>();
    move_->SetEnabled(false);  // Held still: the test sets what it reports.
    move_->isGrounded = true;
    attack_ = hero->AddComponent<GulpetAttack>();
    attack_->attackPoint = Make("AttackPoint", hero->transform())->transform();
    // The point is 1.2 ahead of the hero and the zombies stand at 1.5, close enough to be reached.
    attack_->attackPoint->SetLocalPosition({0.0f, 1.0f, 1.2f});
    attack_->enemyLayer = kTestZombieMask;
    attack_->playerController = move_;
    attack_->backMarkerPrefab = "Marker";
  }
  /// A zombie of 1000 points just ahead, facing `forward` (+z: its back to the hero).
  ZombieRig ZombieAhead(Vector3 forward) {
    ZombieRig z = AddFindableZombie(world(), {0.0f, 0.0f, 1.5f}, forward);
    // Set before the zombie's first frame, since the tests count currentHealth down from 1000.
    // That is enough to outlast many bites of 25.
    z.health->maxHealth = 1000.0f;
    StepFrames(1);
    return z;
  }
  // Counts the swallows recorded in the match trace since the test began, so the tests compare
  // running totals.
  int Devoured() { return world().Local<MatchTrace>().Count("devour"); }

  PlayerController* move_ = nullptr;
  GulpetAttack* attack_ = nullptr;
};

TEST_F(GulpetAttackTest, HoldingBitesOnceASecondWhenNoZombieTurnsItsBack) {
  // Vector3::back() is -z, so this zombie looks at the hero and a bite is the attack left.
  ZombieRig z = ZombieAhead(Vector3::back());
  attack_->Down();
  StepSeconds(2.5f);
  EXPECT_FLOAT_EQ(z.health->currentHealth, 1000.0f - 3 * 25.0f) << "bites at 0, 1 and 2 s";
  EXPECT_FALSE(attack_->isCanSpineAttack) << "a zombie facing the hero is never marked";
  attack_->Up();
  // Long enough for two more bites, had the input still been held.
  StepSeconds(2.0f);
  EXPECT_FLOAT_EQ(z.health->currentHealth, 925.0f) << "no bite once the input is let go";
  EXPECT_EQ(Devoured(), 0);
}

TEST_F(GulpetAttackTest, AZombieWithItsBackTurnedIsSwallowedAtOnceWithNoBite) {
  ZombieRig z = ZombieAhead(Vector3::forward());
  // The marker is up before any input: being able to swallow depends on where the zombie stands
  // and faces.
  EXPECT_TRUE(attack_->isCanSpineAttack);
  EXPECT_TRUE(attack_->currentSpawnedMarker) << "marked on its back";
  attack_->Down();
  // The swallow is recorded and the hero held within one frame of the input, but the zombie's
  // death is checked a little later.
  StepFrames(1);
  EXPECT_EQ(Devoured(), 1);
  EXPECT_TRUE(attack_->isEatingNow);
  EXPECT_FALSE(move_->isCanMove) << "held in place";
  EXPECT_FLOAT_EQ(move_->moveSpeedMultipiller, attack_->moveSpeedMultipiller);
  EXPECT_FALSE(attack_->currentSpawnedMarker);
  StepSeconds(0.3f);
  EXPECT_FALSE(z.health->isAlive) << "eaten";
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 1);
  // Death does not go through the damage count: the zombie is no longer alive yet its health is
  // still full.
  EXPECT_FLOAT_EQ(z.health->currentHealth, 1000.0f) << "swallowed, not bitten";
  // Brings the time since the swallow to just over 2.6 s, past the 2.5 s hold.
  StepSeconds(2.3f);
  EXPECT_TRUE(move_->isCanMove) << "free again after 2.5 s";
}

TEST_F(GulpetAttackTest, TheNextSwallowWaitsForTheChewAndNoSwallowStartsInTheAir) {
  ZombieAhead(Vector3::forward());
  // The input is never let go in this test, so each later swallow starts by itself as soon as it
  // is allowed.
  attack_->Down();
  StepFrames(1);
  ASSERT_EQ(Devoured(), 1);
  StepSeconds(1.0f);
  ZombieRig second = ZombieAhead(Vector3::forward());
  // 1 + 5.3 s puts the clock at about 6.3 s, short of the 6.5 s wait. The next 0.3 s carries it
  // past.
  StepSeconds(5.3f);
  EXPECT_EQ(Devoured(), 1) << "still chewing at 6.3 s";
  StepSeconds(0.3f);
  EXPECT_EQ(Devoured(), 2) << "free to swallow after 5 + 1.5 s";
  EXPECT_FLOAT_EQ(move_->moveSpeedMultipiller, attack_->moveSpeedMultipiller);

  // Airborne: the marker stays up and nothing is swallowed until the hero lands.
  StepSeconds(7.0f);
  // Has to come before the third zombie is placed: with the input held and the wait over, a
  // grounded hero would swallow it at once.
  move_->isGrounded = false;
  ZombieRig third = ZombieAhead(Vector3::forward());
  StepSeconds(1.0f);
  EXPECT_EQ(Devoured(), 2);
  EXPECT_TRUE(attack_->currentSpawnedMarker);
  EXPECT_FLOAT_EQ(third.health->currentHealth, 1000.0f) << "no bite while a swallow is on offer";
  move_->isGrounded = true;
  StepFrames(1);
  EXPECT_EQ(Devoured(), 3);
}

TEST(SpineBoneTest, TheMarkerGoesOnTheFirstBoneContainingSpine1InAnyCaseThenSpineThenTheRoot) {
  struct Case {
    std::vector<std::string> bones;  ///< Children of the root, each a child of the one before.
    std::string expected;
  };
  // In the first case "Spine" comes earlier in the chain but loses to the later "SPINE1", so the
  // whole tree is searched for the better name first. "LowerSpine" shows that a part of the name
  // is enough, and with no match the root, "Zombie", is returned.
  const Case cases[] = {
      {{"Hips", "mixamorig:Spine", "mixamorig:SPINE1", "Spine2"}, "mixamorig:SPINE1"},
      {{"Hips", "Spine", "spine1_x"}, "spine1_x"},
      {{"Hips", "LowerSpine", "Neck"}, "LowerSpine"},
      {{"Hips", "Chest"}, "Zombie"},
  };
  for (const Case& c : cases) {
    auto w = MakeWorld();
    GameObject* root = w->CreateGameObject("Zombie");
    Transform* parent = root->transform();
    // Each bone becomes the parent of the next, so the names lie at growing depth and a search of
    // the root's direct children would not find them.
    for (const std::string& name : c.bones) parent = w->CreateGameObject(name, parent)->transform();
    Transform* bone = FindSpineBone(root->transform());
    ASSERT_NE(bone, nullptr);
    EXPECT_EQ(bone->gameObject()->name(), c.expected);
  }
}

}  // namespace
}  // namespace hw::test
