// The shop, the daily pack and the customisation view in a bare "MenuScene",
// worked with the mouse as a player works them; the quest panel of a match
// scene; and the data files they are built from.
#include <gtest/gtest.h>

#include <numeric>

#include "content/common/MenuWidgets.h"
#include "content/common/ScenePanels.h"
#include "content/progression/ProgressionContent.h"
#include "content/progression/ProgressionData.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/PlantData.h"
#include "game/common/MatchEvents.h"
#include "game/progression/BuyStickerPack.h"
#include "game/progression/CustomizationManager.h"
#include "game/progression/QuestManager.h"
#include "game/progression/RotateCharacterByCatomize.h"
#include "game/progression/RewardTime.h"
#include "game/progression/SeedPackScript.h"
#include "game/progression/ShopScroll.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/UiClicks.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

/// A menu of nothing but its canvas, the way the menu's builder hands it to the panels.
void RegisterBareMenu(World& world) {
  // Only registers the builder, which runs when the scene is loaded. BuildInto adds the panels
  // known for this scene name, so the progression content must be registered before the load.
  world.RegisterScene("MenuScene", [](World& w) {
    w.Local<EventSystem>();
    ScreenCamera(w, Color(0.1f, 0.2f, 0.1f));
    GameObject* canvas = FullScreenCanvas(w, "MenuCanvas", 0);
    w.Local<ScenePanels>().BuildInto("MenuScene", w, *canvas);
  });
}

// Starts every test with the menu scene loaded, and offers helpers that press and look up objects
// by name.
class ShopPanelsTest : public WorldFixture {
 protected:
  void SetUp() override { OpenMenu(*world_); }
  // The order matters: the content is registered first, then the scene that builds it, then the
  // scene is loaded. Two frames are stepped so the new objects have run before a test clicks on
  // them.
  static void OpenMenu(World& w) {
    RegisterProgression(w);
    RegisterBareMenu(w);
    ASSERT_TRUE(w.LoadSceneNow("MenuScene"));
    w.StepFrames(2, kFrame);
  }
  bool Click(const std::string& name) { return ClickObject(world(), name); }
  // A missing object and a hidden one both count as not shown. The check includes the parents, so
  // a button that is itself active under a hidden canvas is not shown either.
  bool Shown(const std::string& name) {
    GameObject* g = world().FindIncludingInactive(name);
    return g && g->activeInHierarchy();
  }
  // Sums the counts of all seed kinds, so a test can compare totals without knowing which kinds a
  // pack gave.
  int Seeds() {
    const auto& c = PlantData::Instance(world())->plantCounts;
    return std::accumulate(c.begin(), c.end(), 0);
  }
  // Passes true to reach the shop while its canvas is hidden, as the daily pack test does before
  // it opens the shop.
  BuyStickerPack* Shop() { return world().FindObjectOfType<BuyStickerPack>(true); }
  /// Taps the sealed pack until it opens, then waits for the apply button and presses it.
  void OpenThePackWithTaps() {
    SeedPackScript* pack = world().FindObjectOfType<SeedPackScript>();
    ASSERT_NE(pack, nullptr);
    // Tapping starts only after the arrival time, with 0.1 s to spare.
    StepSeconds(SeedPackScript::kArrivalSeconds + 0.1f);
    for (int tap = 0; tap < SeedPackScript::kTapsToOpen; ++tap) ClickAt(world(), MiddleOf(*pack->gameObject()));
    EXPECT_TRUE(pack->isOpening());
    // Steps one frame at a time until the button appears, for at most 60 * 20 = 1200 frames, so a
    // pack that never finishes fails the test instead of hanging it.
    for (int i = 0; i < 60 * 20 && !Shown("ApplyButton"); ++i) StepFrames(1);
    ASSERT_TRUE(Shown("ApplyButton"));
    ASSERT_TRUE(Click("ApplyButton"));
    StepFrames(1);
  }
};

