/*
 * Checks how a Camera maps between world, viewport and screen space, and how the main camera is
 * chosen. Expected pixels follow from the default 60 degree view on a 1280 by 720 screen; other
 * tests send points there and back, or compare the matrices with the point functions. The camera
 * takes its size from the World's Screen, so changing the resolution alters the results of cameras
 * that already exist.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/camera/Screen.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Compares each axis separately, so a failure shows which one is off; the text tells which of the
// many calls it came from.
void ExpectNear(Vector3 a, Vector3 b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

class CameraTest : public WorldFixture {
 protected:
  Camera* MakeCamera(const std::string& name, Vector3 pos = {}, Quaternion rot = {}) {
    GameObject* g = Make(name);
    g->transform()->SetPositionAndRotation(pos, rot);
    return g->AddComponent<Camera>();
  }
};

TEST_F(CameraTest, DefaultsFollowTheScreen) {
  Camera* cam = MakeCamera("Cam");
  EXPECT_EQ(cam->fieldOfView(), 60.0f);
  EXPECT_EQ(cam->nearClipPlane, 0.3f);
  EXPECT_EQ(cam->farClipPlane, 1000.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);
  world().Local<Screen>().SetResolution(1080, 2400, true);
  // 1080 / 2400. The camera was made before the resolution changed, so the aspect must not be
  // fixed at creation.
  EXPECT_FLOAT_EQ(cam->aspect(), 0.45f);
  EXPECT_EQ(cam->pixelWidth(), 1080);
  cam->SetFieldOfView(500.0f);
  EXPECT_EQ(cam->fieldOfView(), Camera::kMaxFieldOfView);
  world().Local<Screen>().SetResolution(0, -5, false);
  EXPECT_EQ(world().Local<Screen>().width, 1) << "a degenerate size cannot make projections divide by zero";
}

TEST_F(CameraTest, WorldToScreenPlacesPointsOnThePixelGrid) {
  Camera* cam = MakeCamera("Cam");
  // Half the height seen at depth 10, about 5.77: 30 degrees is half the default field of view. A
  // point this far up lands on the top edge of the screen, y = 720.
  const float edge = 10.0f * std::tan(30.0f * Mathf::Deg2Rad);
  struct Case {
    Vector3 world;
    Vector3 screen;
  };
  // Screen x and y are pixels from the bottom left corner, and z is the distance in front of the
  // camera in world units. Multiplying by the aspect turns the half height into the half width.
  const Case cases[] = {
      {{0, 0, 10}, {640, 360, 10}},
      {{0, edge, 10}, {640, 720, 10}},
      {{edge * 1280.0f / 720.0f, -edge, 10}, {1280, 0, 10}},
      {{0, 0, 2}, {640, 360, 2}},
  };
  for (const auto& c : cases) ExpectNear(cam->WorldToScreenPoint(c.world), c.screen, 0.01f, "screen");
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0.0f) << "behind the camera reads as negative depth";
  ExpectNear(cam->WorldToViewportPoint({0, 0, 10}), {0.5f, 0.5f, 10}, 1e-5f, "viewport");
  // Half the screen, on the right: the same point lands at that half's centre.
  cam->rect = {0.5f, 0.0f, 0.5f, 1.0f};
  // The right half starts at 640 and is 640 wide, so its centre is at 640 + 320 = 960; the height
  // is unchanged.
  ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {960, 360, 10}, 0.01f, "split screen");
}

TEST_F(CameraTest, ScreenPointsRayAndWorldPointsRoundTrip) {
  struct Pose {
    const char* name;
    Vector3 pos;
    Vector3 euler;
    bool ortho;
  };
  const Pose poses[] = {
      {"level", {0, 1.6f, 0}, {0, 0, 0}, false},
      {"turned and tilted", {3, 5, -7}, {25, 130, 0}, false},
      {"rolled", {-2, 0, 4}, {-10, -60, 15}, false},
      {"orthographic", {1, 20, 1}, {90, 0, 0}, true},
  };
  // The centre, two opposite corners and a point off both axes, with depths from just beyond the
  // near plane at 0.3 up to 40.
  const Vector3 screenPoints[] = {{640, 360, 5}, {0, 0, 12}, {1280, 720, 0.5f}, {100, 650, 40}};
  for (const auto& p : poses) {
    Camera* cam = MakeCamera(p.name, p.pos, Quaternion::Euler(p.euler));
    cam->orthographic = p.ortho;
    for (const Vector3 s : screenPoints) {
      const Vector3 w = cam->ScreenToWorldPoint(s);
      ExpectNear(cam->WorldToScreenPoint(w), s, 0.02f, std::string(p.name) + " world point");
      const Ray ray = cam->ScreenPointToRay(s);
      EXPECT_NEAR(ray.direction.magnitude(), 1.0f, 1e-5f);
      // Every point on the ray must project to the pixel it came from. Its depth depends on the
      // angle of the ray, so only x and y are compared.
      const Vector3 along = cam->WorldToScreenPoint(ray.GetPoint(25.0f));
      EXPECT_NEAR(along.x, s.x, 0.05f) << p.name << " ray";
      EXPECT_NEAR(along.y, s.y, 0.05f) << p.name << " ray";
      EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f) << "rays start on the near plane";
    }
    const Ray centre = cam->CenterRay();
    ExpectNear(centre.direction, cam->transform()->forward(), 1e-5f, "centre ray");
  }
}

TEST_F(CameraTest, MatricesAgreeWithTheProjectionFunctions) {
  Camera* cam = MakeCamera("Cam", {2, 3, -4}, Quaternion::Euler(15, -40, 5));
  // The right-hand matrix applies first: world to camera, then projection. Swapping the two would
  // break the comparison below.
  const Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (const Vector3 v : {Vector3{0.5f, 0.5f, 10}, Vector3{0.1f, 0.8f, 3}, Vector3{0.9f, 0.2f, 300}}) {
    const Vector3 ndc = viewProj.MultiplyPoint(cam->ViewportToWorldPoint(v));
    // Viewport coordinates run from 0 to 1 and normalized ones from -1 to 1, so 0.1 becomes -0.8.
    // The depths 3, 10 and 300 lie between the near and far planes, which keeps z strictly inside
    // -1 to 1.
    EXPECT_NEAR(ndc.x, v.x * 2 - 1, 1e-3f);
    EXPECT_NEAR(ndc.y, v.y * 2 - 1, 1e-3f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
  const Matrix4x4 round = cam->cameraToWorldMatrix() * cam->worldToCameraMatrix();
  // Going to camera space and back must give the identity, checked element by element within float
  // error.
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(round.m[i], Matrix4x4::identity().m[i], 1e-5f);
  EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).inverse(), Matrix4x4::zero()) << "a singular matrix has no inverse";
}

// Two tagged cameras are made before the hero, one with its component disabled and one on an
// inactive object, so both ways of being off have to be skipped.
TEST_F(CameraTest, MainCameraIsTheFirstEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(world()), nullptr);
  Camera* untagged = MakeCamera("Untagged");
  Camera* off = MakeCamera("Off");
  off->gameObject()->SetTag("MainCamera");
  off->SetEnabled(false);
  Camera* hidden = MakeCamera("Hidden");
  hidden->gameObject()->SetTag("MainCamera");
  hidden->gameObject()->SetActive(false);
  Camera* hero = MakeCamera("Hero");
  hero->gameObject()->SetTag("MainCamera");
  Camera* later = MakeCamera("Later");
  later->gameObject()->SetTag("MainCamera");
  EXPECT_EQ(Camera::main(world()), hero);
  hero->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(world()), later);
  // This camera was made before the later one, so it wins as soon as it is enabled: the order of
  // creation decides, not the order of enabling.
  off->SetEnabled(true);
  EXPECT_EQ(Camera::main(world()), off);
  untagged->depth = 5;
  // Hidden and hero are inactive, which leaves untagged, off and later. Untagged was made first,
  // so only its depth of 5 can put it last.
  const auto all = Camera::allCameras(world());
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all.back(), untagged) << "cameras draw by depth";
}

}  // namespace
}  // namespace hw::test
