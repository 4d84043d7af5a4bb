// The weapon alone: the fire interval, bursts, the magazine and its reload,
// aim toggling spread, recoil and the look's sensitivities, the recoil's kick
// and return, the aim ray, and the charge shot.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Text.h"
#include "game/heroes/camera/CameraController.h"
#include "game/heroes/camera/MultiplierCrosshairController.h"
#include "game/trace/MatchTrace.h"
#include "tests/game/heroes/weapon/CombatTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// The hero is built but not yet stepped when a test begins, so fields such as magazineSize can be
// set before the weapon starts. Values that starting would overwrite, such as currentAmmo, are set
// after one frame.
class ShootControllerTest : public WorldFixture {
 protected:
  void SetUp() override {
    DesktopScheme(world());
    hero_ = BuildHero(world());
    SteadyAim(*hero_.weapon);
  }
  ShootController& weapon() { return *hero_.weapon; }
  // Counts trace events rather than projectiles, because a projectile can be gone by the time a
  // test looks while its event stays. The count runs from the world's beginning, so a test with
  // several cases compares against an earlier value.
  int Shots() { return world().Local<MatchTrace>().Count("shot"); }
  std::vector<double> ShotTimes() {
    std::vector<double> t;
    for (const auto& e : world().Local<MatchTrace>().Named("shot")) t.push_back(e["t"].get<double>());
    return t;
  }
  int Peas() {
    int n = 0;
    world().ForEachObject([&](GameObject* g) {
      if (g->GetComponent<PeaProjectile>() && !g->IsDestroyRequested()) ++n;
    });
    return n;
  }
  /// Holds fire for `seconds`, then lets go.
  void FireFor(float seconds) {
    HoldFire(world(), true);
    StepSeconds(seconds);
    HoldFire(world(), false);
    StepFrames(1);
  }

  HeroRigParts hero_;
};

// A shot follows its request by the clip's 0.1 s. Requests at about 0, 0.5, 1.0, 1.5 and 2.0 s
// give shots at 0.1, 0.6, 1.1 and 1.6; the fifth would come at 2.1, after the checks. Ammo goes
// down with the shot and not the request, hence 50 - 4 = 46.
TEST_F(ShootControllerTest, HoldingFireShootsOncePerFireInterval) {
  weapon().fireRate = 0.5f;
  weapon().magazineSize = 50;
  FireFor(2.05f);
  const std::vector<double> times = ShotTimes();
  ASSERT_EQ(times.size(), 4u);
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.5 - 1e-3);
    // Requests and clip events both land on frame boundaries, so an interval may run over by up to
    // two frames but not fall short.
    EXPECT_LT(times[i] - times[i - 1], 0.5 + 2.0 * kFrame);
  }
  EXPECT_EQ(weapon().currentAmmo, 46);
  EXPECT_EQ(hero_.ammo->text, "46");
}

TEST_F(ShootControllerTest, TheCursorMustBeLockedForTheMouseToFire) {
  StepFrames(1);
  world().input().cursorLockState = CursorLockMode::None;
  FireFor(1.0f);
  EXPECT_EQ(Shots(), 0);
  EXPECT_FALSE(weapon().isHolding);
}

TEST_F(ShootControllerTest, AnEmptyMagazineReloadsOnTheFirstRequestAndTheNextRequestWaitsTheFireInterval) {
  weapon().fireRate = 0.5f;
  // The reload is much shorter than the fire interval, so the two waits can be told apart: ammo is
  // back after 0.1 s, the next request is accepted at 0.5 s and its shot leaves at about 0.6 s,
  // inside the 0.7 s stepped.
  weapon().timeToReload = 0.1f;
  StepFrames(1);
  weapon().currentAmmo = 0;
  HoldFire(world(), true);
  StepFrames(1);
  const double requestedAt = world().time().time;
  EXPECT_TRUE(weapon().isRecharging);
  EXPECT_EQ(hero_.ammoState->text, "RELOADING");
  EXPECT_NEAR(weapon().nextFireTime, requestedAt + 0.5, 1e-4);
  EXPECT_EQ(Shots(), 0);
  StepSeconds(0.2f);
  EXPECT_FALSE(weapon().isRecharging);
  EXPECT_EQ(weapon().currentAmmo, 10);
  EXPECT_EQ(hero_.ammo->text, "10");
  EXPECT_EQ(hero_.ammoState->text, "AMMO");
  EXPECT_EQ(Shots(), 0) << "the refilled magazine waits for the fire interval";
  StepSeconds(0.5f);
  ASSERT_EQ(Shots(), 1);
  EXPECT_GE(ShotTimes()[0], requestedAt + 0.5 - 1e-4);
}

