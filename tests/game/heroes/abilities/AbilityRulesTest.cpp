// The abilities' arithmetic: charges and their cooldown fill, blast fall-off
// by distance, the drone's soft ceiling, the spread of a healing volley and
// the "behind" test of the devouring hero.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "game/heroes/abilities/AbilityRules.h"

namespace hw::test {
namespace {

// Relies on the default charges: three of them, each taking 5 s to return. The refused fourth
// spend must leave the count at 0 rather than push it below.
TEST(AbilityChargesTest, ThreeSpendsEmptyTheChargesAndTheFillRunsFromOneToZeroOverTheCooldown) {
  AbilityCharges c;
  c.Fill();
  EXPECT_TRUE(c.Spend());
  EXPECT_TRUE(c.Spend());
  EXPECT_TRUE(c.Spend());
  EXPECT_TRUE(c.empty());
  EXPECT_FALSE(c.Spend()) << "no fourth charge";
  EXPECT_EQ(c.current, 0);
  EXPECT_FLOAT_EQ(c.CooldownFill(), 1.0f);
  struct Step {
    float dt;
    float fill;
  };
  // The steps add up: after 1.0, 2.5 and 4.5 s of the 5 s cooldown the fill is 1 - 1/5 = 0.8, then
  // 0.5, then 0.1. The last half second below completes the charge and resets the timer.
  for (const Step s : {Step{1.0f, 0.8f}, Step{1.5f, 0.5f}, Step{2.0f, 0.1f}}) {
    EXPECT_FALSE(c.Advance(s.dt));
    EXPECT_NEAR(c.CooldownFill(), s.fill, 1e-5f);
  }
  EXPECT_TRUE(c.Advance(0.5f)) << "one charge back after 5 s";
  EXPECT_EQ(c.current, 1);
  EXPECT_FLOAT_EQ(c.timer, 0.0f);
}

TEST(AbilityChargesTest, ChargesComeBackOneAtATimeAndAFixedStockNeverRefills) {
  AbilityCharges c;
  c.current = 0;
  for (int i = 0; i < 3; ++i) {
    // 299 frames reach about 4.98 s and the double step passes 5 s, so rounding cannot decide the
    // result. The overshoot must be dropped with each charge: carried over, it would let the third
    // round finish within its 299 frames.
    for (int f = 0; f < 299; ++f) EXPECT_FALSE(c.Advance(1.0f / 60.0f));
    EXPECT_TRUE(c.Advance(2.0f / 60.0f));
    EXPECT_EQ(c.current, i + 1);
  }
  EXPECT_FALSE(c.Advance(100.0f)) << "full: the timer rests";
  EXPECT_EQ(c.current, 3);

  AbilityCharges walls;
  walls.max = 2;
  walls.current = 0;
  // A duration of 0 marks a stock that never refills. The count is below max here, so it is the
  // duration and not a full stock that stops the refill.
  walls.duration = 0.0f;
  EXPECT_FALSE(walls.Advance(1000.0f));
  EXPECT_EQ(walls.current, 0);
}

TEST(FalloffTest, MineDamageAndPushByDistance) {
  struct Case {
    float distance;
    float damage;  ///< maxDamage 50 at the mine, minDamage 10 at the rim of 5.
    float force;   ///< maxForce 15 at the mine, minForce 5 at the rim.
  };
  // Linear from centre to rim: at 4 of 5 units the damage is 50 - 40 x 0.8 = 18 and the force 15 -
  // 10 x 0.8 = 7. Beyond the rim the minimum holds, as the case at 9 shows.
  for (const Case c : {Case{0.0f, 50.0f, 15.0f}, Case{4.0f, 18.0f, 7.0f}, Case{2.5f, 30.0f, 10.0f}, Case{5.0f, 10.0f, 5.0f},
                       Case{9.0f, 10.0f, 5.0f}}) {
    EXPECT_FLOAT_EQ(FalloffLerp(50.0f, 10.0f, c.distance, 5.0f), c.damage) << c.distance;
    EXPECT_FLOAT_EQ(FalloffLerp(15.0f, 5.0f, c.distance, 5.0f), c.force) << c.distance;
  }
  EXPECT_FLOAT_EQ(FalloffLerp(50.0f, 10.0f, 0.0f, 0.0f), 10.0f) << "no radius: everything at the rim";
}

TEST(FalloffTest, MineShakeFadesToNothingAtTheBlastRadiusAndStaysThereBeyond) {
  EXPECT_FLOAT_EQ(MineShakeAmplitude(0.7f, 0.0f, 5.0f), 0.7f);
  EXPECT_FLOAT_EQ(MineShakeAmplitude(0.7f, 2.5f, 5.0f), 0.35f);
  for (float d : {5.0f, 8.0f, 13.0f}) EXPECT_EQ(MineShakeAmplitude(0.7f, d, 5.0f), 0.0f) << d;
}

TEST(DroneClimbTest, FullClimbUntilTwoUnitsUnderTheCeilingThenSlowedToNothing) {
  struct Case {
    float height;
    float input;
  };
  // Inside the last two units the input scales with the room left: at 14 it is (15 - 14) / 2 =
  // 0.5. Above the ceiling it stays 0 and does not turn negative, so the drone is not pushed down.
  for (const Case c : {Case{0.0f, 1.0f}, Case{12.9f, 1.0f}, Case{13.0f, 1.0f}, Case{14.0f, 0.5f}, Case{14.5f, 0.25f},
                       Case{15.0f, 0.0f}, Case{16.0f, 0.0f}}) {
    EXPECT_NEAR(DroneClimbInput(1.0f, c.height, 15.0f, 2.0f), c.input, 1e-5f) << c.height;
  }
  EXPECT_EQ(DroneClimbInput(-1.0f, 15.0f, 15.0f, 2.0f), -1.0f) << "sinking is never held back";
  EXPECT_EQ(DroneClimbInput(0.0f, 14.0f, 15.0f, 2.0f), 0.0f);
}

TEST(VolleyTest, ThreeSunsLeaveAtZeroOneHundredTwentyAndTwoHundredFortyDegrees) {
  const float expected[] = {0.0f, 120.0f, 240.0f};
  for (int i = 0; i < 3; ++i) {
    const Vector3 d = VolleyDirection(i, 3);
    EXPECT_NEAR(d.y, 0.0f, 1e-5f);
    EXPECT_NEAR(d.magnitude(), 1.0f, 1e-5f);
    float degrees = std::atan2(d.x, d.z) * Mathf::Rad2Deg;
    // atan2 gives -180 to 180, so the third sun reads as -120 and becomes 240. The small margin
    // keeps a zero that rounding made slightly negative from turning into 360.
    if (degrees < -1e-3f) degrees += 360.0f;
    EXPECT_NEAR(degrees, expected[i], 1e-3f) << i;
  }
}

// Only the two facings are compared, through their dot product, which must exceed 0.8; no
// positions are passed in.
TEST(BehindTest, TheHeroIsBehindOnlyWhenBothFaceNearlyTheSameWay) {
  const Vector3 north = Vector3::forward();
  EXPECT_TRUE(IsBehind(north, north));
  EXPECT_TRUE(IsBehind(north, Vector3{0.5f, 0.0f, 0.866f}));     // 30 degrees off: dot 0.866
  EXPECT_FALSE(IsBehind(north, Vector3{0.6f, 0.0f, 0.8f}));      // dot exactly 0.8 does not count
  EXPECT_FALSE(IsBehind(north, Vector3::back()));                 // face to face
  EXPECT_FALSE(IsBehind(north, Vector3::right()));
}

}  // namespace
}  // namespace hw::test
