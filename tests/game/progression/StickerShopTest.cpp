// The sticker shop on a small shop built in code: choosing and paying for a
// pack, the sealed pack's three taps, the cards it deals and their timing,
// skipping, applying, and the carousel the pack cards sit in.
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/PlantData.h"
#include "game/progression/BuyStickerPack.h"
#include "game/progression/SeedCardSpawnScript.h"
#include "game/progression/SeedPackScript.h"
#include "game/progression/ShopScroll.h"
#include "game/trace/MatchTrace.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// No transitions are added, so no state change here uses up a trigger: the tap test can read
// PackOne or PackTwo with IsTriggerSet straight after the tap that set it.
std::shared_ptr<AnimatorController> PackController() {
  auto c = AnimatorController::Create("Pack");
  for (const char* t : {"SpawnPack", "StartPack", "PackOne", "PackTwo", "OpenPack"}) c->AddTrigger(t);
  c->AddState("Idle", nullptr);
  return c;
}

// The two bools differ only in the case of their first letter and are separate parameters. The
// tests read the capitalised one, through Selected().
std::shared_ptr<AnimatorController> CardController() {
  auto c = AnimatorController::Create("ShopCard");
  c->AddBool("IsSelected");
  c->AddBool("isSelected");
  c->AddState("Idle", nullptr);
  return c;
}

// Tests fill this with designated initialisers, which must follow the declaration order, so a new
// field has to go where existing calls such as {.plants, .money, .moneyCards, .timeForCards} stay
// in order. An empty {} gives three seed cards, half a second apart, and no money.
struct PackSettings {
  int plants = 3;
  bool money = false;
  int moneyCards = 0;
  float timeForCards = 0.5f;
  int seedKinds = 9;
};

// The fixture builds the shop, the wallet, the inventory and the scene objects that a pack looks
// up or switches on and off. Packs themselves are not made here: a test registers a pack template
// with RegisterPack, then puts a card for it in the shop with AddPack.
class StickerShopTest : public WorldFixture {
 protected:
  void SetUp() override {
    World::ConstructionScope scope(world());
    coins_ = Make("Coins")->AddComponent<CoinsController>();
    inventory_ = Make("PlantData")->AddComponent<PlantData>();
    // Nine plant kinds match the default seedKinds of 9, so every kind a default pack draws has a
    // place in the inventory.
    inventory_->plantPrefabs = {"A", "B", "C", "D", "E", "F", "G", "H", "I"};
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();
    cardParent_ = Make("SeedCards", canvas->transform());
    cardParent_->AddComponent<RectTransform>();
    cardParent_->SetTag(SeedPackScript::kCardParentTag);
    apply_ = Make("ApplyButton", canvas->transform());
    apply_->AddComponent<Button>();
    // It starts hidden, so finding it active later proves that the pack switched it on.
    apply_->SetActive(false);
    tip_ = Make("TIPForPack", canvas->transform());
    tip_->SetActive(false);
    viewport_ = Make("ViewPort", canvas->transform());
    back_ = Make("ToMenuButton", canvas->transform());
    noMoney_ = Make("NoMoney", canvas->transform());
    noMoney_->SetActive(false);
    // The name must equal the antiClickPan set in RegisterPack. The tag lets the apply test check
    // that the blocking layer is gone.
    world().RegisterTemplate("Blocker", [](GameObject& root) {
      root.AddComponent<RectTransform>();
      root.AddComponent<Button>();
      root.SetTag(SeedPackScript::kAntiClickTag);
    });
    for (const char* name : {"SeedCard", "MoneyCard"}) {
      world().RegisterTemplate(name, [](GameObject& root) {
        root.AddComponent<RectTransform>();
        root.SetTag(SeedPackScript::kCardTag);
        // The callback captures nothing, so it reaches the world through the root it is given
        // rather than through the fixture.
        root.world().CreateGameObject("Amount", root.transform())->AddComponent<Text>();
      });
    }
    shop_ = Make("Shop")->AddComponent<BuyStickerPack>();
    shop_->coinsController = coins_;
    shop_->scrollObject = viewport_;
    shop_->noMoneyPanel = noMoney_;
    shop_->spawnParent = canvas->transform();
    shop_->purchaseButton = Make("Buy", canvas->transform())->AddComponent<Button>();
    shop_->buyAndOpenText = Make("BuyCaption", canvas->transform())->AddComponent<Text>();
    shop_->priceText = Make("Price", canvas->transform())->AddComponent<Text>();
    shop_->priceTextObj = shop_->priceText->gameObject();
    shop_->packNameText = Make("Name", canvas->transform())->AddComponent<Text>();
    shop_->packDescriptionText = Make("Description", canvas->transform())->AddComponent<Text>();
  }