TEST_F(ShootControllerTest, TheMagazineCountsDownAndAReloadBlocksShotsUntilItRefills) {
  weapon().magazineSize = 3;
  weapon().fireRate = 0.2f;
  weapon().timeToReload = 1.0f;
  StepFrames(1);
  EXPECT_EQ(hero_.ammo->text, "3");
  EXPECT_EQ(hero_.ammoState->text, "AMMO");
  // Requests at about 0, 0.2 and 0.4 s put the shots at 0.1, 0.3 and 0.5 s; letting go at 0.55 s
  // comes before a fourth request, so the magazine is empty and no reload has begun.
  FireFor(0.55f);
  EXPECT_EQ(Shots(), 3);
  EXPECT_EQ(hero_.ammo->text, "0");
  HoldFire(world(), true);
  StepSeconds(0.25f);
  EXPECT_TRUE(weapon().isRecharging);
  EXPECT_EQ(hero_.ammoState->text, "RELOADING");
  StepSeconds(0.5f);
  EXPECT_EQ(Shots(), 3) << "no shot during the reload";
  // The reload begun near 0.6 s ends near 1.6 s, and this step reaches about 1.9 s. The 2 s
  // Recharge clip would still be playing then; the any-state transition lets Shoot cut it short.
  StepSeconds(0.6f);
  EXPECT_EQ(hero_.ammoState->text, "AMMO");
  EXPECT_GT(Shots(), 3);
}

TEST_F(ShootControllerTest, ReloadStartsOnlyWithRoomInTheMagazineAndOnlyOnce) {
  StepFrames(1);
  weapon().Reload();
  EXPECT_FALSE(weapon().isRecharging) << "a full magazine is not reloaded";
  weapon().currentAmmo = 4;
  world().input().SetKey(KeyCode::R, true);
  StepFrames(1);
  world().input().SetKey(KeyCode::R, false);
  EXPECT_TRUE(weapon().isRecharging);
  // The animator clears a trigger when it takes the transition, so depending on the order within
  // the frame the request shows as the trigger or as the state.
  EXPECT_TRUE(hero_.animator->IsTriggerSet("Recharge") ||
              hero_.animator->GetCurrentAnimatorStateInfo().IsName("Recharge"));
  StepSeconds(1.0f);
  weapon().Reload();
  // Now 2.05 s have passed since the key press but only 1.05 s since the second call, so a timer
  // restarted for anything longer than that would still be running.
  StepSeconds(1.05f);
  EXPECT_FALSE(weapon().isRecharging) << "the second call did not restart the timer";
  EXPECT_EQ(weapon().currentAmmo, 10);
  EXPECT_EQ(hero_.animator->GetInteger("Idle"), 0);
}

TEST_F(ShootControllerTest, ABurstFiresAllItsShotsApartAndOneStartedShortRunsTheMagazineBelowZero) {
  struct Case {
    int ammo;
    int shots;
    int ammoLeft;
  };
  // The magazine is tested once, by the request: a burst of 3 with one round
  // left fires all three and leaves -2, shown as it stands.
  for (const Case c : {Case{10, 3, 7}, Case{1, 3, -2}}) {
    SCOPED_TRACE(c.ammo);
    const size_t before = ShotTimes().size();
    weapon().isHaveBusrtFire = true;
    weapon().burstsCount = 3;
    weapon().timeToBurst = 0.15f;
    weapon().fireRate = 2.0f;
    StepFrames(1);
    weapon().currentAmmo = c.ammo;
    // The first case's request pushed this 2 s ahead; without the reset the second burst would be
    // refused.
    weapon().nextFireTime = 0.0f;
    weapon().Shoot();
    StepSeconds(1.0f);
    const std::vector<double> all = ShotTimes();
    const std::vector<double> times(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(static_cast<int>(times.size()), c.shots);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 0.15, 2.0 * kFrame);
    EXPECT_EQ(weapon().currentAmmo, c.ammoLeft);
    EXPECT_EQ(hero_.ammo->text, std::to_string(c.ammoLeft));
  }
  // The magazine stands at -2 here, so the request has to treat counts below zero as empty.
  weapon().nextFireTime = 0.0f;
  weapon().Shoot();
  EXPECT_TRUE(weapon().isRecharging) << "the request after the magazine ran dry reloads";
}

