// The potted plants' attacks alone: targeting and the aim test, the pea
// shooter's pace and double shot, the melee swing that strikes one zombie of
// two, the blast mushroom that blasts though its target walked off and then
// regrows, the freezing blast's recharge, the beam that passes walls and hurts
// every zombie on its line once, and the fume.
#include <gtest/gtest.h>

#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Physics.h"
#include "game/plants/Dreadcap.h"
#include "game/plants/Glintsprout.h"
#include "game/plants/Pipwick.h"
#include "game/plants/PlantAttackController.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/RimecapScript.h"
#include "game/plants/ThwackleafMelee.h"
#include "game/plants/VaporcapShootScript.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/plants/PlantTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Fixture for attacks run in a single offline world. The tests read attacks back from the match
// trace, so they measure what the plant really did rather than what its script meant to do.
class PlantAttacksTest : public WorldFixture {
 protected:
  // Counts attacks of whichever kind the plant has: a melee swing is traced under the same event
  // name as a pea.
  int Shots() { return world().Local<MatchTrace>().Count("plant_attack"); }
  // Times of the traced attacks in the order they were recorded. Tests compare differences between
  // entries, so the delay before the first shot does not matter.
  std::vector<float> ShotTimes() {
    std::vector<float> t;
    for (const auto& e : world().Local<MatchTrace>().Named("plant_attack")) t.push_back(e["t"].get<float>());
    return t;
  }
};

TEST_F(PlantAttacksTest, ThePlantPicksTheBestScoredVisibleZombieAndKeepsIt) {
  PlantRig plant = BuildPlant(world(), {});
  ZombieRig ahead = BuildTargetZombie(world(), {0, 0, 14});
  // 90 degrees off but 1 m away, so it scores 0 for angle and 0.65 * 14/15 = 0.607 for distance.
  // The zombie ahead gets 0.35 + 0.65 * 1/15 = 0.393.
  ZombieRig side = BuildTargetZombie(world(), {1, 0, 0});
  StepFrames(2);
  EXPECT_EQ(plant.behaviour->CurrentTarget(), side.root->transform()) << "0.607 beats 0.393";
  side.root->transform()->SetPosition({0, 0, 30});
  StepSeconds(0.2f);
  EXPECT_EQ(plant.behaviour->CurrentTarget(), ahead.root->transform()) << "a target out of range is dropped";
  // With the angle taken from +z, about 72 degrees and 3.16 m give roughly 0.07 + 0.51 = 0.58.
  // That beats the held target's 0.393, so keeping the old one proves that a valid target is not
  // scored again.
  BuildTargetZombie(world(), {3, 0, 1});
  StepSeconds(0.5f);
  EXPECT_EQ(plant.behaviour->CurrentTarget(), ahead.root->transform()) << "a valid target is kept over a better one";
  // The wall spans z 6.75 to 7.25, between the plant and the zombie at 14 m. The zombie at (3, 0,
  // 1) stays in view, so the check only demands that the hidden one is let go.
  BuildWall(world(), {0, 0.5f, 7}, {4, 4, 0.5f});
  StepSeconds(0.2f);
  EXPECT_NE(plant.behaviour->CurrentTarget(), ahead.root->transform()) << "a wall hides it";
}

TEST_F(PlantAttacksTest, ThePeaShooterFiresEveryFireRateAndTheDoubleShotTwiceAQuarterApart) {
  struct Case {
    bool twinshot;
    int shotsIn3s;
  } cases[] = {{false, 2}, {true, 4}};
  for (const Case& c : cases) {
    // A fresh world for each case empties the trace; otherwise the second case would count the
    // first one's shots too.
    world_ = MakeWorld();
    BuildPlant(world(), {.twinshot = c.twinshot});
    // The huge health keeps the target alive for the whole run, so no shot is lost for want of a
    // target.
    BuildTargetZombie(world(), {0, 0, 8}, 1e6f);
    // Stops just short of a third volley 3.0 s after the first. A single shooter fires at 0 and
    // 1.5 s, a double one at 0, 0.25, 1.5 and 1.75 s, counted from its first shot.
    StepSeconds(2.9f);
    const auto t = ShotTimes();
    // Has to be an ASSERT: the lines below index into the list and would read past its end if
    // shots were missing.
    ASSERT_EQ(static_cast<int>(t.size()), c.shotsIn3s) << (c.twinshot ? "double shot" : "single");
    if (c.twinshot) {
      EXPECT_NEAR(t[1] - t[0], 0.25f, 0.02f);
      EXPECT_NEAR(t[2] - t[0], 1.5f, 0.02f);
    } else {
      EXPECT_NEAR(t[1] - t[0], 1.5f, 0.02f);
    }
  }
}