  void RegisterPack(const std::string& name, PackSettings s) {
    // The settings are captured by value because the callback runs when a pack is created, long
    // after RegisterPack has returned. The wallet is read through the fixture at that time.
    world().RegisterTemplate(name, [this, s](GameObject& root) {
      root.AddComponent<RectTransform>();
      root.AddComponent<Image>();
      auto* pack = root.AddComponent<SeedPackScript>();
      pack->buttonSeedPack = root.AddComponent<Button>();
      pack->seedPackAnimator = root.AddComponent<Animator>(PackController());
      pack->plantsReward = s.plants;
      pack->canGiveMoney = s.money;
      pack->moneyRewards = s.moneyCards;
      pack->timeForCards = s.timeForCards;
      pack->seedKindCount = s.seedKinds;
      // One entry per seed kind, all naming the same template, so whatever kind is drawn there is
      // a card to spawn.
      pack->seedCardsPrefabs.assign(static_cast<size_t>(s.seedKinds), "SeedCard");
      // A single money prefab is enough for any moneyCards count; the money test deals three cards
      // from it.
      pack->moneyCardsPrefabs = {"MoneyCard"};
      pack->antiClickPan = "Blocker";
      pack->parentObject = &root;
      pack->coinsController = coins_;
    });
  }

  /// A pack card in the shop, priced or free.
  void AddPack(const std::string& name, int price, bool free, const std::string& prefab = "Pack") {
    GameObject* card = Make(name + "Card");
    card->AddComponent<RectTransform>();
    auto* button = card->AddComponent<Button>();
    auto* animator = card->AddComponent<Animator>(CardController());
    // The animator passed here is the one Selected() later reads from buttonAnimators, at the same
    // index as the pack.
    shop_->AddNewPack(card, button, price, name, name + " text", free, prefab, animator);
  }

  SeedPackScript* OpenPack() { return world().FindObjectOfType<SeedPackScript>(); }
  MatchTrace& trace() { return world().Local<MatchTrace>(); }
  // This sums over all kinds, so a test can compare totals without knowing which plants were
  // drawn.
  int Seeds() const { return std::accumulate(inventory_->plantCounts.begin(), inventory_->plantCounts.end(), 0); }
  bool Selected(int i) { return shop_->buttonAnimators[static_cast<size_t>(i)]->GetBool("IsSelected"); }

  /// Buys pack `index` and taps the sealed pack open, as a player does.
  SeedPackScript* BuyAndTapOpen(int index) {
    shop_->SelectPack(index);
    shop_->PurchaseSelectedPack();
    StepFrames(1);
    SeedPackScript* pack = OpenPack();
    // An ASSERT_ macro can only be used in a function returning void, and this one returns the
    // pack, hence EXPECT_.
    EXPECT_NE(pack, nullptr);
    // Taps made before the pack has arrived are not counted, so the helper waits out the arrival
    // with 0.05 s to spare. Without this wait the three taps below would not open the pack.
    StepSeconds(SeedPackScript::kArrivalSeconds + 0.05f);
    for (int tap = 0; tap < SeedPackScript::kTapsToOpen; ++tap) {
      pack->buttonSeedPack->onClick.Invoke();
      StepFrames(1);
    }
    return pack;
  }
  // Times come in the order the cards were dealt, so the difference between neighbours is the
  // pause between two cards.
  std::vector<double> CardTimes() {
    std::vector<double> out;
    for (const auto& line : trace().Named("card")) out.push_back(line["t"].get<double>());
    return out;
  }

  CoinsController* coins_ = nullptr;
  PlantData* inventory_ = nullptr;
  BuyStickerPack* shop_ = nullptr;
  GameObject *cardParent_ = nullptr, *apply_ = nullptr, *tip_ = nullptr, *viewport_ = nullptr, *back_ = nullptr,
             *noMoney_ = nullptr;
};

