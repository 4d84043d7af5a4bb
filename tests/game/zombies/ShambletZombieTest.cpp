// Zombie behaviour alone: what it picks, how fast it goes, when it attacks,
// when a hit lands, the exploding zombie, and turning from a dead garden.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ZombieTargeting.h"
#include "engine/anim/Animator.h"
#include "tests/game/zombies/ZombieTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Each case gets a fresh world with the targets on the x axis and the chooser at the origin, so x
// is the distance itself.
TEST(ZombieTargetChoice, NearestWithinEachKindsLimitAndTheEarlierKindWinsATie) {
  struct Placed {
    const char* tag;
    float x;
  };
  struct Case {
    const char* name;
    std::vector<Placed> placed;
    const char* chosen;  ///< Tag of the choice; empty for none.
  };
  // The cases fix the limits as inclusive: 45 for plants and heroes, 40 for walls, while a garden
  // is still chosen at 500. In both tie cases the expected winner is added second, so the order of
  // creation cannot be what decides it.
  const std::vector<Case> cases = {
      {"plant within 45 beats a farther garden", {{"Garden", 50}, {"Plant", 44}}, "Plant"},
      {"plant at 46 is not seen", {{"Garden", 500}, {"Plant", 46}}, "Garden"},
      {"plant exactly at 45 is seen", {{"Garden", 50}, {"Plant", 45}}, "Plant"},
      {"garden wins a tie with a hero", {{"Player", 30}, {"Garden", 30}}, "Garden"},
      {"hero wins a tie with a wall", {{"Bulwix", 20}, {"Player", 20}}, "Player"},
      {"wall at 40 is seen, at 40.5 not", {{"Bulwix", 40}, {"Garden", 41}}, "Bulwix"},
      {"wall beyond its limit", {{"Bulwix", 40.5f}, {"Garden", 41}}, "Garden"},
      {"hero beyond 45 with nothing else", {{"Player", 45.5f}}, ""},
      {"nothing at all", {}, ""},
  };
  for (const Case& c : cases) {
    auto w = MakeWorld();
    for (const Placed& p : c.placed) AddTarget(*w, p.tag, {p.x, 0, 0});
    GameObject* choice = ChooseZombieTarget(*w, Vector3::zero(), ZombieViewLimits{});
    EXPECT_EQ(choice ? choice->tag() : std::string(), c.chosen) << c.name;
  }
}

// The expected plant is neither the nearest target nor the first one added. The wall at 1 is
// passed over altogether, the hero added earlier gives way to a plant, and of the two plants the
// one added first wins although it stands at 800 and the other at 2.
TEST(ZombieTargetChoice, LastResortTakesTheFirstGardenPlantOrHeroInSceneOrder) {
  auto w = MakeWorld();
  AddTarget(*w, "Bulwix", {1, 0, 0});
  AddTarget(*w, "Player", {900, 0, 0}, "FarHero");
  AddTarget(*w, "Plant", {800, 0, 0}, "FirstPlant");
  AddTarget(*w, "Plant", {2, 0, 0}, "NearPlant");
  EXPECT_EQ(AnyZombieTarget(*w)->name(), "FirstPlant");
}

// The condition is checked before each step, so nothing is stepped if it already holds, and once
// more at the end, so a condition met by the last frame still counts. It therefore runs twice on
// success and must have no side effects. The default of 300 frames is 5 s at 60 frames a second.
bool StepUntil(World& w, const std::function<bool()>& done, int maxFrames = 300) {
  for (int f = 0; f < maxFrames && !done(); ++f) w.Step(kFrame);
  return done();
}

class ShambletZombieTest : public WorldFixture {
 protected:
  // This floor is for the fixture's own world only; tests that call MakeWorld for each case have
  // to build theirs.
  void SetUp() override { BuildFloor(world()); }
  NavMeshAgent* AgentOf(const ZombieRig& z) { return z.root->GetComponent<NavMeshAgent>(); }
};

