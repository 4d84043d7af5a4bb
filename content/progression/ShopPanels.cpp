/*
 * Builds the sticker shop in two stages. RegisterShopTemplates stores builders for packs, cards
 * and the click-blocking layer under string names, and BuildShopPanels creates the shop canvas,
 * the manager object and the menu's shop and daily-reward controls. The stages meet only through
 * those names: scripts on the manager receive a template's name, not an object. BuyStickerPack,
 * OpenCloseStickerShop and DailyRewardManager share the manager object, and the coin counter is
 * found or created before the canvas, because the balance line needs it.
 */
#include <algorithm>
#include <string>

#include "content/common/InterfaceParts.h"
#include "content/common/MenuWidgets.h"
#include "content/common/StateShownParts.h"
#include "content/plants/PlantKindData.h"
#include "content/plants/PlantTemplates.h"
#include "content/progression/ProgressionContent.h"
#include "content/progression/ProgressionPanels.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/PlantData.h"
#include "game/accounts/TextCoinsScript.h"
#include "game/progression/BuyStickerPack.h"
#include "game/progression/DailyRewardManager.h"
#include "game/progression/OpenCloseStickerShop.h"
#include "game/progression/RandomSoundCardSlideScript.h"
#include "game/progression/SeedCardSpawnScript.h"
#include "game/progression/SeedPackScript.h"
#include "game/progression/ShopScroll.h"

