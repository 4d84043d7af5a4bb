/*
 * Runs the shop as a toggle selection over parallel lists: a card click reaches SelectPack, which
 * sets selectedPackIndex and the labels, and the purchase button acts on that index. The length of
 * packPrices is the pack count, so an index below it is valid there, while the other lists may be
 * shorter and are checked before reading. Adding or removing a pack changes which index a button
 * stands for, so both end by binding the listeners again.
 */
#include "game/progression/BuyStickerPack.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/accounts/CoinsController.h"
#include "game/common/Presentation.h"
#include "game/trace/MatchTrace.h"

namespace hw {

void BuyStickerPack::Awake() {
  // The counter reads its stored amount when it wakes; asking again changes nothing.
}

void BuyStickerPack::Start() {
  if (closeNoMoneyPanel) closeNoMoneyPanel->onClick.AddListener([this] { CloseNoMoneyPanel(); });
  SetupButtonListeners();
  HideSelectionLines();
  if (purchaseButton) purchaseButton->onClick.AddListener([this] { PurchaseSelectedPack(); });
}

void BuyStickerPack::SetupButtonListeners() {
  // One animator entry per button (null where a button has none), so entry i
  // is always pack i's.
  buttonAnimators.clear();
  for (const Ref<Button>& b : packButtons) buttonAnimators.push_back(b ? b->GetComponentInChildren<Animator>(true) : nullptr);
  for (size_t i = 0; i < packButtons.size(); ++i) {
    Button* b = packButtons[i].get();
    if (!b) continue;
    // Clearing first lets this method run again after each list change. With two SelectPack
    // listeners on one button, a single click would select the pack and at once deselect it.
    b->onClick.RemoveAllListeners();
    // Captured by value, so each listener keeps its own pack number after the loop moves on.
    const int index = static_cast<int>(i);
    b->onClick.AddListener([this, index] { SelectPack(index); });
  }
}

void BuyStickerPack::SetSelectedFlag(int index, bool on) {
  // Accepting -1 here lets SelectPack clear the previous selection without first asking whether
  // there was one.
  if (index < 0 || index >= static_cast<int>(buttonAnimators.size())) return;
  SetAnimatorBool(buttonAnimators[static_cast<size_t>(index)].get(), kSelectedFlag, on);
}

void BuyStickerPack::HideSelectionLines() {
  SetObjectActive(priceTextObj.get(), false);
  SetLabelObjectActive(packNameText.get(), false);
  SetLabelObjectActive(packDescriptionText.get(), false);
  if (purchaseButton) purchaseButton->interactable = false;
}

std::string BuyStickerPack::TextAt(const std::vector<std::string>& list, int index) const {
  return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)] : std::string();
}

void BuyStickerPack::SelectPack(int index) {
  if (index < 0 || index >= packCount()) return;
  // A second click on the selected card is a deselect: with pack 2 selected, clicking 2 gives -1
  // and locks the purchase button, while clicking 0 moves the flag from 2 to 0.
  if (index == selectedPackIndex) {
    SetSelectedFlag(index, false);
    selectedPackIndex = -1;
    HideSelectionLines();
    return;
  }
  SetSelectedFlag(selectedPackIndex, false);
  selectedPackIndex = index;
  SetSelectedFlag(index, true);
  // A pack with no entry in isFreePack counts as a paid one.
  const bool free = index < static_cast<int>(isFreePack.size()) && isFreePack[static_cast<size_t>(index)];
  if (free) {
    SetLabel(buyAndOpenText.get(), kOpenCaption);
    SetObjectActive(priceTextObj.get(), false);
  } else {
    SetLabel(buyAndOpenText.get(), kBuyCaption);
    SetLabel(priceText.get(), std::to_string(packPrices[static_cast<size_t>(index)]));
    SetObjectActive(priceTextObj.get(), true);
    SetLabel(packNameText.get(), TextAt(packNames, index));
    SetLabel(packDescriptionText.get(), TextAt(packDescriptions, index));
  }
  SetLabelObjectActive(packNameText.get(), true);
  SetLabelObjectActive(packDescriptionText.get(), true);
  if (purchaseButton) purchaseButton->interactable = true;
}

