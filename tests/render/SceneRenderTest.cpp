// Drawing a scene built in code, offscreen, judged by colour regions.
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "render/DrawList.h"
#include "render/SceneRenderer.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Ground, boxes and camera backgrounds get strongly different colours, so a test can tell what was
// drawn by counting pixels near a projected point instead of comparing against stored images. The
// fixture opens a view and puts a green ground and a red box into the world; a test then adds
// cameras or hides things and takes a frame. Stepping comes before drawing, and reading the
// picture back comes before presenting. World points become picture pixels through the camera that
// drew the frame, with the row flipped because screen height counts upwards and picture rows count
// downwards.
const Color kGround{0.2f, 0.75f, 0.2f};
const Color kBox{0.9f, 0.1f, 0.1f};

class SceneRenderTest : public WorldFixture {
 protected:
  void SetUp() override {
    view_ = OpenTestView();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to use a
    // null view.
    ASSERT_NE(view_, nullptr);
    ground_ = AddShape(world(), "Ground", Mesh::Plane(), kGround, {0, 0, 0}, {2, 1, 2});
    box_ = AddShape(world(), "Box", Mesh::Box(), kBox, {0, 1, 0}, {3, 2, 3});
  }

  // Steps the world once so that changes made by the test are taken in, then draws. The capture
  // sits between Draw and Present, so the picture is read before the frame is handed over. It does
  // not poll window events; a test that pushes input must do that itself.
  render::Picture Frame() {
    StepFrames(1);
    view_->Draw(world());
    render::Picture img = view_->Capture();
    view_->Present();
    return img;
  }

  /// Where a world point lands in the last frame's picture (top row first).
  std::pair<int, int> PixelOf(Vector3 p) const {
    // Uses the view of the last draw, so a frame must have been drawn first. The flip maps a
    // screen height of 0 to row 239 of a 240-row picture, and 239 to row 0.
    const Vector3 s = view_->lastView().WorldToScreenPoint(p, view_->width(), view_->height());
    return {static_cast<int>(s.x), view_->height() - 1 - static_cast<int>(s.y)};
  }

  std::unique_ptr<render::GameView> view_;
  // Plain pointers to objects living in the fixture's world; they are not freed here.
  GameObject* ground_ = nullptr;
  GameObject* box_ = nullptr;
};

TEST_F(SceneRenderTest, ShowsGroundAndObjectWhereTheyProject) {
  const render::Picture img = Frame();
  ASSERT_EQ(img.width(), 320);
  ASSERT_EQ(img.height(), 240);

  // Not blank: the picture holds sky, ground and box, not one flat colour.
  const Color32 corner = img.At(0, 0);
  // At 320x240 more than 7680 pixels must differ from the top-left one.
  EXPECT_GT(CountPixels(img, Whole(img), [&](Color32 c) { return !(c == corner); }), img.width() * img.height() / 10);

  // The box's centre lies inside it, but its pixel falls on the face turned to the camera, so the
  // patch around it should be red.
  const auto [bx, by] = PixelOf(box_->transform()->position());
  EXPECT_GT(CountPixels(img, Around(bx, by, 3), Mostly(0)), 40) << "box colour expected at " << bx << "," << by;

  // A patch of ground in front of the box, towards the camera.
  const auto [gx, gy] = PixelOf({0, 0, -7});
  EXPECT_GT(CountPixels(img, Around(gx, gy, 3), Mostly(1)), 40) << "ground colour expected at " << gx << "," << gy;
}