TEST_F(StickerShopTest, SelectingShowsThePackAndTappingItAgainDeselectsIt) {
  AddPack("Small", 300, false);
  AddPack("Gift", 0, true);
  StepFrames(1);
  // With nothing selected there is nothing to buy, so the button must start out disabled.
  EXPECT_FALSE(shop_->purchaseButton->interactable);

  // The click goes through the button's own event instead of SelectPack, so the wiring made by
  // AddNewPack is tested too.
  shop_->packButtons[0]->onClick.Invoke();
  EXPECT_EQ(shop_->selectedPackIndex, 0);
  EXPECT_TRUE(Selected(0));
  EXPECT_EQ(shop_->buyAndOpenText->text, "buy");
  EXPECT_EQ(shop_->priceText->text, "300");
  EXPECT_TRUE(shop_->priceTextObj->activeSelf());
  EXPECT_EQ(shop_->packNameText->text, "Small");
  EXPECT_TRUE(shop_->packDescriptionText->gameObject()->activeSelf());
  EXPECT_TRUE(shop_->purchaseButton->interactable);

  shop_->packButtons[1]->onClick.Invoke();
  EXPECT_FALSE(Selected(0)) << "the previous pack lets go of its mark";
  EXPECT_TRUE(Selected(1));
  EXPECT_EQ(shop_->buyAndOpenText->text, "Open");
  EXPECT_FALSE(shop_->priceTextObj->activeSelf()) << "a free pack shows no price";

  // The same button again: a tap on the selected pack clears the selection to -1 and hides the
  // price, name and description.
  shop_->packButtons[1]->onClick.Invoke();
  EXPECT_EQ(shop_->selectedPackIndex, -1);
  EXPECT_FALSE(Selected(1));
  EXPECT_FALSE(shop_->priceTextObj->activeSelf());
  EXPECT_FALSE(shop_->packNameText->gameObject()->activeSelf());
  EXPECT_FALSE(shop_->packDescriptionText->gameObject()->activeSelf());
  EXPECT_FALSE(shop_->purchaseButton->interactable);
}

TEST_F(StickerShopTest, APackIsPaidFromTheLocalCounterOnlyWhenAffordable) {
  struct Case {
    int price;
    bool free;
    int coins;
    bool opens;
    int coinsAfter;
  };
  const Case cases[] = {
      {500, false, 500, true, 0},    // equal is enough and leaves 0
      {500, false, 499, false, 499}, // one short: the no-money panel, nothing charged
      {500, false, 2000, true, 1500},
      {0, true, 0, true, 0},         // free needs no coins
  };
  RegisterPack("Pack", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "price " << c.price << (c.free ? " free" : "") << ", coins " << c.coins);
    while (shop_->packCount() > 0) shop_->RemovePack(0);
    // All cases share one world. A pack left from the case before would be found by OpenPack and
    // make a refused purchase look like a successful one.
    for (SeedPackScript* old : world().FindObjectsOfType<SeedPackScript>(true)) world().Destroy(old->gameObject());
    noMoney_->SetActive(false);
    // The balance is set directly for each case. In the third, 2000 coins less a price of 500 must
    // leave 1500.
    coins_->coins = c.coins;
    AddPack("P", c.price, c.free);
    StepFrames(1);
    shop_->SelectPack(0);
    shop_->PurchaseSelectedPack();
    StepFrames(1);
    EXPECT_EQ(OpenPack() != nullptr, c.opens);
    // The panel and the pack exclude each other: a purchase either opens a pack or shows the
    // no-money panel.
    EXPECT_EQ(noMoney_->activeSelf(), !c.opens);
    EXPECT_EQ(coins_->coins, c.coinsAfter);
    // The selection is dropped after a refused purchase as well as after a paid one.
    EXPECT_EQ(shop_->selectedPackIndex, -1);
    if (c.opens) {
      if (!c.free) {
        // The default of -1 tells a key that was never written from a saved balance of 0, which is
        // what the first case expects. The free case is left out, since the key was last checked
        // at 1500 in the case before it.
        EXPECT_EQ(world().prefs().GetInt(CoinsController::kPrefsKey, -1), c.coinsAfter) << "the payment is saved";
      }
      EXPECT_FALSE(viewport_->activeSelf()) << "the shop list makes way for the pack";
      // The trace keeps growing across the cases, so only its last entry belongs to this purchase.
      const auto bought = trace().Named("pack_bought").back();
      EXPECT_EQ(bought["price"], c.free ? 0 : c.price);
      EXPECT_EQ(bought["coins"], c.coinsAfter);
    }
    // A successful purchase hides the list, so it is shown again for the next case; otherwise the
    // hidden-list check could pass on an old state.
    viewport_->SetActive(true);
  }
}