namespace hw {

namespace {

constexpr int kShopSortingOrder = 20;
// These names are the only link between a registered builder and the script that asks for it, so
// registration and wiring must both take them from here.
constexpr const char* kBlockerTemplate = "PackBlocker";
constexpr const char* kMoneyCardTemplate = "MoneyCard";
constexpr const char* kDailyPackTemplate = "DailySeedPack";
const Vector2 kCardSize{200.0f, 300.0f};
/// The card area is stretched sideways by this much, so the pack's 40-unit
/// step between dealt cards is 220 units on the screen: a card's width and a
/// gap, a hand of eight within the screen. What lies in the area (the cards,
/// the blocking layer, the pack) is drawn at its own size by the inverse.
constexpr float kDealSpread = 5.5f;
const Vector3 kUnspread{1.0f / kDealSpread, 1.0f, 1.0f};
const Vector2 kPackSize{340.0f, 460.0f};
const Color kGold{1.0f, 0.84f, 0.25f};
const Color kInk{0.08f, 0.1f, 0.06f};

// Index i is the pack's place in ShopData::packs. RegisterShopTemplates and BuildShopCanvas both
// count through that list, so pack 0 is "SeedPack0" on both sides.
std::string PackTemplate(size_t i) { return "SeedPack" + std::to_string(i); }
std::string SeedCardTemplate(size_t kind) { return "SeedCard" + std::to_string(kind); }

// Scales the three colour channels and keeps alpha, so a translucent colour stays as translucent.
// Nothing is clamped: a factor above 1 can push a channel past 1.
Color Darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

Text* Label(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
            const std::string& text, float fontSize, Color color = Color::white()) {
  Text* label = UiLabel(parent, name, anchor, position, size, text, fontSize);
  label->color = color;
  return label;
}

/// The sealed pack's look follows its animator: torn once, twice, open.
std::shared_ptr<AnimatorController> PackController() {
  auto c = AnimatorController::Create("SeedPack");
  for (const char* t : {"SpawnPack", "StartPack", "PackOne", "PackTwo", "OpenPack"}) c->AddTrigger(t);
  // The first state has no clip: the pack simply waits here until the first tear is triggered.
  c->AddState("Sealed", nullptr);
  c->AddState("TornOnce", AnimationClip::Create("TornOnce", 0.2f));
  c->AddState("TornTwice", AnimationClip::Create("TornTwice", 0.2f));
  // The clip's length is the script's own constant, so the opening state and the script's timing
  // change together.
  c->AddState("Opened", AnimationClip::Create("Opened", SeedPackScript::kOpenSeconds));
  // The transitions form a single chain, so each trigger has an effect only from the state before
  // it: PackTwo does nothing while the pack is still Sealed.
  c->AddTransition("Sealed", "TornOnce").If("PackOne");
  c->AddTransition("TornOnce", "TornTwice").If("PackTwo");
  c->AddTransition("TornTwice", "Opened").If("OpenPack");
  return c;
}

std::shared_ptr<AnimatorController> ShopCardController() {
  auto c = AnimatorController::Create("ShopCard");
  c->AddBool(BuyStickerPack::kSelectedFlag);
  c->AddBool("isSelected");
  c->AddState("Idle", nullptr);
  c->AddState("Chosen", nullptr);
  // The same flag drives both directions, so clearing it is enough to return a card to Idle; no
  // separate deselect signal exists.
  c->AddTransition("Idle", "Chosen").If(BuyStickerPack::kSelectedFlag);
  c->AddTransition("Chosen", "Idle").IfNot(BuyStickerPack::kSelectedFlag);
  return c;
}

/// Parts of `root` shown while its animator is in any state but `hidden`.
void ShowOutside(GameObject& root, Animator* animator, std::vector<std::string> hidden, GameObject* part) {
  // Each call adds a further StateShownParts to the root, which lets one animator show several
  // parts under different rules.
  auto* shown = root.AddComponent<StateShownParts>();
  shown->animator = animator;
  shown->hiddenStates = std::move(hidden);
  shown->parts = {part};
}

// Runs each time a pack template is instantiated, for shop packs and the daily pack alike. It
// builds the look, then copies the designers' numbers into SeedPackScript, which receives the
// cards and the blocker as template names.
void BuildPack(GameObject& root, const PackData& data, const ShopData& shop, size_t plantKinds) {
  World& w = root.world();
  auto* rect = root.AddComponent<RectTransform>();
  rect->sizeDelta = kPackSize;
  rect->anchoredPosition = {0.0f, 40.0f};
  auto* picture = root.AddComponent<Image>();
  picture->color = data.color;
  auto* pack = root.AddComponent<SeedPackScript>();
  pack->buttonSeedPack = root.AddComponent<Button>();
  Animator* animator = root.AddComponent<Animator>(PackController());
  pack->seedPackAnimator = animator;
  Image* band = UiImage(root, "Band", {0.5f, 0.78f}, {}, {kPackSize.x, 70.0f}, Darker(data.color, 0.6f));
  // Decoration takes no pointer hits, so a tap on the band still reaches the button on the root.
  band->raycastTarget = false;
  Label(root, "PackName", {0.5f, 0.55f}, {}, {kPackSize.x - 30.0f, 120.0f}, data.name, 40.0f)->fontStyle = FontStyle::Bold;
  Label(root, "TapHint", {0.5f, 0.14f}, {}, {kPackSize.x - 20.0f, 50.0f}, "Нажмите 3 раза", 28.0f, kGold);
  // Each tap tears the top a little further.
  Image* tearOne = UiImage(root, "TearOne", {0.2f, 1.0f}, {0.0f, -12.0f}, {kPackSize.x * 0.4f, 24.0f}, kInk);
  Image* tearTwo = UiImage(root, "TearTwo", {0.7f, 1.0f}, {0.0f, -12.0f}, {kPackSize.x * 0.6f, 24.0f}, kInk);
  tearOne->raycastTarget = tearTwo->raycastTarget = false;
  ShowOutside(root, animator, {"Sealed"}, tearOne->gameObject());
  // The second tear stays hidden through TornOnce as well, so it appears with the second tap while
  // the first one remains visible.
  ShowOutside(root, animator, {"Sealed", "TornOnce"}, tearTwo->gameObject());
  pack->plantsReward = data.plantsReward;
  pack->minRandomPlants = data.minRandomPlants;
  pack->maxRandomPlants = data.maxRandomPlants;
  pack->canGiveMoney = data.canGiveMoney;
  pack->moneyRewards = data.moneyRewards;
  pack->timeForCards = data.timeForCards;
  pack->rewardMoney = shop.rewardMoney;
  pack->seedKindCount = shop.seedKinds;
  // Entry k names the card of plant kind k, in the same order in which RegisterShopTemplates
  // registers the cards.
  for (size_t k = 0; k < plantKinds; ++k) pack->seedCardsPrefabs.push_back(SeedCardTemplate(k));
  pack->moneyCardsPrefabs = {kMoneyCardTemplate};
  pack->antiClickPan = kBlockerTemplate;
  pack->parentObject = &root;
  // Looked up when the pack is built, since the template's builder captures only data and no scene
  // objects.
  pack->coinsController = w.FindObjectOfType<CoinsController>(true);
  // The first card lies right of the middle by half the hand, so the hand is centred.
  const int cards = data.plantsReward + (data.canGiveMoney ? data.moneyRewards : 0);
  // Three cards give 40, so with the 40-unit step they lie at 40, 0 and -40. One card gives 0, and
  // the max keeps an empty hand at 0 instead of -20. Money cards count only when the pack may give
  // money.
  pack->spawnCardPosAdd = 20.0f * static_cast<float>(std::max(cards - 1, 0));
}

// Shared by the plant cards and the money card, which differ only in caption and colour. The slide
// clip is passed in as a bare pointer, so it must stay alive as long as the templates can be used.
void BuildCard(GameObject& root, const std::string& caption, Color color, const AudioClip* slide) {
  World& w = root.world();
  auto* rect = root.AddComponent<RectTransform>();
  rect->sizeDelta = kCardSize;
  root.transform()->SetLocalScale(kUnspread);
  root.SetTag(SeedPackScript::kCardTag);
  auto* back = root.AddComponent<Image>();
  back->color = Color(0.96f, 0.94f, 0.86f);
  back->raycastTarget = false;
  // The right-hand strip carries the card's colour and amount. The amount
  // first: the pack writes it into the card's first label.
  Image* stripe = UiImage(root, "Stripe", {1.0f, 0.5f}, {-19.0f, 0.0f}, {38.0f, kCardSize.y}, color);
  stripe->raycastTarget = false;
  Image* badge = UiImage(*stripe->gameObject(), "Badge", {0.5f, 1.0f}, {0.0f, -28.0f}, {36.0f, 48.0f}, kGold);
  badge->raycastTarget = false;
  Text* amount = Label(*badge->gameObject(), "Amount", {0.5f, 0.5f}, {}, {36.0f, 48.0f}, "", 30.0f, kInk);
  amount->fontStyle = FontStyle::Bold;
  // With wrapping off, a long amount has to shrink between the two font limits below instead of
  // breaking onto a second line.
  amount->enableWordWrapping = false;
  amount->enableAutoSizing = true;  // "5000" fits as well as "3"
  amount->fontSizeMin = 12.0f;
  amount->fontSizeMax = 30.0f;
  // Shifted left by about half the strip's width, so the picture is centred in the part of the
  // card that the strip leaves free.
  Image* art = UiImage(root, "Art", {0.5f, 0.58f}, {-20.0f, 0.0f}, {140.0f, 140.0f}, color);
  art->raycastTarget = false;
  Label(root, "Caption", {0.5f, 0.15f}, {-22.0f, 0.0f}, {150.0f, 60.0f}, caption, 26.0f, kInk);
  root.AddComponent<SeedCardSpawnScript>();
  auto* sound = root.AddComponent<RandomSoundCardSlideScript>();
  sound->audioSource = root.AddComponent<AudioSource>();
  sound->audioSource->playOnAwake = false;
  sound->slideSounds = {slide, w.Local<AudioClipLibrary>().Add("CardSlideHigh", 0.18f)};
}

// Builds a carousel card, not the pack itself. BuildShopCanvas calls it directly for the listed
// packs, while the daily card goes through a template.
void ShopCard(GameObject& root, const PackData& data) {
  // The card's slot in the carousel is wider than the card, so the chosen
  // card, drawn larger, still leaves its neighbours in sight.
  auto* rect = root.AddComponent<RectTransform>();
  rect->sizeDelta = {330.0f, 420.0f};
  rect->anchorMin = rect->anchorMax = {0.0f, 0.5f};
  // The invisible image spans the whole slot and remains a pointer target, so it takes the clicks
  // that the frame and face let through.
  auto* slot = root.AddComponent<Image>();
  slot->color = Color(0.0f, 0.0f, 0.0f, 0.0f);
  Image* frame = UiImage(root, "Frame", {0.5f, 0.5f}, {}, {260.0f, 340.0f}, Color(0.95f, 0.95f, 0.85f));
  frame->raycastTarget = false;
  Image* face = UiImage(*frame->gameObject(), "Face", {0.5f, 0.5f}, {}, {236.0f, 316.0f}, data.color);
  face->raycastTarget = false;
  Label(*face->gameObject(), "CardName", {0.5f, 0.6f}, {}, {220.0f, 120.0f}, data.name, 34.0f)->fontStyle = FontStyle::Bold;
  Label(*face->gameObject(), "CardPrice", {0.5f, 0.15f}, {}, {220.0f, 50.0f},
        data.free ? "Бесплатно" : std::to_string(data.price) + " монет", 28.0f);
  // The button's visual feedback goes to the frame, because the root's own image is fully
  // transparent and would show none.
  root.AddComponent<Button>()->targetGraphic = frame;
  Animator* animator = root.AddComponent<Animator>(ShopCardController());
  // The bar lies under the frame: the frame ends 170 units below the centre, the bar covers 178 to
  // 190, and the slot ends at 210.
  Image* chosen = UiImage(root, "ChosenFrame", {0.5f, 0.5f}, {0.0f, -184.0f}, {236.0f, 12.0f}, kGold);
  chosen->raycastTarget = false;
  ShowOutside(root, animator, {"Idle"}, chosen->gameObject());
}

// A counter already in the world is returned with its balance untouched; the starting coins go
// only to one created here.
CoinsController* EnsureCoinsCounter(World& w, const ShopData& shop) {
  if (auto* existing = w.FindObjectOfType<CoinsController>(true)) return existing;
  auto* coins = w.CreateGameObject("CoinsController")->AddComponent<CoinsController>();
  coins->coins = shop.startingCoins;
  return coins;
}

// The two pieces that BuildShopPanels still needs after the canvas is built, both for
// OpenCloseStickerShop. Everything else is wired straight into BuyStickerPack.
struct ShopCanvas {
  GameObject* canvas = nullptr;
  Button* back = nullptr;
};

// Creates the whole shop screen and fills in the fields of `shop` along the way, so the
// BuyStickerPack must exist beforehand. The title, back button and balance hang on the canvas
// itself and stay visible when the list is hidden.
ShopCanvas BuildShopCanvas(World& w, BuyStickerPack& shop, const ShopData& data, CoinsController* coins) {
  ShopCanvas out;
  out.canvas = FullScreenCanvas(w, kStickerShopCanvasName, kShopSortingOrder);
  GameObject& c = *out.canvas;
  Image* back = UiImage(c, "ShopBackdrop", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f}, Color(0.1f, 0.2f, 0.12f));
  back->rectTransform()->Stretch();
  TitleText(c, "ShopTitle", {0.5f, 1.0f}, {0.0f, -80.0f}, {900.0f, 110.0f}, "Магазин наклеек", 76.0f);
  out.back = MenuButton(c, "ToMenuButton", {0.0f, 1.0f}, {170.0f, -80.0f}, {260.0f, 84.0f}, "Назад",
                        Color(0.4f, 0.42f, 0.38f));
  auto* coinsLine = Label(c, "ShopCoins", {1.0f, 1.0f}, {-220.0f, -80.0f}, {380.0f, 70.0f}, "", 40.0f, kGold);
  auto* coinsText = coinsLine->gameObject()->AddComponent<TextCoinsScript>();
  coinsText->text = coinsLine;
  coinsText->coinsController = coins;

