// What the Garden's pictures must show a player, judged from offscreen frames:
// each zombie kind in its own colours, a hero's shadow on the grass beside it,
// a shot drawn in flight between the hero and the zombie it flies at, the
// flash at the muzzle as it leaves, fire, frost and goop on the zombies they
// hold, a knocked-off cone on the ground and the small zombie's blast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "content/common/DataFile.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "content/zombies/ZombieData.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/camera/Camera.h"
#include "engine/mesh/MeshRenderer.h"
#include "game/heroes/weapon/ShootController.h"
#include "game/projectiles/PeaProjectile.h"
#include "game/zombies/ScreenDoorScript.h"
#include "game/zombies/ShambletZombie.h"
#include "game/zombies/ZombieHealth.h"
#include "game/zombies/effects/FireDebuffEffect.h"
#include "game/zombies/effects/FrozenDebuffEffect.h"
#include "game/zombies/effects/GoopDebuffScript.h"
#include "game/damage/ExplosionScript.h"
#include "render/SceneRenderer.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kWidth = 640, kHeight = 360;

/// The hue of `base` under any light: channel ratios to green within `tolerance`.
bool HueOf(Color32 px, Color base, float tolerance) {
  if (px.g < 12) return false;
  const float rg = static_cast<float>(px.r) / px.g, bg = static_cast<float>(px.b) / px.g;
  return std::fabs(rg - base.r / base.g) < tolerance && std::fabs(bg - base.b / base.g) < tolerance;
}

/// Mean red, green and blue over `r`.
Color MeanColour(const render::Picture& img, PixelRect r) {
  double sum[3] = {0, 0, 0};
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const Color32 c = img.At(x, y);
      sum[0] += c.r;
      sum[1] += c.g;
      sum[2] += c.b;
      ++n;
    }
  if (!n) return Color::black();
  return Color(static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n), static_cast<float>(sum[2] / n));
}

/// How far `channel` (0 r, 1 g, 2 b) stands above the mean of the other two.
float Lead(Color c, int channel) {
  const float v[3] = {c.r, c.g, c.b};
  return v[channel] - 0.5f * (v[(channel + 1) % 3] + v[(channel + 2) % 3]);
}

/// White-hot: what a flash or a fireball's core looks like, and nothing lit by the sun.
bool WhiteHot(Color32 c) { return c.r > 225 && c.g > 200 && c.b > 120; }
/// Fire: white heat to orange, brighter than anything the sun lights in the Garden.
bool Fiery(Color32 c) { return c.r > 225 && c.g > 100 && c.b < 0.75 * c.g; }

double Brightness(const render::Picture& img, PixelRect r) {
  double sum = 0;
  int n = 0;
  for (int y = r.y0; y < r.y1; ++y)
    for (int x = r.x0; x < r.x1; ++x) {
      const Color32 c = img.At(x, y);
      sum += (c.r + c.g + c.b) / 3.0;
      ++n;
    }
  return n ? sum / n : 0.0;
}

/// With HW_PICTURE_DIR set, a frame is kept there for people to look at.
void KeepForReview(const render::Picture& img, const std::string& name) {
  const char* dir = std::getenv("HW_PICTURE_DIR");
  if (!dir || !*dir) return;
  std::string error;
  EXPECT_TRUE(img.SavePng(std::string(dir) + "/" + name, error)) << error;
}

class ScenePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world_ = MakeWorld(11, "pictures");
    RegisterGardenContent(*world_);
    RegisterHeroTemplates(*world_);
    ASSERT_TRUE(world_->LoadSceneNow(kGardenSceneName));
    EnsureControlScheme(*world_, true);
    view_ = OpenTestView(kWidth, kHeight);
    ASSERT_NE(view_, nullptr);
  }

  /// A camera over everything else, at `eye` looking at `target`.
  void LookFrom(Vector3 eye, Vector3 target) {
    GameObject* g = world_->CreateGameObject("TestCamera");
    g->transform()->SetPosition(eye);
    g->transform()->LookAt(target);
    g->AddComponent<Camera>()->depth = 10.0f;
  }

  render::Picture Frame() {
    view_->PollEvents(*world_);
    world_->Step(kFrame);
    view_->Draw(*world_);
    render::Picture img = view_->Capture();
    view_->Present();
    return img;
  }

  std::pair<int, int> PixelOf(Vector3 p) const {
    const Vector3 s = view_->lastView().WorldToScreenPoint(p, kWidth, kHeight);
    return {static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y)};
  }

  std::unique_ptr<World> world_;
  std::unique_ptr<render::GameView> view_;
};