TEST_F(StickerShopTest, AnOpenedFreePackLeavesTheListAndTheOtherButtonsKeepTheirPacks) {
  RegisterPack("Pack", {});
  AddPack("Daily", 0, true);
  AddPack("Big", 900, false);
  StepFrames(1);
  // The reference is taken before the purchase, because the card's entry leaves the list. It turns
  // false once the object is destroyed.
  Ref<GameObject> dailyCard = shop_->packsForPurchase[0];
  shop_->SelectPack(0);
  shop_->PurchaseSelectedPack();
  StepFrames(1);
  EXPECT_FALSE(dailyCard) << "the free pack's card is gone";
  ASSERT_EQ(shop_->packCount(), 1) << "and so is its entry in every list";
  EXPECT_EQ(shop_->packButtons.size(), 1u);
  EXPECT_EQ(shop_->buttonAnimators.size(), 1u);
  // This button was added at index 1 and its pack now sits at index 0. A handler that kept the old
  // index would point past the end of the one-entry list.
  shop_->packButtons[0]->onClick.Invoke();
  EXPECT_EQ(shop_->selectedPackIndex, 0);
  EXPECT_EQ(shop_->priceText->text, "900") << "the remaining button still selects its own pack";
}

TEST_F(StickerShopTest, ThreeTapsOpenThePackAndAFourthDoesNothing) {
  RegisterPack("Pack", {});
  AddPack("P", 0, true);
  StepFrames(1);
  shop_->SelectPack(0);
  shop_->PurchaseSelectedPack();
  StepFrames(1);
  SeedPackScript* pack = OpenPack();
  ASSERT_NE(pack, nullptr);
  EXPECT_FALSE(back_->activeSelf()) << "no way back while a pack is open";
  EXPECT_FALSE(apply_->activeSelf());
  // Only one frame has passed since the purchase, so this tap falls within the arrival time.
  pack->buttonSeedPack->onClick.Invoke();
  EXPECT_EQ(pack->needClick, 0) << "taps before the pack has arrived do not count";
  StepSeconds(SeedPackScript::kArrivalSeconds + 0.05f);
  // The animator is kept in a local so that both trigger checks below read the same one.
  Animator* animator = pack->seedPackAnimator.get();
  pack->buttonSeedPack->onClick.Invoke();
  EXPECT_TRUE(animator->IsTriggerSet("PackOne"));
  StepFrames(1);
  pack->buttonSeedPack->onClick.Invoke();
  EXPECT_TRUE(animator->IsTriggerSet("PackTwo"));
  StepFrames(1);
  // Two counted taps are not enough. Opening starts with the third, which also turns canClick off
  // and so shuts out the fourth.
  EXPECT_FALSE(pack->isOpening());
  pack->buttonSeedPack->onClick.Invoke();
  StepFrames(1);
  EXPECT_TRUE(pack->isOpening());
  EXPECT_FALSE(pack->canClick);
  pack->buttonSeedPack->onClick.Invoke();
  EXPECT_EQ(pack->needClick, 3) << "the fourth tap is not even counted";
}