TEST_F(ShopPanelsTest, BuyingAndOpeningAPackWithTheMouseAddsItsSeeds) {
  ASSERT_TRUE(Click(kStickerShopButtonName));
  EXPECT_TRUE(Shown(kStickerShopCanvasName));
  EXPECT_FALSE(Shown("MenuCanvas"));
  StepFrames(2);
  auto* scroll = world().FindObjectOfType<ShopScroll>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->currentIndex, 2) << "four packs: the carousel starts on the third";
  CoinsController* coins = world().FindObjectOfType<CoinsController>(true);
  // Coins and seeds are noted before the purchase, and later checks compare against them, so the
  // starting amounts need not be known here.
  const int before = coins->coins;
  const int seeds = Seeds();
  // The first pack: step the carousel to it, pick it, buy it.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Click("LeftArrow"));
  // Gives the carousel a second to move before the card is clicked.
  StepSeconds(1.0f);
  ASSERT_TRUE(Click(std::string(kPackCardPrefix) + "0"));
  EXPECT_EQ(Shop()->selectedPackIndex, 0);
  EXPECT_EQ(world().Find("PackPrice")->GetComponent<Text>()->text, "300");
  ASSERT_TRUE(Click(kPurchaseButtonName));
  // The price is taken at the purchase, before the pack has been opened.
  EXPECT_EQ(coins->coins, before - 300);
  StepFrames(1);
  // The carousel and the way back to the menu are hidden while a pack waits to be opened. Both
  // must return once its cards are applied.
  EXPECT_FALSE(Shown("ViewPort"));
  EXPECT_FALSE(Shown("ToMenuButton"));
  OpenThePackWithTaps();
  const auto cards = world().Local<MatchTrace>().Named("card");
  ASSERT_EQ(cards.size(), 3u);
  int added = 0;
  // The expected gain comes from the cards recorded in the match trace, so it fits whatever was
  // dealt: amounts of 2, 1 and 3 would raise the total by 6.
  for (const auto& card : cards) added += card["amount"].get<int>();
  EXPECT_EQ(Seeds(), seeds + added);
  EXPECT_TRUE(Shown("ViewPort"));
  EXPECT_TRUE(Shown("ToMenuButton"));
  EXPECT_EQ(world().FindObjectOfType<SeedPackScript>(), nullptr);
  ASSERT_TRUE(Click("ToMenuButton"));
  EXPECT_TRUE(Shown("MenuCanvas"));
  EXPECT_FALSE(Shown(kStickerShopCanvasName));
}

TEST_F(ShopPanelsTest, APackTooDearShowsTheNoMoneyPanel) {
  // The balance is set directly, below the price of the pack chosen next.
  world().FindObjectOfType<CoinsController>(true)->coins = 100;
  ASSERT_TRUE(Click(kStickerShopButtonName));
  StepFrames(2);
  // The carousel opens on index 2, so this card can be clicked without using the arrows.
  ASSERT_TRUE(Click(std::string(kPackCardPrefix) + "2"));
  ASSERT_TRUE(Click(kPurchaseButtonName));
  EXPECT_TRUE(Shown("NoMoneyPanel"));
  // A refused purchase must not leave a sealed pack in the scene.
  EXPECT_EQ(world().FindObjectOfType<SeedPackScript>(), nullptr);
  ASSERT_TRUE(Click("CloseNoMoneyButton"));
  EXPECT_FALSE(Shown("NoMoneyPanel"));
}

TEST_F(ShopPanelsTest, TheClaimedDailyPackJoinsTheCarouselAndOpensForFree) {
  // The stepped clock starts at midnight UTC: the reward waits for 10:00.
  EXPECT_FALSE(Shown(kClaimButtonName));
  // From midnight to the reward hour of 10 is exactly ten hours.
  EXPECT_EQ(world().Find("DailyCountdown")->GetComponent<Text>()->text, "10:00:00");
  // An offset of 720 minutes turns 00:00 UTC into 12:00 local time, two hours past the reward
  // hour.
  world().Local<DeviceTimeZone>().fixedOffsetMinutes = 12 * 60;  // where it is already noon
  // Pausing and resuming stands for the player leaving the game and coming back. The claim button
  // is expected one frame after the return.
  world().SetApplicationPaused(true);
  world().SetApplicationPaused(false);
  StepFrames(1);
  ASSERT_TRUE(Click(kClaimButtonName));
  EXPECT_FALSE(Shown(kClaimButtonName));
  // The four packs of the shop file plus the claimed one.
  ASSERT_EQ(Shop()->packCount(), 5);
  ASSERT_TRUE(Click(kStickerShopButtonName));
  StepFrames(2);
  auto* scroll = world().FindObjectOfType<ShopScroll>();
  EXPECT_EQ(scroll->items.size(), 5u);
  const int coins = world().FindObjectOfType<CoinsController>(true)->coins;
  // Two steps right from index 2 reach index 4, the last of the five, where the daily pack was
  // added.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(Click("RightArrow"));
  StepSeconds(1.0f);
  ASSERT_TRUE(Click(Shop()->packsForPurchase[4]->name()));
  EXPECT_EQ(world().Find(kPurchaseButtonName)->GetComponentInChildren<Text>()->text, "Open");
  ASSERT_TRUE(Click(kPurchaseButtonName));
  EXPECT_EQ(world().FindObjectOfType<CoinsController>(true)->coins, coins);
  // The shop drops the pack as soon as it is taken, before the taps. The carousel's own list is
  // checked only after the opening, with two frames to catch up.
  EXPECT_EQ(Shop()->packCount(), 4) << "the opened daily pack leaves the shop";
  OpenThePackWithTaps();
  StepFrames(2);
  EXPECT_EQ(scroll->items.size(), 4u);
}

