/*
 * Shakes a camera at a known pose and compares its transform with that pose over counted frames.
 * Trauma is added by hand, falls as frames pass and sets the size of the offset laid on the pose.
 * Each test builds its own world, so that noise and timing start afresh.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "game/heroes/camera/CameraShake.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

const Vector3 kBase{1.0f, 2.0f, 3.0f};
const Quaternion kBaseRotation = Quaternion::Euler(10.0f, 20.0f, 0.0f);

// The pose is set before the shake is added and before any frame runs, so the tests can use kBase
// and kBaseRotation as the undisturbed pose.
CameraShake* ShakenCamera(World& w) {
  GameObject* g = w.CreateGameObject("Camera");
  g->transform()->SetLocalPosition(kBase);
  g->transform()->SetLocalRotation(kBaseRotation);
  g->AddComponent<Camera>();
  auto* shake = g->AddComponent<CameraShake>();
  shake->useFovPunch = true;
  return shake;
}

TEST(CameraShakeTest, FullTraumaWearsOffInTwoThirdsOfASecondAndLeavesNoDrift) {
  auto w = MakeWorld();
  CameraShake* shake = ShakenCamera(*w);
  w->StepFrames(1, kFrame);
  // The source shares the camera's x and y and lies 8 behind it in z, so away from it is +z.
  shake->AddTrauma(1.0f, Vector3{1.0f, 2.0f, -5.0f});
  EXPECT_EQ(shake->trauma(), 1.0f);
  EXPECT_EQ(shake->kickAmount(), 0.5f);
  EXPECT_NEAR(shake->kickDirection().magnitude(), 1.0f, 1e-5f);
  EXPECT_GT(shake->kickDirection().z, 0.0f) << "pushed away from a source behind it";
  // Trauma falls by 1.5 a second, 0.025 a frame, so after 39 frames about 0.025 is left.
  w->StepFrames(39, kFrame);
  EXPECT_GT(shake->trauma(), 0.0f);
  EXPECT_GT(shake->lastPositionOffset().magnitude(), 0.0f);
  w->StepFrames(1, kFrame);  // 40 frames: 2/3 s
  EXPECT_NEAR(shake->trauma(), 0.0f, 1e-5f);
  // Extra frames with no trauma left, so that the last offset is taken off before the pose is
  // compared.
  w->StepFrames(2, kFrame);
  const Transform* t = shake->transform();
  EXPECT_LT(Vector3::Distance(t->localPosition(), kBase), 1e-5f);
  EXPECT_LT(Quaternion::Angle(t->localRotation(), kBaseRotation), 1e-2f);
  EXPECT_NEAR(shake->GetComponent<Camera>()->fieldOfView(), 60.0f, 1e-4f);
}

TEST(CameraShakeTest, WithExponentTwoHalfTheTraumaShakesAQuarterAsHard) {
  // Two Worlds of one seed give the two shakes the same noise.
  float offsets[2] = {};
  const float traumas[2] = {1.0f, 0.5f};
  for (int i = 0; i < 2; ++i) {
    auto w = MakeWorld(7);
    CameraShake* shake = ShakenCamera(*w);
    // Without the kick the offset is noise alone, and without recovery the trauma holds its value
    // over the five frames. The ratio is then 0.5 * 0.5 = 0.25.
    shake->kickStrength = 0.0f;
    shake->recoverySpeed = 0.0f;
    w->StepFrames(3, kFrame);
    shake->AddTrauma(traumas[i]);
    w->StepFrames(5, kFrame);
    offsets[i] = shake->lastPositionOffset().magnitude();
  }
  ASSERT_GT(offsets[0], 0.0f);
  EXPECT_NEAR(offsets[1] / offsets[0], 0.25f, 1e-4f);
}

TEST(CameraShakeTest, StopShakeEndsItWhereItStands) {
  auto w = MakeWorld();
  CameraShake* shake = ShakenCamera(*w);
  w->StepFrames(1, kFrame);
  shake->AddTrauma(0.8f);
  w->StepFrames(3, kFrame);
  // Read while the shake is still running, so it includes the offset. Trauma that wears off brings
  // the camera back to its base, whereas StopShake leaves it here.
  const Vector3 shaken = shake->transform()->localPosition();
  shake->StopShake();
  w->StepFrames(3, kFrame);
  EXPECT_EQ(shake->trauma(), 0.0f);
  EXPECT_LT(Vector3::Distance(shake->transform()->localPosition(), shaken), 1e-6f) << "the last offset is not undone";
}

}  // namespace
}  // namespace hw::test