TEST_F(ScenePictureTest, EveryZombieKindShowsItsOwnColours) {
  const std::vector<ZombieKindData> kinds = LoadZombieKinds(ContentDataPath("zombies/zombies.json"), world_->log());
  std::vector<GameObject*> zombies;
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Vector3 at{-6.0f + 3.0f * static_cast<float>(i), 0.0f, 20.0f};
    zombies.push_back(world_->Instantiate(kinds[i].templateName, at, Quaternion::Euler(0, 180.0f, 0)));
  }
  LookFrom({0.0f, 2.2f, 12.5f}, {0.0f, 0.9f, 20.0f});
  for (int i = 0; i < 3; ++i) Frame();
  const render::Picture img = Frame();
  KeepForReview(img, "zombie-kinds.png");
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i].templateName);
    Transform* torso = zombies[i]->transform()->Find("Hips/Torso");
    ASSERT_NE(torso, nullptr);
    const float height = kinds[i].scale;
    const auto [x, y] = PixelOf(torso->position() + Vector3{0.0f, 0.9f * height, 0.0f});
    // Around the chest (beside the shirt and tie) the jacket shows its kind's
    // colour and no other kind's; the door zombie shows its door there.
    const PixelRect chest{x - 9, y - 4, x + 10, y + 5};
    const Color own = kinds[i].shield ? kinds[i].shield->stageColors[0] : kinds[i].bodyColor;
    EXPECT_GT(CountPixels(img, chest, [&](Color32 c) { return HueOf(c, own, 0.12f); }), 12) << "at " << x << "," << y;
    for (size_t j = 0; j < kinds.size(); ++j) {
      if (j == i) continue;
      EXPECT_LT(CountPixels(img, chest, [&](Color32 c) { return HueOf(c, kinds[j].bodyColor, 0.05f); }), 12)
          << "looks like " << kinds[j].templateName;
    }
  }
  // The headgear and the flag stand out above the heads in their own colours.
  auto orange = [](Color32 c) { return c.r > 150 && c.g > 50 && c.g < c.r - 50 && c.b < 60; };
  auto red = [](Color32 c) { return c.r > 70 && c.r > 2.5 * c.g && c.r > 2.5 * c.b; };
  const auto [cx, cy] = PixelOf(zombies[1]->transform()->position() + Vector3{0.0f, 2.0f, 0.0f});
  EXPECT_GT(CountPixels(img, Around(cx, cy, 8), orange), 15) << "the cone";
  const auto [bx, by] = PixelOf(zombies[0]->transform()->position() + Vector3{0.0f, 2.0f, 0.0f});
  EXPECT_EQ(CountPixels(img, Around(bx, by, 8), orange), 0) << "the plain zombie wears none";
  Transform* cloth = zombies[3]->transform()->Find("Hips/Flag/Cloth");
  ASSERT_NE(cloth, nullptr);
  const auto [fx, fy] = PixelOf(cloth->position());
  EXPECT_GT(CountPixels(img, Around(fx, fy, 10), red), 15) << "the flag";
}

TEST_F(ScenePictureTest, AHerosShadowDarkensTheGroundOnTheFarSideFromTheSun) {
  const Vector3 at{4.0f, 0.0f, 4.0f};
  world_->Instantiate(kDefaultHeroTemplate, at, Quaternion::identity());
  const Vector3 sun = render::DirectionalLight().direction.normalized();  // the way the light travels
  // Where the light passing the hero's chest meets the ground, and the same distance towards the sun.
  const Vector3 chest = at + Vector3{0.0f, 1.1f, 0.0f};
  const Vector3 shade = chest + sun * (chest.y / -sun.y);
  const Vector3 lit = at - (shade - at);
  LookFrom(at + Vector3{0.0f, 9.0f, -7.0f}, at);
  // The default look, the graphics settings' high and medium steps (a smaller
  // map over a shorter reach), and the scene drawn smaller and stretched.
  struct Case {
    const char* name;
    render::RenderQuality quality;
  };
  render::RenderQuality stretched;
  stretched.resolutionScale = 0.6f;
  const Case cases[] = {{"default", render::RenderQuality{}},
                        {"high", render::RenderQuality::Preset(0)},
                        {"medium", render::RenderQuality::Preset(1)},
                        {"drawn smaller and stretched", stretched}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_->quality = c.quality;
    for (int i = 0; i < 3; ++i) Frame();
    const render::Picture img = Frame();
    const auto [sx, sy] = PixelOf(shade);
    const auto [lx, ly] = PixelOf(lit);
    const double dark = Brightness(img, Around(sx, sy, 2)), bright = Brightness(img, Around(lx, ly, 2));
    EXPECT_LT(dark, bright * 0.8) << "shade at " << sx << "," << sy << " against sunlit grass at " << lx << "," << ly;
  }
}