TEST_F(StickerShopTest, ThreeSeedCardsAddOneToThreeSeedsEachAndTheApplyButtonFollows) {
  RegisterPack("Pack", {.plants = 3, .timeForCards = 0.5f});
  AddPack("P", 0, true);
  StepFrames(1);
  // The starting count is taken before the purchase, because the inventory may already hold seeds;
  // only the difference is compared.
  const int before = Seeds();
  BuyAndTapOpen(0);
  // The first card comes as the opening ends and the third two pauses later, at about 1.0 s. This
  // wait runs to 1.6 s, so all three are out while the apply button, due about 2.0 s after the
  // third card, is still hidden.
  StepSeconds(SeedPackScript::kOpenSeconds + 3 * 0.5f + 0.1f);
  const auto cards = trace().Named("card");
  ASSERT_EQ(cards.size(), 3u);
  int added = 0;
  for (const auto& card : cards) {
    const int amount = card["amount"].get<int>();
    EXPECT_GE(amount, 1);
    EXPECT_LE(amount, 3);
    // Kinds are indices from 0 to 8, matching the nine entries in the pack and in the inventory.
    EXPECT_GE(card["kind"].get<int>(), 0);
    EXPECT_LT(card["kind"].get<int>(), 9);
    added += amount;
  }
  EXPECT_EQ(Seeds(), before + added);
  EXPECT_EQ(world().FindGameObjectsWithTag(SeedPackScript::kCardTag).size(), 3u);
  // The loop below counts from this moment and gives up 5 s after it, so a button that never
  // appears fails the checks instead of hanging the test.
  const double third = CardTimes()[2];
  EXPECT_FALSE(apply_->activeSelf());
  // The apply button: the third card's pause, then 1.5 s.
  while (!apply_->activeSelf() && world().time().time < third + 5.0) StepFrames(1);
  // Time moves in whole frames, so the expected 0.5 + 1.5 = 2.0 s can only be met to within a
  // frame or two.
  EXPECT_NEAR(world().time().time - third, 0.5 + SeedPackScript::kApplyAfterSeconds, 2 * kFrame);
  EXPECT_TRUE(tip_->activeSelf()) << "the hint shows while the cards are dealt";
}

TEST_F(StickerShopTest, SeedAmountsStayInsideTheirBoundsOverManyCards) {
  // A zero pause lets all 60 cards come out within the one second waited below.
  RegisterPack("Pack", {.plants = 60, .timeForCards = 0.0f});
  AddPack("P", 0, true);
  StepFrames(1);
  BuyAndTapOpen(0);
  StepSeconds(SeedPackScript::kOpenSeconds + 1.0f);
  const auto cards = trace().Named("card");
  ASSERT_EQ(cards.size(), 60u);
  std::set<int> amounts;
  for (const auto& card : cards) amounts.insert(card["amount"].get<int>());
  // Comparing sets checks both directions: no amount outside 1 to 3, and none of the three
  // missing. If the amounts are equally likely, the chance that a given one is absent from 60
  // draws is (2/3)^60, about 3 in 100 billion.
  EXPECT_EQ(amounts, (std::set<int>{1, 2, 3})) << "the upper bound 4 is never drawn, every other amount is";
}

TEST_F(StickerShopTest, AfterASkipTheRemainingCardsFollowAt015Seconds) {
  RegisterPack("Pack", {.plants = 5, .timeForCards = 1.0f});
  AddPack("P", 0, true);
  StepFrames(1);
  SeedPackScript* pack = BuyAndTapOpen(0);
  // With a pause of 1 s, 0.05 s after the opening only the first card is out, so the skip lands
  // early in the first pause.
  StepSeconds(SeedPackScript::kOpenSeconds + 0.05f);
  ASSERT_EQ(trace().Count("card"), 1);
  pack->skipButton->onClick.Invoke();
  EXPECT_TRUE(world().log().Contains("Skip"));
  // Counted from the first card, the rest are due at 1.0, 1.15, 1.3 and 1.45 s, so 2 s covers
  // them. Without the skip the fifth would need 4 s.
  StepSeconds(2.0f);
  const auto t = CardTimes();
  ASSERT_EQ(t.size(), 5u);
  EXPECT_NEAR(t[1] - t[0], 1.0, 2 * kFrame) << "the pause under way when skipping is not cut";
  // The loop starts at 2 because the gap before card 1 is the pause that was already running,
  // checked just above.
  for (size_t i = 2; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 0.15, 2 * kFrame) << "card " << i;
  StepSeconds(SeedPackScript::kTipHideSeconds);
  EXPECT_FALSE(tip_->activeSelf()) << "the hint goes after a skip";
}

