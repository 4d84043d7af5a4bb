#pragma once
// The sticker shop's pack list: selecting a pack card shows its name, text and
// price, and the purchase button pays for it from the menu's local coin
// counter and puts the sealed pack on the screen. The lists are parallel, one
// entry per pack in the same order.
//
// A free pack's shop card goes once the pack is opened, and with it its entry
// in every list: a list entry for a destroyed card would leave button i bound
// to SelectPack(i) of the wrong pack and a selection that shows nothing. The
// coins paid are saved at once, so quitting before a money card cannot give
// the price back.
//
// Trace: `pack_bought` (pack, price, coins: what is left).
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Button;
class CoinsController;
class GameObject;
class Text;
class Transform;

class BuyStickerPack : public Component {
 public:
  static constexpr const char* kSelectedFlag = "IsSelected";
  static constexpr const char* kOpenCaption = "Open";
  static constexpr const char* kBuyCaption = "buy";

  std::vector<Ref<Button>> packButtons;
  std::vector<int> packPrices;
  std::vector<std::string> packNames;
  std::vector<std::string> packDescriptions;
  std::vector<bool> isFreePack;
  std::vector<std::string> packPrefabs;  ///< Template names; empty: the pack has no object.
  std::vector<Ref<GameObject>> packsForPurchase;
  std::vector<Ref<Animator>> buttonAnimators;

  int selectedPackIndex = -1;
  Ref<Text> priceText;
  Ref<GameObject> priceTextObj;
  Ref<Text> packNameText;
  Ref<Text> packDescriptionText;
  Ref<Text> buyAndOpenText;
  Ref<Button> purchaseButton;
  Ref<Transform> spawnCenter;
  Ref<Transform> spawnParent;
  Ref<GameObject> scrollObject;
  Ref<AudioSource> audioSource;
  const AudioClip* buyAudio = nullptr;
  Ref<GameObject> noMoneyPanel;
  Ref<Button> closeNoMoneyPanel;
  Ref<CoinsController> coinsController;

  void Awake() override;
  void Start() override;

  void SelectPack(int index);
  void PurchaseSelectedPack();
  void CloseNoMoneyPanel();
  void SetupButtonListeners();
  void AddNewPack(GameObject* card, Button* button, int price, const std::string& name, const std::string& description,
                  bool free, const std::string& prefab, Animator* animator);
  void RemovePack(int index);
  int packCount() const { return static_cast<int>(packPrices.size()); }

 private:
  void HideSelectionLines();
  void SetSelectedFlag(int index, bool on);
  /// The pack object of entry `index` on the screen, or null when it has none.
  GameObject* SpawnPack(int index);
  std::string TextAt(const std::vector<std::string>& list, int index) const;
};

}  // namespace hw
