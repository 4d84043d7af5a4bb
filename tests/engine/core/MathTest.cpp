/*
 * Pins down the numeric conventions of the math types: axis directions, angle ranges, clamping,
 * rounding and what degenerate input gives. Each test feeds fixed values to pure functions, with a
 * tolerance where floating-point error is expected and exact comparison where a clamp or special
 * case must return a precise value.
 */
#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"

namespace hw {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, EulerRoundTripsAcrossTheRanges) {
  const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-30, 45, 0}, {80, 270, 5}, {0, 359, 0}, {45, 0, 180}, {300, 100, 200}};
  for (const Vector3& e : cases) {
    const Quaternion q = Quaternion::Euler(e);
    // The rebuilt rotations are compared instead of the angles, because different angle triples
    // can describe the same rotation; a pitch of 300, for instance, may come back as another
    // triple.
    const Quaternion back = Quaternion::Euler(q.eulerAngles());
    EXPECT_LT(Quaternion::Angle(q, back), 0.05f) << e.x << " " << e.y << " " << e.z;
    const Vector3 out = q.eulerAngles();
    // Every returned angle must lie in [0, 360), so a yaw of -90 reads as 270.
    for (float c : {out.x, out.y, out.z}) {
      EXPECT_GE(c, 0.0f);
      EXPECT_LT(c, 360.0f);
    }
  }
  ExpectNear(Quaternion::Euler(0, -90, 0).eulerAngles(), {0, 270, 0});
  // At a pitch of 90 yaw and roll turn about the same axis, so the split between them is a
  // convention: here both read 0.
  ExpectNear(Quaternion::Euler(90, 0, 0).eulerAngles(), {90, 0, 0});
}

TEST(Quaternion, AxesFollowTheGamesHandedness) {
  // Positive yaw turns forward to the right and positive pitch tips it down. Flipping either sign
  // would mirror everything that steers by these angles.
  ExpectNear(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down());
  ExpectNear(Quaternion::AngleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
  ExpectNear(Quaternion::LookRotation({1, 0, 1}) * Vector3::forward(), Vector3{1, 0, 1}.normalized());
  // Looking straight up leaves the roll undetermined by an upward reference, so only the forward
  // axis is checked.
  ExpectNear(Quaternion::LookRotation(Vector3::up()) * Vector3::forward(), Vector3::up());
  // A zero vector has no direction, and the result is the identity instead of NaN.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  ExpectNear(Quaternion::Inverse(Quaternion::Euler(0, 90, 0)) * Vector3::right(), Vector3::forward());
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.0f, 1e-3f);
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(),
                                Quaternion::Slerp(Quaternion::identity(), Quaternion::Euler(0, 90, 0), 0.5f)),
              45.0f, 1e-3f);
  // The third argument is a limit in degrees: 30 of the 90 are covered.
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::RotateTowards(Quaternion::identity(),
                                                                                   Quaternion::Euler(0, 90, 0), 30)),
              30.0f, 1e-3f);
}

TEST(Vector3, HelpersAtTheirEdges) {
  // Very short vectors normalize to zero, since their direction is mostly rounding error. The
  // cut-off lies between the two lengths tried here.
  EXPECT_EQ((Vector3{0.000005f, 0, 0}).normalized(), Vector3::zero());
  ExpectNear((Vector3{0.00002f, 0, 0}).normalized(), Vector3::right());
  // A step of 5 over a distance of 1 stops at the target and does not overshoot.
  EXPECT_EQ(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 5), (Vector3{1, 0, 0}));
  ExpectNear(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 2), {2, 0, 0});
  ExpectNear(Vector3::ProjectOnPlane({1, 1, 1}, Vector3::up()), {1, 0, 1});
  EXPECT_NEAR(Vector3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
  EXPECT_EQ(Vector3::Angle({0, 0, 0}, {0, 0, 1}), 0.0f);
  EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, 1e-4f);
  // The factor 2 is clamped to 1, so the result is the end point and not 20.
  ExpectNear(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0});
}

TEST(Mathf, RoundingHalfToEvenClampAndMoveTowards) {
  // Halves go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2.
  const std::pair<float, float> rounds[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {2.6f, 3}};
  for (auto [in, out] : rounds) EXPECT_EQ(Mathf::Round(in), out) << in;
  EXPECT_EQ(Mathf::RoundToInt(3.5f), 4);
  EXPECT_EQ(Mathf::Clamp(5, 0, 3), 3);
  EXPECT_EQ(Mathf::Clamp(-1.0f, 0.0f, 1.0f), 0.0f);
  EXPECT_EQ(Mathf::MoveTowards(0.0f, 1.0f, 0.25f), 0.25f);
  EXPECT_EQ(Mathf::MoveTowards(0.9f, 1.0f, 0.25f), 1.0f);
  // The plain difference is -340; going the short way round adds 360 and gives 20.
  EXPECT_NEAR(Mathf::DeltaAngle(350, 10), 20.0f, 1e-4f);
}

TEST(Mathf, PerlinNoiseIsInRangeSmoothAndRepeatable) {
  float lo = 1, hi = 0;
  for (int i = 0; i < 2000; ++i) {
    const float x = static_cast<float>(i) * 0.137f, y = static_cast<float>(i) * 0.071f;
    const float n = Mathf::PerlinNoise(x, y);
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    ASSERT_EQ(n, Mathf::PerlinNoise(x, y));
    // A shift of 0.001 may change the value by less than 0.01, which rules out jumps between
    // neighbouring cells.
    ASSERT_LT(std::fabs(Mathf::PerlinNoise(x + 0.001f, y) - n), 0.01f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // The samples must also spread out, or a constant 0.5 would pass all the checks above.
  EXPECT_LT(lo, 0.35f);
  EXPECT_GT(hi, 0.65f);
}

TEST(AnimationCurve, EvaluatesKeysClampsOutsideAndInterpolatesLinearly) {
  const AnimationCurve lin = AnimationCurve::Linear(0, 0, 2, 10);
  EXPECT_NEAR(lin.Evaluate(1), 5.0f, 1e-4f);
  EXPECT_EQ(lin.Evaluate(-1), 0.0f);
  EXPECT_EQ(lin.Evaluate(3), 10.0f);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-4f);
  // An eased curve starts slower than a straight line, which would give exactly 0.1 here.
  EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
  EXPECT_EQ(AnimationCurve().Evaluate(1), 0.0f);
}

TEST(Color, HtmlStringsAndEightBitConversion) {
  Color c;
  ASSERT_TRUE(Color::TryParseHtmlString("#FF000080", c));
  // The alpha 80 in hex is 128 and must survive the trip through floating point.
  EXPECT_EQ(Color32::From(c), (Color32{255, 0, 0, 128}));
  ASSERT_TRUE(Color::TryParseHtmlString("green", c));
  EXPECT_EQ(c, Color::green());
  // Five hex digits match no accepted form.
  EXPECT_FALSE(Color::TryParseHtmlString("#12345", c));
  EXPECT_FALSE(Color::TryParseHtmlString("nonsense", c));
  EXPECT_EQ(Color::white().ToHtmlRGBA(), "FFFFFFFF");
}

}  // namespace
}  // namespace hw