// The limit of 45 belongs to the run: at 45.0 the speed is 2.0, at 45.1 it drops to 0.5, which is
// 2.0 times the walking multiplier of 0.25. The exploding kind keeps 2.0 on the far side of the
// limit.
TEST_F(ShambletZombieTest, RunsWithin45UnitsAndWalksBeyondExceptTheExplodingZombie) {
  struct Case {
    ZombieKind kind;
    float distance;
    float speed;
  };
  for (const Case c : {Case{ZombieKind::Melee, 45.0f, 2.0f}, Case{ZombieKind::Melee, 45.1f, 0.5f},
                       Case{ZombieKind::Gremlet, 45.1f, 2.0f}}) {
    auto w = MakeWorld();
    BuildFloor(*w);
    HitRecorder* garden = AddTarget(*w, "Garden", {0, 0, 0});
    ZombieRig z = BuildZombie(*w, {c.kind, {0, 0, 0}});
    // These frames have to come before the distance is measured. The cases lie only 0.1 apart, so
    // a small shift of the root afterwards could move one across the limit.
    w->StepFrames(2, kFrame);
    // Exactly `distance` from where the agent stands on the mesh.
    garden->transform()->SetPosition(z.root->transform()->position() + Vector3(c.distance, 0, 0));
    // Called directly, so that the speed is judged for the garden's new place and not for a choice
    // made during the two frames above.
    z.behaviour->ChooseTarget();
    EXPECT_EQ(z.behaviour->target.get(), garden->gameObject());
    EXPECT_FLOAT_EQ(z.root->GetComponent<NavMeshAgent>()->speed, c.speed) << c.distance;
  }
}

TEST_F(ShambletZombieTest, AttacksAtMostOncePerCooldownFromThePreviousAttackStart) {
  struct Case {
    float behaviourCooldown;
    float windUp;
    int attacksIn6s;
  };
  // With a short behaviour cooldown the wind-up paces the attacks (a new one only
  // after the last has ended); with a long one the cooldown does.
  for (const Case c : {Case{2.0f, 1.0f, 2}, Case{0.2f, 1.0f, 6}}) {
    auto w = MakeWorld();
    BuildFloor(*w);
    AddTarget(*w, "Garden", {0, 0, 1.0f});
    ZombieRig z = BuildZombie(*w, {ZombieKind::Melee, {0, 0, 0}});
    z.behaviour->attackCooldown = c.behaviourCooldown;
    z.attack->attackCooldown = c.windUp;
    std::vector<float> starts;
    // Read before the first frame, so the initial value is not counted as an attack. From here on
    // a start is recognised purely by a change of lastAttackTime.
    float last = z.attack->lastAttackTime;
    for (int f = 0; f < 360; ++f) {
      w->Step(kFrame);
      if (z.attack->lastAttackTime != last) {
        last = z.attack->lastAttackTime;
        starts.push_back(last);
      }
    }
    EXPECT_EQ(static_cast<int>(starts.size()), c.attacksIn6s) << c.behaviourCooldown;
    for (size_t i = 1; i < starts.size(); ++i) {
      // The longer of the two times must pass between starts: 2.0 in the first case, 1.0 in the
      // second. The 0.001 only absorbs float rounding.
      EXPECT_GT(starts[i] - starts[i - 1], std::max(c.behaviourCooldown, c.windUp) - 0.001f);
    }
  }
}

TEST_F(ShambletZombieTest, AHitLandsOnlyIfTheTargetIsStillInRangeAtTheHitFrame) {
  HitRecorder* garden = AddTarget(world(), "Garden", {0, 0, 1.0f});
  ZombieRig z = BuildZombie(world(), {ZombieKind::Melee, {0, 0, 0}});
  ASSERT_TRUE(StepUntil(world(), [&] { return z.attack->isAttacking; }));
  // The extra 0.1 s carries the world past the hit frame, so the one hit has landed before it is
  // counted.
  StepSeconds(kHitFrame + 0.1f);
  ASSERT_EQ(garden->hits.size(), 1u);
  EXPECT_EQ(garden->hits[0].damage, 10.0f);
  EXPECT_EQ(garden->hits[0].dealer, -1);
  // The first attack must be seen to end. Without this wait the next one would return at once on
  // the attack that is still running.
  ASSERT_TRUE(StepUntil(world(), [&] { return !z.attack->isAttacking; }));
  ASSERT_TRUE(StepUntil(world(), [&] { return z.attack->isAttacking; })) << "the second attack";
  // Moved only after the second attack has begun. The start was thus within range at 1.0, and only
  // a check at the hit frame itself can keep the damage from a target at 1.6.
  garden->transform()->SetPosition({0, 0, 1.6f});
  StepSeconds(kHitFrame + 0.1f);
  EXPECT_EQ(garden->hits.size(), 1u) << "out of range at the hit frame";
}