TEST_F(PlantAttacksTest, ThePeaHurtsTheZombieItIsAimedAt) {
  BuildPlant(world(), {});
  ZombieRig zombie = BuildTargetZombie(world(), {0, 0, 6}, 1000.0f);
  StepSeconds(1.0f);
  EXPECT_LT(zombie.health->currentHealth, 1000.0f);
}

TEST_F(PlantAttacksTest, NoShotOutsideTheAimCone) {
  PlantRig plant = BuildPlant(world(), {});
  plant.behaviour->horizontalPivot.reset();  // The head cannot turn to bring the muzzle round.
  BuildTargetZombie(world(), {8, 0, 8}, 1e6f);  // 45 degrees off the muzzle.
  StepSeconds(2.0f);
  // Shows that the plant did pick the zombie, about 11.3 m away, so the missing shots come from
  // the aim test and not from an empty target.
  EXPECT_TRUE(plant.behaviour->HasValidTarget());
  EXPECT_EQ(Shots(), 0);
}

TEST_F(PlantAttacksTest, TheMeleeSwingStrikesOneZombieOfTwo) {
  BuildPlant(world(), {.attack = PlantAttackType::Thwackleaf});
  ZombieRig a = BuildTargetZombie(world(), {1, 0, 1}, 500.0f);
  ZombieRig b = BuildTargetZombie(world(), {-1, 0, 1.5f}, 500.0f);
  StepSeconds(1.0f);
  // Either zombie may be the one struck, so the losses are added up. One strike costs 75; a swing
  // that hit both would make it 150.
  const float lost = (500.0f - a.health->currentHealth) + (500.0f - b.health->currentHealth);
  EXPECT_FLOAT_EQ(lost, 75.0f);
  // A single swing in this second, so the 75 above is the damage of one strike and not the sum of
  // several.
  EXPECT_EQ(Shots(), 1);
}

TEST_F(PlantAttacksTest, TheBlastMushroomBlastsThoughItsTargetWalkedOffThenRegrows) {
  PlantRig plant = BuildPlant(world(), {.attack = PlantAttackType::Dreadcap});
  auto* mushroom = plant.root->GetComponent<Dreadcap>();
  ZombieRig walker = BuildTargetZombie(world(), {0, 0, 6}, 1000.0f);
  ZombieRig stayer = BuildTargetZombie(world(), {2, 0, 0}, 1000.0f);
  // Enough frames to find a target and enter the wind-up, far short of the 1.0 s at which its clip
  // calls the blast.
  StepFrames(3);
  ASSERT_TRUE(mushroom->isAlreadyAttack) << "the wind-up started";
  // The blast radius is 7 m, so moving the walker from 6 m to 12 m takes it out of reach, while
  // the other zombie stays 2 m away.
  walker.root->transform()->SetPosition({0, 0, 12});
  StepSeconds(1.2f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("explosion"), 1) << "it blasts at the wind-up's end";
  EXPECT_FLOAT_EQ(stayer.health->currentHealth, 900.0f);
  EXPECT_FLOAT_EQ(walker.health->currentHealth, 1000.0f) << "the walker was out of the blast";
  EXPECT_TRUE(mushroom->isRecharging);
  // Back within reach, so during the recharge it is the timer that holds the mushroom back and not
  // a lack of zombies.
  walker.root->transform()->SetPosition({0, 0, 3});
  // The blast came roughly 0.2 s before this step, so about 14.7 s of the 15 s have passed here
  // and about 15.5 s after the next step.
  StepSeconds(14.5f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("explosion"), 1) << "no second wind-up during the 15 s";
  EXPECT_TRUE(mushroom->isRecharging);
  StepSeconds(0.8f);
  EXPECT_FALSE(mushroom->isRecharging);
  EXPECT_TRUE(mushroom->isAlreadyAttack) << "regrown, it winds up again at once";
  // The new wind-up lasts 1.0 s from the end of the recharge, so the second blast falls inside
  // this step.
  StepSeconds(1.5f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("explosion"), 2);
}