TEST_F(StickerShopTest, MoneyCardsAlwaysAddTheFirstAmountToTheLocalCounter) {
  RegisterPack("Pack", {.plants = 1, .money = true, .moneyCards = 3, .timeForCards = 0.1f});
  AddPack("P", 0, true);
  StepFrames(1);
  // A balance other than zero shows that the cards add to the counter and do not overwrite it: 7 +
  // 3 * 100 = 307.
  coins_->coins = 7;
  BuyAndTapOpen(0);
  StepSeconds(SeedPackScript::kOpenSeconds + 1.0f);
  const auto cards = trace().Named("card");
  ASSERT_EQ(cards.size(), 4u);
  // Entry 0 is the one seed card; the money cards are dealt after it, so the loop starts at 1.
  for (size_t i = 1; i < 4; ++i) EXPECT_EQ(cards[i]["coins"], 100);
  EXPECT_EQ(coins_->coins, 307);
  EXPECT_EQ(world().prefs().GetInt(CoinsController::kPrefsKey), 307) << "the counter saved what the cards gave";
}

TEST_F(StickerShopTest, APlantKindTheInventoryDoesNotHoldAddsNothing) {
  // The inventory is cut to three kinds while the pack still draws from nine, so kinds 3 to 8 have
  // no count to add to.
  inventory_->plantCounts = {1, 1, 1};
  RegisterPack("Pack", {.plants = 30, .timeForCards = 0.0f, .seedKinds = 9});
  AddPack("P", 0, true);
  StepFrames(1);
  BuyAndTapOpen(0);
  StepSeconds(SeedPackScript::kOpenSeconds + 1.0f);
  const int dealt = trace().Count("card");
  // If the kinds are equally likely, about a third of the 30 draws fit, so both bounds leave wide
  // room: no fitting draw at all has a chance of (2/3)^30, about 5 in a million.
  EXPECT_GT(dealt, 0);
  EXPECT_LT(dealt, 30) << "with 30 draws over 9 kinds some fall outside the 3 held";
  EXPECT_EQ(inventory_->plantCounts.size(), 3u) << "the inventory never grows past its kinds";
  EXPECT_TRUE(world().log().Contains(LogLevel::Error, "не из инвентаря"));
  // A rejected draw leaves neither a trace entry nor a card object, so the two counts must agree.
  EXPECT_EQ(static_cast<int>(world().FindGameObjectsWithTag(SeedPackScript::kCardTag).size()), dealt);
}

TEST_F(StickerShopTest, ApplyingClearsTheCardsAndThePackAndBringsTheShopBack) {
  RegisterPack("Pack", {.plants = 2, .timeForCards = 0.1f});
  AddPack("P", 0, true);
  StepFrames(1);
  SeedPackScript* pack = BuyAndTapOpen(0);
  // The pack has just been tapped open and no card is out yet, so this early call must be ignored.
  pack->ApplyLoot();
  EXPECT_EQ(world().log().Count("Apply"), 0) << "nothing to apply before the cards are dealt";
  // The opening, two pauses of 0.1 s and the delay before the apply button, with 0.1 s to spare.
  StepSeconds(SeedPackScript::kOpenSeconds + 0.2f + SeedPackScript::kApplyAfterSeconds + 0.1f);
  ASSERT_TRUE(apply_->activeSelf());
  // Clicking the scene's button, not calling ApplyLoot, shows that the pack connected itself to
  // it.
  apply_->GetComponent<Button>()->onClick.Invoke();
  StepFrames(1);
  EXPECT_TRUE(world().FindGameObjectsWithTag(SeedPackScript::kCardTag).empty());
  EXPECT_EQ(world().FindWithTag(SeedPackScript::kAntiClickTag), nullptr);
  EXPECT_EQ(OpenPack(), nullptr) << "the pack went with the blocking layer";
  EXPECT_FALSE(apply_->activeSelf());
  EXPECT_TRUE(viewport_->activeSelf());
  EXPECT_TRUE(back_->activeSelf());
  EXPECT_FALSE(tip_->activeSelf());
  EXPECT_EQ(world().log().Count("Apply"), 1);
}

