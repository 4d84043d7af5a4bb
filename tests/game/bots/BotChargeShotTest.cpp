// A bot playing a charge-shot hero: facing a zombie it holds the fire button
// until the charge is full, lets go, and the zombie takes the charged shot's
// damage; with the magazine spent it reloads with R, since letting go of an
// empty charge weapon fires nothing.
#include "game/bots/BotChargeShot.h"

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/bots/BotHeroDriver.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr const char* kChargedShot = "TestChargedShot";

class BotChargeShotTest : public WorldFixture {
 protected:
  void SetUp() override {
    DesktopScheme(world());
    PrepareForCombat(world());
    world().RegisterTemplate(kChargedShot, [](GameObject& root) {
      root.AddComponent<SphereCollider>()->radius = 0.2f;
      root.AddComponent<Rigidbody>()->useGravity = false;
      root.AddComponent<PeaProjectile>();
    });
    // The hero as the charge-shot hero carries it: a charge glow at the muzzle.
    world().RegisterTemplate("TestChargeHero", [](GameObject& root) {
      AssembleHero(root);
      auto* weapon = root.GetComponent<ShootController>();
      SteadyAim(*weapon);
      weapon->isArcshot = true;
      weapon->plasmaBulletPrefab = kChargedShot;
      weapon->maxPlasmaTime = 1.5f;
      weapon->minDamagePlasma = 10.0f;
      weapon->maxDamagePlasma = 60.0f;
      weapon->magazineSize = 4;
      weapon->timeToReload = 0.5f;
      GameObject* glow = root.world().CreateGameObject("ChargeGlow", weapon->firePoint.get());
      weapon->chargePlasmaEffect = glow->transform();
    });
    bot().spawner.heroTemplate = "TestChargeHero";
    // The camera looks level from the muzzle's height: a zombie straight ahead is in the crosshair.
    bot().aimHeight = kMuzzle.y;
    bot().Start();
    StepFrames(1);
    ASSERT_NE(bot().hero(), nullptr);
    weapon_ = bot().hero()->GetComponent<ShootController>();
    ASSERT_NE(weapon_, nullptr);
  }
  BotHeroDriver& bot() { return world().Local<BotHeroDriver>(); }
  /// Steps until the weapon has spent one more round; the seconds the fire button was down before it.
  float SecondsHeldBeforeTheShot(int framesAtMost) {
    MatchTrace& trace = world().Local<MatchTrace>();
    const int before = trace.Count("shot");
    int downFor = 0, heldFrames = 0;
    for (int f = 0; f < framesAtMost && trace.Count("shot") == before; ++f) {
      StepFrames(1);
      if (world().input().GetMouseButton(0)) ++downFor;
      else heldFrames = downFor, downFor = 0;
    }
    EXPECT_EQ(trace.Count("shot"), before + 1) << "one shot, on the release";
    return static_cast<float>(heldFrames) * kFrame;
  }

  ShootController* weapon_ = nullptr;
};

TEST_F(BotChargeShotTest, ChargesToFullReleasesAndTheZombieTakesTheChargedDamage) {
  ZombieHealth* zombie = ZombieAt(world(), {0.0f, 0.0f, 12.0f});
  StepFrames(1);
  const float fullHealth = zombie->currentHealth;
  ASSERT_GT(fullHealth, 0.0f);
  const float held = SecondsHeldBeforeTheShot(600);
  EXPECT_GE(held, weapon_->maxPlasmaTime) << "the button stays down until the charge is full";
  EXPECT_LE(held, weapon_->maxPlasmaTime + 0.2f) << "and comes up once it is";
  EXPECT_FALSE(world().input().GetMouseButton(0));
  for (int f = 0; f < 120 && zombie->currentHealth == fullHealth; ++f) StepFrames(1);
  // A full charge does at least 0.8 of the charged maximum; an uncharged shot at most maxDamage.
  const float taken = fullHealth - zombie->currentHealth;
  EXPECT_GE(taken, 0.8f * weapon_->maxDamagePlasma - 0.01f);
  EXPECT_GT(taken, weapon_->maxDamage);
  EXPECT_GE(world().Local<MatchTrace>().Count("hit"), 1);

  // It presses again for the next charge.
  EXPECT_GE(SecondsHeldBeforeTheShot(600), weapon_->maxPlasmaTime);
}

TEST_F(BotChargeShotTest, AnEmptyMagazineIsReloadedWithR) {
  ZombieAt(world(), {0.0f, 0.0f, 12.0f});
  for (int shot = 0; shot < weapon_->magazineSize; ++shot) SecondsHeldBeforeTheShot(600);
  ASSERT_EQ(weapon_->currentAmmo, 0);
  bool reloading = false;
  for (int f = 0; f < 60 && !reloading; ++f) {
    StepFrames(1);
    reloading = weapon_->isRecharging;
  }
  EXPECT_TRUE(reloading) << "the bot pressed R at the empty counter";
  StepSeconds(weapon_->timeToReload + 0.1f);
  EXPECT_EQ(weapon_->currentAmmo, weapon_->magazineSize);
  EXPECT_GE(SecondsHeldBeforeTheShot(600), weapon_->maxPlasmaTime) << "and charges again with the full magazine";
}

}  // namespace
}  // namespace hw::test