TEST_F(ShootControllerTest, AimTogglesSpreadRecoilCrosshairAnimatorAndHalvesTheLook) {
  weapon().spreadAim = 0.01f;
  weapon().spreadNoAim = 0.05f;
  weapon().bulletSpread = 0.1f;
  weapon().recoilAngleAim = -1.0f;
  weapon().recoilAngleYAim = -0.25f;
  weapon().recoilAngleNoAim = -3.0f;
  weapon().recoilAngleNoYAim = -0.75f;
  StepFrames(1);
  const float fov = hero_.camera->fieldOfView();
  EXPECT_EQ(weapon().bulletSpread, 0.1f) << "until the first toggle the spread is the initial one";
  // The press lasts one frame and another passes after the release, which shows that a click
  // toggles once and letting go does not toggle back.
  world().input().SetMouseButton(1, true);
  StepFrames(1);
  world().input().SetMouseButton(1, false);
  StepFrames(1);
  EXPECT_TRUE(weapon().aim);
  EXPECT_EQ(weapon().bulletSpread, 0.01f);
  EXPECT_EQ(weapon().recoilAngle, -1.0f);
  EXPECT_EQ(weapon().recoilAngleY, -0.25f);
  EXPECT_TRUE(hero_.crosshair->isAiming);
  EXPECT_TRUE(hero_.animator->GetBool("IsAim"));
  // Half of 2 and of 1.5. Halving and doubling are exact in floating point, so the look can be
  // compared for equality; the 0.7 zoom is rounded and needs a tolerance.
  EXPECT_EQ(hero_.look->horizontalSensitivity, 1.0f);
  EXPECT_EQ(hero_.look->verticalSensitivity, 0.75f);
  EXPECT_NEAR(hero_.camera->fieldOfView(), fov * 0.7f, 1e-3f) << "aiming zooms in";

  weapon().onClickii();
  EXPECT_FALSE(weapon().aim);
  EXPECT_EQ(weapon().bulletSpread, 0.05f);
  EXPECT_EQ(weapon().recoilAngle, -3.0f);
  EXPECT_EQ(weapon().recoilAngleY, -0.75f);
  EXPECT_FALSE(hero_.crosshair->isAiming);
  EXPECT_FALSE(hero_.animator->GetBool("IsAim"));
  EXPECT_EQ(hero_.look->horizontalSensitivity, 2.0f) << "two toggles restore the look exactly";
  EXPECT_EQ(hero_.look->verticalSensitivity, 1.5f);
  EXPECT_NEAR(hero_.camera->fieldOfView(), fov, 1e-3f);
}

TEST_F(ShootControllerTest, ShotsGoThroughTheCentreOfTheViewWithinTheSpread) {
  StepFrames(1);
  TargetBox(world(), "Untagged", {0.0f, 1.5f, 20.0f}, {40.0f, 40.0f, 0.5f});
  struct Case {
    float spread;
    float maxSideways;  ///< Per unit of flight: each axis within ±spread before normalising.
  };
  // Both axes at the full 0.05 add up to 0.05 times the square root of 2, about 0.0707; 1.4143 is
  // that root rounded up, so a draw at the corner still passes.
  for (const Case c : {Case{0.0f, 1e-5f}, Case{0.05f, 0.05f * 1.4143f}}) {
    weapon().bulletSpread = c.spread;
    float widest = 0.0f;
    for (int i = 0; i < 200; ++i) {
      const Vector3 d = weapon().AimDirection();
      EXPECT_NEAR(d.magnitude(), 1.0f, 1e-4f);
      // The camera sits right behind the hero: the ray passes the shooter's own body and goes on.
      EXPECT_GT(d.z, 0.99f);
      // Dividing by z undoes the normalising: (0.05, 0.05, 1) scaled to length 1 still gives
      // 0.0707.
      widest = std::max(widest, Vector3{d.x, d.y, 0.0f}.magnitude() / d.z);
    }
    EXPECT_LE(widest, c.maxSideways) << "spread " << c.spread;
    if (c.spread > 0.0f) {
      EXPECT_GT(widest, c.spread * 0.5f) << "the spread is used";
    }
  }
}