// The distance is taken to the nearest point of a vertical line from the feet to the head. At a
// height of 1.7 that point is level with the target, so only the 0.5 sideways counts. At 2.3 the
// 0.3 above the head joins in, giving the root of 0.09 + 0.25, about 0.58. At 1.6 below the feet
// and 1.2 aside the result is 2.0.
TEST(ZombieReach, MeasuredToTheZombiesUprightBodyFromItsFeetToItsHead) {
  struct Case {
    Vector3 point;
    float distance;
  };
  // A zombie at the origin, 2 m tall.
  for (const Case c : {Case{{1.0f, 0.0f, 0.0f}, 1.0f}, Case{{0.0f, 0.0f, 1.5f}, 1.5f},
                       Case{{0.5f, 1.7f, 0.0f}, 0.5f},    // standing on its head or shoulders
                       Case{{0.0f, 2.3f, 0.5f}, std::sqrt(0.09f + 0.25f)},  // above the head
                       Case{{0.0f, 3.5f, 0.0f}, 1.5f}, Case{{1.2f, -1.6f, 0.0f}, 2.0f}}) {  // below its feet
    EXPECT_NEAR(ZombieReachDistance({0, 0, 0}, 2.0f, c.point), c.distance, 1e-4f)
        << c.point.x << " " << c.point.y << " " << c.point.z;
  }
  // With no height the line shrinks to the feet, so a point 1.2 above them is 1.2 away.
  EXPECT_NEAR(ZombieReachDistance({0, 0, 0}, 0.0f, {0.0f, 1.2f, 0.0f}), 1.2f, 1e-4f) << "no height: from the feet";
}

// A hero that jumps into a crowd can come to rest on the zombies' heads, where
// it can get neither down nor away; the zombies under it must still reach it.
TEST_F(ShambletZombieTest, AHeroPerchedOnTheZombiesHeadIsHitWhileOneHighAboveIsNot) {
  struct Case {
    float rise;
    bool reached;
  };
  // For a body 2 m tall and a hero 0.4 to the side, the rises give distances of 0.4, 0.5 and about
  // 1.65.
  for (const Case c : {Case{1.7f, true}, Case{2.3f, true}, Case{3.6f, false}}) {
    auto w = MakeWorld();
    BuildFloor(*w);
    ZombieRig z = BuildZombie(*w, {ZombieKind::Melee, {0, 0, 0}});
    w->StepFrames(2, kFrame);
    // Read after the zombie has had its frames, so each rise counts from where it really stands.
    const Vector3 feet = z.root->transform()->position();
    HitRecorder* hero = AddTarget(*w, "Player", feet + Vector3(0.4f, c.rise, 0.0f));
    w->StepSeconds(3.0f, kFrame);
    // The hero stays the target even from out of reach, so in the last case it is the reach that
    // prevents the hit and not the choice of target.
    EXPECT_EQ(z.behaviour->target.get(), hero->gameObject()) << c.rise;
    EXPECT_EQ(!hero->hits.empty(), c.reached) << c.rise << " m up";
  }
}

// No frame is stepped: the target is set by hand and the damage event is called directly, so only
// the dispatch by tag is tested. The unknown tag Pot must end in no hit.
TEST_F(ShambletZombieTest, HitsGoToTheTargetsDamageEntryByTagAndOtherTagsAreIgnored) {
  for (const char* tag : {"Plant", "Player", "Bulwix", "Garden", "Pot"}) {
    auto w = MakeWorld();
    HitRecorder* t = AddTarget(*w, tag, {0, 0, 1.0f});
    ZombieRig z = BuildZombie(*w, {ZombieKind::Melee, {0, 0, 0}});
    z.attack->target = t->gameObject();
    z.attack->DealDamageEvent();
    EXPECT_EQ(t->hits.size(), std::string(tag) == "Pot" ? 0u : 1u) << tag;
  }
}

