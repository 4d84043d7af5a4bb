// The projectile alone: damage by distance and speed, its lifetime, the
// dispatch of a hit by the struck object's tag, and area damage.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "game/trace/MatchTrace.h"
#include "game/zombies/ScreenDoorScript.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// The two bounds of the damage range. The 6 points between them are the bonus that distance and
// speed share out, so the tests write expected values as kMin plus a part of that span.
constexpr float kMin = 4.0f;
constexpr float kMax = 10.0f;

/// A pea fired from (x, 1, 0) along +z at the test speed.
PeaProjectile* Fire(World& w, bool heroShot, bool zombieBullet = false, float x = 0.0f) {
  // The template has to be registered before Instantiate can find it by name, and each test has a
  // world of its own.
  RegisterTestPea(w);
  GameObject* g = w.Instantiate(kTestPea, {x, 1.0f, 0.0f}, Quaternion::identity());
  auto* pea = g->GetComponent<PeaProjectile>();
  pea->SetParameters(kMin, kMax, 30.0f, kPeaSpeed, 3.0f, heroShot);
  // These fields are set after the pea exists but before the world steps, so they are in place by
  // the time it can hit anything.
  pea->isZombieBullet = zombieBullet;
  pea->damageDealerID = 42;
  // An impulse changes velocity by force over mass, so the launch speed is kPeaSpeed divided by
  // the body's mass.
  g->GetComponent<Rigidbody>()->AddForce(Vector3::forward() * kPeaSpeed, ForceMode::Impulse);
  return pea;
}

// Damage is read back from the trace in the order of the hits, so the first entry is the direct
// impact.
std::vector<float> HitDamage(World& w) {
  std::vector<float> out;
  for (const auto& e : w.Local<MatchTrace>().Named("hit")) out.push_back(e["damage"].get<float>());
  return out;
}

TEST(PeaProjectileDamage, FallsOffWithDistanceAndSpeed) {
  auto w = MakeWorld();
  PeaProjectile* pea = w->CreateGameObject("Pea")->AddComponent<PeaProjectile>();
  pea->SetParameters(kMin, kMax, 30.0f, 20.0f, 3.0f, true);
  struct Case {
    float distance;
    float speed;
    float damage;
  };
  // The rows fit a bonus weighted 0.6 for distance and 0.4 for speed, each held between 0 and 1.
  // At 15 of 30 m and full speed that is 0.6 * 0.5 + 0.4 = 0.7, so 4 + 0.7 * 6 = 8.2; at 30 m and
  // half speed only 0.4 * 0.5 = 0.2 remains, so 5.2.
  const Case cases[] = {
      {0.0f, 20.0f, kMax},                         // point-blank at full speed
      {30.0f, 10.0f, kMin + 0.2f * (kMax - kMin)}, // at the limit, slowed to half
      {45.0f, 10.0f, kMin + 0.2f * (kMax - kMin)}, // beyond it, the same
      {15.0f, 20.0f, kMin + 0.7f * (kMax - kMin)},
      {0.0f, 40.0f, kMax},                         // faster than the reference earns no more
      {60.0f, 0.0f, kMin},
  };
  for (const Case& c : cases) EXPECT_NEAR(pea->DamageAt(c.distance, c.speed), c.damage, 1e-4f) << c.distance << " m, " << c.speed;
  // With both references zero, a plain division at distance 0 would be 0/0, which is NaN in
  // floating point.
  pea->SetParameters(kMin, kMax, 0.0f, 0.0f, 3.0f, true);
  EXPECT_EQ(pea->DamageAt(0.0f, 20.0f), kMin) << "zero references give no bonus and no NaN";
}

TEST(PeaProjectileLife, ALifetimeBelowOneSecondBecomesFiveAndAMissExpires) {
  auto w = MakeWorld();
  PeaProjectile* pea = Fire(*w, true);
  // This second call replaces the 3 s that Fire set with 0.5 s, which is below the one-second
  // limit.
  pea->SetParameters(kMin, kMax, 30.0f, kPeaSpeed, 0.5f, true);
  EXPECT_EQ(pea->lifetime, 5.0f);
  Ref<GameObject> flying(pea->gameObject());
  // The checks stand on both sides of the 5 s lifetime: still flying at 4.9 s, gone at 5.1 s.
  w->StepSeconds(4.9f, kFrame);
  ASSERT_TRUE(flying);
  EXPECT_GT(flying->transform()->position().z, 50.0f);
  EXPECT_NEAR(Quaternion::Angle(flying->transform()->rotation(), Quaternion::identity()), 0.0f, 0.5f) << "faces its flight";
  w->StepSeconds(0.2f, kFrame);
  EXPECT_FALSE(flying);
}

// ---------------------------------------------------------------- dispatch

