/*
 * Checks how rigid bodies react to gravity, forces, explosions, kinematic moves, freezing and
 * sleep, and which body a collider belongs to. Most tests switch gravity off first, so that the
 * velocity they read comes from the push under test alone. Forces are applied, then a few frames
 * are stepped before velocities are compared with hand-computed values. Attachment and sleep state
 * are read straight after a change, without a step in between.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace hw::test {
namespace {

class PhysicsBodies : public PhysicsFixture {};

TEST_F(PhysicsBodies, BodyFallsAndComesToRestOnMeshGround) {
  MeshGround(0.0f);
  GameObject* crate = Place("Crate", {2, 3, 1});
  crate->AddComponent<BoxCollider>();
  auto* body = crate->AddComponent<Rigidbody>();
  StepSeconds(0.5f);
  // 0.16 is 0.4 squared, so the bound is the free fall of 0.4 seconds, y = 2.215. Half a second
  // has run, which leaves a margin for how steps fall into frames.
  EXPECT_LT(crate->transform()->position().y, 3.0f - 0.5f * 9.81f * 0.16f) << "falls under gravity";
  StepSeconds(3.0f);
  EXPECT_NEAR(crate->transform()->position().y, 0.5f, 0.03f);
  // A box meets a mesh one contact point at a time and may turn a little as it lands.
  EXPECT_NEAR(crate->transform()->position().x, 2.0f, 0.3f);
  EXPECT_LT(body->velocity().magnitude(), 0.05f);
}

TEST_F(PhysicsBodies, ForceModesScaleWithMassAsTheirNamesSay) {
  physics().SetGravity(Vector3::zero());
  struct Case {
    ForceMode mode;
    float expectedSpeed;  ///< After one push of 10 on a body of mass 2, once a step has run.
  };
  // With a push of 10 and mass 2, Impulse gives 10 / 2 = 5 and VelocityChange ignores mass. Force
  // and Acceleration act over one 0.02 second step, giving 0.1 and 0.2.
  const std::vector<Case> cases = {
      {ForceMode::Impulse, 5.0f},
      {ForceMode::VelocityChange, 10.0f},
      {ForceMode::Force, 10.0f / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
  };
  float x = 0.0f;
  for (const Case& tc : cases) {
    SCOPED_TRACE(static_cast<int>(tc.mode));
    Rigidbody* body = DynamicBall("Ball", {x, 0, 0});
    // Earlier balls stay in the world, so each new one is placed 5 units further along to avoid
    // contact.
    x += 5.0f;
    body->mass = 2.0f;
    body->AddForce({10, 0, 0}, tc.mode);
    // Two frames make sure that a physics step has run; the continuous modes must still count for
    // one step only.
    StepFrames(2);
    EXPECT_NEAR(body->velocity().x, tc.expectedSpeed, 1e-3f);
  }
}

TEST_F(PhysicsBodies, ExplosionPushesAwayAndHarderWhenNearer) {
  physics().SetGravity(Vector3::zero());
  Rigidbody* near = DynamicBall("Near", {2, 0, 0});
  Rigidbody* far = DynamicBall("Far", {-4, 0, 0});
  Rigidbody* beyond = DynamicBall("Beyond", {0, 0, 9});
  for (Rigidbody* rb : {near, far, beyond}) rb->AddExplosionForce(10.0f, Vector3::zero(), 6.0f, 0.0f, ForceMode::Impulse);
  StepFrames(2);
  EXPECT_GT(near->velocity().x, 0.0f);
  EXPECT_LT(far->velocity().x, 0.0f);
  EXPECT_GT(near->velocity().magnitude(), far->velocity().magnitude());
  // The push fades linearly with the distance to the ball's centre: 10 * (1 - 2/6) is about 6.67,
  // and at mass 1 an impulse equals the change in speed. The far ball, 4 units away, gets about
  // 3.33.
  EXPECT_NEAR(near->velocity().magnitude(), 10.0f * (1.0f - 2.0f / 6.0f), 1e-3f);
  EXPECT_EQ(beyond->velocity(), Vector3::zero()) << "outside the radius";

  Rigidbody* lifted = DynamicBall("Lifted", {0, 0, 20});
  // A radius of 0 must still push a body 2 units away. The ball is level with the blast, so upward
  // speed can only come from the modifier of 2.
  lifted->AddExplosionForce(10.0f, {0, 0, 18}, 0.0f, 2.0f, ForceMode::Impulse);
  StepFrames(2);
  EXPECT_GT(lifted->velocity().y, 0.0f) << "the upwards modifier lifts";
  EXPECT_GT(lifted->velocity().z, 0.0f);
}

TEST_F(PhysicsBodies, KinematicBodiesFollowTheirTransformOrMovesAndPushOthers) {
  physics().SetGravity(Vector3::zero());
  GameObject* pusher = Place("Pusher", {0, 0, 0});
  pusher->AddComponent<BoxCollider>();
  auto* kinematic = pusher->AddComponent<Rigidbody>();
  kinematic->isKinematic = true;
  Rigidbody* ball = DynamicBall("Ball", {2, 0, 0});
  for (int i = 1; i <= 30; ++i) {
    // Moves the target 0.1 per frame up to x = 3. The box's face reaches the ball's near side, at
    // 1.5, when the box is at x = 1.
    kinematic->MovePosition({0.1f * static_cast<float>(i), 0, 0});
    StepFrames(1);
  }
  EXPECT_GT(pusher->transform()->position().x, 2.0f);
  // In contact the centres are 1.0 apart, half the box plus the ball's radius; 0.9 allows for some
  // overlap.
  EXPECT_GT(ball->transform()->position().x, pusher->transform()->position().x + 0.9f) << "pushed ahead, not through";
  kinematic->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  StepFrames(3);
  EXPECT_EQ(pusher->transform()->position().y, 0.0f) << "forces do not move kinematic bodies";

  kinematic->isKinematic = false;
  kinematic->AddForce({0, 5, 0}, ForceMode::VelocityChange);
  StepFrames(2);
  // Also shows that the push of 100 made while kinematic was dropped and not kept for later, or
  // the speed would be far above 5.
  EXPECT_NEAR(kinematic->velocity().y, 5.0f, 1e-3f) << "switched to simulated, it takes forces";
}

TEST_F(PhysicsBodies, FrozenRotationAndSleepAreHonoured) {
  physics().SetGravity(Vector3::zero());
  Rigidbody* spinner = DynamicBall("Spinner", {0, 0, 0});
  spinner->constraints = RigidbodyConstraints::FreezeRotation;
  spinner->AddTorque({0, 10, 0}, ForceMode::Impulse);
  StepFrames(5);
  EXPECT_EQ(spinner->angularVelocity(), Vector3::zero());

  Rigidbody* sleeper = DynamicBall("Sleeper", {5, 0, 0});
  StepFrames(2);
  sleeper->Sleep();
  EXPECT_TRUE(sleeper->IsSleeping());
  sleeper->AddForce({1, 0, 0}, ForceMode::VelocityChange);
  // The body wakes within AddForce() itself, as no frame has run since.
  EXPECT_FALSE(sleeper->IsSleeping()) << "a push wakes it";
}

TEST_F(PhysicsBodies, CollidersOnChildrenJoinTheNearestBody) {
  physics().SetGravity(Vector3::zero());
  GameObject* root = Place("Root", {0, 0, 0});
  auto* rootBody = root->AddComponent<Rigidbody>();
  GameObject* arm = Make("Arm", root->transform());
  arm->transform()->SetLocalPosition({2, 0, 0});
  auto* armBox = arm->AddComponent<BoxCollider>();
  GameObject* hand = Make("Hand", arm->transform());
  auto* handBody = hand->AddComponent<Rigidbody>();
  auto* handBall = hand->AddComponent<SphereCollider>();
  // The arm has no body of its own, so its box goes to the root. The hand's ball stops at the
  // hand's own body, which is nearer.
  EXPECT_EQ(armBox->attachedRigidbody(), rootBody);
  EXPECT_EQ(handBall->attachedRigidbody(), handBody);
  // The root has no collider itself; the arm's box, at x = 2, places its centre of mass.
  EXPECT_NEAR(rootBody->centerOfMass().x, 2.0f, 1e-4f) << "the centre of mass sits in the colliders";
  handBody->SetEnabled(false);
  // A disabled body is skipped, and the search goes on up through the arm to the root.
  EXPECT_EQ(handBall->attachedRigidbody(), rootBody);
  arm->transform()->SetParent(nullptr);
  EXPECT_EQ(armBox->attachedRigidbody(), nullptr) << "re-parented away from the body: static";
}

}  // namespace
}  // namespace hw::test