TEST_F(ShambletZombieTest, ATauntKeepsTheZombieStillForItsControllersTauntClip) {
  BuildFloor(world());
  for (const float clip : {kTestTauntLength, 1.5f}) {
    ZombieRig z = BuildZombie(world(), {ZombieKind::Melee, {0, 0, 0}});
    auto animator = z.behaviour->animator;
    std::shared_ptr<AnimatorController> controller = TestZombieController();
    controller->FindState(ShambletZombie::kTauntState)->motion = AnimationClip::Create("Taunt", clip);
    // The controller is exchanged before the taunt begins, because the length of the pause comes
    // from the clip in its taunt state.
    animator->SetRuntimeAnimatorController(controller);
    StepFrames(2);
    z.behaviour->Taunt();
    // The two checks lie 0.2 s before and after 0.5 s plus the clip. For the clip of 1.5 s the
    // zombie is still held at 1.8 s and free at 2.2 s.
    StepSeconds(0.5f + clip - 0.2f);
    EXPECT_FALSE(z.behaviour->isCanMove) << "clip " << clip;
    StepSeconds(0.4f);
    EXPECT_TRUE(z.behaviour->isCanMove) << "clip " << clip;
    // The next round builds its zombie at the same spot, so this one has to go first.
    world().Destroy(z.root);
  }
}

TEST_F(ShambletZombieTest, TheExplodingZombieAttacksOnceAndRemovesItself) {
  HitRecorder* garden = AddTarget(world(), "Garden", {0, 0, 1.0f});
  ZombieRig z = BuildZombie(world(), {ZombieKind::Gremlet, {0, 0, 0}});
  // A Ref tests false once its object is destroyed, which is how the removal is seen below.
  Ref<GameObject> root = z.root;
  StepFrames(3);
  ASSERT_TRUE(z.gremlet->isAttacking);
  EXPECT_FALSE(z.behaviour->isCanMove);
  // A second call while the wind-up is already running. It must not start another blast, which the
  // single death counted at the end confirms.
  z.gremlet->Attack();
  StepSeconds(1.4f);
  EXPECT_TRUE(root);
  StepSeconds(1.0f);
  EXPECT_FALSE(root) << "removed by its own blast within 2.3 s";
  EXPECT_EQ(world().Local<MatchTrace>().Count("death"), 1);
  EXPECT_TRUE(garden->hits.empty()) << "the blast, not a melee hit";
}

TEST_F(ShambletZombieTest, AnExplodingZombieKilledDuringItsWindUpLeavesTheCountOnce) {
  int died = 0;
  AddTarget(world(), "Garden", {0, 0, 1.0f});
  ZombieRig z = BuildZombie(world(), {ZombieKind::Gremlet, {0, 0, 0}});
  StepFrames(3);
  ASSERT_TRUE(z.gremlet->isAttacking);
  world().Local<MatchTrace>();
  z.health->TakeDamage(50.0f, Vector3::zero(), -1);
  // Longer than the whole wind-up, so a blast that still went off after the kill would show up as
  // a second death.
  StepSeconds(2.5f);
  for (const auto& e : world().Local<MatchTrace>().events()) died += e["event"] == "death" ? 1 : 0;
  EXPECT_EQ(died, 1);
}

TEST_F(ShambletZombieTest, TurnsFromADeadGardenAtItsNextChoice) {
  HitRecorder* garden = AddTarget(world(), "Garden", {0, 0, 30});
  HitRecorder* plant = AddTarget(world(), "Plant", {0, 0, -40});
  ZombieRig z = BuildZombie(world(), {ZombieKind::Melee, {0, 0, 0}});
  StepFrames(3);
  ASSERT_EQ(z.behaviour->target.get(), garden->gameObject());
  // The choice goes by tag, so taking the tag away is enough to make the garden count as dead
  // although its object is still there.
  garden->gameObject()->SetTag("Untagged");
  // The zombie does not react at once; it turns at its next regular choice, which falls within
  // this time. Until the retagging the garden at 30 was nearer than the plant at 40.
  StepSeconds(0.55f);
  EXPECT_EQ(z.behaviour->target.get(), plant->gameObject());
  EXPECT_LT(AgentOf(z)->destination().z, -30.0f);
}

