// Zombie health alone: how much damage kills, what a hit does on the way
// (taunt, arm, headgear), the reward by attacker, and the death to removal.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/common/MatchEvents.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ZombieActivator.h"
#include "game/zombies/ZombieHead.h"
#include "tests/game/zombies/ZombieTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class ZombieHealthTest : public WorldFixture {
 protected:
  // Steps one frame after building, so that the zombie's Start has run before a test hits it. A
  // test that needs a zombie before its Start calls BuildZombie itself.
  ZombieRig Zombie(ZombieSetup setup = {}) {
    ZombieRig rig = BuildZombie(world(), setup);
    StepFrames(1);
    return rig;
  }
  void Hit(ZombieRig& z, float damage, int dealer = 5) { z.health->TakeDamage(damage, z.root->transform()->position(), dealer); }
  // Counts from the creation of the world, so a test that kills several zombies in one world
  // compares with a count taken before.
  int Deaths() { return world().Local<MatchTrace>().Count("death"); }
};

TEST_F(ZombieHealthTest, DiesAtItsBaseHealthPlusItsHeadgear) {
  struct Case {
    bool hat;
    float kills;
  };
  // The base health is 50 and the hat adds 60. Each case first leaves exactly 1 health and then
  // takes it, so both sides of the limit are checked.
  for (const Case c : {Case{false, 50.0f}, Case{true, 110.0f}}) {
    ZombieSetup setup;
    setup.kind = ZombieKind::HealthOnly;
    setup.withHat = c.hat;
    ZombieRig z = Zombie(setup);
    const int before = Deaths();
    Hit(z, c.kills - 1.0f);
    EXPECT_TRUE(z.health->isAlive) << "hat " << c.hat;
    EXPECT_EQ(Deaths(), before);
    Hit(z, 1.0f);
    EXPECT_FALSE(z.health->isAlive) << "hat " << c.hat;
    EXPECT_EQ(Deaths(), before + 1);
  }
}

TEST_F(ZombieHealthTest, DamageAfterTheDeathWasDecidedChangesNothing) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = Zombie(setup);
  RewardLog rewards(world());
  Hit(z, 60.0f);
  // Read after the killing hit and not written as a number, so the test holds whether or not the
  // health is cut off at zero.
  const float health = z.health->currentHealth;
  // Three ways back into a finished death are tried: a hit in the same frame, a direct call of
  // Die, and a hit ten frames later. One death and one reward must remain.
  Hit(z, 10.0f);
  z.health->Die(5);
  StepFrames(10);
  Hit(z, 10.0f);
  EXPECT_EQ(z.health->currentHealth, health);
  EXPECT_EQ(Deaths(), 1);
  EXPECT_EQ(rewards.entries.size(), 1u);
}

TEST_F(ZombieHealthTest, RefusesDamageThatIsNotAFiniteNonNegativeNumber) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = Zombie(setup);
  // One kind of check is not enough for these three: NaN fails every comparison by order, and
  // infinity passes a test for negative values. The health must stay at exactly 50 after each.
  for (float bad : {-20.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    Hit(z, bad);
    EXPECT_EQ(z.health->currentHealth, 50.0f) << bad;
  }
  EXPECT_TRUE(log().Contains(LogLevel::Warning, "TakeDamage refused"));
}

TEST_F(ZombieHealthTest, OnlyTheFirstHitMayTauntAndOneInFourDoes) {
  BuildFloor(world());
  std::vector<ZombieRig> zombies;
  // The division is between integers, so the zombies stand in eight rows of ten, 3 apart.
  for (int i = 0; i < 80; ++i) zombies.push_back(BuildZombie(world(), {ZombieKind::Melee, {float(i % 10) * 3, 0, float(i / 10) * 3}}));
  StepFrames(2);
  // The log serves as the probe here: each roll writes one line. Whatever was logged while the
  // zombies started has to be cleared away first, or it would count as rolls.
  world().log().Clear();
  for (auto& z : zombies) Hit(z, 1.0f);
  const int rolls = static_cast<int>(log().lines().size());
  // A rolled 0 is the one that taunts, so this is the number of zombies that must be standing
  // still below.
  const int zeros = log().Count("0");
  for (auto& z : zombies) Hit(z, 1.0f);
  EXPECT_EQ(static_cast<int>(log().lines().size()), rolls) << "later hits never roll";
  StepSeconds(1.0f);
  int taunting = 0;
  for (auto& z : zombies) taunting += z.behaviour->isCanMove ? 0 : 1;
  EXPECT_EQ(rolls, 80);
  EXPECT_EQ(taunting, zeros);
  // One in four of 80 is 20. The wide bounds, 9 to 34, leave room for chance but would catch a
  // rule by which nearly all or nearly none taunt.
  EXPECT_GT(taunting, 8);
  EXPECT_LT(taunting, 35);
}