struct Struck {
  // Only the pointers that fit the chosen tag are filled and the rest stay null, so a test can
  // tell from them what was built.
  World* w = nullptr;
  ZombieHealth* zombie = nullptr;
  ScreenDoorScript* shield = nullptr;
  DamageRecorder* recorder = nullptr;
  PlayerHealth* hero = nullptr;
};

/// What stands 3 m ahead of the shot, tagged `tag`.
Struck Target(World& w, const std::string& tag) {
  Struck s{&w};
  if (tag == "Zombie" || tag == "Armour") {
    s.zombie = ZombieAt(w, {0.0f, 0.0f, 3.5f});
    if (tag == "Armour") s.shield = AddShield(*s.zombie->gameObject());
  } else if (tag == "ObjectForDamage" || tag == "Plant") {
    // The tagged box is a child and the recorder sits on its parent, so the hit has to find its
    // way from the struck object up to the holder.
    GameObject* holder = w.CreateGameObject(tag + "Holder");
    s.recorder = holder->AddComponent<DamageRecorder>();
    GameObject* box = TargetBox(w, tag, {0.0f, 1.0f, 3.0f});
    box->transform()->SetParent(holder->transform(), true);
  } else {
    // Both hero tags, Player and PlayerZombie, end up here; the tag alone decides whose shots hurt
    // the hero.
    HeroRigParts hero = BuildHero(w, {0.0f, 0.0f, 3.5f});
    hero.root->SetTag(tag);
    s.hero = hero.health;
  }
  return s;
}

TEST(PeaProjectileDispatch, EachTagTakesItsOwnDamageEntryAndOnlyFromTheRightSide) {
  enum class Effect { Zombie, ShieldOnly, Recorded, Hero, Nothing };
  struct Case {
    const char* tag;
    bool zombieBullet;
    Effect effect;
  };
  const Case cases[] = {
      {"Zombie", false, Effect::Zombie},
      {"Zombie", true, Effect::Nothing},
      {"Armour", false, Effect::ShieldOnly},
      {"ObjectForDamage", false, Effect::Recorded},
      {"Plant", true, Effect::Recorded},
      {"Plant", false, Effect::Nothing},
      {"Player", true, Effect::Hero},
      {"Player", false, Effect::Nothing},
      {"PlayerZombie", false, Effect::Hero},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.zombieBullet ? " from a zombie's shot" : " from a plant's shot"));
    auto w = MakeWorld();
    Struck s = Target(*w, c.tag);
    w->StepFrames(1, kFrame);
    Ref<GameObject> pea(Fire(*w, true, c.zombieBullet)->gameObject());
    // Half a second is enough for the shot to reach a target about 3 m away.
    w->StepSeconds(0.5f, kFrame);
    EXPECT_FALSE(pea) << "removed at its first impact";
    const std::vector<float> hits = HitDamage(*w);
    // A shot from the wrong side is still used up on impact, but it must leave no trace entry and
    // no loss of health.
    if (c.effect == Effect::Nothing) {
      EXPECT_TRUE(hits.empty());
      if (s.zombie) {
        EXPECT_EQ(s.zombie->currentHealth, 500.0f);
      }
      if (s.recorder) {
        EXPECT_TRUE(s.recorder->hits.empty());
      }
      if (s.hero) {
        EXPECT_EQ(s.hero->playerHealth, 100.0f);
      }
      continue;
    }
    ASSERT_EQ(hits.size(), 1u);
    // The exact damage depends on the flight, so it is taken from the trace, bounded here to
    // between 7.6 and 10, and then compared with what the target lost.
    const float d = hits[0];
    EXPECT_GT(d, kMin + 0.6f * (kMax - kMin)) << "a short flight at full speed";
    EXPECT_LE(d, kMax);
    switch (c.effect) {
      case Effect::Zombie:
        // The zombie loses the traced damage twice: a hit of 9 would take it from 500 to 482. The
        // shield and the hero lose it once.
        EXPECT_FLOAT_EQ(s.zombie->currentHealth, 500.0f - 2.0f * d) << "two requests per hit";
        break;
      case Effect::ShieldOnly:
        EXPECT_FLOAT_EQ(s.shield->currentArmourHP, 100.0f - d);
        EXPECT_EQ(s.zombie->currentHealth, 500.0f) << "the zombie behind the shield is spared";
        break;
      case Effect::Recorded:
        EXPECT_EQ(s.recorder->hits, std::vector<float>{d});
        break;
      case Effect::Hero:
        EXPECT_FLOAT_EQ(s.hero->playerHealth, 100.0f - d);
        EXPECT_EQ(s.hero->currentState, PlayerHealth::State::player);
        break;
      // This case left the loop above; the label keeps the switch covering every enumerator.
      case Effect::Nothing:
        break;
    }
  }
}

