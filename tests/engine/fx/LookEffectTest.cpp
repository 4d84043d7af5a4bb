// Look effects worked out from game time: pulses show only for their moment,
// fades run out, falls land and stay, tints flicker within their strength.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fx/LookEffect.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class LookEffectTest : public WorldFixture {
 protected:
  LookEffect* MakeLook(Vector3 at = {}, Quaternion facing = Quaternion::identity()) {
    GameObject* g = Make("Look");
    g->transform()->SetPosition(at);
    g->transform()->SetRotation(facing);
    return g->AddComponent<LookEffect>();
  }
  // At takes a point in time, so a test can look ahead by adding to this value without stepping
  // the World.
  double now() { return world().time().timeAsDouble; }
};

TEST_F(LookEffectTest, APulseShowsOnlyForItsMomentSwellingFastAsItFades) {
  LookEffect* flash = MakeLook();
  flash->pulseSeconds = 0.1f;
  flash->pulseScaleFrom = 0.5f;
  flash->pulseScaleTo = 1.5f;
  flash->pulseAlphaTo = 0.0f;
  StepFrames(3);
  EXPECT_TRUE(flash->At(now()).hidden) << "never pulsed";
  flash->Pulse();
  // No frame is stepped after Pulse, so this is also the moment the pulse began.
  const double at = now();
  struct Case {
    double after;
    bool hidden;
    float scale, alpha;
  };
  // Halfway through, alpha has gone half of its way, but the scale is 1.25, three quarters of the
  // way from 0.5 to 1.5: the growth runs ahead of a straight line. Both ends of the 0.1 s are
  // still drawn, and a time just outside either end is hidden. The zeros in the hidden rows are
  // not compared.
  const Case cases[] = {{-0.01, true, 0, 0}, {0.0, false, 0.5f, 1.0f}, {0.05, false, 1.25f, 0.5f}, {0.1, false, 1.5f, 0.0f},
                        {0.11, true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    const DrawnLook look = flash->At(at + c.after);
    ASSERT_EQ(look.hidden, c.hidden);
    if (c.hidden) continue;
    // A rotation leaves a vector's length alone, so the length of the transformed unit vector is
    // the scale.
    EXPECT_NEAR(look.local.MultiplyVector(Vector3::right()).magnitude(), c.scale, 1e-4f);
    EXPECT_NEAR(look.alpha, c.alpha, 1e-4f);
  }
}

TEST_F(LookEffectTest, EachPulseTurnsTheFlashFurtherAboutItsForwardAxis) {
  LookEffect* flash = MakeLook();
  flash->pulseSeconds = 0.1f;
  flash->pulseRollDegrees = 90.0f;
  flash->Pulse();
  const Vector3 first = flash->At(now()).local.MultiplyVector(Vector3::right());
  // A frame passes so that the two pulses begin at different times.
  StepFrames(1);
  flash->Pulse();
  const DrawnLook second = flash->At(now());
  // Each pulse adds 90 degrees of roll, so the two right vectors are perpendicular and their dot
  // product is 0. Rolling about the forward axis leaves forward itself in place, which the next
  // check confirms.
  EXPECT_NEAR(Vector3::Dot(first, second.local.MultiplyVector(Vector3::right())), 0.0f, 1e-4f) << "a quarter turn apart";
  EXPECT_NEAR(second.local.MultiplyVector(Vector3::forward()).z, 1.0f, 1e-4f) << "still bursting forward";
}

TEST_F(LookEffectTest, AFadeRunsFromOpaqueToHiddenLeaningTowardsItsColour) {
  LookEffect* part = MakeLook();
  part->fadeColor = Color(0.2f, 0.2f, 0.2f);
  part->fadeColorShare = 1.0f;
  // The fade begins 1 s from now and lasts 2 s, so it is half done at +2 s and complete at +3 s.
  part->FadeOut(now() + 1.0, 2.0f);
  EXPECT_TRUE(part->At(now()).changesNothing()) << "before the fade starts";
  const DrawnLook half = part->At(now() + 2.0);
  EXPECT_NEAR(half.alpha, 0.5f, 1e-4f);
  const Color c = half.Apply(Color::white());
  // The lean towards the fade colour grows with the fade. At half way with a share of 1, white
  // moves half of the distance to 0.2: 1 - 0.5 * 0.8 = 0.6.
  EXPECT_NEAR(c.r, 0.6f, 1e-4f);
  EXPECT_NEAR(c.a, 0.5f, 1e-4f);
  EXPECT_TRUE(part->At(now() + 3.0).hidden);
}

TEST_F(LookEffectTest, AFallLandsItsDropLowerTurnedByItsDegreesAndStaysThere) {
  // Facing +x, thrown along its own forward: it travels along world +x.
  LookEffect* door = MakeLook({0.0f, 1.0f, 0.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f));
  // The velocity is given in the object's own axes: 1.5 m/s forward becomes 1.5 m/s along world +x
  // here. The drop of 0.9 from a height of 1 leaves it at 0.1.
  door->Fall({0.0f, 2.0f, 1.5f}, Vector3::right(), 80.0f, 0.9f);
  const float landing = door->FallSeconds();
  // Up at 2 m/s from 0.9 m above its rest: (2 + sqrt(4 + 2 g 0.9)) / g.
  EXPECT_NEAR(landing, (2.0f + std::sqrt(4.0f + 2.0f * 9.81f * 0.9f)) / 9.81f, 1e-4f);
  const Vector3 start = door->transform()->position();
  // The world matrix takes a point of the untouched pose to the place where it is drawn. After 0.1
  // s the rise is 0.2 - 0.049, about 0.15 m.
  const Vector3 rise = door->At(now() + 0.1).world.MultiplyPoint3x4(start);
  EXPECT_GT(rise.y, start.y) << "thrown up first";
  // The same pose is expected at the landing and 2 s later, so neither the travel nor the turn may
  // go on after it.
  for (double after : {static_cast<double>(landing), landing + 2.0}) {
    SCOPED_TRACE(after);
    const DrawnLook look = door->At(now() + after);
    const Vector3 rest = look.world.MultiplyPoint3x4(start);
    EXPECT_NEAR(rest.y, 0.1f, 1e-3f);
    EXPECT_NEAR(rest.x, 1.5f * landing, 1e-3f);
    EXPECT_NEAR(rest.z, 0.0f, 1e-3f);
    // Turned about its own right axis (world -z here): its up leans 80 degrees over.
    const Vector3 up = look.world.MultiplyVector(Vector3::up());
    // The factor turns degrees into radians. An up vector tilted by 80 degrees keeps cos 80, about
    // 0.17, of its height.
    EXPECT_NEAR(up.y, std::cos(80.0f * 0.0174533f), 1e-3f);
  }
}

TEST_F(LookEffectTest, TintsFlickerWithinTheirStrengthAndClearToNothing) {
  LookEffect* body = MakeLook();
  // A strength of 0.8 with a flicker share of 0.5 swings between 0.8 * (1 - 0.5) = 0.4 and 0.8.
  body->SetTint(LookEffect::kFireTint, Color(1.0f, 0.5f, 0.0f), 0.8f, 5.0f, 0.5f);
  body->SetTint(7, Color(0.0f, 0.0f, 1.0f), 1.0f);  // no such slot
  float weakest = 1.0f, strongest = 0.0f;
  // The 200 samples span about 2.6 s in steps of 13 ms, enough to come within 0.02 of both
  // extremes. One mix throughout also shows that the tint for slot 7 was ignored.
  for (int i = 0; i < 200; ++i) {
    const DrawnLook look = body->At(now() + i * 0.013);
    ASSERT_EQ(look.mixes, 1);
    weakest = std::min(weakest, look.mixBy[0]);
    strongest = std::max(strongest, look.mixBy[0]);
  }
  EXPECT_NEAR(weakest, 0.4f, 0.02f);
  EXPECT_NEAR(strongest, 0.8f, 0.02f);
  body->SetTint(LookEffect::kFrostTint, Color(0.5f, 0.8f, 1.0f), 0.5f);
  EXPECT_EQ(body->At(now()).mixes, 2) << "two effects hold at once";
  body->ClearTint(LookEffect::kFireTint);
  body->ClearTint(LookEffect::kFrostTint);
  EXPECT_TRUE(body->At(now()).changesNothing());
}

}  // namespace
}  // namespace hw::test