TEST_F(StickerShopTest, ADealtCardSlidesInToItsPlaceAndTheNextLies40Left) {
  RegisterPack("Pack", {.plants = 2, .timeForCards = 1.0f});
  // The plain SeedCard template has no slide script, so this test needs its own card with the same
  // tag.
  world().RegisterTemplate("SlidingCard", [](GameObject& root) {
    root.AddComponent<RectTransform>();
    root.SetTag(SeedPackScript::kCardTag);
    root.AddComponent<SeedCardSpawnScript>();
  });
  AddPack("P", 0, true);
  StepFrames(1);
  SeedPackScript* pack = nullptr;
  shop_->SelectPack(0);
  shop_->PurchaseSelectedPack();
  StepFrames(1);
  pack = OpenPack();
  // The prefab names are swapped on the live pack after the purchase but before it opens.
  // BuyAndTapOpen does both in one go, so its steps are written out here.
  pack->seedCardsPrefabs.assign(9, "SlidingCard");
  pack->spawnCardPosAdd = 20.0f;
  StepSeconds(SeedPackScript::kArrivalSeconds + 0.05f);
  for (int tap = 0; tap < SeedPackScript::kTapsToOpen; ++tap) {
    pack->buttonSeedPack->onClick.Invoke();
    StepFrames(1);
  }
  while (trace().Count("card") == 0) StepFrames(1);
  // One more frame lets the slide begin, so the card is seen on its way: still below kCardY and
  // not yet at its place.
  StepFrames(1);
  auto cards = world().FindGameObjectsWithTag(SeedPackScript::kCardTag);
  ASSERT_EQ(cards.size(), 1u);
  auto* slide = cards[0]->GetComponent<SeedCardSpawnScript>();
  EXPECT_EQ(cards[0]->transform()->parent()->gameObject(), cardParent_) << "the card moved into the card area";
  EXPECT_TRUE(slide->sliding());
  EXPECT_LT(cards[0]->GetComponent<RectTransform>()->anchoredPosition.y, SeedPackScript::kCardY);
  StepSeconds(slide->slideSeconds);
  EXPECT_FALSE(slide->sliding());
  // The first card's x is spawnCardPosAdd itself; the step to the left applies from the second
  // card on.
  EXPECT_EQ(cards[0]->GetComponent<RectTransform>()->anchoredPosition, (Vector2{20.0f, SeedPackScript::kCardY}));
  StepSeconds(1.0f);
  cards = world().FindGameObjectsWithTag(SeedPackScript::kCardTag);
  ASSERT_EQ(cards.size(), 2u);
  // The place the card is heading for is read, not its current position, as it may still be
  // sliding: 20 - 40 = -20.
  EXPECT_FLOAT_EQ(cards[1]->GetComponent<SeedCardSpawnScript>()->place().x, 20.0f - SeedPackScript::kCardStep);
}

// Builds a carousel with known sizes, so that every strip position in the tests can be worked out
// by hand.
class ShopScrollTest : public WorldFixture {
 protected:
  ShopScroll* MakeCarousel(int items) {
    World::ConstructionScope scope(world());
    GameObject* canvas = Make("Canvas");
    canvas->AddComponent<RectTransform>();
    auto* viewport = Make("Viewport", canvas->transform())->AddComponent<RectTransform>();
    viewport->sizeDelta = {1000.0f, 400.0f};
    content_ = Make("Content", viewport->transform())->AddComponent<RectTransform>();
    // Anchored to the viewport's left edge, the strip's x is measured from there. The middle of
    // the 1000 wide viewport is x = 500 and items lie 250 apart, so item i is centred when the
    // strip is at 500 - 250 * i.
    content_->anchorMin = content_->anchorMax = {0.0f, 0.5f};
    // The items exist before the ShopScroll is added, so it finds them when it starts; the glide
    // test adds one later.
    for (int i = 0; i < items; ++i) AddItem();
    auto* scroll = Make("Scroll", canvas->transform())->AddComponent<ShopScroll>();
    scroll->viewport = viewport;
    scroll->content = content_;
    scroll->leftButton = Make("Left", canvas->transform())->AddComponent<Button>();
    scroll->rightButton = Make("Right", canvas->transform())->AddComponent<Button>();
    return scroll;
  }
  GameObject* AddItem() {
    GameObject* item = Make("Item" + std::to_string(content_->transform()->childCount()), content_->transform());
    item->AddComponent<RectTransform>()->sizeDelta = {250.0f, 300.0f};
    return item;
  }
  RectTransform* content_ = nullptr;
};