TEST_F(ScenePictureTest, AShotInFlightIsDrawnBetweenTheHeroAndTheZombie) {
  GameObject* hero = world_->Instantiate(kDefaultHeroTemplate, {0.0f, 0.0f, -10.0f}, Quaternion::identity());
  for (int i = 0; i < 5; ++i) Frame();
  Camera* eye = hero->GetComponentInChildren<Camera>();
  ASSERT_NE(eye, nullptr);
  const Vector3 ahead = Vector3{eye->transform()->forward().x, 0.0f, eye->transform()->forward().z}.normalized();
  GameObject* zombie = world_->Instantiate(ZombieSlotNames().front(), hero->transform()->position() + ahead * 16.0f,
                                           Quaternion::identity());
  ASSERT_NE(zombie, nullptr);
  auto* weapon = hero->GetComponent<ShootController>();
  ASSERT_NE(weapon, nullptr);
  world_->input().cursorLockState = CursorLockMode::Locked;
  world_->input().SetMouseButton(0, true);
  // Step until a shot is well on its way, then look.
  const PeaProjectile* shot = nullptr;
  for (int i = 0; i < 120 && !shot; ++i) {
    Frame();
    for (const PeaProjectile* p : world_->FindObjectsOfType<PeaProjectile>()) {
      const float travelled = Vector3::Distance(p->transform()->position(), weapon->firePoint->position());
      if (travelled > 3.0f && travelled < 9.0f) shot = p;
    }
  }
  world_->input().SetMouseButton(0, false);
  ASSERT_NE(shot, nullptr) << "no shot flew";
  view_->Draw(*world_);
  const render::Picture img = view_->Capture();
  view_->Present();
  const auto [px, py] = PixelOf(shot->transform()->position());
  const Color pea = shot->GetComponent<MeshRenderer>()->color;
  auto glowing = [&](Color32 c) { return c.g > 200 && HueOf(c, pea, 0.15f); };
  EXPECT_GT(CountPixels(img, Around(px, py, 12), glowing), 12) << "the pea and its trail at " << px << "," << py;
  KeepForReview(img, "shot-in-flight.png");
  // The hit: the pea bursts into a splash around a hot spark on the zombie.
  const Ref<PeaProjectile> flying(const_cast<PeaProjectile*>(shot));
  Vector3 last = shot->transform()->position();
  for (int i = 0; i < 60 && flying; ++i) {
    last = flying->transform()->position();
    Frame();
  }
  ASSERT_FALSE(flying) << "the shot never landed";
  const render::Picture hit = Frame();
  KeepForReview(hit, "hit.png");
  const auto [hx, hy] = PixelOf(last);
  EXPECT_GT(CountPixels(hit, Around(hx, hy, 16), Fiery), 4) << "the spark at " << hx << "," << hy;
}

