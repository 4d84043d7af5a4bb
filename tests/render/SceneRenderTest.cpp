// Drawing a scene built in code, offscreen, judged by colour regions.
#include <gtest/gtest.h>

#include "engine/mesh/Mesh.h"
#include "render/DrawList.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

const Color kGround{0.2f, 0.75f, 0.2f};
const Color kBox{0.9f, 0.1f, 0.1f};

class SceneRenderTest : public WorldFixture {
 protected:
  void SetUp() override {
    view_ = OpenTestView();
    ASSERT_NE(view_, nullptr);
    ground_ = MakeShape(world(), "Ground", Mesh::Plane(), kGround, {0, 0, 0}, {2, 1, 2});
    box_ = MakeShape(world(), "Box", Mesh::Box(), kBox, {0, 1, 0}, {3, 2, 3});
  }

  render::Image Frame() {
    StepFrames(1);
    view_->Draw(world());
    render::Image img = view_->Capture();
    view_->Present();
    return img;
  }

  /// Where a world point lands in the last frame's picture (top row first).
  std::pair<int, int> PixelOf(Vector3 p) const {
    const Vector3 s = view_->lastView().WorldToScreenPoint(p, view_->width(), view_->height());
    return {static_cast<int>(s.x), view_->height() - 1 - static_cast<int>(s.y)};
  }

  std::unique_ptr<render::GameView> view_;
  GameObject* ground_ = nullptr;
  GameObject* box_ = nullptr;
};

TEST_F(SceneRenderTest, ShowsGroundAndObjectWhereTheyProject) {
  const render::Image img = Frame();
  ASSERT_EQ(img.width(), 320);
  ASSERT_EQ(img.height(), 240);

  // Not blank: the picture holds sky, ground and box, not one flat colour.
  const Color32 corner = img.At(0, 0);
  EXPECT_GT(CountPixels(img, Whole(img), [&](Color32 c) { return !(c == corner); }), img.width() * img.height() / 10);

  const auto [bx, by] = PixelOf(box_->transform()->position());
  EXPECT_GT(CountPixels(img, Around(bx, by, 3), Mostly(0)), 40) << "box colour expected at " << bx << "," << by;

  // A patch of ground in front of the box, towards the camera.
  const auto [gx, gy] = PixelOf({0, 0, -7});
  EXPECT_GT(CountPixels(img, Around(gx, gy, 3), Mostly(1)), 40) << "ground colour expected at " << gx << "," << gy;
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
    GameObject* box = MakeShape(world(), "Hidden", Mesh::Box(), kBox, {0, 1, 0}, {3, 2, 3});
    box_->SetActive(false);
    c.hide(box);
    const render::Image img = Frame();
    EXPECT_EQ(CountPixels(img, Whole(img), Mostly(0)), 0);
    world().Destroy(box);
  }
}

TEST_F(SceneRenderTest, ScreenshotRoundTripsThroughPng) {
  TempDir dir;
  const render::Image img = Frame();
  std::string error;
  const std::string path = dir.path() + "/shot.png";
  ASSERT_TRUE(img.SavePng(path, error)) << error;
  render::Image back;
  ASSERT_TRUE(render::Image::LoadPng(path, back, error)) << error;
  EXPECT_EQ(back.bytes(), img.bytes());

  EXPECT_FALSE(img.SavePng(dir.path() + "/missing/folder/shot.png", error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(render::Image::LoadPng(dir.path() + "/none.png", back, error));
}

TEST_F(SceneRenderTest, ManyObjectsOfOneShapeDrawAsOneBatch) {
  box_->SetActive(false);
  for (int i = 0; i < 120; ++i) {
    // A fresh mesh per object, as content that builds its looks per instance does.
    MakeShape(world(), "Zombie", Mesh::Capsule(), kBox, {static_cast<float>(i % 12) - 6.0f, 1.0f, static_cast<float>(i / 12) - 5.0f},
              {0.5f, 0.5f, 0.5f});
  }
  StepFrames(1);
  const render::FrameStats stats = view_->Draw(world());
  view_->Present();
  EXPECT_EQ(stats.objects, 121);
  EXPECT_EQ(stats.drawCalls, 2);  // the ground and every capsule
}

}  // namespace
}  // namespace hw::test
