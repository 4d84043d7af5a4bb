// The plants' pure rules: the target score, the shooting plants' aim cone and
// range cut, the pea shooter's lifted aim and the arcing shell's flight.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quaternion.h"
#include "game/plants/PlantRules.h"

namespace hw {
namespace {

// The score is 0.35 * (1 - angle / 90) + 0.65 * (1 - distance / radius), with neither part falling
// below zero. Distance weighs more, so a zombie 1 m to the side beats one 14 m ahead.
TEST(PlantRulesTest, ANearZombieToTheSideOutscoresAFarOneStraightAhead) {
  EXPECT_NEAR(TargetScore(0.0f, 14.0f, 15.0f), 0.35f + 0.65f * (1.0f - 14.0f / 15.0f), 1e-6f);
  EXPECT_NEAR(TargetScore(0.0f, 14.0f, 15.0f), 0.393f, 0.001f);
  EXPECT_NEAR(TargetScore(90.0f, 1.0f, 15.0f), 0.607f, 0.001f);
  // Without the clamp, 135 degrees would take off another 0.175 and a zombie behind would score
  // below one at the side.
  EXPECT_FLOAT_EQ(TargetScore(135.0f, 1.0f, 15.0f), TargetScore(90.0f, 1.0f, 15.0f)) << "beyond 90 degrees the angle scores 0";
  EXPECT_FLOAT_EQ(TargetScore(0.0f, 20.0f, 15.0f), 0.35f) << "beyond the radius the distance scores 0";
}

TEST(PlantRulesTest, TheAimConeAndTheRangeCut) {
  const Vector3 forward = Vector3::forward();
  // Turns the forward vector about the up axis and stretches it, giving a target at that angle and
  // distance on level ground.
  auto at = [](float degrees, float distance) { return Quaternion::AngleAxis(degrees, Vector3::up()) * Vector3::forward() * distance; };
  struct Case {
    float degrees;
    float distance;
    bool fires;
  } cases[] = {{20.0f, 14.0f, true}, {25.9f, 10.0f, true}, {26.0f, 10.0f, false}, {0.0f, 14.24f, true},
               {0.0f, 14.25f, false}, {-20.0f, 5.0f, true}, {90.0f, 2.0f, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsInAimCone(forward, at(c.degrees, c.distance), 15.0f), c.fires) << c.degrees << " degrees at " << c.distance << " m";
  }
}

TEST(PlantRulesTest, ThePeaLeavesSlightlyUpwardsMoreSoForFarTargets) {
  // The height is dropped first, so 2 m of level distance gives a lift of 0.04 + 0.007 * 2 =
  // 0.054, although the target is 3 m below.
  const Vector3 near = LiftedAim({0.0f, -3.0f, 2.0f}, 0.04f, 0.007f);
  const Vector3 far = LiftedAim({10.0f, 5.0f, 0.0f}, 0.04f, 0.007f);
  EXPECT_NEAR(near.magnitude(), 1.0f, 1e-5f);
  EXPECT_GT(near.y, 0.0f) << "whatever the target's height";
  // At 10 m the lift is 0.04 + 0.07 = 0.11 per unit of level direction, and atan(0.11) is about
  // 6.28 degrees.
  EXPECT_NEAR(std::atan2(far.y, far.x) * 57.29578f, std::atan(0.11f) * 57.29578f, 0.01f) << "about 6.3 degrees at 10 m";
  EXPECT_GT(far.y, near.y);
  const Vector3 above = LiftedAim({0.0f, 4.0f, 0.0f}, 0.04f, 0.007f);
  EXPECT_NEAR(above.y, 1.0f, 1e-5f) << "straight above: only the lift is left";
}

TEST(PlantRulesTest, TheShellRisesToItsApexAndLandsOnTimeAtItsDestination) {
  const Vector3 start{0.0f, 0.0f, 0.0f};
  const Vector3 dest{8.0f, 1.0f, -4.0f};
  const ArcFlight a = PlanArc(start, dest, 6.0f, 1.2f);
  // Rise and fall take sqrt(2h/g) and sqrt(2(h - dy)/g). Setting their sum to the flight time
  // gives this gravity: with h = 6, dy = 1 and 1.2 s, 2 * 21.95 / 1.44 = 30.5.
  EXPECT_NEAR(a.gravity, 2.0f * std::pow(std::sqrt(6.0f) + std::sqrt(5.0f), 2.0f) / 1.44f, 1e-3f);
  EXPECT_NEAR(a.gravity, 30.5f, 0.05f);
  EXPECT_NEAR(a.vy0, std::sqrt(2.0f * a.gravity * 6.0f), 1e-4f);
  const float apexTime = a.vy0 / a.gravity;
  EXPECT_NEAR(a.PointAt(apexTime).y, 6.0f, 1e-3f) << "rises 6 m above its start";
  const Vector3 landing = a.PointAt(1.2f);
  EXPECT_NEAR(landing.x, dest.x, 1e-4f);
  EXPECT_NEAR(landing.y, dest.y, 1e-3f);
  EXPECT_NEAR(landing.z, dest.z, 1e-4f);
  EXPECT_NEAR(a.PointAt(5.0f).y, landing.y, 1e-6f) << "held at the landing point after the flight";

  // The fall needs the root of apex minus destination height, so an apex of 6 m under a
  // destination at 10 m has to be raised.
  EXPECT_NEAR(PlanArc(start, {0, 10, 0}, 6.0f, 1.2f).apexHeight, 10.01f, 1e-5f) << "a destination above the apex lifts it";
  // Gravity divides by the square of the flight time, so zero is replaced by a minimum.
  EXPECT_FLOAT_EQ(PlanArc(start, dest, 6.0f, 0.0f).flightTime, kMinFlightTime);
  EXPECT_FLOAT_EQ(PlanArc(start, {0, -3, 0}, -1.0f, 1.0f).apexHeight, kMinApexClearance);
}

}  // namespace
}  // namespace hw
