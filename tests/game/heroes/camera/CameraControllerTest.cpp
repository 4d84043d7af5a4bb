/*
 * Drives a hero's look through a stepped test world and checks the angles it stores and where the
 * camera ends up. Tests either call the look's methods directly or feed the world's input and step
 * frames. Angles change at once in the direct calls, while the camera, the bones and the body's
 * turn are read after stepping. The neck's, body's and spine's angles are shared state that
 * carries over from call to call, so the order of steps within a test matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/physics/BoxCollider.h"
#include "game/heroes/movement/IsPCControls.h"
#include "net/client/NetworkStream.h"
#include "tests/game/heroes/camera/LookTestKit.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

class CameraControllerTest : public WorldFixture {
 protected:
  // Both calls come before any hero is made: Hero() instantiates by the name registered here, and
  // the wall test casts against this physics world.
  CameraControllerTest() {
    world().Local<PhysicsWorld>();
    world().RegisterTemplate(kLookHero, BuildLookHero);
  }
  // Steps one frame before handing the rig over, so what the hero sets up on starting, such as the
  // desktop cursor lock, is already in place.
  LookRig Hero(Vector3 at = {}) {
    LookRig rig = LookRig::Of(world().Instantiate(kLookHero, at, Quaternion::identity()));
    StepFrames(1);
    return rig;
  }
  // Call it before Hero(): the mouse test expects the cursor to be locked right after the hero's
  // first frame.
  void Scheme(bool desktop) { Make("Scheme")->AddComponent<IsPCControls>()->isPcControls = desktop; }
  static PointerEventData Finger(int id, Vector2 p) {
    PointerEventData e;
    e.pointerId = id;
    e.position = p;
    return e;
  }
  // Worked out from the pivot's current pose at each call, so it stays right after the pivot has
  // turned.
  Vector3 Resting(const LookRig& r) const { return r.pivot->TransformPoint(kRestingPlace); }
};

TEST_F(CameraControllerTest, PitchAndSpineStayWithinTheirLimitsWhateverTheDrag) {
  LookRig r = Hero();
  struct Case {
    float e;
    float pitch;
    float spine;
  };
  // A positive drag lowers both angles, and each stops at its own limit: 500 gives pitch -70 and
  // spine -15, while 12 is inside both and gives -12 twice. Keep the 12 case last, as the camera
  // checks after the loop use the pitch it leaves.
  for (const Case tc : {Case{500.0f, -70.0f, -15.0f}, Case{-900.0f, 70.0f, 15.0f}, Case{12.0f, -12.0f, -12.0f}}) {
    SCOPED_TRACE(tc.e);
    // Deltas add to the stored angles, so each case has to start from 0 to be independent of the
    // one before.
    r.look->pitch = r.look->currentSpineRotation = 0.0f;
    r.look->ApplyRotationDelta(0.0f, tc.e);
    EXPECT_EQ(r.look->pitch, tc.pitch);
    EXPECT_EQ(r.look->currentSpineRotation, tc.spine);
  }
  // The angles reach the camera's transform in a frame. With pitch -12 its forward is about (0,
  // 0.208, 0.978).
  StepFrames(1);
  EXPECT_NEAR(r.camera->forward().y, std::sin(12.0f * Mathf::Deg2Rad), 1e-4f) << "a negative pitch looks up";
  EXPECT_NEAR(r.camera->forward().z, std::cos(12.0f * Mathf::Deg2Rad), 1e-4f) << "along the hero's heading";
}

TEST_F(CameraControllerTest, MouseLookTurnsOnlyWhileTheCursorIsLockedAndEscapeFreesIt) {
  Scheme(true);
  LookRig r = Hero();
  EXPECT_EQ(world().input().cursorLockState, CursorLockMode::Locked) << "the desktop scheme locks the cursor";
  // The axes are a tenth of the pixels. Yaw gains 5 * 2 = 10, and pitch loses 2 * 1.5 = 3.
  world().input().AddMouseDelta({50.0f, 20.0f});  // Mouse X 5, Mouse Y 2
  StepFrames(1);
  EXPECT_FLOAT_EQ(r.look->neckYaw, 10.0f);
  EXPECT_FLOAT_EQ(r.look->pitch, -3.0f);

  world().input().SetKey(KeyCode::Escape, true);
  StepFrames(1);
  world().input().SetKey(KeyCode::Escape, false);
  EXPECT_EQ(world().input().cursorLockState, CursorLockMode::None);
  EXPECT_TRUE(world().input().cursorVisible);
  // The same movement as before: had it counted, the neck would stand at 20 instead of 10.
  world().input().AddMouseDelta({50.0f, 20.0f});
  StepFrames(1);
  EXPECT_FLOAT_EQ(r.look->neckYaw, 10.0f) << "a free cursor does not look around";
}

TEST_F(CameraControllerTest, TheNeckTurnsUpToItsLimitThenTheBodyTakesOverKeepingTheView) {
  LookRig r = Hero();
  r.look->ApplyRotationDelta(30.0f, 0.0f);
  EXPECT_EQ(r.look->neckYaw, 30.0f);
  EXPECT_EQ(r.look->playerYaw, 0.0f);
  EXPECT_FALSE(r.look->returningNeck);

  // The step that would pass the limit goes whole to the body: the neck stays at 30 rather than
  // filling up to 45, and the body gets all 20.
  r.look->ApplyRotationDelta(20.0f, 0.0f);  // 50 would pass 45
  EXPECT_EQ(r.look->neckYaw, 30.0f);
  EXPECT_EQ(r.look->playerYaw, 20.0f);
  EXPECT_TRUE(r.look->returningNeck);
  EXPECT_TRUE(r.root->GetComponent<Animator>()->IsTriggerSet("Turn"));
  r.look->ApplyRotationDelta(5.0f, 0.0f);
  EXPECT_EQ(r.look->playerYaw, 25.0f) << "while returning, yaw goes to the body";

  // The returning neck gives its 30 degrees to the body, so 25 + 30 = 55. The sum of the two yaws
  // is 55 before and after, which is why the view does not swing.
  StepSeconds(1.0f);
  EXPECT_FALSE(r.look->returningNeck);
  EXPECT_EQ(r.look->neckYaw, 0.0f);
  EXPECT_NEAR(r.look->playerYaw, 55.0f, 1e-3f) << "the body turned under the camera";
  EXPECT_NEAR(r.root->transform()->eulerAngles().y, 55.0f, 1e-2f);
}

TEST_F(CameraControllerTest, MovingHandsTheNeckToTheBody) {
  LookRig r = Hero();
  r.look->neckYaw = 30.0f;
  r.look->pitch = 0.04f;
  // One call moves a share of 10 * kFrame, a sixth, from neck to body: the neck goes from 30 to 25
  // and the body from 0 to 5. No frame is stepped here, so the change comes from the call alone.
  r.look->ForceReturnLook(1.0f);
  const float n = 30.0f * (1.0f - 10.0f * kFrame);
  EXPECT_NEAR(r.look->neckYaw, n, 1e-4f);
  EXPECT_NEAR(r.look->playerYaw, 30.0f - n, 1e-4f);
  EXPECT_EQ(r.look->pitch, 0.0f) << "a pitch within 0.05 settles at 0";
  // Shrinking by a sixth 200 times would still leave about 4e-15, so the exact 0 expected next
  // needs the neck to settle at 0 once it is small, as the pitch does.
  for (int i = 0; i < 200; ++i) r.look->ForceReturnLook(1.0f);
  EXPECT_EQ(r.look->neckYaw, 0.0f);
}

TEST_F(CameraControllerTest, WithoutANeckTheLookOnlyBendsTheSpine) {
  LookRig r = Hero();
  r.look->isHaveNeck = false;
  // The 60 degrees of yaw are dropped and not passed on to the body. The 10 of pitch goes to the
  // spine alone.
  r.look->ApplyRotationDelta(60.0f, 10.0f);
  EXPECT_EQ(r.look->neckYaw, 0.0f);
  EXPECT_EQ(r.look->playerYaw, 0.0f);
  EXPECT_EQ(r.look->pitch, 0.0f);
  EXPECT_EQ(r.look->currentSpineRotation, -10.0f);
  StepFrames(1);
  // 5 - (-10) = 15.
  EXPECT_NEAR(r.spine->localEulerAngles().z, 15.0f, 1e-3f) << "startGradus 5 minus the bend on the owner";
}

TEST_F(CameraControllerTest, AWallPullsTheCameraInAndWithoutItTheCameraEasesBack) {
  LookRig r = Hero();
  StepSeconds(1.0f);
  EXPECT_LT(Vector3::Distance(r.camera->position(), Resting(r)), 1e-3f) << "at rest without walls";

  // A wall 1.5 behind the pivot.
  GameObject* wall = Make("Wall");
  // The box is 0.5 thick and centred at z -1.75, so its near face is at -1.5, between the pivot at
  // z 0 and the resting place at z -3.
  wall->transform()->SetPosition({0.0f, 1.5f, -1.5f - 0.25f});
  wall->AddComponent<BoxCollider>()->size = {6.0f, 6.0f, 0.5f};
  StepSeconds(1.0f);
  const Vector3 origin = r.pivot->position();
  const Vector3 dir = (Resting(r) - origin).normalized();
  RaycastHit hit;
  // Repeats the cast the camera is expected to follow: a sphere of radius 0.25 from the pivot
  // towards the resting place, on layer 0. The sphere's centre stops a radius short of the wall,
  // near z -1.25, which the bounds below bracket.
  ASSERT_TRUE(world().Local<PhysicsWorld>().SphereCast(origin, 0.25f, dir, hit, 10.0f, 1u));
  EXPECT_LT(Vector3::Distance(r.camera->position(), origin + dir * hit.distance), 1e-3f) << "held at the cast's hit";
  EXPECT_LT(r.camera->position().z, -1.0f);
  EXPECT_GT(r.camera->position().z, -1.5f + 0.25f - 0.01f) << "in front of the wall";

  world().Destroy(wall);
  StepFrames(1);  // the wall is gone at the end of this frame
  // Taken after the frame in which the wall goes, so that the next frame is a pure ease: 15 *
  // kFrame = 0.25 of the remaining way.
  const Vector3 before = r.camera->position();
  StepFrames(1);
  const Vector3 expected = Vector3::Lerp(before, Resting(r), 15.0f * kFrame);
  EXPECT_LT(Vector3::Distance(r.camera->position(), expected), 1e-4f) << "a quarter of the way each frame";
  StepSeconds(1.0f);
  EXPECT_LT(Vector3::Distance(r.camera->position(), Resting(r)), 1e-3f);
}

TEST_F(CameraControllerTest, OneFingerDragsTheLookUntilItsTouchEnds) {
  LookRig r = Hero();
  // The touch is registered with the input as well as sent as a pointer event, because the look
  // keeps its finger for as long as the input still reports that touch.
  world().input().TouchDown(3, {100.0f, 100.0f});
  StepFrames(1);
  PointerEventData down = Finger(3, {100.0f, 100.0f});
  r.look->OnPointerDown(down);
  PointerEventData other = Finger(4, {600.0f, 300.0f});
  r.look->OnPointerDown(other);
  EXPECT_EQ(r.look->activeFingerId, 3) << "a second finger is not taken";

  PointerEventData drag = Finger(3, {110.0f, 95.0f});
  // The finger moved by (10, -5) since it went down. Yaw gains 10 * 2 * 0.1 = 2, and the downward
  // 5 raises pitch by 0.75.
  r.look->OnDrag(drag);
  EXPECT_FLOAT_EQ(r.look->neckYaw, 10.0f * 2.0f * 0.1f);
  EXPECT_FLOAT_EQ(r.look->pitch, 5.0f * 1.5f * 0.1f);
  PointerEventData otherDrag = Finger(4, {700.0f, 300.0f});
  r.look->OnDrag(otherDrag);
  EXPECT_FLOAT_EQ(r.look->neckYaw, 2.0f) << "the other finger's drag is ignored";

  StepFrames(1);
  EXPECT_EQ(r.look->activeFingerId, 3) << "kept while its touch lasts";
  // No pointer-up event is sent: the look has to notice by itself, in the frames stepped next,
  // that the touch is gone.
  world().input().TouchUp(3);
  StepFrames(2);
  EXPECT_EQ(r.look->activeFingerId, CameraController::kNoFinger);
  PointerEventData mouse = Finger(-1, {10.0f, 10.0f});
  r.look->OnPointerDown(mouse);
  PointerEventData mouseDrag = Finger(-1, {90.0f, 10.0f});
  // Taken as a finger, these 80 pixels would have added 16 to the yaw.
  r.look->OnDrag(mouseDrag);
  EXPECT_FLOAT_EQ(r.look->neckYaw, 2.0f) << "the mouse is no finger: it looks by its axes";
}

TEST_F(CameraControllerTest, ALookStreamWithValuesThatAreNotNumbersIsRefused) {
  LookRig r = Hero();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The values are read in the order neck yaw, spine, pitch, body yaw. The spine's -99 is clamped
  // to -15 and the heading 400 wraps to 40.
  NetworkStream good(std::vector<NetValue>{NetValue(10.0f), NetValue(-99.0f), NetValue(20.0f), NetValue(400.0f)});
  r.look->OnSerializeView(good, NetworkMessageInfo{});
  EXPECT_EQ(r.look->networkNeckYaw, 10.0f);
  EXPECT_EQ(r.look->networkSpineRotation, -15.0f) << "kept within the limits the owner keeps";
  EXPECT_EQ(r.look->networkPitch, 20.0f);
  EXPECT_FLOAT_EQ(r.look->networkPlayerYaw, 40.0f) << "a heading, not a count of turns";
  // One NaN rejects the whole message: the pitch stays 20 although its own value here, 2, is a
  // valid number.
  NetworkStream bad(std::vector<NetValue>{NetValue(nan), NetValue(1.0f), NetValue(2.0f), NetValue(3.0f)});
  r.look->OnSerializeView(bad, NetworkMessageInfo{});
  EXPECT_EQ(r.look->networkNeckYaw, 10.0f);
  EXPECT_EQ(r.look->networkPitch, 20.0f);
  EXPECT_TRUE(log().Contains("refused"));
}

}  // namespace
}  // namespace hw::test
