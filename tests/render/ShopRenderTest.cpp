// The sticker shop in a window, drawn offscreen: a player signed in on the
// embedded backend opens the shop from the menu, buys a pack and taps it
// open with the mouse; the seeds it deals are in the inventory and, after a
// restart of the game on the same backend, still there. The shop and the
// opened pack are saved as pictures for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "backend/client/BackendClient.h"
#include "content/garden/GardenContent.h"
#include "content/heroes/HeroTemplates.h"
#include "content/menu/MenuScene.h"
#include "content/progression/ProgressionContent.h"
#include "engine/camera/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/PlantData.h"
#include "game/progression/SeedPackScript.h"
#include "game/trace/MatchTrace.h"
#include "tests/render/LayoutCheck.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/support/StepUntil.h"
#include "tests/support/UiClicks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

constexpr int kWidth = 1280, kHeight = 720;
const char* kEmail = "shopper@example.com";

/// Where pictures for a look by eye go (kept only when the folder exists).
std::string ShotPath(const std::string& name) {
  const std::string dir = "/work/notes/shots";
  return std::filesystem::is_directory(dir) ? dir + "/" + name : "";
}

class ShopRenderTest : public ::testing::Test {
 protected:
  /// A game on the test's embedded backend, signed in (a new account the first time), in the menu.
  std::unique_ptr<World> StartGame(bool create) {
    auto world = MakeWorld(7, "shopper", dir_.path() + "/data");
    backend::BackendOptions options;
    options.embeddedDatabase = dir_.path() + "/embedded.sqlite";
    options.embeddedSettings.passwordCost = backend::PasswordCost::Minimal;
    EXPECT_TRUE(world->Local<backend::BackendClient>().Configure(options));
    std::optional<backend::AuthResult> result;
    auto done = [&](const backend::AuthResult& r) { result = r; };
    auto& client = world->Local<backend::BackendClient>();
    if (create) client.CreateUserWithEmailAndPassword(kEmail, "secret1", done);
    else client.SignInWithEmailAndPassword(kEmail, "secret1", done);
    EXPECT_TRUE(StepUntil(*world, [&] { return result.has_value(); }));
    EXPECT_TRUE(result && result->ok());
    world->Local<Screen>().SetResolution(kWidth, kHeight, false);
    RegisterProgression(*world);
    RegisterMenuScene(*world);
    EXPECT_TRUE(world->LoadSceneNow("MenuScene"));
    EXPECT_TRUE(StepUntil(*world, [&] { return world->Local<MatchTrace>().Count("seeds_loaded") > 0; }));
    return world;
  }
  render::Picture Draw(World& w, render::GameView& view) {
    view.Draw(w);
    render::Picture img = view.Capture();
    view.Present();
    return img;
  }
  void Save(const render::Picture& img, const std::string& name) {
    const std::string path = ShotPath(name);
    if (path.empty()) return;
    std::string error;
    EXPECT_TRUE(img.SavePng(path, error)) << error;
  }

  TempDir dir_;
};

TEST_F(ShopRenderTest, APackBoughtAndOpenedWithClicksKeepsItsSeedsAcrossARestart) {
  std::vector<int> after;
  {
    auto world = StartGame(true);
    World& w = *world;
    auto view = OpenTestView(kWidth, kHeight);
    ASSERT_NE(view, nullptr);
    const std::vector<int> before = PlantData::Instance(w)->plantCounts;
    ASSERT_TRUE(ClickObject(w, kStickerShopButtonName));
    w.StepSeconds(1.0f, kFrame);
    const render::Picture shop = Draw(w, *view);
    Save(shop, "shop-carousel.png");
    // The orange purchase button and the pack cards' colours are on the screen.
    EXPECT_GT(CountPixels(shop, Whole(shop), Mostly(0)), 500);

    ASSERT_TRUE(ClickObject(w, std::string(kPackCardPrefix) + "2"));
    ASSERT_TRUE(ClickObject(w, kPurchaseButtonName));
    EXPECT_EQ(w.Local<MatchTrace>().Count("pack_bought"), 1);
    w.StepSeconds(SeedPackScript::kArrivalSeconds + 0.2f, kFrame);
    SeedPackScript* pack = w.FindObjectOfType<SeedPackScript>();
    ASSERT_NE(pack, nullptr);
    const Vector2 packAt = MiddleOf(*pack->gameObject());
    Save(Draw(w, *view), "shop-sealed-pack.png");
    for (int tap = 0; tap < SeedPackScript::kTapsToOpen; ++tap) ClickAt(w, packAt);
    ASSERT_TRUE(pack->isOpening());
    GameObject* apply = w.FindIncludingInactive("ApplyButton");
    for (int i = 0; i < 60 * 20 && !apply->activeInHierarchy(); ++i) w.Step(kFrame);
    ASSERT_TRUE(apply->activeInHierarchy());
    const render::Picture opened = Draw(w, *view);
    Save(opened, "shop-opened-pack.png");
    EXPECT_EQ(Overlaps(w), std::vector<std::string>{}) << "the dealt cards lie side by side";
    const auto cards = w.Local<MatchTrace>().Named("card");
    ASSERT_FALSE(cards.empty());
    ASSERT_TRUE(ClickObject(w, "ApplyButton"));
    w.Step(kFrame);
    after = PlantData::Instance(w)->plantCounts;
    int added = 0;
    for (const auto& card : cards) {
      if (card.contains("amount")) added += card["amount"].get<int>();
    }
    int grown = 0;
    for (size_t i = 0; i < after.size(); ++i) grown += after[i] - before[i];
    EXPECT_EQ(grown, added);
    EXPECT_GT(added, 0);
    EXPECT_TRUE(StepUntil(w, [&] { return w.Local<backend::BackendClient>().pendingWrites() == 0; }));
  }
  auto restarted = StartGame(false);
  EXPECT_EQ(PlantData::Instance(*restarted)->plantCounts, after) << "the seeds came back from the backend";
}

