/*
 * These tests check where rectangles land on the screen and how points convert between screen,
 * canvas and world. Expected places are worked out in 1920x1080 canvas units from the lower-left
 * corner and multiplied by kScale to give pixels. The path under test runs from the scaler's
 * factor, through anchors, pivot, offsets and parent scale, to screenRect, and back through the
 * screen-to-local conversions. The last test does the same for a canvas that stands in the world
 * and is seen through a camera.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/ui/RectTransformUtility.h"
#include "tests/engine/ui/UiFixture.h"

namespace hw::test {
namespace {

class LayoutTest : public UiFixture {};

// Tolerances are a hundredth of a pixel; the text names the case in a failure.
void ExpectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 0.01f) << what;
  EXPECT_NEAR(got.y, want.y, 0.01f) << what;
  EXPECT_NEAR(got.width, want.width, 0.01f) << what;
  EXPECT_NEAR(got.height, want.height, 0.01f) << what;
}

TEST_F(LayoutTest, ScalerMatchesTheReferenceResolution) {
  struct Case {
    int w, h;
    float match;
    float scale;
  };
  // Match 0 follows the width and 1 the height, against 1920x1080. At 2400x1080 that gives 1.25
  // and 1, and halfway between is their geometric mean, the square root of 1.25, not the average
  // 1.125.
  const Case cases[] = {
      {1920, 1080, 0.0f, 1.0f},          {1280, 720, 0.0f, kScale},       {2400, 1080, 1.0f, 1.0f},
      {2400, 1080, 0.0f, 1.25f},         {2400, 1080, 0.5f, std::sqrt(1.25f)}, {1080, 2400, 1.0f, 2400.0f / 1080.0f},
  };
  Canvas* canvas = MakeCanvas("Canvas");
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  for (const auto& c : cases) {
    world().Local<Screen>().SetResolution(c.w, c.h, true);
    scaler->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-4f) << c.w << "x" << c.h << " match " << c.match;
    // The root canvas always covers the screen.
    const Rect r = canvas->GetComponent<RectTransform>()->screenRect();
    EXPECT_NEAR(r.width, static_cast<float>(c.w), 0.01f);
    EXPECT_NEAR(r.height, static_cast<float>(c.h), 0.01f);
  }
  // In this mode the given factor is used as it stands, although the screen is still 1080x2400
  // from the last case.
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  scaler->scaleFactor = 2.0f;
  EXPECT_EQ(canvas->scaleFactor(), 2.0f);
}

TEST_F(LayoutTest, AnchorsPivotsAndScalesPlaceRectanglesUnderAScaledCanvas) {
  Canvas* canvas = MakeCanvas("Canvas");
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    Rect canvasUnits;  ///< Expected, in 1920x1080 units from the lower-left corner.
  };
  // Size is added to the span between the anchors: -40 on a full stretch gives 1920 - 40 = 1880,
  // and 0 on the bottom bar gives the full 1920. Position moves the pivot from the anchor, so the
  // top right corner starts at 1920 - 10 - 100 = 1810.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {860, 490, 200, 100}},
      {"moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, -40}, {200, 100}, {960, 450, 200, 100}},
      {"stretched with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {20, 20, 1880, 1040}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, {1810, 1020, 100, 50}},
      {"bottom bar", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 80}, {0, 30, 1920, 80}},
  };
  for (const auto& c : cases) {
    RectTransform* r = MakeRect(c.name, canvas, c.size, c.position);
    r->anchorMin = c.anchorMin;
    r->anchorMax = c.anchorMax;
    r->pivot = c.pivot;
    const Rect& u = c.canvasUnits;
    ExpectRect(r->screenRect(), {u.x * kScale, u.y * kScale, u.width * kScale, u.height * kScale}, c.name);
  }
  // A child in the lower-left corner of a half-scaled parent.
  RectTransform* panel = MakeRect("Panel", canvas, {400, 400});
  // Scaling happens about the pivot in the middle: 400 units shrink to 200, so the panel's
  // lower-left corner is at (960 - 100, 540 - 100) = (860, 440), and the child's 100 units cover
  // 50.
  panel->transform()->SetLocalScale({0.5f, 0.5f, 1});
  RectTransform* corner = MakeRect("Corner", panel, {100, 100});
  corner->anchorMin = corner->anchorMax = corner->pivot = Vector2::zero();
  ExpectRect(corner->screenRect(), {860 * kScale, 440 * kScale, 50 * kScale, 50 * kScale}, "scaled parent");
  EXPECT_NEAR(corner->rect().width, 100.0f, 1e-4f) << "its own rectangle is unscaled";
  // Offsets move the edges the way an editor's left/bottom and right/top fields do.
  RectTransform* fill = MakeRect("Fill", canvas, {});
  fill->Stretch();
  // The offsets are measured from the anchors at the canvas corners: the width left is 1920 - 10 -
  // 30 = 1880 and the height 1080 - 20 - 40 = 1020.
  fill->SetOffsetMin({10, 20});
  fill->SetOffsetMax({-30, -40});
  ExpectRect(fill->screenRect(), {10 * kScale, 20 * kScale, 1880 * kScale, 1020 * kScale}, "offsets");
  // The anchors stay a full canvas apart, so the size has to be set against that span; 500 is the
  // final width and not an addition to 1920.
  fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500);
  EXPECT_NEAR(fill->rect().width, 500.0f, 1e-3f);
}

TEST_F(LayoutTest, ScreenPointsConvertToLocalPointsAndBack) {
  Canvas* canvas = MakeCanvas("Canvas");
  auto* canvasRect = canvas->GetComponent<RectTransform>();
  RectTransform* box = MakeRect("Box", canvas, {300, 200}, {-400, 100});
  // With the pivot in the top left corner, local (150, -100) is the middle of the box and (-20,
  // 35) lies outside it. Conversion must succeed there too, as it works on the plane and not on
  // the rectangle.
  box->pivot = {0, 1};
  for (const Vector2 local : {Vector2{0, 0}, Vector2{150, -100}, Vector2{-20, 35}}) {
    Vector2 back;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(box, box->LocalToScreen(local), nullptr, back));
    EXPECT_NEAR(back.x, local.x, 1e-3f);
    EXPECT_NEAR(back.y, local.y, 1e-3f);
  }
  const Rect s = box->screenRect();
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, s.center()));
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(box, s.min() + Vector2{0.5f, 0.5f}));
  EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(box, s.max() + Vector2{1, 1}));
  Vector2 centre;
  // The middle of a 1280x720 screen.
  ASSERT_TRUE(canvasRect->ScreenToLocal({640, 360}, centre));
  EXPECT_NEAR(centre.x, 0.0f, 1e-3f) << "a root canvas's pivot is the screen centre";

  // A marker over a point in the world: project, convert into the canvas, place.
  GameObject* camObj = Make("Main Camera");
  camObj->SetTag("MainCamera");
  camObj->transform()->SetPositionAndRotation({0, 3, -6}, Quaternion::Euler(20, 10, 0));
  auto* cam = camObj->AddComponent<Camera>();
  const Vector3 target{1, 1.5f, 4};
  const Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, target);
  RectTransform* marker = MakeRect("Marker", canvas, {64, 64});
  Vector2 local;
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, screen, nullptr, local));
  // This works without correction because the marker's anchors and the canvas's pivot are both at
  // the centre, so both measure from the same point.
  marker->anchoredPosition = local;
  EXPECT_NEAR(marker->screenPosition().x, screen.x, 0.01f);
  EXPECT_NEAR(marker->screenPosition().y, screen.y, 0.01f);
  // Or placed straight onto a pixel (a screen-edge marker), under a scaled parent too.
  RectTransform* edge = MakeRect("Edge", box, {40, 40});
  // Position is given in pixels, so the doubled parent scale must not move the marker away from
  // the requested point.
  box->transform()->SetLocalScale({2, 2, 1});
  edge->SetPosition({50, 670, 0});
  EXPECT_NEAR(edge->position().x, 50.0f, 0.01f);
  EXPECT_NEAR(edge->position().y, 670.0f, 0.01f);
}

TEST_F(LayoutTest, WorldSpaceCanvasLivesInTheWorld) {
  GameObject* camObj = Make("Main Camera");
  camObj->SetTag("MainCamera");
  auto* cam = camObj->AddComponent<Camera>();
  GameObject* plate = Make("NamePlate");
  plate->transform()->SetPosition({0, 0, 10});
  // One canvas unit is a hundredth of a world unit, so the label's offset of 50 puts it at x =
  // 0.5.
  plate->transform()->SetLocalScale({0.01f, 0.01f, 0.01f});
  auto* plateRect = plate->AddComponent<RectTransform>();
  plateRect->sizeDelta = {200, 50};
  plate->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
  RectTransform* label = MakeRect("Label", plateRect, {100, 20}, {50, 0});
  EXPECT_FALSE(label->inScreenSpace());
  const Vector3 p = label->position();
  EXPECT_NEAR(p.x, 0.5f, 1e-4f);
  EXPECT_NEAR(p.z, 10.0f, 1e-4f);
  Vector2 local;
  // The camera is needed on the way back: a pixel fixes only a ray, and the local point is where
  // that ray meets the plate's plane.
  ASSERT_TRUE(label->ScreenToLocal(label->LocalToScreen({10, 5}), local, cam));
  EXPECT_NEAR(local.x, 10.0f, 0.05f);
  EXPECT_NEAR(local.y, 5.0f, 0.05f);
}

}  // namespace
}  // namespace hw::test