TEST_F(ShootControllerTest, ARecoilKickLiftsThePitchTurnsTheYawWithinItsRangeAndWearsOff) {
  StepFrames(1);
  struct Case {
    bool curve;
    float scale;
  };
  for (const Case c : {Case{false, 1.0f}, Case{true, 0.5f}}) {
    weapon().recoilAngle = -2.0f;
    weapon().recoilAngleY = -1.0f;
    // A constant 0.5 curve halves the kick and an empty curve leaves it whole: a pitch of -2
    // becomes -1 with the curve, and the yaw range of -3 to 4 becomes -1.5 to 2.
    weapon().recoilCurve = c.curve ? AnimationCurve::Constant(0.0f, 1.0f, 0.5f) : AnimationCurve();
    weapon().targetRotation = weapon().currentRotation = Vector3::zero();
    weapon().OfflineShoot();
    EXPECT_FLOAT_EQ(weapon().targetRotation.x, -2.0f * c.scale);
    // a from {-4, -3} and b from {2, 3}: the yaw lies in [recoilAngleY x 3, recoilAngleY x -4] at most.
    EXPECT_GE(weapon().targetRotation.y, -3.0f * c.scale);
    EXPECT_LE(weapon().targetRotation.y, 4.0f * c.scale);
    StepFrames(3);
    // This x is a quaternion component, not degrees: for a pitch of -2 degrees it is the sine of
    // -1 degree, about -0.017, so its sign gives the direction.
    EXPECT_LT(hero_.camera->transform()->localRotation().x, 0.0f) << "the camera is kicked up";
    StepSeconds(2.0f);
    EXPECT_NEAR(weapon().currentRotation.magnitude(), 0.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(hero_.camera->transform()->localRotation(), Quaternion::identity()), 0.0f, 0.1f);
  }
}

TEST_F(ShootControllerTest, OfflineShotsAddTheCrosshairPenaltyAndFlyAtTheLaunchSpeed) {
  weapon().recoilCrosshairMultipiller = 7.0f;
  StepFrames(1);
  weapon().OfflineShoot();
  EXPECT_FLOAT_EQ(hero_.crosshair->shootingPenalty(), 7.0f);
  StepFrames(3);
  PeaProjectile* pea = world().FindObjectOfType<PeaProjectile>();
  ASSERT_NE(pea, nullptr);
  EXPECT_TRUE(pea->isPlayablePlant);
  EXPECT_FALSE(pea->isMine) << "set only by a remote shot";
  // An offline shot names no dealer; in a room this field carries the hero's view id.
  EXPECT_EQ(pea->damageDealerID, -1);
  EXPECT_EQ(pea->initialSpeed, kPeaSpeed);
  EXPECT_NEAR(pea->GetComponent<Rigidbody>()->velocity().z, kPeaSpeed, 1e-3f);
  EXPECT_GT(pea->transform()->position().z, kMuzzle.z);
}

TEST_F(ShootControllerTest, AProjectileWithoutABodyIsReportedAndStaysPut) {
  world().RegisterTemplate("Bodiless", [](GameObject& root) { root.AddComponent<PeaProjectile>(); });
  weapon().bulletPrefab = "Bodiless";
  StepFrames(1);
  weapon().OfflineShoot();
  StepFrames(5);
  EXPECT_TRUE(log().Contains(LogLevel::Error, "нет Rigidbody"));
  PeaProjectile* pea = world().FindObjectOfType<PeaProjectile>();
  ASSERT_NE(pea, nullptr);
  // The hero stands at the origin, so the fire point's world position equals kMuzzle; with no body
  // to push, the projectile does not leave it.
  EXPECT_EQ(pea->transform()->position(), kMuzzle);
}

// ---------------------------------------------------------------- charge shot

class ChargeShotTest : public ShootControllerTest {
 protected:
  // The base builds the hero first, the charge fields go in before the first frame, and that frame
  // starts the weapon, so the tests begin with a running one.
  void SetUp() override {
    ShootControllerTest::SetUp();
    world().RegisterTemplate("TestPlasma", [](GameObject& root) {
      root.AddComponent<SphereCollider>()->radius = 0.2f;
      root.AddComponent<Rigidbody>()->useGravity = false;
      root.AddComponent<PeaProjectile>();
    });
    weapon().isArcshot = true;
    weapon().plasmaBulletPrefab = "TestPlasma";
    weapon().maxPlasmaTime = 1.0f;
    weapon().minDamagePlasma = 10.0f;
    weapon().maxDamagePlasma = 60.0f;
    GameObject* glow = world().CreateGameObject("ChargeGlow", hero_.root->transform());
    weapon().chargePlasmaEffect = glow->transform();
    StepFrames(1);
  }
};

