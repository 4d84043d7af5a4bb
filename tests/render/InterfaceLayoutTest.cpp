// The Garden's interface as a player sees it: no label lies over another or
// over a box it does not belong to, at the two common screen sizes and at the
// moments with the most on screen; the wave banner is the only banner; the
// desktop scheme shows none of the touch controls that the touch scheme shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/camera/Screen.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "tests/render/LayoutCheck.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// The Garden with a hero at the first point, under either control scheme.
std::unique_ptr<World> GardenWithHero(bool desktop, int width, int height) {
  auto world = MakeWorld(5, "layout");
  RegisterGardenContent(*world);
  RegisterHeroTemplates(*world);
  EXPECT_TRUE(world->LoadSceneNow(kGardenSceneName));
  world->Local<Screen>().SetResolution(width, height, false);
  EnsureControlScheme(*world, desktop);
  const Vector3 point = world->FindIncludingInactive("GardenPos0")->transform()->position();
  world->Instantiate(kDefaultHeroTemplate, point, Quaternion::identity());
  world->StepFrames(5, kFrame);
  return world;
}

bool StepUntil(World& w, const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames && !done(); ++i) w.Step(kFrame);
  return done();
}

void PlantTheGarden(World& w) {
  PointerEventData press;
  w.FindIncludingInactive(kPlantGardenButtonName)->GetComponent<EventTrigger>()->OnPointerDown(press);
}

TEST(InterfaceLayoutTest, NoLabelOverlapsAnotherOrABoxNotItsOwn) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    for (const bool desktop : {true, false}) {
      SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (desktop ? " desktop" : " touch"));
      auto w = GardenWithHero(desktop, size.width, size.height);
      auto* director = w->FindObjectOfType<ShambletZombieSpawn>(true);
      EXPECT_EQ(Overlaps(*w), std::vector<std::string>()) << "at the planting marker";
      PlantTheGarden(*w);
      ASSERT_TRUE(StepUntil(*w, [&] { return director->isInCooldown && director->timeObj->activeInHierarchy(); }, 60 * 5));
      w->StepSeconds(0.5f, kFrame);
      EXPECT_EQ(Overlaps(*w), std::vector<std::string>()) << "in the countdown";
      ASSERT_TRUE(StepUntil(*w, [&] { return director->currentWave == 1; }, 60 * 40));
      w->StepSeconds(0.5f, kFrame);
      EXPECT_EQ(Overlaps(*w), std::vector<std::string>()) << "as the wave begins";
    }
  }
}

TEST(InterfaceLayoutTest, TheWaveBannerShowsForItsClipOnly) {
  auto w = GardenWithHero(true, 1280, 720);
  auto* director = w->FindObjectOfType<ShambletZombieSpawn>(true);
  PlantTheGarden(*w);
  ASSERT_TRUE(StepUntil(*w, [&] { return director->currentWave == 1; }, 60 * 40));
  w->StepFrames(2, kFrame);
  const GameObject* banner = director->waveNameText->gameObject();
  EXPECT_TRUE(banner->activeInHierarchy()) << "the banner opens the wave";
  w->StepSeconds(3.5f, kFrame);
  EXPECT_FALSE(banner->activeInHierarchy()) << "and is gone after its clip, so the next one never shows beside it";
}

/// Mean brightness of the picture over `r` (engine pixels, lower-left origin).
double Brightness(const render::Picture& img, const Rect& r) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(img.height() - r.yMax()); y < static_cast<int>(img.height() - r.yMin()); ++y) {
    for (int x = static_cast<int>(r.xMin()); x < static_cast<int>(r.xMax()); ++x) {
      const Color32 c = img.At(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
    }
  }
  return n ? sum / n : 0.0;
}

TEST(InterfaceLayoutTest, TheDesktopSchemeShowsNoTouchControls) {
  constexpr int kW = 640, kH = 360;
  auto view = OpenTestView(kW, kH);
  ASSERT_NE(view, nullptr);
  render::Picture shots[2];
  std::vector<Rect> controls;
  for (const bool desktop : {false, true}) {
    auto w = GardenWithHero(desktop, kW, kH);
    view->PollEvents(*w);
    w->Step(kFrame);
    view->Draw(*w);
    shots[desktop ? 1 : 0] = view->Capture();
    view->Present();
    if (desktop) continue;
    for (const char* name : kTouchControlNames) {
      GameObject* g = w->FindIncludingInactive(name);
      ASSERT_NE(g, nullptr) << name;
      EXPECT_TRUE(g->activeInHierarchy()) << name << " on the touch scheme";
      controls.push_back(g->GetComponent<RectTransform>()->screenRect());
    }
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    SCOPED_TRACE(kTouchControlNames[i]);
    // The controls are pale translucent discs: where the touch scheme draws one, the desktop shows the world.
    EXPECT_GT(Brightness(shots[0], controls[i]) - Brightness(shots[1], controls[i]), 12.0);
    // Round, not square: the corners of a control's box show the world on either scheme.
    const Rect& r = controls[i];
    const Rect corner(r.xMin() + 1.0f, r.yMax() - 4.0f, 3.0f, 3.0f);
    EXPECT_LT(std::fabs(Brightness(shots[0], corner) - Brightness(shots[1], corner)), 6.0) << "a square corner";
  }
}

TEST(InterfaceLayoutTest, TheEscapeMenuLeavesEveryLabelOfTheMatchInSight) {
  struct Size {
    int width, height;
  };
  for (const Size size : {Size{1280, 720}, Size{1920, 1080}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    auto view = OpenTestView(size.width, size.height);
    ASSERT_NE(view, nullptr);
    auto w = GardenWithHero(true, size.width, size.height);
    view->pauseMenu().Open(w->input());
    for (int i = 0; i < 3; ++i) {  // the menu takes its height from its first frame
      view->PollEvents(*w);
      w->Step(kFrame);
      view->Draw(*w);
      view->Present();
    }
    ASSERT_TRUE(view->pauseMenu().isOpen());
    const Rect drawn = view->pauseMenu().menuRect();
    ASSERT_GT(drawn.height, 0.0f);
    // The menu's rectangle from the window's top-left origin into the interface's bottom-left one.
    const Rect menu(drawn.x, static_cast<float>(size.height) - drawn.y - drawn.height, drawn.width, drawn.height);
    for (const Text* t : w->FindObjectsOfType<Text>()) {
      if (t->GetParsedText().empty()) continue;
      EXPECT_FALSE(Overlap(t->rectTransform()->screenRect(), menu)) << t->gameObject()->name() << " is under the menu";
    }
  }
}

}  // namespace
}  // namespace hw::test