TEST_F(ZombieHealthTest, LosesItsArmOnceAtHalfItsBaseHealth) {
  struct Case {
    bool hasArm;
    int looseArms;
  };
  for (const Case c : {Case{true, 1}, Case{false, 0}}) {
    ZombieSetup setup;
    setup.kind = ZombieKind::HealthOnly;
    setup.withArm = c.hasArm;
    setup.withHat = true;  // the arm goes by base health, not by the pool with headgear
    ZombieRig z = Zombie(setup);
    // An arm lost in an earlier case may still lie in the same world, so only the difference
    // counts.
    const int before = CountNamed(world(), "LooseArm");
    // The pool with the hat is 110, so 84 leaves 26, just above half of the base 50. The next hit
    // reaches 25 and drops the arm; the two after it must not drop another.
    Hit(z, 60.0f + 24.0f);
    EXPECT_EQ(CountNamed(world(), "LooseArm"), before) << "above half of 50";
    Hit(z, 1.0f);
    Hit(z, 1.0f);
    Hit(z, 1.0f);
    EXPECT_EQ(CountNamed(world(), "LooseArm"), before + c.looseArms);
  }
}

TEST_F(ZombieHealthTest, HeadgearShowsItsStagesAndFallsOffAtDeath) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  setup.withHat = true;  // thresholds 100, 80, 60 on a pool of 110
  ZombieRig z = Zombie(setup);
  struct Step {
    float damage;
    int stage;
  };
  // The health runs 105, 95, 80, 75, 56, 46. At exactly 80 stage 1 still shows, and from 75 on
  // stage 0 stays for good, also below the last threshold of 60.
  for (const Step s : {Step{5, 2}, Step{10, 1}, Step{15, 1}, Step{5, 0}, Step{19, 0}, Step{10, 0}}) {
    Hit(z, s.damage);
    // Looks at all three stage objects, so that an old stage left visible beside the new one is
    // noticed too.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(z.hatStages[static_cast<size_t>(i)]->activeSelf(), i == s.stage)
          << "health " << z.health->currentHealth << " stage " << i;
    }
  }
  EXPECT_NE(z.health->hatPosition->parent(), nullptr);
  Hit(z, 100.0f);
  EXPECT_EQ(z.health->hatPosition->parent(), nullptr) << "knocked off";
  EXPECT_EQ(z.health->hatRigid.get(), nullptr);
  Ref<GameObject> hat = z.health->hatObject;
  ASSERT_TRUE(hat);
  // Checks at 2.9 s and at 3.1 s enclose the moment of removal.
  StepSeconds(2.9f);
  EXPECT_TRUE(hat);
  StepSeconds(0.2f);
  EXPECT_FALSE(hat) << "removed 3 s later";
}

TEST_F(ZombieHealthTest, KillRewardFollowsWhoHitLastAndSummonedZombiesPayNothing) {
  struct Case {
    const char* name;
    ZombieHealth::State state;
    bool summoned;
    bool withReward;
    int coins;
    const char* notice;
  };
  const Case cases[] = {
      {"potted", ZombieHealth::State::pottedPlant, false, true, 10, "Potted Plant Vanquish"},
      {"hero", ZombieHealth::State::playerPlant, false, true, 5, "Vanquished Zombie"},
      {"summoned", ZombieHealth::State::pottedPlant, true, true, 0, ""},
      {"no reward owner", ZombieHealth::State::playerPlant, false, false, 0, ""},
  };
  // Both listeners are attached once and serve all cases, so their lists have to be emptied
  // between zombies.
  RewardLog rewards(world());
  std::vector<MatchFact> facts;
  world().Local<MatchEvents>().ZombieDied.Add([&](const MatchFact& f) { facts.push_back(f); });
  for (const Case& c : cases) {
    ZombieSetup setup;
    setup.kind = ZombieKind::HealthOnly;
    setup.summoned = c.summoned;
    setup.withReward = c.withReward;
    ZombieRig z = Zombie(setup);
    rewards.entries.clear();
    // The mark must be set before the killing hit, because the reward is settled at the death. The
    // summoned case carries the potted plant's mark, worth 10 otherwise, and still pays 0.
    z.health->SetState(c.state);
    // The hit names dealer 9, so the -1 expected in the trace cannot simply have been passed
    // through.
    Hit(z, 50.0f, 9);
    // The trace keeps the deaths of earlier cases too, which is why the last entry is the one to
    // read.
    const auto deaths = world().Local<MatchTrace>().Named("death");
    ASSERT_FALSE(deaths.empty());
    EXPECT_EQ(deaths.back()["coins"], c.coins) << c.name;
    EXPECT_EQ(deaths.back()["notice"], c.notice) << c.name;
    EXPECT_EQ(deaths.back()["dealer"], -1) << c.name << ": alone nobody is credited";
    ASSERT_FALSE(facts.empty()) << c.name << ": every death is a match fact, paid or not";
    EXPECT_EQ(facts.back().kind, z.root->name()) << c.name;
    EXPECT_EQ(facts.back().coins, c.coins) << c.name;
    EXPECT_EQ(facts.back().notice, c.notice) << c.name;
    facts.clear();
    if (c.coins == 0) {
      EXPECT_TRUE(rewards.entries.empty()) << c.name;
    } else {
      ASSERT_EQ(rewards.entries.size(), 1u) << c.name;
      EXPECT_EQ(rewards.entries[0].coins, c.coins);
      EXPECT_EQ(rewards.entries[0].text, c.notice);
    }
  }
}