TEST_F(ShopRenderTest, TheCustomisationViewShowsTheHeroWithItsHat) {
  auto world = MakeWorld(7, "dresser");
  world->Local<Screen>().SetResolution(kWidth, kHeight, false);
  RegisterProgression(*world);
  RegisterMenuScene(*world);
  ASSERT_TRUE(world->LoadSceneNow("MenuScene"));
  world->StepFrames(2, kFrame);
  auto view = OpenTestView(kWidth, kHeight);
  ASSERT_NE(view, nullptr);
  Save(Draw(*world, *view), "shop-menu.png");
  EXPECT_EQ(Overlaps(*world), std::vector<std::string>{}) << "the menu";
  ASSERT_TRUE(ClickObject(*world, kStickerShopButtonName));
  world->StepSeconds(1.0f, kFrame);
  EXPECT_EQ(Overlaps(*world), std::vector<std::string>{}) << "the shop";
  ASSERT_TRUE(ClickObject(*world, "ToMenuButton"));
  ASSERT_TRUE(ClickObject(*world, kCustomizeButtonName));
  ASSERT_TRUE(ClickObject(*world, "EditButton"));
  ASSERT_TRUE(ClickObject(*world, "HatsTab"));
  ASSERT_TRUE(ClickObject(*world, "HatsPanelItem2"));
  world->StepFrames(2, kFrame);
  EXPECT_EQ(Overlaps(*world), std::vector<std::string>{}) << "the customisation view";
  const render::Picture img = Draw(*world, *view);
  Save(img, "shop-customisation.png");
  // The red cap (hat 2) on the hero's head, in the middle of the picture.
  EXPECT_GT(CountPixels(img, {kWidth / 3, 0, 2 * kWidth / 3, kHeight / 2}, Mostly(0)), 100);
}

TEST_F(ShopRenderTest, TheQuestPanelShowsInTheMatchInterface) {
  auto world = MakeWorld(3, "quester");
  world->Local<Screen>().SetResolution(kWidth, kHeight, false);
  RegisterGardenContent(*world);
  RegisterHeroTemplates(*world);
  RegisterProgression(*world);
  ASSERT_TRUE(world->LoadSceneNow(kGardenSceneName));
  EnsureControlScheme(*world, true);
  const Vector3 point = world->FindIncludingInactive("GardenPos0")->transform()->position();
  ASSERT_NE(world->Instantiate(kDefaultHeroTemplate, point, Quaternion::identity()), nullptr);
  auto view = OpenTestView(kWidth, kHeight);
  ASSERT_NE(view, nullptr);
  world->StepFrames(10, kFrame);
  GameObject* name = world->Find("QuestName");
  ASSERT_NE(name, nullptr);
  EXPECT_FALSE(name->GetComponent<Text>()->text.empty());
  const render::Picture img = Draw(*world, *view);
  Save(img, "shop-quest-in-match.png");
  // The bar's gold frame of the quest panel, top right.
  const Rect r = name->GetComponent<RectTransform>()->screenRect();
  EXPECT_GT(r.x, kWidth / 2);
  EXPECT_GT(r.y, kHeight / 2);
}

}  // namespace
}  // namespace hw::test