void BuyStickerPack::PurchaseSelectedPack() {
  const int index = selectedPackIndex;
  if (index < 0 || index >= packCount()) return;
  SetSelectedFlag(index, false);
  const size_t i = static_cast<size_t>(index);
  const bool free = i < isFreePack.size() && isFreePack[i];
  const int price = packPrices[i];
  const int coins = coinsController ? coinsController->coins : 0;
  // Having exactly the price is enough: price 100 passes with 100 coins and opens the panel with
  // 99. Without a coin counter paid packs are refused but free ones go through, so the paid branch
  // below can use coinsController without a null check.
  if (!free && (!coinsController || price > coins)) {
    SetObjectActive(noMoneyPanel.get(), true);
    selectedPackIndex = -1;
    return;
  }
  if (!free) {
    coinsController->coins -= price;
    coinsController->Save();
  }
  PlayAudio(audioSource.get(), buyAudio);
  world().Local<MatchTrace>().Record("pack_bought", {{"pack", TextAt(packNames, index)},
                                                     {"price", free ? 0 : price},
                                                     {"coins", coinsController ? coinsController->coins : 0}});
  // Must come before RemovePack, which moves the next pack's entries into this index; the prefab
  // name would then be another pack's. The trace above reads the pack name under the same rule.
  SpawnPack(index);
  if (free) {
    // The card is destroyed while packsForPurchase[i] still refers to it; after the erase that
    // slot holds the following card or nothing.
    if (i < packsForPurchase.size() && packsForPurchase[i]) world().Destroy(packsForPurchase[i].get());
    RemovePack(index);
  }
  selectedPackIndex = -1;
  HideSelectionLines();
}

GameObject* BuyStickerPack::SpawnPack(int index) {
  const std::string prefab = TextAt(packPrefabs, index);
  if (prefab.empty()) return nullptr;
  if (!world().HasTemplate(prefab)) {
    log().Warning("Набор \"" + TextAt(packNames, index) + "\": нет шаблона " + prefab);
    return nullptr;
  }
  const Vector3 at = spawnCenter ? spawnCenter->position() : Vector3::zero();
  GameObject* pack = world().Instantiate(prefab, at, Quaternion::identity());
  // Reached only once a pack object has been created, so a pack without a prefab or template
  // leaves the list on screen.
  SetObjectActive(scrollObject.get(), false);
  if (spawnParent) pack->transform()->SetParent(spawnParent.get(), true);
  return pack;
}

void BuyStickerPack::CloseNoMoneyPanel() { SetObjectActive(noMoneyPanel.get(), false); }

void BuyStickerPack::AddNewPack(GameObject* card, Button* button, int price, const std::string& name,
                                const std::string& description, bool free, const std::string& prefab, Animator* animator) {
  // Each list gets one entry at its end, so the lists must be equally long beforehand for the new
  // pack to have the same index in all of them.
  packsForPurchase.push_back(card);
  packButtons.push_back(button);
  packPrices.push_back(price);
  packNames.push_back(name);
  packDescriptions.push_back(description);
  isFreePack.push_back(free);
  packPrefabs.push_back(prefab);
  buttonAnimators.push_back(animator);
  SetupButtonListeners();
}

void BuyStickerPack::RemovePack(int index) {
  if (index < 0 || index >= packCount()) return;
  // Generic because the lists hold different element types. The bounds check lets a list shorter
  // than packPrices stay as it is.
  auto erase = [index](auto& list) {
    if (index < static_cast<int>(list.size())) list.erase(list.begin() + index);
  };
  erase(packsForPurchase);
  erase(packButtons);
  erase(packPrices);
  erase(packNames);
  erase(packDescriptions);
  erase(isFreePack);
  erase(packPrefabs);
  erase(buttonAnimators);
  // Entries after the removed one move down by one, and the selection follows its pack: with pack
  // 3 selected, removing 1 gives 2, and removing 3 gives -1.
  if (selectedPackIndex == index) selectedPackIndex = -1;
  else if (selectedPackIndex > index) --selectedPackIndex;
  SetupButtonListeners();
}

}  // namespace hw