TEST_F(ShopPanelsTest, TheCustomisationViewPutsOnTheChosenHat) {
  ASSERT_TRUE(Click(kCustomizeButtonName));
  EXPECT_TRUE(Shown(kCustomizeCanvasName));
  // The view has its own camera, and the main one is off until the player goes back to the menu.
  EXPECT_TRUE(Shown("PlantsCamera"));
  EXPECT_FALSE(Shown("Main Camera"));
  auto* manager = world().FindObjectOfType<CustomizationManager>(true);
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->hats[0]->activeSelf()) << "the first hat is worn from the start";
  // A drag across the view turns the hero.
  auto* turn = world().FindObjectOfType<RotateCharacterByCatomize>();
  ASSERT_NE(turn, nullptr);
  const Vector2 from{900.0f, 300.0f};
  world().input().SetMousePosition(from);
  world().input().SetMouseButton(0, true);
  StepFrames(1);
  // Five moves of 20 pixels, each with its own frame, make a drag of 100 pixels in total.
  for (int i = 1; i <= 5; ++i) {
    world().input().SetMousePosition(from + Vector2{20.0f * static_cast<float>(i), 0.0f});
    StepFrames(1);
  }
  world().input().SetMouseButton(0, false);
  StepFrames(1);
  // 100 pixels * 2.0 * 0.1 gives 20 degrees.
  EXPECT_NEAR(turn->currentXRotation, 100.0f * 2.0f * 0.1f, 0.01f);
  // Dragging right turns the hero the negative way, and Euler angles are reported from 0 to 360,
  // so -20 reads as 340.
  EXPECT_NEAR(turn->characterHolder->rotation().eulerAngles().y, 360.0f - 20.0f, 0.01f);
  ASSERT_TRUE(Click("EditButton"));
  ASSERT_TRUE(Click("HatsTab"));
  EXPECT_TRUE(Shown("HatsPanel"));
  // Items are numbered from zero, so this is the second hat. Choosing it must take the first one
  // off and store index 1 in the preferences.
  ASSERT_TRUE(Click("HatsPanelItem1"));
  EXPECT_FALSE(manager->hats[0]->activeSelf());
  EXPECT_TRUE(manager->hats[1]->activeSelf());
  EXPECT_EQ(world().prefs().GetInt(CustomizationManager::hatKey), 1);
  ASSERT_TRUE(Click("GlassesTab"));
  EXPECT_FALSE(Shown("HatsPanel")) << "a second tab press closes the open tab";
  // Back works one level at a time: the first press leaves the editing panel, the second returns
  // to the menu and its camera.
  ASSERT_TRUE(Click("CustomizeBackButton"));
  EXPECT_FALSE(Shown("ItemEditing"));
  ASSERT_TRUE(Click("CustomizeBackButton"));
  EXPECT_TRUE(Shown("MenuCanvas"));
  EXPECT_TRUE(Shown("Main Camera"));
}

// Builds its own world instead of using the fixture, because it needs a match scene and not the
// menu.
TEST(QuestPanelTest, AMatchSceneGetsItsQuestFedByThePlayersPlantings) {
  auto world = MakeWorld(4, "quests");
  RegisterProgression(*world);
  // The scene's builder is empty, so the quest panel found later can only come from the registered
  // progression content.
  world->RegisterScene("Garden", [](World&) {});
  ASSERT_TRUE(world->LoadSceneNow("Garden"));
  world->StepFrames(2, kFrame);
  auto* quests = world->FindObjectOfType<QuestManager>();
  ASSERT_NE(quests, nullptr);
  ASSERT_TRUE(quests->currentQuest.has_value());
  EXPECT_EQ(world->Find("QuestName")->GetComponent<Text>()->text, quests->currentQuest->questName);
  // The test does not fix which quest is drawn. It reads the quest's kind and raises the event
  // that advances it, a planting or a zombie's death.
  const bool planting = quests->currentQuest->currentState == Quest::GameState::growAPlant;
  if (planting) world->Local<MatchEvents>().Planted.Invoke({.kind = "PottedPipwick"});
  else world->Local<MatchEvents>().ZombieDied.Invoke({.kind = "ShambletZombie"});
  world->StepFrames(1, kFrame);
  EXPECT_EQ(world->Local<MatchTrace>().Count("quest_progress"), 1);
  const float fill = world->Find("QuestBarFill")->GetComponent<Image>()->fillAmount();
  // One step of progress fills one part in required: a quest that needs 4 shows 0.25.
  EXPECT_FLOAT_EQ(fill, 1.0f / static_cast<float>(quests->currentQuest->required));
  // Loading the match again must replace the old panel, not add a second one.
  ASSERT_TRUE(world->LoadSceneNow("Garden"));
  EXPECT_EQ(world->FindObjectsOfType<QuestManager>().size(), 1u) << "one quest panel per match";
}