TEST_F(ChargeShotTest, AReleasedChargeMakesTheChargedProjectileAndAtFullAlsoTheOrdinaryShot) {
  struct Case {
    float hold;
    bool ordinary;
  };
  // A hold of 0.5 s out of 1 s gives a share of about 0.5: glow scale 0.9, damage 29 to 37.5. At
  // 1.2 s the share stops at 1: scale 1.5, damage 48 to 60, and the Shoot trigger is set as well.
  for (const Case c : {Case{0.5f, false}, Case{1.2f, true}}) {
    SCOPED_TRACE(c.hold);
    const int shotsBefore = Shots();
    weapon().currentAmmo = 10;
    weapon().nextFireTime = 0.0f;
    weapon().Down();
    EXPECT_TRUE(weapon().isChargingPlasma);
    EXPECT_TRUE(weapon().chargePlasmaEffect->gameObject()->activeSelf());
    StepSeconds(c.hold);
    // Taken from the weapon before Up clears the charge, so the expected values follow the frames
    // actually stepped.
    const float p = weapon().ChargeShare();
    EXPECT_NEAR(weapon().chargePlasmaEffect->localScale().x, 0.3f + p * 1.2f, 1e-4f);
    const int before = static_cast<int>(world().FindObjectsOfType<PeaProjectile>().size());
    weapon().Up();
    EXPECT_EQ(hero_.animator->IsTriggerSet("Shoot"), c.ordinary);
    const auto peas = world().FindObjectsOfType<PeaProjectile>();
    ASSERT_EQ(static_cast<int>(peas.size()), before + 1);
    // Relies on the search listing the newest object last.
    const PeaProjectile* charged = peas.back();
    EXPECT_NEAR(charged->minDamage, 10.0f + p * (48.0f - 10.0f), 1e-3f);
    EXPECT_NEAR(charged->maxDamage, 15.0f + p * (60.0f - 15.0f), 1e-3f);
    EXPECT_EQ(weapon().currentAmmo, 9);
    EXPECT_FALSE(weapon().isChargingPlasma);
    EXPECT_EQ(weapon().chargeTime, 0.0f);
    EXPECT_FALSE(weapon().chargePlasmaEffect->gameObject()->activeSelf());
    // Gives the clip's event at 0.1 s time to pass in the full case; the total must still be the
    // one charged shot.
    StepSeconds(1.0f);
    EXPECT_EQ(Shots() - shotsBefore, 1) << "alone the ordinary shot of a charge weapon makes no projectile";
  }
}

// With the touch buttons hidden on the desktop the left mouse button is the
// charge button: held it charges, let go it fires; with the cursor free it does nothing.
TEST_F(ChargeShotTest, TheLockedMouseChargesWhileHeldAndFiresOnRelease) {
  const int before = static_cast<int>(world().FindObjectsOfType<PeaProjectile>().size());
  HoldFire(world(), true);
  StepSeconds(0.5f);
  EXPECT_TRUE(weapon().isChargingPlasma);
  EXPECT_GT(weapon().ChargeShare(), 0.4f);
  HoldFire(world(), false);
  StepFrames(1);
  EXPECT_FALSE(weapon().isChargingPlasma);
  EXPECT_EQ(static_cast<int>(world().FindObjectsOfType<PeaProjectile>().size()), before + 1) << "the charged shot";
  EXPECT_EQ(weapon().currentAmmo, 9);

  world().input().cursorLockState = CursorLockMode::None;
  FireFor(1.0f);
  EXPECT_FALSE(weapon().isChargingPlasma);
  EXPECT_EQ(weapon().currentAmmo, 9) << "a free cursor belongs to the menu, not the weapon";
}

TEST_F(ChargeShotTest, NoChargedShotWithAnEmptyMagazineOrDuringAReload) {
  weapon().currentAmmo = 0;
  weapon().Down();
  StepSeconds(0.5f);
  weapon().Up();
  EXPECT_EQ(Shots(), 0);
  EXPECT_FALSE(weapon().isChargingPlasma);
  // Five rounds rule out emptiness as the reason for refusing and leave room for the reload to
  // start, so the reload alone blocks the charge; it has to outlast the 0.5 s hold.
  weapon().currentAmmo = 5;
  weapon().Reload();
  weapon().Down();
  StepSeconds(0.5f);
  weapon().Up();
  EXPECT_EQ(Shots(), 0);
}

}  // namespace
}  // namespace hw::test