  // The shop list: hidden as a whole while a pack is open.
  RectTransform* view = UiRect(c, "ViewPort", {0.5f, 0.5f}, {0.0f, -20.0f}, {1920.0f, 760.0f});
  GameObject& v = *view->gameObject();
  RectTransform* strip = UiRect(v, "Carousel", {0.5f, 0.62f}, {}, {1500.0f, 440.0f});
  // The strip has no picture of its own; the transparent image gives the pointer something to hit
  // between the cards.
  auto* dragArea = strip->gameObject()->AddComponent<Image>();
  dragArea->color = Color(0.0f, 0.0f, 0.0f, 0.0f);
  RectTransform* content = UiRect(*strip->gameObject(), DailyRewardManager::kCardParentName, {0.0f, 0.5f}, {}, {0.0f, 0.0f});
  auto* scroll = strip->gameObject()->AddComponent<ShopScroll>();
  scroll->viewport = strip;
  scroll->content = content;
  // The arrows stand clear of the strip: it reaches 750 units from the middle, and each arrow
  // covers 835 to 925.
  scroll->leftButton = MenuButton(v, "LeftArrow", {0.5f, 0.62f}, {-880.0f, 0.0f}, {90.0f, 140.0f}, "<");
  scroll->rightButton = MenuButton(v, "RightArrow", {0.5f, 0.62f}, {880.0f, 0.0f}, {90.0f, 140.0f}, ">");
  for (size_t i = 0; i < data.packs.size(); ++i) {
    GameObject* card = w.CreateGameObject(kPackCardPrefix + std::to_string(i), content->transform());
    // ShopCard has to run before AddNewPack, because the Button and Animator fetched in that call
    // are the ones it adds.
    ShopCard(*card, data.packs[i]);
    shop.AddNewPack(card, card->GetComponent<Button>(), data.packs[i].price, data.packs[i].name,
                    data.packs[i].description, data.packs[i].free, PackTemplate(i), card->GetComponent<Animator>());
  }
  // The panel covers -650 to 350 and the purchase button 360 to 680, leaving 10 units between
  // them.
  Image* info = Panel(v, "PackInfo", {0.5f, 0.0f}, {-150.0f, 120.0f}, {1000.0f, 200.0f});
  shop.packNameText = Label(*info->gameObject(), "PackName", {0.5f, 1.0f}, {0.0f, -40.0f}, {940.0f, 60.0f}, "", 40.0f);
  shop.packNameText->fontStyle = FontStyle::Bold;
  shop.packDescriptionText =
      Label(*info->gameObject(), "PackDescription", {0.5f, 0.5f}, {0.0f, -10.0f}, {940.0f, 50.0f}, "", 30.0f);
  shop.priceText = Label(*info->gameObject(), "PackPrice", {0.5f, 0.0f}, {0.0f, 40.0f}, {940.0f, 50.0f}, "", 34.0f, kGold);
  shop.priceTextObj = shop.priceText->gameObject();
  Button* purchase = MenuButton(v, kPurchaseButtonName, {0.5f, 0.0f}, {520.0f, 120.0f}, {320.0f, 110.0f}, "buy",
                                Color(0.85f, 0.55f, 0.15f));
  shop.purchaseButton = purchase;
  // The button's own label is handed over so that BuyStickerPack can change its wording.
  shop.buyAndOpenText = purchase->GetComponentInChildren<Text>();
  // This is the list with its arrows, info panel and purchase button. The dealing area below hangs
  // on the canvas instead, so hiding the list leaves the opened pack in view.
  shop.scrollObject = &v;

