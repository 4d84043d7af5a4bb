#pragma once
// Planting on a hero: the player's own hero finds the nearest empty pot, shows
// a marker button over it, opens the planting panel (plant kinds with their
// seed counts), spends one seed of the chosen kind and has the plant made.
// Alone the plant is made here; in a room the planter sends one request to the
// master, who makes it as a room object, removes the pot for everybody and
// credits the planter. A request the master cannot carry out (the pot is gone,
// taken, not a pot, or the kind does not exist) gives the seed back.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "game/common/PotSpawner.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Animator;
class AudioSource;
class Button;
class Camera;
class Canvas;
class GameObject;
class PlantData;
class RectTransform;
class Text;
class Transform;

class PlantSystem : public RemoteReceiver, public PotController {
 public:
  using SpawnPlantOp = RemoteOperation<"RPC_SpawnPlant", RemoteSender::Owner, RpcTarget::MasterClient, int, int>;
  /// The master's answer to a planting it could not carry out: the planter gets the seed back.
  using ReturnSeedOp = RemoteOperation<"RPC_ReturnSeed", RemoteSender::Master, RpcTarget::Others, int>;
  using RemoteOperations = RemoteOperationList<SpawnPlantOp, ReturnSeedOp>;

  static constexpr float kMarkerHeight = 1.5f;
  static constexpr float kMarkerHideSeconds = 0.3f;
  static constexpr float kPanelCloseSeconds = 0.5f;
  static constexpr const char* kNoNameText = "ZezuD";

  bool isZombiePlayer = false;
  float interactionDistance = 2.0f;
  Ref<Transform> player;
  Ref<GameObject> plantingPanel;
  Ref<Animator> plantingPanelAnimator;          ///< Bool "IsOpen".
  std::vector<Ref<Button>> plantButtons;        ///< One per plant kind; each has a child label for its seeds.
  std::vector<Ref<Text>> plantsCountTexts;
  std::vector<Ref<Animator>> iconAnimators;     ///< Bool "IsSelected".
  Ref<Button> selectThisPlantButton;
  Ref<Button> closeButton;
  std::vector<std::string> plantsNames;         ///< Each kind's shown name.
  std::string tableName;
  Ref<Text> plantsNamesText;
  Ref<GameObject> openMenuPlantButton;          ///< The marker.
  Ref<Animator> markerAnimator;                 ///< Bool "IsVisible".
  Ref<RectTransform> markerRectTransform;
  Ref<Canvas> parentCanvas;
  Ref<Camera> mainCamera;
  Ref<AudioSource> audioSource;
  int coinsReward = 10;
  std::string killNotification;

  std::vector<Ref<GameObject>> allPots;
  Ref<GameObject> currentPot;
  int selectedPlantIndex = -1;
  bool hasSelectedPlant = false;
  bool isMarkerVisible = false;
  bool isPcControls = false;
  int damageDealerID = -1;

  void Awake() override;
  void Start() override;
  void Update() override;

  void FindAllPots() override;
  void OnPlantButtonClicked(int plantIndex);
  void OnMarkerButtonClick();
  void ConfirmPlantSelection();
  void ClosePlantingUI();
  void OpenPlantingUI();
  void SelectPlant(int plantIndex);
  void PlantSelected(int plantIndex);
  void UpdateUI();
  void UpdatePlantsCountUI();
  void ResetSelection();
  void FindNearestPot();
  void UpdateMarkerPosition();
  void ShowMarker();
  void HideMarker();
  void PCControls();
  void LockCursor();
  void UnlockCursor();

  void RPC_SpawnPlant(int index, int potViewID, const NetworkMessageInfo& info);
  void RPC_ReturnSeed(int index);

  /// This copy belongs to the local player (alone, every hero does).
  bool isOwnHero() const { return ownHero_; }
  int plantKindCount() const;
  const std::string& potTag() const;

 private:
  PlantData* seeds() const;
  void WireButtons();
  void PlantHere(int plantIndex, GameObject& pot);
  /// Why the master cannot plant `index` into the pot of `potViewID`, or empty when it can.
  std::string RefusalFor(int index, int potViewID) const;
  void GiveSeedBack(int index, const NetworkMessageInfo& info);
  Routine DeactivateMarkerAfterAnimation();
  Routine ClosePanelAfterAnimation();
  NetworkView* view() const;

  bool ownHero_ = false;
  bool isPanelOpen_ = false;
  RoutineHandle markerHide_;
  RoutineHandle panelClose_;
};

}  // namespace hw
