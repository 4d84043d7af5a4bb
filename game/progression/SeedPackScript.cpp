/*
 * Runs one seed pack from arrival to clean-up as a chain of coroutines held back by flags.
 * ArrivalRoutine sets canClick, OnClick counts the taps, and Update starts OpeningRoutine, which
 * in turn starts DealingRoutine. When the dealing is over, canApply lets ApplyLoot clear the
 * screen. Seeds and coins are added as each card is dealt, so ApplyLoot grants nothing itself.
 */
#include "game/progression/SeedPackScript.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/accounts/PlantData.h"
#include "game/common/Presentation.h"
#include "game/trace/MatchTrace.h"

namespace hw {

namespace {

/// Every live object called `name`, active or not, in scene order.
std::vector<GameObject*> ObjectsNamed(const World& world, const std::string& name) {
  // The objects are gathered first and handed back as a list, so callers switch them on or off
  // after the walk through the scene has ended.
  std::vector<GameObject*> out;
  world.ForEachObject([&](GameObject* g) {
    if (g->name() == name && !g->IsDestroyRequested()) out.push_back(g);
  });
  return out;
}

GameObject* FirstInactiveNamed(const World& world, const std::string& name) {
  for (GameObject* g : ObjectsNamed(world, name))
    if (!g->activeSelf()) return g;
  return nullptr;
}

void WriteCardText(GameObject* card, const std::string& text) {
  if (Text* label = card->GetComponentInChildren<Text>(true)) label->SetText(text);
}

}  // namespace

void SeedPackScript::Start() {
  GameObject* cardParent = CardParent();
  if (!antiClickPan.empty() && world().HasTemplate(antiClickPan)) {
    GameObject* layer = world().Instantiate(antiClickPan, cardParent ? cardParent->transform() : nullptr);
    if (auto* r = layer->GetComponent<RectTransform>()) r->anchoredPosition = {};
    layer->transform()->SetLocalPosition(Vector3::zero());
    // The pack goes under the layer, so when ApplyLoot destroys the tagged layer, a pack placed
    // there goes with it.
    if (parentObject) parentObject->transform()->SetParent(layer->transform(), false);
  }
  SetAnimatorTrigger(seedPackAnimator.get(), "SpawnPack");
  if (buttonSeedPack) buttonSeedPack->onClick.AddListener([this] { OnClick(); });
  StartCoroutine(ArrivalRoutine());
  // Comes after the layer is created, because the skip button is looked up on the object with the
  // layer's tag.
  FindSceneButtons();
  Invoke([this] { canSkip = true; }, kSkipAfterSeconds);
}

void SeedPackScript::FindSceneButtons() {
  // An ApplyButton that is already switched on is passed over.
  if (GameObject* apply = FirstInactiveNamed(world(), "ApplyButton")) {
    apply->SetActive(false);
    applyButton = apply->GetComponent<Button>();
    if (applyButton) applyButton->onClick.AddListener([this] { ApplyLoot(); });
  }
  for (GameObject* back : ObjectsNamed(world(), "ToMenuButton")) back->SetActive(false);
  TIPForPack = FirstInactiveNamed(world(), "TIPForPack");
  if (GameObject* layer = world().FindWithTag(kAntiClickTag)) {
    skipButton = layer->GetComponent<Button>();
    if (skipButton) skipButton->onClick.AddListener([this] { SkipCard(); });
  }
}

Routine SeedPackScript::ArrivalRoutine() {
  SetAnimatorTrigger(seedPackAnimator.get(), "StartPack");
  co_await WaitForSeconds(kArrivalSeconds);
  canClick = true;
}

void SeedPackScript::OnClick() {
  // Taps made before the pack has arrived are not counted.
  if (!canClick) return;
  ++needClick;
  if (needClick == 1) SetAnimatorTrigger(seedPackAnimator.get(), "PackOne");
  else if (needClick == 2) SetAnimatorTrigger(seedPackAnimator.get(), "PackTwo");
}

void SeedPackScript::Update() {
  if (!canClick || needClick < kTapsToOpen) return;
  // Clearing canClick stops further taps and also keeps the next Update from starting the opening
  // again.
  canClick = false;
  opening_ = true;
  StartCoroutine(OpeningRoutine());
}

Routine SeedPackScript::OpeningRoutine() {
  SetAnimatorTrigger(seedPackAnimator.get(), "OpenPack");
  co_await WaitForSeconds(kOpenSeconds);
  // Dealing runs alongside this routine, which goes on to hide the pack 0.3 s after the dealing
  // starts, 1.5 s after the opening began.
  StartCoroutine(DealingRoutine());
  co_await WaitForSeconds(kTipAfterSeconds);
  // The pack's picture is all of its look (its labels and tears too): the cards take its place.
  for (Graphic* picture : GetComponentsInChildren<Graphic>()) picture->SetEnabled(false);
  if (TIPForPack) {
    TIPForPack->SetActive(true);
    SetAnimatorBool(TIPForPack->GetComponentInChildren<Animator>(), "IsEnabled", true);
  }
}

Routine SeedPackScript::DealingRoutine() {
  while (plantsReward > 0) {
    --plantsReward;
    AddPlantsSeed();
    // timeForCards is read anew for each wait, so a skip speeds up the cards still to come. The
    // last card is followed by this wait too: three seed cards at 0.5 s and the closing 1.5 s
    // bring the apply button about 3 s after dealing starts.
    co_await WaitForSeconds(timeForCards);
  }
  if (canGiveMoney) {
    while (moneyRewards > 0) {
      --moneyRewards;
      AddMoneyCards();
      co_await WaitForSeconds(timeForCards);
    }
  }
  co_await WaitForSeconds(kApplyAfterSeconds);
  canApply = true;
  if (applyButton) applyButton->gameObject()->SetActive(true);
}

GameObject* SeedPackScript::CardParent() const { return world().FindWithTag(kCardParentTag); }

// An inventory set on the component comes before the World's own.
PlantData* SeedPackScript::Inventory() const { return plantData ? plantData.get() : PlantData::Instance(world()); }

void SeedPackScript::PlaceCard(GameObject* card) {
  if (GameObject* parent = CardParent()) card->transform()->SetParent(parent->transform(), false);
  if (auto* r = card->GetComponent<RectTransform>()) r->anchoredPosition = {spawnCardPosAdd, kCardY};
  else card->transform()->SetLocalPosition({spawnCardPosAdd, kCardY, 0.0f});
  // Seed and money cards share this position, so they form one row going left: x is 0, -40, -80
  // from the default start.
  spawnCardPosAdd -= kCardStep;
}

void SeedPackScript::AddPlantsSeed() {
  // Range leaves out its upper bound: the defaults draw kinds 0 to 8 and amounts 1 to 3. Both
  // draws come before the check, so a refused kind uses up as many draws as an accepted one.
  const int kind = world().random().Range(0, seedKindCount);
  const int amount = world().random().Range(minRandomPlants, maxRandomPlants);
  PlantData* inventory = Inventory();
  if (!inventory || kind < 0 || kind >= static_cast<int>(inventory->plantCounts.size())) {
    log().Error("Карточка семян: вид растения " + std::to_string(kind) + " не из инвентаря (" +
                std::to_string(inventory ? inventory->plantCounts.size() : 0) + " видов); семена не добавлены");
    return;
  }
  // The seeds are added before the card is made, so a missing template costs the player the
  // picture but not the seeds.
  inventory->plantCounts[static_cast<size_t>(kind)] += amount;
  world().Local<MatchTrace>().Record("card", {{"kind", kind}, {"amount", amount}});
  const size_t k = static_cast<size_t>(kind);
  if (k < seedCardsPrefabs.size() && world().HasTemplate(seedCardsPrefabs[k])) {
    GameObject* card = world().Instantiate(seedCardsPrefabs[k]);
    WriteCardText(card, std::to_string(amount));
    PlaceCard(card);
  } else {
    log().Warning("Карточка семян: нет шаблона карточки для вида " + std::to_string(kind));
  }
  inventory->SaveToCloud();
}

void SeedPackScript::AddMoneyCards() {
  // One card kind for now: the draw is over [0, 1), always the first amount.
  const int index = world().random().Range(0, 1);
  // An empty rewardMoney ends here with an error, before the coins, the trace or a card are
  // touched.
  if (index >= static_cast<int>(rewardMoney.size())) {
    log().Error("Денежная карточка: нет суммы для карточки " + std::to_string(index));
    return;
  }
  const int amount = rewardMoney[static_cast<size_t>(index)];
  if (coinsController) coinsController->coins += amount;
  world().Local<MatchTrace>().Record("card", {{"coins", amount}});
  const size_t i = static_cast<size_t>(index);
  if (i < moneyCardsPrefabs.size() && world().HasTemplate(moneyCardsPrefabs[i])) {
    GameObject* card = world().Instantiate(moneyCardsPrefabs[i]);
    WriteCardText(card, std::to_string(amount));
    PlaceCard(card);
  }
  if (coinsController) coinsController->Save();
  else log().Warning("Денежная карточка: нет счётчика монет; монеты не начислены");
}

void SeedPackScript::SkipCard() {
  if (!canSkip) return;
  log().Info("Skip");
  // Skipping shortens the gaps between cards; each card is still dealt and its reward still added.
  timeForCards = kSkippedCardSeconds;
  if (TIPForPack) {
    SetAnimatorBool(TIPForPack->GetComponentInChildren<Animator>(), "IsEnabled", false);
    // The delayed call holds its own Ref, so it hides this hint whatever TIPForPack refers to by
    // then. The 0.4 s delay leaves time after IsEnabled is cleared.
    Ref<GameObject> tip = TIPForPack;
    Invoke([tip] { SetObjectActive(tip.get(), false); }, kTipHideSeconds);
  }
}

void SeedPackScript::ApplyLoot() {
  // Nothing can be cleared until DealingRoutine has dealt the last card and its closing wait is
  // over.
  if (!canApply) return;
  for (GameObject* card : world().FindGameObjectsWithTag(kCardTag)) world().Destroy(card);
  if (applied_) return;
  applied_ = true;
  canApply = false;
  if (applyButton) {
    PlayAudio(applyButton->GetComponent<AudioSource>());
    applyButton->gameObject()->SetActive(false);
  }
  log().Info("Apply");
  // The hint belongs to the dealing; it goes with the cards.
  SetObjectActive(TIPForPack.get(), false);
  for (GameObject* view : ObjectsNamed(world(), "ViewPort")) view->SetActive(true);
  // Brings back the menu buttons that FindSceneButtons switched off.
  for (GameObject* back : ObjectsNamed(world(), "ToMenuButton"))
    if (!back->activeSelf()) back->SetActive(true);
  if (GameObject* layer = world().FindWithTag(kAntiClickTag)) world().Destroy(layer);
}

}  // namespace hw