TEST_F(ZombieHealthTest, DeathStillsTheBodyRetagsItAndRemovesItAfterTheShrink) {
  BuildFloor(world());
  AddTarget(world(), "Garden", {0, 0, 20});
  ZombieRig z = Zombie();
  // Gives the zombie time to get moving towards the garden, so that standing still after the death
  // means something.
  StepSeconds(0.5f);
  Hit(z, 50.0f);
  EXPECT_FALSE(z.behaviour->enabled());
  EXPECT_FALSE(z.root->GetComponent<NavMeshAgent>()->enabled());
  EXPECT_EQ(z.root->tag(), "Untagged");
  EXPECT_EQ(z.root->layer(), Layers::DeadZombie);
  EXPECT_EQ(z.health->hipsForDieScale->gameObject()->layer(), Layers::DeadZombie);
  const Vector3 still = z.root->transform()->position();
  // Another component switches the behaviour on again: the corpse keeps still.
  z.behaviour->SetEnabled(true);
  // Counted from the death, the body has full size at 4.6 s, is shrinking at 5.2 s, is at zero but
  // still present at 5.7 s, and is gone by 6.1 s.
  StepSeconds(4.6f);
  EXPECT_FALSE(z.behaviour->enabled());
  EXPECT_EQ(z.root->transform()->position(), still);
  EXPECT_EQ(z.health->hipsForDieScale->localScale(), Vector3::one());
  StepSeconds(0.6f);
  EXPECT_LT(z.health->hipsForDieScale->localScale().x, 1.0f) << "shrinking";
  StepSeconds(0.5f);
  EXPECT_EQ(z.health->hipsForDieScale->localScale(), Vector3::zero());
  EXPECT_TRUE(z.root->IsAlive());
  Ref<GameObject> root = z.root;
  StepSeconds(0.4f);
  EXPECT_FALSE(root) << "removed 0.33 s after the shrink";
}

TEST_F(ZombieHealthTest, ShieldTakesTheHitsUntilItBreaksThenTheBodyDoes) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = Zombie(setup);
  GameObject* door = world().CreateGameObject("ScreenDoor", z.root->transform());
  door->SetTag("Armour");
  auto* shield = door->AddComponent<ScreenDoorScript>();
  // The first two values are the limits of the stages and the third is the full strength. They
  // must be set before the first frame, after which the current strength is expected to be 100.
  shield->armourStatsHP = {60.0f, 30.0f, 100.0f};
  for (int i = 0; i < 3; ++i) shield->armourStats.push_back(world().CreateGameObject("Door" + std::to_string(i), door->transform()));
  StepFrames(1);
  EXPECT_EQ(shield->currentArmourHP, 100.0f);
  // 100 less 45 is 55, below the first limit of 60 and above the second of 30, hence stage 1.
  shield->TakeDamage(45.0f);
  EXPECT_EQ(shield->stage(), 1);
  EXPECT_TRUE(shield->armourStats[1]->activeSelf());
  EXPECT_EQ(z.health->currentHealth, 50.0f) << "the body is untouched";
  // This takes the remaining 55 and more. The hit after it meets a shield that is already broken
  // and must neither fail nor reach the body.
  shield->TakeDamage(60.0f);
  shield->TakeDamage(10.0f);
  EXPECT_TRUE(shield->isBroken());
  // The broken shield is looked for only after another frame, when its removal has taken effect.
  StepFrames(1);
  EXPECT_EQ(z.root->GetComponentInChildren<ScreenDoorScript>(true), nullptr) << "removed";
  Hit(z, 20.0f);
  EXPECT_EQ(z.health->currentHealth, 30.0f);
}