TEST(ProgressionDataTest, TheShippedFilesReadWithoutErrors) {
  Log log;
  const ShopData shop = LoadShopData(DefaultShopDataPath(), log);
  const DataBase quests = LoadQuests(DefaultQuestsPath(), log);
  const Cosmetics cosmetics = LoadCosmetics(DefaultCosmeticsPath(), log);
  // The log is new, so any line in it comes from these three files. Each one becomes a failure
  // that shows its text, whatever its level.
  for (const LogLine& line : log.lines()) ADD_FAILURE() << line.text;
  EXPECT_EQ(shop.packs.size(), 4u);
  EXPECT_EQ(shop.packs[0].price, 300);
  EXPECT_TRUE(shop.packs[2].canGiveMoney);
  EXPECT_TRUE(shop.daily.free);
  EXPECT_EQ(shop.rewardHour, 10);
  EXPECT_EQ(quests.quest.size(), 4u);
  EXPECT_EQ(quests.quest[2].currentState, Quest::GameState::Killzombie);
  EXPECT_EQ(cosmetics.hats.size(), 3u);
}

TEST(ProgressionDataTest, BadEntriesAreErrorsNamingTheFileAndKeepTheBuiltInValues) {
  struct Case {
    const char* what;
    const char* text;
    const char* error;  ///< A piece of the error line.
  };
  const Case cases[] = {
      {"shop", "not json", "shop.json: not a shop file"},
      {"shop", R"({"packs": [{"name": "A", "price": -5}]})", "shop.json pack 0"},
      {"shop", R"({"packs": [{"name": "A", "minRandomPlants": 4, "maxRandomPlants": 4}]})", "maxRandomPlants"},
      {"shop", R"({"packs": [{"price": 10}]})", "a pack needs a \"name\""},
      {"shop", R"({"rewardMoney": [100, 0]})", "rewardMoney"},
      {"shop", R"({"daily": {"rewardHour": 24}})", "rewardHour"},
      {"quests", R"({"quests": [{"name": "Q", "kind": "dance", "required": 3}]})", "quests.json quest 0"},
      {"quests", R"({"quests": [{"name": "Q", "kind": "Killzombie", "required": 0}]})", "required"},
      {"quests", R"({"quest": []})", "\"quests\" must be a list"},
      {"cosmetics", R"({"hats": [{"shape": "tall"}]})", "cosmetics.json hats 0"},
      {"cosmetics", R"({"glasses": 3})", "\"glasses\" must be a list"},
  };
  // Every case gets a log of its own, so an error from an earlier case cannot satisfy a later one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Log log;
    const std::string what = c.what;
    if (what == "shop") {
      const ShopData d = ParseShopData(c.text, "shop.json", log);
      // Whatever was wrong in the text, the shop must stay usable: at least one pack, a positive
      // first reward, and a maximum strictly above the minimum. The entry with 4 and 4 breaks the
      // last rule and must not come through unchanged.
      EXPECT_FALSE(d.packs.empty());
      EXPECT_GT(d.rewardMoney.front(), 0);
      for (const PackData& p : d.packs) EXPECT_GT(p.maxRandomPlants, p.minRandomPlants);
    } else if (what == "quests") {
      const DataBase d = ParseQuests(c.text, "quests.json", log);
      // The quest bar shows progress as a share of required, so a zero must not get through.
      for (const Quest& q : d.quest) EXPECT_GE(q.required, 1);
    } else {
      // Only the error is checked for cosmetics, so the parsed result is dropped.
      ParseCosmetics(c.text, "cosmetics.json", log);
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error)) << (log.lines().empty() ? "no error" : log.lines()[0].text);
  }
}

}  // namespace
}  // namespace hw::test