TEST_F(ShopScrollTest, StartsOnTheMiddleItemAndTheArrowsStopAtTheEnds) {
  struct Case {
    int items, start;
    bool left, right;
  };
  // The start index is the item count halved and rounded down: 4 gives 2, 5 gives 2, 2 gives 1 and
  // 1 gives 0. Left works when the index is above 0, right when it is below the last one, so a
  // single item has neither.
  for (const Case& c : {Case{4, 2, true, true}, Case{1, 0, false, false}, Case{5, 2, true, true}, Case{2, 1, true, false}}) {
    SCOPED_TRACE(testing::Message() << c.items << " items");
    // Each case gets a fresh world, so no carousel from the case before remains; MakeCarousel then
    // points content_ at the new strip.
    world_ = MakeWorld();
    ShopScroll* scroll = MakeCarousel(c.items);
    StepFrames(1);
    EXPECT_EQ(scroll->currentIndex, c.start);
    EXPECT_EQ(scroll->leftButton->interactable, c.left);
    EXPECT_EQ(scroll->rightButton->interactable, c.right);
    EXPECT_FLOAT_EQ(content_->anchoredPosition.x, 500.0f - 250.0f * static_cast<float>(c.start));
    EXPECT_FLOAT_EQ(scroll->items[static_cast<size_t>(c.start)]->transform()->localScale().x, 1.2f);
  }
}

TEST_F(ShopScrollTest, TheStripGlidesToTheChosenItemAndANewCardJoins) {
  ShopScroll* scroll = MakeCarousel(3);
  StepFrames(1);
  // Three items start on index 1, so one step right reaches the last item. The index and the
  // arrows change at once, while the strip and the enlarged scale follow later.
  scroll->rightButton->onClick.Invoke();
  EXPECT_EQ(scroll->currentIndex, 2);
  EXPECT_FALSE(scroll->rightButton->interactable);
  EXPECT_FLOAT_EQ(scroll->items[2]->transform()->localScale().x, 1.0f) << "not selected until the strip is there";
  StepSeconds(1.0f);
  EXPECT_NEAR(content_->anchoredPosition.x, 500.0f - 500.0f, 0.01f);
  EXPECT_FLOAT_EQ(scroll->items[2]->transform()->localScale().x, 1.2f);
  EXPECT_FLOAT_EQ(scroll->items[1]->transform()->localScale().x, 1.0f);

  // The card is added to a running carousel, which has to notice it by itself on the next frame.
  // As item 3 it is placed at 3 * 250 = 750.
  GameObject* added = AddItem();
  StepFrames(1);
  ASSERT_EQ(scroll->items.size(), 4u);
  EXPECT_TRUE(scroll->rightButton->interactable) << "the card added to the strip can be reached";
  EXPECT_FLOAT_EQ(added->GetComponent<RectTransform>()->anchoredPosition.x, 750.0f);
  world().Destroy(scroll->items[0].get());
  StepFrames(2);
  EXPECT_EQ(scroll->items.size(), 3u) << "a destroyed card leaves the carousel";
}

TEST_F(ShopScrollTest, ADragMovesTheStripAndSnapsToTheItemNearestTheMiddle) {
  ShopScroll* scroll = MakeCarousel(4);
  StepFrames(1);
  ASSERT_EQ(scroll->currentIndex, 2);
  PointerEventData e;
  // With item 2 centred the strip starts at 500 - 2 * 250 = 0, so the drag's delta of 380 is also
  // its new position.
  scroll->OnBeginDrag(e);
  // About one and a half items to the right (screen pixels are canvas units here).
  e.delta = {380.0f, 0.0f};
  scroll->OnDrag(e);
  // Several frames pass with the drag still held, which would give a snap time to show.
  StepFrames(5);
  EXPECT_FLOAT_EQ(content_->anchoredPosition.x, 500.0f - 500.0f + 380.0f) << "no snapping while the drag goes on";
  scroll->OnEndDrag(e);
  // At strip position 380, item 0 sits at 380 and item 1 at 630, against a middle of 500. The near
  // tie checks that the closest item wins, not the one closest to the old index.
  EXPECT_EQ(scroll->currentIndex, 0) << "item 0 lies 120 from the middle, item 1 130";
  StepSeconds(1.0f);
  EXPECT_NEAR(content_->anchoredPosition.x, 500.0f, 0.01f);
  EXPECT_FALSE(scroll->leftButton->interactable);
}

}  // namespace
}  // namespace hw::test
