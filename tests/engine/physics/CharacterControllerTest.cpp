/*
 * Drives a CharacterController through small scenes and checks where it stops, what it reports and
 * what it passes through. Each test builds colliders with the fixture helpers, places a mover,
 * then either calls Move() directly or uses Walk(), which steps a frame after each move. Move()
 * takes a displacement, so speeds are multiplied by kFrame, while SimpleMove() takes a speed.
 * Expected positions come from the box faces, offset by the controller's own radius and skin
 * width.
 */
#include <gtest/gtest.h>

#include "tests/engine/physics/PhysicsFixture.h"

namespace hw::test {
namespace {

class CharacterMover : public PhysicsFixture {
 protected:
  /// Walks towards +Z at 5 units a second with a hero's grounded fall of 2 units a second.
  void WalkForward(CharacterController* cc, float seconds) {
    // The cast drops any fraction of a frame, so the walk may be slightly shorter than `seconds`.
    Walk(cc, Vector3{0.0f, -2.0f, 5.0f} * kFrame, static_cast<int>(seconds / kFrame));
  }
  // Mover() centres the controller one unit above its transform, so the transform's y is the
  // height of the feet only while the controller is 2 units high.
  float Feet(const CharacterController* cc) const { return cc->transform()->position().y; }
};

TEST_F(CharacterMover, StandsOnGroundAndFallsWithoutIt) {
  MeshGround(0.0f);
  CharacterController* cc = Mover({0, 0.5f, 0});
  Walk(cc, Vector3{0, -5.0f, 0} * kFrame, 30);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Below));
  EXPECT_NEAR(Feet(cc), cc->skinWidth, 0.01f) << "rests on its skin";
  EXPECT_EQ(cc->Move({0, 0.0001f, 0}), CollisionFlags::None) << "below minMoveDistance nothing moves";

  // The ground spans -20 to 20 on x, so at x = 30 nothing lies below.
  cc->transform()->SetPosition({30, 1, 0});  // off the ground's edge
  EXPECT_FALSE(HasFlag(cc->Move({0, -0.1f, 0}), CollisionFlags::Below));
  EXPECT_FALSE(cc->isGrounded());
  // Move() applies exactly the displacement it is given, with no gravity added and no frame
  // stepped: 1 - 0.1 = 0.9.
  EXPECT_NEAR(Feet(cc), 0.9f, 1e-4f);
  EXPECT_NEAR(cc->velocity().y, -0.1f / kFrame, 1e-2f);
}

TEST_F(CharacterMover, WalksUpGentleSlopesButNotSteepOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  // The cases bracket the slope limit, which must lie between 40 and 55 degrees for all four to
  // pass.
  for (const Case tc : {Case{25.0f, true}, Case{40.0f, true}, Case{55.0f, false}, Case{70.0f, false}}) {
    SCOPED_TRACE(tc.degrees);
    auto* ground = MeshGround(0.0f);
    auto* ramp = Ramp(tc.degrees);
    CharacterController* cc = Mover({0, 0.1f, -2});
    WalkForward(cc, 2.0f);
    const float z = cc->transform()->position().z;
    if (tc.climbs) {
      EXPECT_GT(z, 4.0f);
      // The ramp's surface starts at z = 0 on ground level, so its height at z is tan(angle) * z:
      // at 25 degrees and z = 5 that is about 2.33.
      EXPECT_NEAR(Feet(cc), std::tan(tc.degrees * Mathf::Deg2Rad) * z, 0.35f) << "on the ramp's surface";
      EXPECT_TRUE(cc->isGrounded());
      int airborne = 0;
      for (int i = 0; i < 30; ++i) {
        // At 5 units a second the slope drops about 2.3 units a second at 25 degrees and 4.2 at
        // 40, more than the 2 units of fall in the move. Staying grounded therefore shows that the
        // controller itself holds on to the slope.
        cc->Move(Vector3{0.0f, -2.0f, -5.0f} * kFrame);
        StepFrames(1);
        airborne += cc->isGrounded() ? 0 : 1;
      }
      EXPECT_EQ(airborne, 0) << "walking down, it keeps to the slope";
    } else {
      EXPECT_LT(z, 0.5f);
      EXPECT_LT(Feet(cc), 0.5f) << "the step offset does not carry it up";
      EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
    }
    // All cases share one world, so each clears its scene before the next is built in the same
    // place. The list type is spelled out because the three pointers have different types.
    for (Collider* c : std::initializer_list<Collider*>{ground, ramp, cc}) world().Destroy(c->gameObject());
    StepFrames(1);
  }
}

