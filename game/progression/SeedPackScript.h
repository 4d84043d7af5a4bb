#pragma once
// A bought seed pack on the screen: three taps tear it open, then it deals its
// cards one after the other: seed cards, each adding 1..n seeds of a random
// plant kind to the seed inventory (saved to the cloud after each), then
// money cards, each adding coins to the menu's local counter. The apply button
// clears the cards and the pack and brings the shop list back.
//
// Every draw comes from the World's generator. A drawn plant kind the
// inventory does not hold adds nothing (an error in the log): a seed count
// past the end of the inventory would be lost, or worse, written elsewhere.
//
// Trace: `card` (kind: the plant kind, amount) for a seed card, `card`
// (coins) for a money card.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class Animator;
class Button;
class CoinsController;
class GameObject;
class PlantData;

class SeedPackScript : public Component {
 public:
  static constexpr const char* kCardParentTag = "SeedCardParent";
  static constexpr const char* kAntiClickTag = "AntiClickPanel";
  static constexpr const char* kCardTag = "SeedCard";
  static constexpr int kTapsToOpen = 3;
  static constexpr float kArrivalSeconds = 0.4f;
  static constexpr float kSkipAfterSeconds = 1.0f;
  static constexpr float kOpenSeconds = 1.2f;
  static constexpr float kTipAfterSeconds = 0.3f;
  static constexpr float kApplyAfterSeconds = 1.5f;
  static constexpr float kSkippedCardSeconds = 0.15f;
  static constexpr float kTipHideSeconds = 0.4f;
  static constexpr float kCardStep = 40.0f;
  static constexpr float kCardY = 75.0f;

  int needClick = 0;
  bool canClick = false;
  Ref<Button> buttonSeedPack;
  Ref<Animator> seedPackAnimator;
  int plantsReward = 3;
  int minRandomPlants = 1;
  int maxRandomPlants = 4;
  /// Plant kinds a seed card is drawn from (0 .. this - 1).
  int seedKindCount = 9;
  std::vector<std::string> seedCardsPrefabs;
  bool canGiveMoney = false;
  int moneyRewards = 0;
  std::vector<int> rewardMoney{100, 250, 500, 1000, 5000};
  std::vector<std::string> moneyCardsPrefabs;
  float spawnCardPosAdd = 0.0f;
  float timeForCards = 0.5f;
  bool canSkip = false;
  bool canApply = false;
  Ref<Button> applyButton;
  Ref<Button> skipButton;
  std::string antiClickPan;
  Ref<GameObject> parentObject;
  Ref<GameObject> TIPForPack;
  Ref<CoinsController> coinsController;
  Ref<PlantData> plantData;

  void Start() override;
  void Update() override;

  void OnClick();
  void SkipCard();
  void ApplyLoot();
  void AddPlantsSeed();
  void AddMoneyCards();

  /// The opening has begun (three taps counted).
  bool isOpening() const { return opening_; }

 private:
  Routine ArrivalRoutine();
  Routine OpeningRoutine();
  Routine DealingRoutine();
  void FindSceneButtons();
  /// Puts a dealt card in the card area at the next place.
  void PlaceCard(GameObject* card);
  GameObject* CardParent() const;
  PlantData* Inventory() const;

  bool opening_ = false;
  bool applied_ = false;
};

}  // namespace hw