TEST(PeaProjectileDispatch, OnlyTheFirstCollisionCounts) {
  auto w = MakeWorld();
  ZombieHealth* first = ZombieAt(*w, {0.0f, 0.0f, 3.5f});
  // It stands 0.7 m behind the first zombie on the same line, so a pea that went on after its
  // first hit would reach it.
  ZombieHealth* behind = ZombieAt(*w, {0.0f, 0.0f, 4.2f});
  w->StepFrames(1, kFrame);
  Fire(*w, true);
  w->StepSeconds(0.5f, kFrame);
  EXPECT_LT(first->currentHealth, 500.0f);
  EXPECT_EQ(behind->currentHealth, 500.0f);
  EXPECT_EQ(HitDamage(*w).size(), 1u);
}

TEST(PeaProjectileArea, HitsEachTargetAroundTheImpactOnceAndSparesTheOneStruckDirectly) {
  auto w = MakeWorld();
  ZombieHealth* struck = ZombieAt(*w, {0.0f, 0.0f, 3.5f});
  // It stands 1.5 m to the side, out of the pea's path but within the 3 m radius, so only the area
  // damage can reach it.
  ZombieHealth* near = ZombieAt(*w, {1.5f, 0.0f, 3.5f});
  // A second collider of the same zombie must not earn it a second share.
  GameObject* arm = w->CreateGameObject("Arm", near->transform());
  arm->SetTag("Zombie");
  arm->transform()->SetLocalPosition({0.5f, 1.0f, 0.0f});
  arm->AddComponent<SphereCollider>()->radius = 0.3f;
  ZombieHealth* far = ZombieAt(*w, {10.0f, 0.0f, 3.5f});
  GameObject* crate = w->CreateGameObject("Crate");
  auto* prop = crate->AddComponent<DamageRecorder>();
  TargetBox(*w, "ObjectForDamage", {-1.5f, 1.0f, 3.5f}, {0.5f, 0.5f, 0.5f})->transform()->SetParent(crate->transform(), true);
  w->StepFrames(1, kFrame);
  PeaProjectile* pea = Fire(*w, false);
  pea->isSphereDamage = true;
  // With every layer allowed, distance and tag are left to decide who is hit.
  pea->zombieLayer = Layers::AllMask;
  pea->sphereRadius = 3.0f;
  w->StepSeconds(0.5f, kFrame);

  const std::vector<float> hits = HitDamage(*w);
  ASSERT_EQ(hits.size(), 3u) << "the direct hit, then one share each for the other zombie and the crate";
  // The struck zombie loses the two requests of the direct hit and nothing more, so it got no area
  // share on top.
  EXPECT_FLOAT_EQ(struck->currentHealth, 500.0f - 2.0f * hits[0]);
  EXPECT_GE(500.0f - near->currentHealth, 5.0f);
  EXPECT_LE(500.0f - near->currentHealth, 10.0f);
  EXPECT_EQ(far->currentHealth, 500.0f);
  ASSERT_EQ(prop->hits.size(), 1u);
  EXPECT_GE(prop->hits[0], 5.0f);
  // Two shares of 5 would total 10 and still pass the bounds above, so this count is what shows
  // that the arm earned no second share.
  EXPECT_EQ(w->log().Count("Applying sphere damage to ZOMBIE"), 1);
  EXPECT_EQ(w->log().Count("Applying sphere damage to OBJECT"), 1);
  // Fire was called with heroShot false, and the state of the damaged zombie records that origin.
  EXPECT_EQ(near->currentState, ZombieHealth::State::pottedPlant) << "a potted plant's shot";
}

TEST(PeaProjectileParticles, AParticleHitUsesTheFixedDamageWithoutFalloffOrRemoval) {
  auto w = MakeWorld();
  ZombieHealth* zombie = ZombieAt(*w, {0.0f, 0.0f, 5.0f});
  ScreenDoorScript* shield = AddShield(*zombie->gameObject());
  GameObject* door = shield->gameObject();
  w->StepFrames(1, kFrame);
  PeaProjectile* fumes = w->CreateGameObject("Fumes")->AddComponent<PeaProjectile>();
  fumes->isFumeDamage = true;
  fumes->damage = 3.0f;
  // The callback is called directly, so no particle system is needed. Unlike a pea's impact it
  // takes the damage once: 500 - 3 = 497.
  fumes->OnParticleCollision(zombie->gameObject());
  fumes->OnParticleCollision(door);
  // Checked after the shield was hit as well, so this also shows that the shield's hit did not
  // pass through to the zombie.
  EXPECT_EQ(zombie->currentHealth, 497.0f);
  EXPECT_EQ(shield->currentArmourHP, 97.0f);
  EXPECT_EQ(w->log().Count("Физическое попадание в объект: "), 2);
  // Six seconds is longer than the 5 s that a too short lifetime is raised to.
  w->StepSeconds(6.0f, kFrame);
  EXPECT_TRUE(fumes->IsAlive()) << "a damage carrier outlives any lifetime";
}

}  // namespace
}  // namespace hw::test