TEST_F(ZombieHealthTest, AloneOnlyAHerosKillOfTheExplodingZombiePlaysTheDeathSound) {
  GameObject* manager = world().CreateGameObject("ShambletZombieSpawnManager");
  auto* sound = manager->AddComponent<AudioSource>();
  // Otherwise the source could start by itself and isPlaying would say nothing about the death.
  sound->playOnAwake = false;
  sound->clip = world().Local<AudioClipLibrary>().Add("ZombieDeath", 1.0f);
  struct Case {
    bool gremlet;
    ZombieHealth::State by;
    bool heard;
  };
  // An ordinary zombie is heard when a potted plant kills it and silent when a hero does; the
  // exploding one is heard for the hero's kill.
  for (const Case c : {Case{true, ZombieHealth::State::playerPlant, true}, Case{false, ZombieHealth::State::playerPlant, false},
                       Case{false, ZombieHealth::State::pottedPlant, true}}) {
    // The clip lasts 1 s and only a frame passes between cases, so the sound of the last zombie
    // would still be playing.
    sound->Stop();
    ZombieSetup setup;
    setup.kind = ZombieKind::HealthOnly;
    ZombieRig z = Zombie(setup);
    // Only the flag is set, on a zombie built with health alone, so no wind-up or blast takes
    // part.
    z.health->isGremlet = c.gremlet;
    z.health->SetState(c.by);
    Hit(z, 50.0f);
    EXPECT_EQ(sound->isPlaying(), c.heard) << "gremlet " << c.gremlet << " potted " << (c.by == ZombieHealth::State::pottedPlant);
  }
}

TEST_F(ZombieHealthTest, AnEatenZombieIsPulledInFrontOfTheHeroAndDiesThere) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = Zombie(setup);
  GameObject* hero = world().CreateGameObject("Hero");
  hero->transform()->SetPosition({10, 0, 0});
  // Turning by 90 degrees about the upright axis points the hero along +x. The zombie is therefore
  // expected 3 in front of x = 10, at 13.
  hero->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  z.health->StartBeingEaten(hero->transform(), 4);
  StepFrames(8);
  EXPECT_LT(Vector3::Distance(z.root->transform()->position(), {13, 0, 0}), 0.001f);
  EXPECT_TRUE(z.health->isDying());
  const auto deaths = world().Local<MatchTrace>().Named("death");
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_EQ(deaths[0]["dealer"], 4);
}

TEST_F(ZombieHealthTest, ADetachedPartIsRemovedThreeSecondsAfterItFellOff) {
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = Zombie(setup);
  GameObject* part = world().CreateGameObject("Holder", z.root->transform());
  part->AddComponent<ZombieHead>();
  Ref<GameObject> ref = part;
  // Longer than the three seconds a loose part is given, which proves that the time runs from the
  // detaching and not from the creation.
  StepSeconds(4.0f);
  EXPECT_TRUE(ref) << "still attached";
  part->transform()->SetParent(nullptr);
  StepSeconds(2.9f);
  EXPECT_TRUE(ref);
  StepSeconds(0.2f);
  EXPECT_FALSE(ref);
}

// A value equal to a threshold keeps the higher stage: 100 gives 2 and 99 gives 1, 80 gives 1 and
// 79 gives 0. Below the last threshold the current stage is returned unchanged, so health 10 with
// current stage 1 stays at 1.
TEST(ZombieHealthRules, HeadgearStageByThresholds) {
  const std::array<float, 3> t{100.0f, 80.0f, 60.0f};
  struct Case {
    float health;
    int current;
    int stage;
  };
  for (const Case c : {Case{110, 2, 2}, Case{100, 2, 2}, Case{99, 2, 1}, Case{80, 2, 1}, Case{79, 1, 0},
                       Case{60, 1, 0}, Case{59, 0, 0}, Case{10, 1, 1}}) {
    EXPECT_EQ(HatStageFor(c.health, t, c.current), c.stage) << c.health;
  }
}

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

TEST_F(ZombieHealthTest, AZombieKilledBeforeItsFirstStartStillLeavesTheWaveCount) {
  auto* director = world().CreateGameObject("SpawnZombies")->AddComponent<ShambletZombieSpawn>();
  ZombieSetup setup;
  setup.kind = ZombieKind::HealthOnly;
  ZombieRig z = BuildZombie(world(), setup);  // no frame yet: its Start has not run
  // Set by hand, so the expected 2 comes from this one death alone. The count must go down
  // although the zombie was killed before it could start.
  director->zombieOnSceneCount = 3;
  Hit(z, 1000.0f);
  StepFrames(2);
  EXPECT_FALSE(z.health->isAlive);
  EXPECT_EQ(director->zombieOnSceneCount, 2);
}

}  // namespace
}  // namespace hw::test