TEST_F(PlantAttacksTest, TheFreezingMushroomRechargesAfterItsBlast) {
  PlantRig plant = BuildPlant(world(), {.attack = PlantAttackType::Rimecap});
  BuildTargetZombie(world(), {0, 0, 4}, 1000.0f);
  StepFrames(3);
  auto* mushroom = plant.root->GetComponent<RimecapScript>();
  // Already recharging after three frames: this mushroom blasts on finding a target, without the
  // wind-up the other one has.
  EXPECT_TRUE(mushroom->isRecharging);
  EXPECT_EQ(world().Local<MatchTrace>().Named("explosion")[0]["kind"], "ice");
  // 14.9 s and then 0.3 s more straddle the 15 s recharge. The zombie outlives the blast's 50
  // damage, so a target is there when the time is up.
  StepSeconds(14.9f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("explosion"), 1);
  StepSeconds(0.3f);
  EXPECT_EQ(world().Local<MatchTrace>().Count("explosion"), 2);
}

TEST_F(PlantAttacksTest, TheBeamPassesWallsAndHurtsEveryZombieOnItsLineOnce) {
  PlantRig plant = BuildPlant(world(), {.attack = PlantAttackType::Glintsprout});
  auto* beam = plant.root->GetComponent<Glintsprout>();
  ZombieRig first = BuildTargetZombie(world(), {0, 0, 5}, 1000.0f);
  BuildWall(world(), {0, 0, 10}, {3, 3, 0.5f});
  ZombieRig behindWall = BuildTargetZombie(world(), {0, 0, 20}, 1000.0f);
  GameObject* arm = world().CreateGameObject("Arm", behindWall.root->transform());
  arm->AddComponent<SphereCollider>()->radius = 0.3f;  // a second collider of the same zombie on the line
  ZombieRig beyond = BuildTargetZombie(world(), {0, 0, 55}, 1000.0f);
  ZombieRig aside = BuildTargetZombie(world(), {6, 0, 20}, 1000.0f);
  StepFrames(2);
  // Called directly, so the result does not hang on the animation's timing. The return value
  // counts zombies hurt, not colliders touched: two here, each down by 20.
  EXPECT_EQ(beam->ExecuteLaserDamage(), 2);
  EXPECT_FLOAT_EQ(first.health->currentHealth, 980.0f);
  EXPECT_FLOAT_EQ(behindWall.health->currentHealth, 980.0f);
  EXPECT_FLOAT_EQ(beyond.health->currentHealth, 1000.0f) << "past 50 m";
  EXPECT_FLOAT_EQ(aside.health->currentHealth, 1000.0f);
}

TEST_F(PlantAttacksTest, TheFumeTouchesTheZombiesInItsConeWhileItFlows) {
  PlantRig plant = BuildPlant(world(), {.attack = PlantAttackType::Vaporcap});
  auto* fume = plant.root->GetComponent<VaporcapShootScript>();
  GameObject* jet = world().CreateGameObject("Fume", plant.firePoint);
  auto* particles = jet->AddComponent<ParticleSystem>();
  // Keeps the fume still until the plant's own script starts it; otherwise it would flow from the
  // moment it was made.
  particles->main.playOnAwake = false;
  auto* carrier = jet->AddComponent<PeaProjectile>();
  carrier->isFumeDamage = true;
  carrier->damage = 4.0f;
  // The kit builds the plant without a fume jet, so the particles and the damage carrier are
  // handed to the script here.
  fume->myParticles = particles;
  fume->fumeCarrier = carrier;
  ZombieRig inCone = BuildTargetZombie(world(), {0, 0, 4}, 1000.0f);
  // Straight behind and in range, yet it scores only 0.65 * 12/15 = 0.52 against about 0.83 for
  // the one in front, so the plant faces the front zombie.
  ZombieRig behind = BuildTargetZombie(world(), {0, 0, -3}, 1000.0f);
  StepSeconds(1.0f);
  EXPECT_LT(inCone.health->currentHealth, 1000.0f);
  EXPECT_FLOAT_EQ(behind.health->currentHealth, 1000.0f);
  StepSeconds(1.0f);
  // Read directly before the stop, so a touch that came after it would show as a difference.
  const float after = inCone.health->currentHealth;
  fume->StopParticles();
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(inCone.health->currentHealth, after) << "no touches once the fume stops";
}

}  // namespace
}  // namespace hw::test