  // Where the bought pack lies and its cards are dealt, over the list.
  RectTransform* deal = UiRect(c, "SeedCardParent", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f});
  deal->Stretch();
  deal->transform()->SetLocalScale({kDealSpread, 1.0f, 1.0f});
  deal->gameObject()->SetTag(SeedPackScript::kCardParentTag);
  // The holder cancels its parent's stretch (5.5 times 1/5.5 is 1), so a pack placed in it keeps
  // its proportions. The pack's parent is this holder, while the centre for dealing is the
  // stretched area itself.
  RectTransform* packHolder = UiRect(*deal->gameObject(), "PackHolder", {0.5f, 0.5f}, {}, {1920.0f, 1080.0f});
  packHolder->Stretch();
  packHolder->transform()->SetLocalScale(kUnspread);
  shop.spawnParent = packHolder->transform();
  shop.spawnCenter = deal->transform();

  Button* apply = MenuButton(c, "ApplyButton", {0.5f, 0.0f}, {0.0f, 110.0f}, {360.0f, 110.0f}, "Забрать");
  apply->gameObject()->AddComponent<AudioSource>()->clip = w.Local<AudioClipLibrary>().Add("ApplyChime", 0.4f);
  apply->GetComponent<AudioSource>()->playOnAwake = false;
  // Built inactive, like the tip and the no-coins panel below, so the shop opens with only the
  // list showing.
  apply->gameObject()->SetActive(false);
  Text* tip = Label(c, "TIPForPack", {0.5f, 0.0f}, {0.0f, 230.0f}, {900.0f, 50.0f}, "Нажмите, чтобы ускорить", 30.0f, kGold);
  tip->gameObject()->AddComponent<Animator>(TwoStateController("PackTip", "IsEnabled", "Hidden", "Shown"));
  tip->gameObject()->SetActive(false);