TEST_F(ShambletZombieTest, WithoutAnyTargetItStandsStillAndKeepsLooking) {
  ZombieRig z = BuildZombie(world(), {ZombieKind::Melee, {0, 0, 0}});
  StepSeconds(1.0f);
  EXPECT_EQ(z.behaviour->target.get(), nullptr);
  const Vector3 at = z.root->transform()->position();
  // The height is left out, since placing the agent on the mesh may change it without the zombie
  // having walked.
  EXPECT_LT(Vector3(at.x, 0, at.z).magnitude(), 0.01f);
  HitRecorder* hero = AddTarget(world(), "Player", {10, 0, 0});
  // Without a target it looks again within two frames, much sooner than the 0.55 s allowed to a
  // zombie that already has one.
  StepFrames(2);
  EXPECT_EQ(z.behaviour->target.get(), hero->gameObject());
}

// A zombie with nothing in sight does not stand out of everybody's reach for
// ever: after strayAfter seconds it heads for the nearest hero wherever it is.
TEST_F(ShambletZombieTest, AfterTenSecondsWithNothingInSightItHeadsForTheNearestHeroAnywhere) {
  // Both heroes stand beyond the view limit of 45, so the ordinary choice finds neither. Only the
  // stray rule can pick one, and it must be the one at 60 and not the one at 70.
  HitRecorder* farHero = AddTarget(world(), "Player", {0, 0, 60});
  AddTarget(world(), "Player", {0, 0, -70});
  ZombieRig z = BuildZombie(world(), {ZombieKind::Melee, {0, 0, 0}});
  StepSeconds(9.5f);
  EXPECT_EQ(z.behaviour->target.get(), nullptr);
  // The checks lie on both sides of the ten seconds: no target at 9.5 s, a target by 10.7 s.
  StepSeconds(1.2f);
  EXPECT_EQ(z.behaviour->target.get(), farHero->gameObject());
  EXPECT_GT(AgentOf(z)->destination().z, 50.0f);
  EXPECT_FLOAT_EQ(z.behaviour->walkingMultipiller, 0.25f);  // Far away: it walks.

  // Something in sight again puts the clock back.
  HitRecorder* near = AddTarget(world(), "Plant", {5, 0, 0});
  StepSeconds(0.6f);
  EXPECT_EQ(z.behaviour->target.get(), near->gameObject());
}

TEST(ZombieDeterminism, TheSameSeedGivesTheSameZombieMatch) {
  // Everything a run uses is built inside from the seed, so two runs share no state. The 600
  // frames make 10 s.
  auto run = [](std::uint64_t seed) {
    auto w = MakeWorld(seed);
    BuildFloor(*w);
    AddTarget(*w, "Garden", {0, 0, 25});
    AddTarget(*w, "Plant", {12, 0, 10});
    for (int i = 0; i < 12; ++i) {
      // Every fourth zombie is an exploding one, so both kinds and their random choices go into
      // the hash.
      ZombieRig z = BuildZombie(*w, {i % 4 == 3 ? ZombieKind::Gremlet : ZombieKind::Melee, {float(i) * 2 - 12, 0, -10}});
      (void)z;
    }
    for (int f = 0; f < 600; ++f) {
      w->Step(kFrame);
      // Damage falls at frames 0, 45, 90 and so on. A zombie with 50 health dies at the eighth
      // hit, with 56 in total, at frame 315, so deaths and removals fall within the compared run.
      if (f % 45 == 0) {
        for (ZombieHealth* h : w->FindObjectsOfType<ZombieHealth>()) h->TakeDamage(7.0f, Vector3::zero(), -1);
      }
    }
    return std::make_pair(w->StateHash(), w->Local<MatchTrace>().Count("death"));
  };
  const auto a = run(7);
  EXPECT_EQ(a, run(7));
  // Guards against an empty comparison: two runs in which nothing died would be equal as well.
  EXPECT_GT(a.second, 0);
}

}  // namespace
}  // namespace hw::test
