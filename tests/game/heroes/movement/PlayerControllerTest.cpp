/*
 * Steps a walking hero frame by frame under set keys or stick values and checks its public state:
 * grounding, jumping, landing speed, falling, acceleration, sliding and start-up. Most tests lay
 * ground and place a hero just above it or in the air, then let it land or fall before measuring.
 * Expected values are worked out from whole frames of a sixtieth of a second, so a change of frame
 * length or of a movement rate shifts them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/heroes/movement/MovementTestKit.h"

namespace hw::test {
namespace {

class PlayerControllerTest : public MovementFixture {};

TEST_F(PlayerControllerTest, AJumpPressedInTheAirIsNotBuffered) {
  Scheme(true);
  Ground();
  PlayerController* hero = Hero({0.0f, 0.1f, 0.0f});
  Settle(hero);
  PressJump();
  EXPECT_GT(hero->velocity.y, 0.0f) << "took off";
  EXPECT_FALSE(hero->isGrounded);

  StepFrames(10);
  // The button and the Space key are separate ways to ask for a jump, so each is tried in mid-air.
  hero->Jump();
  EXPECT_FALSE(hero->jumpRequested) << "the jump button is ignored in the air";
  PressJump();
  EXPECT_FALSE(hero->jumpRequested) << "so is Space";

  for (int i = 0; i < 120 && !hero->isGrounded; ++i) StepFrames(1);
  ASSERT_TRUE(hero->isGrounded);
  // A jump saved up in the air would lift the hero well above 0.2 within these frames.
  StepFrames(20);
  EXPECT_LT(hero->transform()->position().y, 0.2f) << "no jump follows the landing";
}

TEST_F(PlayerControllerTest, TheGroundGraceLastsOneFrameAndARequestFromItIsCleared) {
  Scheme(true);
  Ground();
  // Both delays must give the same single frame of grace, so groundCheckDelay does not lengthen
  // it.
  for (const float delay : {0.15f, 1.0f}) {
    SCOPED_TRACE(delay);
    // Just walked off a ledge: the last frame still stood on the probe.
    PlayerController* hero = Hero({0.0f, 3.0f, 0.0f});
    hero->groundCheckDelay = delay;
    StepFrames(1);
    EXPECT_TRUE(hero->isGrounded) << "the first frame without ground is still grounded";
    hero->Jump();
    EXPECT_TRUE(hero->jumpRequested);
    StepFrames(1);
    EXPECT_FALSE(hero->isGrounded) << "from the second frame on the hero is airborne";
    EXPECT_FALSE(hero->jumpRequested) << "the request is not carried into the air";
    EXPECT_LT(hero->velocity.y, 0.0f) << "and makes no jump";
    world().Destroy(hero->gameObject());
    StepFrames(1);
  }
}

TEST_F(PlayerControllerTest, LandingLowerOrHigherSetsTheSpeedModifier) {
  Ground();
  struct Case {
    const char* what;
    float jumpStart;         ///< Height the last jump started at; the hero lands at about 0.
    float slowdown;
    float expected;
  };
  // Landing lower costs the slowdown: 1 - 0.3 = 0.7, while 1 - 0.8 = 0.2 is raised to the floor of
  // 0.4. Landing higher gives 1.2, and a difference of about 0.1 counts as level.
  const Case cases[] = {
      {"lower", 2.0f, 0.3f, 0.7f},
      {"much slower landing is floored", 2.0f, 0.8f, 0.4f},
      {"higher", -1.0f, 0.3f, 1.2f},
      {"level within a tenth", 0.1f, 0.3f, 1.0f},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    PlayerController* hero = Hero({0.0f, 1.0f, 0.0f});
    // Setting the start height by hand makes a plain drop from 1 look like the end of a jump from
    // any height.
    hero->jumpStartHeight = tc.jumpStart;
    hero->landingSlowdownPercent = tc.slowdown;
    // A new hero counts as grounded for its first frame. Stepping past that makes the loop below
    // wait for the real landing.
    StepFrames(2);
    ASSERT_FALSE(hero->isGrounded);
    for (int i = 0; i < 120 && !hero->isGrounded; ++i) StepFrames(1);
    ASSERT_TRUE(hero->isGrounded);
    // The landing frame already moved it back by one frame's recovery.
    EXPECT_NEAR(hero->currentSpeedModifier, Mathf::MoveTowards(tc.expected, 1.0f, 0.5f * kFrame), 1e-4f);
    world().Destroy(hero->gameObject());
    StepFrames(1);
  }
}

TEST_F(PlayerControllerTest, TheModifierReturnsToOneAtHalfASecond) {
  Ground();
  PlayerController* hero = Hero({0.0f, 1.0f, 0.0f});
  hero->jumpStartHeight = 2.0f;
  StepFrames(2);
  for (int i = 0; i < 120 && !hero->isGrounded; ++i) StepFrames(1);
  ASSERT_NEAR(hero->currentSpeedModifier, 0.7f, 0.01f);
  // Together with the landing frame this makes 18 frames, or 0.3 s: 0.7 + 0.5 * 0.3 = 0.85.
  // Another 18 bring it to 1.
  StepFrames(17);  // 0.3 s after the landing, counting its own frame
  EXPECT_NEAR(hero->currentSpeedModifier, 0.85f, 1e-3f);
  StepFrames(18);  // 0.6 s
  EXPECT_NEAR(hero->currentSpeedModifier, 1.0f, 1e-5f);
  StepFrames(5);
  EXPECT_EQ(hero->currentSpeedModifier, 1.0f) << "and stays there";
}

TEST_F(PlayerControllerTest, TheJumpApexFollowsTheModifierButNeverRisesAboveJumpHeight) {
  Scheme(true);
  Ground();
  struct Case {
    float modifier;
    float apex;
  };
  // The apex is the modifier times 2, capped at 2: 0.7 gives 1.4, while 1.2 would give 2.4 and is
  // held at 2.
  for (const Case tc : {Case{0.7f, 1.4f}, Case{1.0f, 2.0f}, Case{1.2f, 2.0f}}) {
    SCOPED_TRACE(tc.modifier);
    PlayerController* hero = Hero({0.0f, 0.1f, 0.0f});
    Settle(hero);
    const float start = hero->transform()->position().y;
    // Set after settling, because a landing writes the modifier itself, and just before the jump,
    // because it drifts back towards one.
    hero->currentSpeedModifier = tc.modifier;
    PressJump();
    // Whole frames overshoot the continuous apex by about half a frame's climb.
    EXPECT_NEAR(Apex(hero, 1.0f) - start, tc.apex, 0.1f);
    world().Destroy(hero->gameObject());
    StepFrames(1);
  }
}

TEST_F(PlayerControllerTest, TheFallIsCappedAtThirtyASecond) {
  Ground();
  // At 30 units a second the hero falls at most 90 in three seconds, so it is still far above the
  // ground when measured.
  PlayerController* hero = Hero({0.0f, 300.0f, 0.0f});
  StepSeconds(3.0f);
  EXPECT_EQ(hero->velocity.y, -PlayerController::kMaxFallSpeed);
  const float before = hero->transform()->position().y;
  StepFrames(6);
  EXPECT_NEAR(before - hero->transform()->position().y, 30.0f * 6.0f * kFrame, 1e-3f);
}

TEST_F(PlayerControllerTest, MovesAtTheInputsSpeedWhileTheAnimatorGetsTheBlend) {
  struct Case {
    const char* what;
    bool desktop;
    bool w, d;
    Vector2 stick;
    float speed;
    Vector2 blend;
    float runIndex;
  };
  // The stick (0.3, 0.4) has length 0.5, hence 2.5 of the full speed 5. On the desktop the blend
  // is scaled until its larger part is 1, while touch passes it unchanged. Diagonal keys move no
  // faster than one key, yet runIndex keeps the raw length, even inside the dead zone.
  const Case cases[] = {
      {"diagonal keys: full speed, full blend", true, true, true, {}, 5.0f, {1.0f, 1.0f}, std::sqrt(2.0f)},
      {"one key", true, true, false, {}, 5.0f, {0.0f, 1.0f}, 1.0f},
      {"stick on the desktop while no key is held", true, false, false, {0.3f, 0.4f}, 2.5f, {0.75f, 1.0f}, 0.5f},
      {"touch scheme ignores keys", false, true, true, {0.3f, 0.4f}, 2.5f, {0.3f, 0.4f}, 0.5f},
      {"a stick inside the dead zone", false, false, false, {0.05f, 0.05f}, 0.0f, {0.0f, 0.0f}, std::sqrt(0.005f)},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    auto w = MakeWorld();
    // Gives each row a fresh world, so no held key, scheme or hero carries over. The old world
    // lives in w until the row ends.
    std::swap(world_, w);
    // The fixture's constructor did this only for the first world, so each replacement needs it
    // before any collider is made.
    world().Local<PhysicsWorld>();
    Scheme(tc.desktop);
    Ground();
    PlayerController* hero = Hero({0.0f, 0.1f, 0.0f});
    auto* stick = Make("Stick")->AddComponent<JoystickController>();
    stick->inputVector = tc.stick;
    hero->joystick = stick;
    Settle(hero);
    world().input().SetKey(KeyCode::W, tc.w);
    world().input().SetKey(KeyCode::D, tc.d);
    // Lets the speed and the animator blend reach their final values, so the half second measured
    // next is steady movement.
    StepSeconds(1.0f);
    const Vector3 from = hero->transform()->position();
    StepSeconds(0.5f);
    const Vector3 moved = hero->transform()->position() - from;
    EXPECT_NEAR(Horizontal(moved) / 0.5f, tc.speed, 0.05f);
    // A hero standing still has no direction to compare.
    if (tc.speed > 0.0f) {
      EXPECT_NEAR(std::atan2(moved.x, moved.z), std::atan2(tc.blend.x, tc.blend.y), 0.01f) << "relative to the camera";
    }
    EXPECT_NEAR(hero->animator->GetFloat("X"), tc.blend.x, 0.01f);
    EXPECT_NEAR(hero->animator->GetFloat("Y"), tc.blend.y, 0.01f);
    EXPECT_NEAR(hero->crosshairController->runIndex, tc.runIndex, 1e-4f);
    EXPECT_EQ(hero->crosshairController->isRunning, tc.speed > 0.0f);
    EXPECT_TRUE(hero->animator->GetBool("IsGround"));
  }
}

TEST_F(PlayerControllerTest, AccelerationAndBrakingMoveTheVelocityAtTheirRates) {
  Scheme(true);
  Ground();
  PlayerController* hero = Hero({0.0f, 0.1f, 0.0f});
  Settle(hero);
  world().input().SetKey(KeyCode::W, true);
  // 30 * 0.1 = 3. Six more frames would reach 6, but the speed stops at 5.
  StepFrames(6);  // 0.1 s at 30 a second squared
  EXPECT_NEAR(hero->currentMoveDirection.magnitude(), 3.0f, 1e-3f);
  StepFrames(6);
  EXPECT_NEAR(hero->currentMoveDirection.magnitude(), 5.0f, 1e-4f) << "lands on the target";
  world().input().SetKey(KeyCode::W, false);
  // 5 - 20 * 0.1 = 3. The next 12 frames could take off 4, so the velocity must end at exactly
  // zero without reversing.
  StepFrames(6);  // 0.1 s at 20
  EXPECT_NEAR(hero->currentMoveDirection.magnitude(), 3.0f, 1e-3f);
  StepFrames(12);
  EXPECT_EQ(hero->currentMoveDirection, Vector3::zero());
}

TEST_F(PlayerControllerTest, AHeroHeldInPlaceGathersItsFallAndSpendsItOnRelease) {
  Scheme(true);
  Ground();
  PlayerController* hero = Hero({0.0f, 4.0f, 0.0f});
  hero->isCanMove = false;
  world().input().SetKey(KeyCode::W, true);
  // Gravity is doubled at the start, so half a second gathers about -9.8 although the position
  // does not change.
  StepSeconds(0.5f);
  EXPECT_EQ(hero->transform()->position(), (Vector3{0.0f, 4.0f, 0.0f}));
  EXPECT_LT(hero->velocity.y, -8.0f);
  EXPECT_TRUE(hero->wasGrounded) << "unchanged while held";
  hero->isCanMove = true;
  // One frame at roughly 10 units a second drops the hero about 0.17, to below 3.85. A fall
  // starting from rest would move it only about 0.005.
  StepFrames(1);
  EXPECT_LT(hero->transform()->position().y, 3.85f) << "the gathered fall applies at once";
  EXPECT_GT(hero->transform()->position().z, 0.0f);
}

TEST_F(PlayerControllerTest, ASlopeSteeperThanTheLimitSlidesTheHeroDown) {
  Ground();
  // A 60-degree face rising towards +z.
  BoxCollider* ramp = Block({0.0f, 0.0f, 0.0f}, {10.0f, 1.0f, 20.0f});
  ramp->transform()->SetRotation(Quaternion::Euler(-60.0f, 0.0f, 0.0f));
  // The hero starts about 0.7 above the face. No key is held, so moving back from z = 2.2 to below
  // 1 can only come from the slide.
  PlayerController* hero = Hero({0.0f, 5.5f, 2.2f});
  StepSeconds(1.0f);
  EXPECT_LT(hero->transform()->position().z, 1.0f) << "slid back down the face";
  EXPECT_LT(hero->transform()->position().y, 3.0f);
}

TEST_F(PlayerControllerTest, TheStartDoublesGravityAndPlaysASpawnSound) {
  Ground();
  PlayerController* hero = Hero({0.0f, 0.1f, 0.0f});
  auto* source = hero->gameObject()->AddComponent<AudioSource>();
  hero->audioSource = source;
  AudioClip spawn("Spawn", 1.0f);
  // With a single clip in the list the choice of sound is certain, so the test can name the clip
  // it expects.
  hero->spawnAudioClips = {&spawn};
  StepFrames(1);
  // Twice the usual -9.81, applied in the hero's first frame.
  EXPECT_FLOAT_EQ(hero->gravity, -19.62f);
  ASSERT_EQ(source->oneShots().size(), 1u);
  EXPECT_EQ(source->oneShots()[0].clip, &spawn);
}

}  // namespace
}  // namespace hw::test