  const TogglePanelParts noMoney =
      TogglePanel(c, "NoMoneyPanel", {0.5f, 0.5f}, {}, {760.0f, 340.0f}, Color(0.25f, 0.06f, 0.05f, 0.95f));
  Label(*noMoney.content, "NoMoneyText", {0.5f, 0.5f}, {0.0f, 60.0f}, {700.0f, 120.0f}, "Недостаточно монет", 46.0f);
  shop.closeNoMoneyPanel =
      MenuButton(*noMoney.content, "CloseNoMoneyButton", {0.5f, 0.0f}, {0.0f, 80.0f}, {260.0f, 84.0f}, "OK");
  // The rim is the parent of the fill, so switching this one object also hides or shows the text
  // and the OK button.
  shop.noMoneyPanel = noMoney.shown;
  noMoney.shown->SetActive(false);
  return out;
}

void BuildDailyBox(World& w, GameObject& menuCanvas, DailyRewardManager& daily) {
  // The middle column, under the title and between local play and the panel area.
  Image* box = Panel(menuCanvas, "DailyReward", {0.5f, 1.0f}, {0.0f, -340.0f}, {340.0f, 220.0f});
  GameObject& b = *box->gameObject();
  Label(b, "DailyTitle", {0.5f, 1.0f}, {0.0f, -36.0f}, {330.0f, 50.0f}, "Ежедневный набор", 30.0f)->fontStyle =
      FontStyle::Bold;
  daily.timeRemainingText = Label(b, "DailyCountdown", {0.5f, 0.5f}, {0.0f, 10.0f}, {360.0f, 60.0f}, "", 40.0f, kGold);
  Button* claim = MenuButton(b, kClaimButtonName, {0.5f, 0.0f}, {0.0f, 48.0f}, {300.0f, 70.0f}, "Забрать",
                             Color(0.85f, 0.55f, 0.15f));
  // The box starts with the countdown alone; the claim button is there but inactive until
  // something activates it.
  claim->gameObject()->SetActive(false);
  daily.claimButton = claim;
  (void)w;
}

}  // namespace