TEST_F(ScenePictureTest, AShotFlashesAtTheMuzzleForAMomentAsItLeaves) {
  GameObject* hero = world_->Instantiate(kDefaultHeroTemplate, {0.0f, 0.0f, 0.0f}, Quaternion::identity());
  for (int i = 0; i < 5; ++i) Frame();
  auto* weapon = hero->GetComponent<ShootController>();
  ASSERT_NE(weapon, nullptr);
  const Vector3 muzzle = weapon->firePoint->position();
  const Vector3 ahead = weapon->firePoint->forward();
  const Vector3 side = Vector3::Cross(Vector3::up(), ahead).normalized();
  LookFrom(muzzle + side * 2.2f + ahead * 1.2f + Vector3{0.0f, 0.4f, 0.0f}, muzzle + ahead * 0.2f);
  const render::Picture before = Frame();
  weapon->OfflineShoot();
  const render::Picture after = Frame();
  KeepForReview(after, "muzzle-flash.png");
  for (int i = 0; i < 12; ++i) Frame();
  const render::Picture later = Frame();
  const auto [mx, my] = PixelOf(muzzle + ahead * 0.15f);
  const PixelRect around = Around(mx, my, 14);
  EXPECT_LT(CountPixels(before, around, WhiteHot), 5) << "no flash before the shot";
  EXPECT_GT(CountPixels(after, around, WhiteHot), 25) << "the flash at " << mx << "," << my;
  EXPECT_LT(CountPixels(later, around, WhiteHot), 5) << "the flash is over a fifth of a second later";
}

TEST_F(ScenePictureTest, FireFrostAndGoopTintTheZombieTheyHoldAndNotItsNeighbour) {
  struct Case {
    const char* name;
    int channel;  ///< The colour that must lead more on the held zombie.
    std::function<void(GameObject&)> apply;
  };
  const Case cases[] = {
      {"fire", 0, [](GameObject& z) { z.GetComponent<FireDebuffEffect>()->TakeFire_Offline(5.0f); }},
      {"frost", 2, [](GameObject& z) { z.GetComponent<FrozenDebuffEffect>()->TakeFrozenBuff_Offline(85.0f); }},
      {"goop", 1, [](GameObject& z) { z.GetComponent<GoopDebuffScript>()->ApplyGoopEffect_Offline(-1); }},
  };
  LookFrom({0.0f, 1.6f, 14.5f}, {0.0f, 1.0f, 20.0f});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* plain = world_->Instantiate(ZombieSlotNames().front(), {-1.2f, 0.0f, 20.0f}, Quaternion::Euler(0, 180.0f, 0));
    GameObject* held = world_->Instantiate(ZombieSlotNames().front(), {1.2f, 0.0f, 20.0f}, Quaternion::Euler(0, 180.0f, 0));
    for (GameObject* z : {plain, held}) z->GetComponent<ZombieHealth>()->shambletZombie->SetEnabled(false);
    for (int i = 0; i < 3; ++i) Frame();
    c.apply(*held);
    Frame();
    const render::Picture img = Frame();
    KeepForReview(img, std::string("tint-") + c.name + ".png");
    auto chest = [&](GameObject* z) {
      const auto [x, y] = PixelOf(z->transform()->position() + Vector3{0.0f, 1.1f, 0.0f});
      return PixelRect{x - 10, y - 12, x + 11, y + 13};
    };
    const float plainLead = Lead(MeanColour(img, chest(plain)), c.channel);
    const float heldLead = Lead(MeanColour(img, chest(held)), c.channel);
    EXPECT_GT(heldLead, plainLead + 20.0f) << "held " << heldLead << " against " << plainLead;
    world_->Destroy(plain);
    world_->Destroy(held);
    Frame();
  }
}