TEST_F(SceneRenderTest, DrawsThroughTheMainCamera) {
  GameObject* eye = Make("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform()->SetPosition({0, 6, -10});
  eye->transform()->LookAt(Vector3{0, 0, 0});
  Camera* camera = eye->AddComponent<Camera>();
  camera->clearFlags = CameraClearFlags::SolidColor;
  camera->backgroundColor = {0.1f, 0.1f, 0.8f};
  // A second box off to the side on a layer the camera does not see.
  GameObject* unseen = AddShape(world(), "Unseen", Mesh::Box(), kBox, {4, 1, 0}, {2, 2, 2});
  unseen->SetLayer(8);
  // Clears the bit of layer 8 and keeps the others, so the ground and the first box stay visible
  // to this camera.
  camera->cullingMask = Layers::AllMask & ~Layers::Mask(8);

  const render::Picture img = Frame();
  // Projects through the test's own camera rather than the view's last one. If the frame were
  // drawn from some other viewpoint, the expected colours would not be at these pixels.
  auto pixel = [&](Vector3 p) {
    const Vector3 s = camera->WorldToScreenPoint(p);
    return std::pair<int, int>{static_cast<int>(s.x), img.height() - 1 - static_cast<int>(s.y)};
  };
  const auto [bx, by] = pixel(box_->transform()->position());
  EXPECT_GT(CountPixels(img, Around(bx, by, 3), Mostly(0)), 40) << "box expected at " << bx << "," << by;
  const auto [gx, gy] = pixel({0, 0, -5});
  EXPECT_GT(CountPixels(img, Around(gx, gy, 3), Mostly(1)), 40) << "ground expected at " << gx << "," << gy;
  // The top ten rows hold 3200 pixels, of which more than 2880 must be the blue background.
  EXPECT_GT(CountPixels(img, {0, 0, img.width(), 10}, Mostly(2)), img.width() * 9) << "the camera's background above";
  const auto [ux, uy] = pixel(unseen->transform()->position());
  // The culled box is as red as the visible one, so the limit is exactly zero around its projected
  // centre.
  EXPECT_EQ(CountPixels(img, Around(ux, uy, 3), Mostly(0)), 0) << "culled layer drawn at " << ux << "," << uy;
}

TEST_F(SceneRenderTest, CamerasDrawInDepthOrderOnTheirRectangles) {
  auto addCamera = [&](const char* name, Vector3 at, float depth) {
    GameObject* eye = Make(name);
    eye->transform()->SetPosition(at);
    eye->transform()->LookAt(Vector3{0, 0, 0});
    Camera* c = eye->AddComponent<Camera>();
    // A higher depth draws later and so on top: 0, then 1, then 2.
    c->depth = depth;
    c->clearFlags = CameraClearFlags::SolidColor;
    return c;
  };
  // The hero's camera draws over the overview; a corner inset draws over both.
  Camera* overview = addCamera("Overview", {0, 30, -1}, 0);
  // The tag sits on the lowest camera on purpose: depth, not the tag, must decide which picture
  // ends up on top.
  overview->gameObject()->SetTag("MainCamera");
  Camera* hero = addCamera("HeroCamera", {-12, 3, 0}, 1);
  hero->backgroundColor = {0.1f, 0.1f, 0.8f};
  Camera* inset = addCamera("Inset", {0, 6, -10}, 2);
  // The rectangle is in shares of the screen measured from the lower left: a quarter of 320x240 is
  // 80x60 pixels.
  inset->rect = {0.0f, 0.0f, 0.25f, 0.25f};
  inset->backgroundColor = {0.9f, 0.9f, 0.1f};

  const render::Picture img = Frame();
  const Vector3 s = hero->WorldToScreenPoint(box_->transform()->position());
  const int bx = static_cast<int>(s.x), by = img.height() - 1 - static_cast<int>(s.y);
  EXPECT_GT(CountPixels(img, Around(bx, by, 3), Mostly(0)), 40) << "the box as the hero's camera sees it";
  EXPECT_GT(CountPixels(img, {0, 0, img.width(), 5}, Mostly(2)), img.width() * 4) << "the hero camera's sky on top";
  auto yellow = [](Color32 c) { return c.r > 200 && c.g > 200 && c.b < 60; };
  // The inset's own sky, at the top of its rectangle (the lower-left quarter).
  const int insetTop = img.height() - img.height() / 4;
  EXPECT_GT(CountPixels(img, {0, insetTop + 1, 20, insetTop + 5}, yellow), 60) << "inset in the lower-left corner";
  // Starts at column 82, two past the inset's right edge at 80, so a blended border pixel does not
  // count.
  EXPECT_EQ(CountPixels(img, {img.width() / 4 + 2, 0, img.width(), img.height()}, yellow), 0) << "and only there";
}

TEST_F(SceneRenderTest, HiddenObjectsAreNotDrawn) {
  struct Case {
    const char* name;
    std::function<void(GameObject*)> hide;
  };
  const Case cases[] = {
      {"object inactive", [](GameObject* g) { g->SetActive(false); }},
      {"renderer disabled", [](GameObject* g) { g->GetComponent<MeshRenderer>()->SetEnabled(false); }},
      {"parent inactive",
       [this](GameObject* g) {
         GameObject* parent = Make("Holder");
         g->transform()->SetParent(parent->transform());
         parent->SetActive(false);
       }},
      {"no mesh", [](GameObject* g) { g->GetComponent<MeshFilter>()->sharedMesh.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* box = AddShape(world(), "Hidden", Mesh::Box(), kBox, {0, 1, 0}, {3, 2, 3});
    // The fixture's box has the same colour, place and size, so it would fill the picture with red
    // and hide the result of the case.
    box_->SetActive(false);
    c.hide(box);
    const render::Picture img = Frame();
    EXPECT_EQ(CountPixels(img, Whole(img), Mostly(0)), 0);
    world().Destroy(box);
  }
}

TEST_F(SceneRenderTest, F3ShowsCollidersAsWireframe) {
  box_->AddComponent<BoxCollider>();
  // The ground is green like the wireframe and must be gone before green pixels can be counted.
  // The box keeps its object active and loses just its renderer, so its collider is still there to
  // be outlined.
  ground_->SetActive(false);
  box_->GetComponent<MeshRenderer>()->SetEnabled(false);
  const render::Picture before = Frame();
  EXPECT_EQ(CountPixels(before, Whole(before), Mostly(1)), 0);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_F3;
  // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
  // number on error.
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  view_->PollEvents(world());
  EXPECT_TRUE(view_->showDebugShapes);
  const render::Picture img = Frame();
  EXPECT_GT(CountPixels(img, Whole(img), Mostly(1)), 100) << "the box collider's green edges";
}

TEST_F(SceneRenderTest, ScreenshotRoundTripsThroughPng) {
  TempDir dir;
  const render::Picture img = Frame();
  std::string error;
  const std::string path = dir.path() + "/shot.png";
  ASSERT_TRUE(img.SavePng(path, error)) << error;
  render::Picture back;
  ASSERT_TRUE(render::Picture::LoadPng(path, back, error)) << error;
  // PNG is lossless, so the bytes must match exactly, with no tolerance.
  EXPECT_EQ(back.bytes(), img.bytes());

  EXPECT_FALSE(img.SavePng(dir.path() + "/missing/folder/shot.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(render::Picture::LoadPng(dir.path() + "/none.png", back, error));
}

// Averages the three channels over a rectangle whose right and bottom edges are excluded. A pixel
// of (30, 60, 90) counts as 60; an empty rectangle gives 0 instead of dividing by zero.
double MeanBrightness(const render::Picture& img, PixelRect r) {
  double sum = 0;
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x, ++n) sum += (img.At(x, y).r + img.At(x, y).g + img.At(x, y).b) / 3.0;
  return n ? sum / n : 0.0;
}

TEST_F(SceneRenderTest, OnlyWhatTheCameraSeesIsDrawnButCastersOutOfSightStillShadowIt) {
  GameObject* eye = Make("Main Camera");
  eye->SetTag("MainCamera");
  eye->transform()->SetPosition({0, 6, -10});
  eye->transform()->LookAt(Vector3{0, 0, 0});
  eye->AddComponent<Camera>();
  box_->SetActive(false);
  // Up-light of the origin, above and behind the camera's view: its shadow
  // falls on the ground the camera looks at.
  const Vector3 sun = render::DirectionalLight().direction.normalized();
  // Twelve units from the origin against the light's direction, so the ray through the box goes on
  // to hit the ground at the origin.
  GameObject* caster = AddShape(world(), "Overhead", Mesh::Box(), kBox, Vector3::zero() - sun * 12.0f, {3, 3, 3});
  AddShape(world(), "Behind", Mesh::Box(), kBox, {0, 1, -90}, {2, 2, 2});

  StepFrames(1);
  // Drawn by hand instead of through Frame(), which drops the statistics that Draw returns.
  const render::FrameStats stats = view_->Draw(world());
  const render::Picture shaded = view_->Capture();
  view_->Present();
  EXPECT_EQ(stats.objects, 1) << "only the ground is in sight";
  EXPECT_EQ(stats.shadowCasters, 1) << "the overhead box; the ground and the box behind the camera cast nothing seen";
  EXPECT_EQ(CountPixels(shaded, Whole(shaded), Mostly(0)), 0) << "neither box is in the picture";

  caster->SetActive(false);
  const render::Picture sunlit = Frame();
  const auto [x, y] = PixelOf(Vector3::zero());
  // Both pictures come from the same camera, so one patch can be compared in both. With a sunlit
  // mean of 100, the shaded one must stay below 80.
  EXPECT_LT(MeanBrightness(shaded, Around(x, y, 3)), MeanBrightness(sunlit, Around(x, y, 3)) * 0.8)
      << "the shadow of the box out of sight at " << x << "," << y;
}

TEST_F(SceneRenderTest, ManyObjectsOfOneShapeDrawAsOneBatch) {
  // Its different shape would need a draw call of its own and upset the count of two.
  box_->SetActive(false);
  // Lays out 12 columns by 10 rows. For i = 25 the remainder 1 gives x = -5 and the whole quotient
  // 2 gives z = -3.
  for (int i = 0; i < 120; ++i) {
    // A fresh mesh per object, as content that builds its looks per instance does.
    AddShape(world(), "Zombie", Mesh::Capsule(), kBox, {static_cast<float>(i % 12) - 6.0f, 1.0f, static_cast<float>(i / 12) - 5.0f},
              {0.5f, 0.5f, 0.5f});
  }
  StepFrames(1);
  const render::FrameStats stats = view_->Draw(world());
  view_->Present();
  // 120 capsules and the ground, so the whole grid has to be in sight.
  EXPECT_EQ(stats.objects, 121);
  EXPECT_EQ(stats.drawCalls, 2);  // the ground and every capsule
}

}  // namespace
}  // namespace hw::test