TEST_F(CharacterMover, ClimbsLedgesUpToItsStepOffset) {
  for (const float ledge : {0.2f, 0.45f}) {
    SCOPED_TRACE(ledge);
    auto* ground = MeshGround(0.0f);
    // Half the ledge height as centre puts the block's top at `ledge`; its front face is at z = 5
    // - 3 = 2.
    auto* block = Box("Ledge", {0, ledge * 0.5f, 5}, {10, ledge, 6});
    CharacterController* cc = Mover({0, 0.1f, 0});
    WalkForward(cc, 1.5f);
    // The expected branch follows the controller's own step offset, so the test adapts if that
    // default changes.
    const bool climbed = ledge <= cc->stepOffset;
    if (climbed) {
      EXPECT_NEAR(Feet(cc), ledge + cc->skinWidth, 0.02f);
      EXPECT_GT(cc->transform()->position().z, 4.0f);
      EXPECT_TRUE(cc->isGrounded());
    } else {
      EXPECT_NEAR(Feet(cc), cc->skinWidth, 0.02f);
      EXPECT_LT(cc->transform()->position().z, 2.0f - cc->radius + 0.01f);
    }
    world().Destroy(ground->gameObject());
    world().Destroy(block->gameObject());
    world().Destroy(cc->gameObject());
    StepFrames(1);
  }
}

TEST_F(CharacterMover, SlidesAlongWallsItMeetsAtAnAngle) {
  MeshGround(0.0f);
  Box("Wall", {0, 1, 3}, {20, 2, 1});
  CharacterController* cc = Mover({0, 0.1f, 0});
  Walk(cc, Vector3{3.0f, -2.0f, 3.0f} * kFrame, 60);
  const Vector3 p = cc->transform()->position();
  // The wall's near face is at z = 3 - 0.5 = 2.5.
  EXPECT_NEAR(p.z, 2.5f - cc->radius - cc->skinWidth, 0.02f) << "held off the wall by its skin";
  EXPECT_GT(p.x, 2.5f) << "kept moving along the wall";
  EXPECT_TRUE(HasFlag(cc->collisionFlags(), CollisionFlags::Sides));
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterMover, LargeMovesDoNotPassThroughStaticGeometry) {
  MeshGround(0.0f);
  Box("Thin wall", {0, 1, 10}, {20, 2, 0.05f});
  auto* meshWall = Place("Mesh wall", {0, 1, -10});
  meshWall->transform()->SetRotation(Quaternion::Euler(90, 0, 0));  // faces +Z
  meshWall->AddComponent<MeshCollider>()->sharedMesh = Mesh::Plane();
  CharacterController* cc = Mover({0, 0.1f, 0});
  // One call covers 500 units, so a check of the end position alone would miss the 0.05 thick
  // wall.
  cc->Move({0, 0, 500});
  EXPECT_LT(cc->transform()->position().z, 10.0f - cc->radius);
  // Starts from where the previous move stopped, so it crosses the whole gap to the mesh wall.
  cc->Move({0, 0, -500});
  EXPECT_GT(cc->transform()->position().z, -10.0f + cc->radius);
  cc->Move({0, -500, 0});
  EXPECT_GT(Feet(cc), 0.0f) << "nor through the floor";
  EXPECT_TRUE(cc->isGrounded());
}

TEST_F(CharacterMover, CeilingsStopTheRiseAndAreReported) {
  MeshGround(0.0f);
  Box("Ceiling", {0, 3, 0}, {10, 0.5f, 10});
  CharacterController* cc = Mover({0, 0.1f, 0});
  const CollisionFlags flags = cc->Move({0, 2, 0});
  EXPECT_TRUE(HasFlag(flags, CollisionFlags::Above));
  // Feet plus height is the mover's top; the ceiling's underside is at 3 - 0.25 = 2.75.
  EXPECT_NEAR(Feet(cc) + cc->height, 2.75f - cc->skinWidth, 0.01f);
}

TEST_F(CharacterMover, TriggersSeeTheMoverAndBodiesAreNotInItsWay) {
  MeshGround(0.0f);
  auto* zone = Box("Zone", {0, 1.1f, 4}, {4, 2, 2});  // clear of the ground, which it would see too
  zone->isTrigger = true;
  auto* zoneLog = zone->gameObject()->AddComponent<ContactRecorder>();
  CharacterController* cc = Mover({0, 0.1f, 0});
  // The zone covers z from 3 to 5. Five units of walking end inside it, and the 0.6 seconds below
  // add 3 more, which clears it.
  WalkForward(cc, 1.0f);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Hero"}));
  EXPECT_GT(cc->transform()->position().z, 4.5f) << "walked through the trigger";
  WalkForward(cc, 0.6f);
  EXPECT_EQ(zoneLog->events, (std::vector<std::string>{"TriggerEnter:Hero", "TriggerExit:Hero"}));
}

TEST_F(CharacterMover, SimpleMoveFallsUnderGravityAndWalks) {
  MeshGround(0.0f);
  CharacterController* cc = Mover({0, 3, 0});
  for (int i = 0; i < 90; ++i) {
    cc->SimpleMove({2, 10, 0});
    StepFrames(1);
  }
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(Feet(cc), cc->skinWidth, 0.02f);
  // 90 frames at 2 units a second give 3.0 for a frame of 1/60 second, so the walk also goes on
  // during the fall.
  EXPECT_NEAR(cc->transform()->position().x, 3.0f, 0.05f) << "vertical speed is ignored, gravity applies";
}

}  // namespace
}  // namespace hw::test