TEST_F(ScenePictureTest, AKnockedOffConeIsDrawnOnTheGroundBelowItsZombiesHeadAMomentLater) {
  const std::vector<std::string> slots = ZombieSlotNames();
  const Vector3 at{0.0f, 0.0f, 20.0f};
  GameObject* zombie = world_->Instantiate(slots[1], at, Quaternion::Euler(0, 180.0f, 0));
  ASSERT_NE(zombie, nullptr);
  zombie->GetComponent<ZombieHealth>()->shambletZombie->SetEnabled(false);
  LookFrom(at + Vector3{0.0f, 4.0f, -9.0f}, at + Vector3{0.0f, 0.5f, 0.0f});
  for (int i = 0; i < 3; ++i) Frame();
  auto orange = [](Color32 c) { return c.r > 150 && c.g > 50 && c.g < c.r - 50 && c.b < 60; };
  const auto [hx, hy] = PixelOf(at + Vector3{0.0f, 1.9f, 0.0f});
  const int gx = PixelOf(at).first;
  // The cone sits on the head; nothing orange lies below it, on the zombie or the grass around.
  const PixelRect low{gx - 120, hy + 15, gx + 121, kHeight};
  const render::Picture whole = Frame();
  ASSERT_GT(CountPixels(whole, Around(hx, hy, 10), orange), 15) << "the cone is worn at " << hx << "," << hy;
  ASSERT_EQ(CountPixels(whole, low, orange), 0);
  // Struck from the front, so it flies back over the zombie and lands behind it, on the grass.
  zombie->GetComponent<ZombieHealth>()->TakeDamage(1000.0f, at + Vector3{0.0f, 1.0f, -1.0f}, -1);
  int landedFrame = -1;
  for (int i = 0; i < 90 && landedFrame < 0; ++i) {
    const render::Picture img = Frame();
    if (CountPixels(img, low, orange) > 10) landedFrame = i;
  }
  EXPECT_GE(landedFrame, 0) << "the cone never came down within a second and a half";
  KeepForReview(Frame(), "cone-fallen.png");
  for (int i = 0; i < 220; ++i) Frame();
  KeepForReview(Frame(), "dissolve.png");
}

TEST_F(ScenePictureTest, ABrokenShieldFallsFlatInFrontOfItsZombieInsteadOfVanishing) {
  const std::vector<ZombieKindData> kinds = LoadZombieKinds(ContentDataPath("zombies/zombies.json"), world_->log());
  const Vector3 at{0.0f, 0.0f, 20.0f};
  GameObject* zombie = world_->Instantiate(kinds[2].templateName, at, Quaternion::Euler(0, 180.0f, 0));
  ASSERT_NE(zombie, nullptr);
  ASSERT_TRUE(kinds[2].shield.has_value());
  zombie->GetComponent<ZombieHealth>()->shambletZombie->SetEnabled(false);
  LookFrom(at + Vector3{4.0f, 3.0f, -6.0f}, at + Vector3{0.0f, 0.4f, -0.6f});
  for (int i = 0; i < 3; ++i) Frame();
  auto* door = zombie->GetComponentInChildren<ScreenDoorScript>();
  ASSERT_NE(door, nullptr);
  door->TakeDamage(10000.0f);
  for (int i = 0; i < 50; ++i) Frame();
  const render::Picture img = Frame();
  KeepForReview(img, "shield-fallen.png");
  // It lies on the grass before the zombie's feet, in its battered colour.
  const Color battered = kinds[2].shield->stageColors[2];
  const auto [fx, fy] = PixelOf(at + Vector3{0.0f, 0.05f, -1.3f});
  EXPECT_GT(CountPixels(img, Around(fx, fy, 14), [&](Color32 c) { return HueOf(c, battered, 0.15f); }), 20)
      << "the door at " << fx << "," << fy;
}

TEST_F(ScenePictureTest, TheSmallZombiesBlastIsDrawnAsAFireballWhereItStood) {
  const std::vector<std::string> slots = ZombieSlotNames();
  const Vector3 at{0.0f, 0.0f, 20.0f};
  GameObject* gremlet = world_->Instantiate(slots[4], at, Quaternion::Euler(0, 180.0f, 0));
  ASSERT_NE(gremlet, nullptr);
  LookFrom(at + Vector3{0.0f, 3.0f, -12.0f}, at + Vector3{0.0f, 1.0f, 0.0f});
  for (int i = 0; i < 3; ++i) Frame();
  const auto [bx, by] = PixelOf(at + Vector3{0.0f, 0.9f, 0.0f});
  const PixelRect around = Around(bx, by, 30);
  EXPECT_LT(CountPixels(Frame(), around, Fiery), 30) << "before the blast (the fuse glows)";
  auto* blast = gremlet->GetComponent<ExplosionScript>();
  ASSERT_NE(blast, nullptr);
  blast->Explosion(false);
  for (int i = 0; i < 6; ++i) Frame();
  const render::Picture img = Frame();
  KeepForReview(img, "blast.png");
  EXPECT_GT(CountPixels(img, around, Fiery), 600) << "the fireball at " << bx << "," << by;
  for (int i = 0; i < 100; ++i) Frame();
  EXPECT_LT(CountPixels(Frame(), around, Fiery), 30) << "gone in under two seconds";
}

}  // namespace
}  // namespace hw::test