// The rim is the outer object and is 6 units larger each way, leaving a 3-unit border: a 760 by
// 340 panel gets a 766 by 346 rim. Both images let pointer hits through, and the panel is returned
// active, so a caller that wants it hidden must do that itself.
TogglePanelParts TogglePanel(GameObject& parent, const std::string& name, Vector2 anchor, Vector2 position, Vector2 size,
                             Color fill) {
  Image* rim = UiImage(parent, name, anchor, position, {size.x + 6.0f, size.y + 6.0f}, Color(0.75f, 0.85f, 0.6f, 0.55f));
  rim->raycastTarget = false;
  Image* inside = UiImage(*rim->gameObject(), name + "Fill", {0.5f, 0.5f}, {}, size, fill);
  inside->raycastTarget = false;
  return {rim->gameObject(), inside->gameObject()};
}

std::shared_ptr<AnimatorController> TwoStateController(const std::string& name, const std::string& flag,
                                                       const std::string& off, const std::string& on) {
  auto c = AnimatorController::Create(name);
  c->AddBool(flag);
  // The state added first is the starting one, so with the flag unset the animator rests in `off`.
  // Neither state has a clip; they only mark which side is current.
  c->AddState(off, nullptr);
  c->AddState(on, nullptr);
  c->AddTransition(off, on).If(flag);
  c->AddTransition(on, off).IfNot(flag);
  return c;
}

