// The real Garden map in the window, offscreen: a hero plants the garden with
// keyboard and mouse (Escape frees the cursor, the PLANT button is held), the
// countdown shows, then the first wave's zombies are drawn where they walk.
#include <gtest/gtest.h>

#include <algorithm>

#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "engine/mesh/MeshRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;

/// Same hue as `base` under any light: channel ratios to green within a tolerance.
bool ShadedLike(Color32 px, Color base) {
  if (px.g < 30) return false;
  const float rg = static_cast<float>(px.r) / px.g, bg = static_cast<float>(px.b) / px.g;
  return std::fabs(rg - base.r / base.g) < 0.06f && std::fabs(bg - base.b / base.g) < 0.06f;
}

class GardenRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = MakeWorld(7, "garden");
    RegisterGardenContent(*world_);
    RegisterHeroTemplates(*world_);
    ASSERT_TRUE(world_->LoadSceneNow(kGardenSceneName));
    EnsureControlScheme(*world_, true);
    const Vector3 point = world_->FindIncludingInactive("GardenPos0")->transform()->position();
    hero_ = world_->Instantiate(kDefaultHeroTemplate, point, Quaternion::identity());
    view_ = OpenTestView(kWidth, kHeight);
    ASSERT_NE(view_, nullptr);
  }

  /// One windowed frame; drawn (and returned) only when asked, to keep the match quick.
  render::Picture Frame(bool draw) {
    view_->PollEvents(*world_);
    world_->Step(kFrame);
    if (!draw) return {};
    view_->Draw(*world_);
    render::Picture img = view_->Capture();
    view_->Present();
    return img;
  }
  bool FramesUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames && !done(); ++i) Frame(false);
    return done();
  }
  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void Key(SDL_Scancode sc, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = sc;
    Push(e);
  }
  void Mouse(Uint32 type, Vector2 enginePx) {
    Push(MouseEvent(type, static_cast<int>(enginePx.x), kHeight - 1 - static_cast<int>(enginePx.y)));
  }
  /// Where a world point shows in the picture (top row first), through the camera drawn last.
  std::pair<int, int> PixelOf(Vector3 p, float* depth = nullptr) const {
    const Vector3 s = view_->lastView().WorldToScreenPoint(p, kWidth, kHeight);
    if (depth) *depth = s.z;
    return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
  }

  std::unique_ptr<World> world_;
  std::unique_ptr<render::GameView> view_;
  GameObject* hero_ = nullptr;
};

TEST_F(GardenRenderTest, AMatchShowsGroundCountdownAndZombies) {
  ShambletZombieSpawn* director = world_->FindObjectOfType<ShambletZombieSpawn>(true);
  ASSERT_NE(director, nullptr);
  GameObject* button = world_->FindIncludingInactive(kPlantGardenButtonName);
  ASSERT_TRUE(FramesUntil([&] { return button->activeInHierarchy(); }, 60)) << "the planting marker shows at the point";
  EXPECT_EQ(world_->input().cursorLockState, CursorLockMode::Locked) << "desktop controls hold the cursor";

  // Escape frees the cursor; the player holds the mouse on PLANT until the garden is there.
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_ESCAPE, false);
  Frame(false);
  const Vector2 at = button->GetComponent<RectTransform>()->screenRect().center();
  Mouse(SDL_MOUSEMOTION, at);
  Mouse(SDL_MOUSEBUTTONDOWN, at);
  ASSERT_TRUE(FramesUntil([&] { return world_->FindObjectOfType<GardenHealth>() != nullptr; }, 60 * 3))
      << "holding PLANT plants the garden";
  Mouse(SDL_MOUSEBUTTONUP, at);
  Key(SDL_SCANCODE_ESCAPE, true);  // back to mouse look
  Frame(false);

  // The countdown, drawn where its label's rectangle is.
  ASSERT_TRUE(FramesUntil([&] { return director->isInCooldown && director->timeObj->activeInHierarchy(); }, 60 * 2));
  Frame(false);
  render::Picture img = Frame(true);
  const Color32 corner = img.At(0, 0);
  EXPECT_GT(CountPixels(img, Whole(img), [&](Color32 c) { return !(c == corner); }), kWidth * kHeight / 4) << "not blank";
  const Text* countdown = director->timerText.get();
  ASSERT_NE(countdown, nullptr);
  EXPECT_NE(countdown->text, "");
  const Rect label = countdown->rectTransform()->screenRect();
  const PixelRect labelPx{static_cast<int>(label.xMin()), kHeight - static_cast<int>(label.yMax()), static_cast<int>(label.xMax()),
                          kHeight - static_cast<int>(label.yMin())};
  EXPECT_GT(CountPixels(img, labelPx, [](Color32 c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 30)
      << "the countdown's white glyphs at " << label.x << "," << label.y;
  // The planted bed's scarecrow stands straight ahead of the garden point, so
  // the grass is looked for a little to either side of it as well.
  const Color grass{0.33f, 0.55f, 0.25f};
  int mostGrass = 0;
  for (float side : {0.0f, -6.0f, 6.0f}) {
    const Vector3 groundAhead = hero_->transform()->position() + hero_->transform()->forward() * 12.0f +
                                hero_->transform()->right() * side;
    const auto [gx, gy] = PixelOf(groundAhead);
    mostGrass = std::max(mostGrass, CountPixels(img, Around(gx, gy, 3), [&](Color32 c) { return ShadedLike(c, grass); }));
  }
  EXPECT_GT(mostGrass, 40) << "grass on the ground ahead of the hero";

  // The first wave walks in; at least one zombie is drawn where it stands.
  ASSERT_TRUE(FramesUntil([&] { return director->currentWave == 1 && director->zombieOnSceneCount >= 3; }, 60 * 30));
  int seen = 0;
  for (int attempt = 0; attempt < 20 && seen == 0; ++attempt) {
    for (int i = 0; i < 30; ++i) Frame(false);
    img = Frame(true);
    for (GameObject* zombie : world_->FindGameObjectsWithTag("Zombie")) {
      Transform* torso = zombie->transform()->Find("Hips/Torso");
      if (!torso) continue;
      float depth = 0.0f;
      const auto [zx, zy] = PixelOf(torso->position(), &depth);
      if (depth <= 0.0f || zx < 3 || zy < 3 || zx >= kWidth - 3 || zy >= kHeight - 3) continue;
      const Color body = torso->gameObject()->GetComponent<MeshRenderer>()->color;
      if (CountPixels(img, Around(zx, zy, 1), [&](Color32 c) { return ShadedLike(c, body); }) >= 5) ++seen;
    }
  }
  EXPECT_GT(seen, 0) << "no zombie drawn where one walks";
}

}  // namespace
}  // namespace hw::test
