// Damage numbers and screen-edge markers on the real Garden map, drawn
// offscreen: a zombie that is hit shows its number above it, and a zombie off
// the screen shows its marker pinned inside the screen's edge.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "content/presentation/PresentationContent.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/camera/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/UIMarkerManager.h"
#include "game/presentation/WorldObjectMarker.h"
#include "game/zombies/ZombieHealth.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;
// A strong magenta, so the number's pixels can be told from the map's own colours by Magenta.
const Color kNumberColor{1.0f, 0.0f, 1.0f};

// Drops the height, so directions run along the ground and positions lie at y = 0.
Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

// Thresholds rather than an exact match, which leaves room for glyph edges blended with the
// background.
bool Magenta(Color32 c) { return c.r > 170 && c.b > 170 && c.g < 90; }
/// The zombie markers' tint (0.95, 0.25, 0.2), lit by nothing.
bool MarkerRed(Color32 c) { return c.r > 200 && c.g > 40 && c.g < 100 && c.b > 30 && c.b < 90; }

TEST(EndOfMatchRenderTest, AHitZombieShowsItsNumberAboveItAndAnOffScreenZombieItsEdgeMarker) {
  auto world = MakeWorld(3, "numbers");
  RegisterGardenContent(*world);
  RegisterHeroTemplates(*world);
  ASSERT_TRUE(world->LoadSceneNow(kGardenSceneName));
  EnsureControlScheme(*world, true);
  const Vector3 point = world->FindIncludingInactive("GardenPos0")->transform()->position();
  GameObject* hero = world->Instantiate(kDefaultHeroTemplate, point, Quaternion::identity());
  ASSERT_NE(hero, nullptr);
  auto view = OpenTestView(kWidth, kHeight);
  ASSERT_NE(view, nullptr);
  // Runs one frame in the window's order: events, step, draw. Undrawn frames return an empty
  // picture and save time. The capture is taken before Present, while the drawn frame is still at
  // hand.
  auto frame = [&](bool draw) {
    view->PollEvents(*world);
    world->Step(kFrame);
    if (!draw) return render::Picture{};
    view->Draw(*world);
    render::Picture img = view->Capture();
    view->Present();
    return img;
  };
  for (int i = 0; i < 10; ++i) frame(false);

  const Camera* eye = hero->GetComponentInChildren<Camera>();
  ASSERT_NE(eye, nullptr);
  // Normalized again after flattening, because a camera tilted up or down leaves a vector shorter
  // than 1 and the distances below would shrink with it.
  const Vector3 forward = Flat(eye->transform()->forward()).normalized();
  const Vector3 right = Flat(eye->transform()->right()).normalized();
  const Vector3 ground = Flat(eye->transform()->position());
  const std::string zombieTemplate = ZombieSlotNames().front();
  GameObject* hit = world->Instantiate(zombieTemplate, ground + forward * 9.0f, Quaternion::identity());
  // 45 to the right and 12 ahead is about 75 degrees off the view direction: in front of the
  // camera but far outside the picture.
  GameObject* aside = world->Instantiate(zombieTemplate, ground + forward * 12.0f + right * 45.0f, Quaternion::identity());
  ASSERT_NE(hit, nullptr);
  ASSERT_NE(aside, nullptr);
  for (int i = 0; i < 3; ++i) frame(false);

  hit->GetComponent<ZombieHealth>()->SetColorTextDamage(kNumberColor, Color::black(), 24.9f);
  frame(false);
  const render::Picture img = frame(true);

  auto pixelOf = [&](Vector3 p) {
    // Uses the camera of the last drawn frame, so this is valid only after frame(true).
    const Vector3 s = view->lastView().WorldToScreenPoint(p, kWidth, kHeight);
    // Screen points count y from the bottom and pictures count rows from the top: y = 0 is row
    // 359.
    return std::pair<int, int>{static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
  };
  const auto [nx, ny] = pixelOf(hit->transform()->position() + Vector3::up() * 2.0f);
  EXPECT_GT(CountPixels(img, Around(nx, ny, 24), Magenta), 15) << "the number above the zombie at " << nx << "," << ny;
  const auto [zx, zy] = pixelOf(hit->transform()->position());
  // Searches the full width from five rows below the feet down to the picture's bottom.
  EXPECT_EQ(CountPixels(img, {0, zy + 5, kWidth, kHeight}, Magenta), 0) << "nothing of it below the zombie's feet";

  const auto [ax, ay] = pixelOf(aside->GetComponent<WorldObjectMarker>()->GetMarkerWorldPosition());
  EXPECT_GT(ax, kWidth) << "the second zombie stands off the screen";
  // The marker is held 50 px inside the edge, so its column is 640 - 50 = 590. Its row follows the
  // zombie's own, kept between 50 and 309.
  const int pinnedX = kWidth - 50;
  const int pinnedY = std::clamp(ay, 50, kHeight - 1 - 50);
  EXPECT_GT(CountPixels(img, Around(pinnedX, pinnedY, 10), MarkerRed), 12)
      << "its marker 50 px inside the right edge, at " << pinnedX << "," << pinnedY;
  // Columns 605 to 639 must hold no marker colour, so the marker cannot be spilling towards the
  // edge.
  EXPECT_EQ(CountPixels(img, {kWidth - 35, 0, kWidth, kHeight}, MarkerRed), 0) << "and no nearer the edge";
}

}  // namespace
}  // namespace hw::test