// Only stores builders; no pack or card exists until a template is instantiated. It has to run
// before any script asks for one of these names.
void RegisterShopTemplates(World& w, const ShopData& shop) {
  const PlantTunables plants = LoadPlantTunables(DefaultPlantDataPath(), w.log());
  const size_t kinds = plants.kinds.size();
  for (size_t i = 0; i < shop.packs.size(); ++i) {
    const PackData data = shop.packs[i];
    // The builders run later, so they capture copies. `shop` is a reference here, but capturing it
    // by value copies the whole ShopData, and the template doesn't depend on the caller's object.
    w.RegisterTemplate(PackTemplate(i), [data, shop, kinds](GameObject& root) { BuildPack(root, data, shop, kinds); });
  }
  const PackData daily = shop.daily;
  w.RegisterTemplate(kDailyPackTemplate, [daily, shop, kinds](GameObject& root) { BuildPack(root, daily, shop, kinds); });
  w.RegisterTemplate(kDailyPackCardTemplate, [daily](GameObject& root) { ShopCard(root, daily); });
  // Added once and shared by all the card templates below; each built card pairs it with the
  // higher slide sound.
  const AudioClip* slide = w.Local<AudioClipLibrary>().Add("CardSlide", 0.2f);
  for (size_t k = 0; k < kinds; ++k) {
    const PlantKindData kind = plants.kinds[k];
    w.RegisterTemplate(SeedCardTemplate(k), [kind, slide](GameObject& root) { BuildCard(root, kind.name, kind.color, slide); });
  }
  w.RegisterTemplate(kMoneyCardTemplate, [slide](GameObject& root) { BuildCard(root, "Монеты", kGold, slide); });
  // The blocker dims what lies behind it, and its image and button catch the taps. The tag marks
  // it for SeedPackScript.
  w.RegisterTemplate(kBlockerTemplate, [](GameObject& root) {
    auto* rect = root.AddComponent<RectTransform>();
    rect->Stretch();
    root.transform()->SetLocalScale(kUnspread);
    root.AddComponent<Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.55f);
    root.AddComponent<Button>();
    root.SetTag(SeedPackScript::kAntiClickTag);
  });
}

// Builds the live shop and its entrances on the menu. The order matters: the coin counter comes
// first, then BuyStickerPack, then the canvas that fills its fields, and last the switcher, which
// needs the finished canvas and its back button.
void BuildShopPanels(World& w, GameObject& menuCanvas, const ShopData& data) {
  World::ConstructionScope scope(w);
  EnsureSeedInventory(w, LoadPlantTunables(DefaultPlantDataPath(), w.log()));
  CoinsController* coins = EnsureCoinsCounter(w, data);
  GameObject* manager = w.CreateGameObject(DailyRewardManager::kShopObjectName);
  auto* shop = manager->AddComponent<BuyStickerPack>();
  shop->coinsController = coins;
  shop->audioSource = manager->AddComponent<AudioSource>();
  shop->audioSource->playOnAwake = false;
  shop->buyAudio = w.Local<AudioClipLibrary>().Add("PackBuy", 0.35f);
  const ShopCanvas canvas = BuildShopCanvas(w, *shop, data, coins);

  auto* switcher = manager->AddComponent<OpenCloseStickerShop>();
  switcher->canvasMenu = &menuCanvas;
  switcher->canvasStickerShop = canvas.canvas;
  switcher->closeButton = canvas.back;
  // Shop and switcher share one audio source, so the purchase, enter and exit sounds all play
  // through it.
  switcher->audioSource = shop->audioSource;
  switcher->audioClipEnter = w.Local<AudioClipLibrary>().Add("ShopEnter", 0.25f);
  switcher->audioClipExit = w.Local<AudioClipLibrary>().Add("ShopExit", 0.25f);
  // The button's top edge is 482 units below the top of the menu and the daily box ends at 450, so
  // moving or enlarging either uses up that 32-unit gap.
  switcher->openButton = MenuButton(menuCanvas, kStickerShopButtonName, {0.5f, 1.0f}, {0.0f, -530.0f}, {340.0f, 96.0f},
                                    "Магазин", Color(0.85f, 0.55f, 0.15f));

  auto* daily = manager->AddComponent<DailyRewardManager>();
  daily->rewardHour = data.rewardHour;
  // The daily reward uses two templates: the card that stands in the carousel and the pack that is
  // opened. Both names must match those in RegisterShopTemplates.
  daily->packReward = kDailyPackCardTemplate;
  daily->packPrefab = kDailyPackTemplate;
  BuildDailyBox(w, menuCanvas, *daily);
}

}  // namespace hw
