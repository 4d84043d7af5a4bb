/*
 * Lets a hero plant seeds in pots. Each frame the owner's copy looks for the nearest pot in reach,
 * keeps a marker over it and, on a click or key, opens a panel to pick a kind; confirming spends a
 * seed from PlantData. A lone game plants at once, while in a room the master's copy of the hero
 * checks the request, then swaps the pot for a plant or sends the seed back. The marker, the panel
 * and the confirmation all depend on currentPot. Start must run before Update, since it settles
 * ownership, the dealer id and the pot list.
 */
#include "game/plants/PlantSystem.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/Text.h"
#include "game/accounts/PlantData.h"
#include "game/common/IsMinePottedPlantReward.h"
#include "game/common/Presentation.h"
#include "game/common/RewardEvents.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/plants/PlantBehaviour.h"
#include "game/plants/PlantingRecord.h"
#include "game/plants/PotAnimationScript.h"
#include "game/plants/SpawnPots.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

namespace {
constexpr const char* kPlantPotTag = "Pot";
constexpr const char* kZombiePotTag = "ZombiePot";

// The index of the spawn point at the pot's position, or -1 when the scene has no SpawnPots.
int PotIndexOf(World& w, const GameObject& pot) {
  const SpawnPots* spawner = w.FindObjectOfType<SpawnPots>(true);
  return spawner ? spawner->PointIndexAt(pot.transform()->position()) : -1;
}
}  // namespace

// The receivers are registered on every copy of the hero, not just the owner's, because the master
// handles a spawn request on its own copy of another player's hero.
void PlantSystem::Awake() {
  NetworkView* v = view();
  SpawnPlantOp::Receive<&PlantSystem::RPC_SpawnPlant>(v, this);
  ReturnSeedOp::Receive<&PlantSystem::RPC_ReturnSeed>(v, this);
}

NetworkView* PlantSystem::view() const { return GetComponentInParent<NetworkView>(true); }
PlantData* PlantSystem::seeds() const { return PlantData::Instance(world()); }
// Zero when there is no PlantData, so a loop bounded by this count never touches a null seeds()
// pointer. UpdateUI, UpdatePlantsCountUI and OpenPlantingUI rely on that.
int PlantSystem::plantKindCount() const {
  const PlantData* d = seeds();
  return d ? static_cast<int>(d->plantCounts.size()) : 0;
}
const std::string& PlantSystem::potTag() const {
  // Static strings let the function return a reference that stays valid after the call.
  static const std::string plant = kPlantPotTag, zombie = kZombiePotTag;
  return isZombiePlayer ? zombie : plant;
}

void PlantSystem::Start() {
  const NetworkView* v = view();
  const bool inRoom = !IsAlone(world()) && v && v->ViewID();
  // Outside a room, or without a view id, the hero counts as the player's own and deals under
  // kNoDamageDealer.
  ownHero_ = !inRoom || v->IsMine();
  damageDealerID = inRoom ? v->ViewID() : kNoDamageDealer;
  if (!player) player = transform();
  // Copies of other players' heroes stop here and Update skips them too. The dealer id is set
  // above this return because those copies still need it when a remote call arrives.
  if (!ownHero_) return;
  isPcControls = IsPCControls::ReadFrom(world());
  UpdateUI();
  UpdatePlantsCountUI();
  SetObjectActive(plantingPanel.get(), false);
  WireButtons();
  if (openMenuPlantButton) {
    // References left empty in the content are taken from the marker button itself, before it is
    // switched off.
    if (!markerRectTransform) markerRectTransform = openMenuPlantButton->GetComponent<RectTransform>();
    if (!markerAnimator) markerAnimator = openMenuPlantButton->GetComponent<Animator>();
    if (!parentCanvas) parentCanvas = openMenuPlantButton->GetComponentInParent<Canvas>(true);
    openMenuPlantButton->SetActive(false);
  }
  if (!mainCamera) mainCamera = Camera::main(world());
  if (PlantData* d = seeds()) d->LoadFromCloud();
  FindAllPots();
}

void PlantSystem::WireButtons() {
  // The panel lives in the scene's interface and may outlive this hero.
  Ref<PlantSystem> self(this);
  if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->ClosePlantingUI(); });
  if (selectThisPlantButton) selectThisPlantButton->onClick.AddListener([self] { if (self) self->ConfirmPlantSelection(); });
  for (size_t i = 0; i < plantButtons.size(); ++i) {
    // The index is captured by value, as the loop variable is gone by the time a click arrives.
    if (plantButtons[i]) plantButtons[i]->onClick.AddListener([self, i] { if (self) self->OnPlantButtonClicked(static_cast<int>(i)); });
  }
  if (openMenuPlantButton) {
    if (auto* marker = openMenuPlantButton->GetComponent<Button>()) marker->onClick.AddListener([self] { if (self) self->OnMarkerButtonClick(); });
  }
}

void PlantSystem::FindAllPots() {
  // The list is not cleared: a pot found again is listed again, which is harmless.
  for (GameObject* pot : world().FindGameObjectsWithTag(potTag())) {
    allPots.push_back(pot);
    // A pot without any collider gets a trigger box, which does not block movement.
    if (!pot->GetComponent<Collider>()) pot->AddComponent<BoxCollider>()->isTrigger = true;
  }
}

// ---------------------------------------------------------------- each frame

void PlantSystem::Update() {
  if (!ownHero_) return;
  // The key is read before the search below, so E acts on the pot found in the previous frame.
  if (isPcControls && world().input().GetKeyDown(KeyCode::E)) OpenPlantingUI();
  FindNearestPot();
  UpdateMarkerPosition();
  if (currentPot) {
    ShowMarker();
  } else {
    HideMarker();
    // This runs every frame while no pot is in reach, so closing must be harmless when repeated.
    ClosePlantingUI();
    ResetSelection();
  }
}

void PlantSystem::FindNearestPot() {
  currentPot.reset();
  if (!player) return;
  const Vector3 from = player->position();
  // The best distance starts at the reach and only a strictly smaller one replaces it. With a
  // reach of 3, pots at 3.0, 2.5 and 1.8 leave the last one chosen; the first is never accepted.
  // On a tie the pot listed earlier stays.
  float best = interactionDistance;
  for (const Ref<GameObject>& pot : allPots) {
    // Entries outlive their pots, so both vanished pots and those already marked for destruction
    // are passed over.
    if (!pot || pot->IsDestroyRequested()) continue;
    const float d = Vector3::Distance(from, pot->transform()->position());
    if (d < best) {
      best = d;
      currentPot = pot;
    }
  }
}

void PlantSystem::UpdateMarkerPosition() {
  if (!currentPot || !markerRectTransform || !mainCamera || !parentCanvas) return;
  // The marker's point is projected to the screen first and then into the canvas's own space,
  // since the button's local position is measured there.
  const Vector3 screen = mainCamera->WorldToScreenPoint(currentPot->transform()->position() + Vector3::up() * kMarkerHeight);
  auto* canvasRect = parentCanvas->GetComponent<RectTransform>();
  if (!canvasRect) return;
  // An overlay canvas is drawn straight onto the screen, so its conversion takes no camera.
  const Camera* canvasCamera = parentCanvas->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : mainCamera.get();
  Vector2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {screen.x, screen.y}, canvasCamera, local)) return;
  markerRectTransform->transform()->SetLocalPosition({local.x, local.y, 0.0f});
}

void PlantSystem::ShowMarker() {
  if (!openMenuPlantButton || isMarkerVisible) return;
  if (markerHide_) StopCoroutine(markerHide_);
  openMenuPlantButton->SetActive(true);
  isMarkerVisible = true;
  SetAnimatorBool(markerAnimator, "IsVisible", true);
}

void PlantSystem::HideMarker() {
  if (!openMenuPlantButton || !isMarkerVisible) return;
  if (markerAnimator) {
    markerAnimator->SetBool("IsVisible", false);
    // isMarkerVisible stays true until the animation has ended, so Update calls this again on
    // every frame in between; the running check keeps those calls from stacking up coroutines.
    if (!markerHide_ || !IsCoroutineRunning(markerHide_)) markerHide_ = StartCoroutine(DeactivateMarkerAfterAnimation());
    return;
  }
  // Without an animator there is nothing to wait for, and the button goes off at once.
  openMenuPlantButton->SetActive(false);
  isMarkerVisible = false;
}

Routine PlantSystem::DeactivateMarkerAfterAnimation() {
  co_await WaitForSeconds(kMarkerHideSeconds);
  if (openMenuPlantButton) openMenuPlantButton->SetActive(false);
  isMarkerVisible = false;
}

// ---------------------------------------------------------------- the panel

void PlantSystem::OnMarkerButtonClick() { OpenPlantingUI(); }

void PlantSystem::OpenPlantingUI() {
  if (isPcControls) UnlockCursor();
  if (!currentPot) return;
  // A close still waiting for its animation would switch the reopened panel off moments later.
  if (panelClose_) StopCoroutine(panelClose_);
  SetObjectActive(plantingPanel.get(), true);
  SetAnimatorBool(plantingPanelAnimator, "IsOpen", true);
  isPanelOpen_ = true;
  ResetSelection();
  const PlantData* d = seeds();
  for (size_t i = 0; i < plantButtons.size(); ++i) {
    if (!plantButtons[i]) continue;
    // Buttons beyond the known kinds are hidden: with 8 buttons and 6 kinds, numbers 6 and 7
    // disappear. The same test guards the count read below, where d may be null.
    const bool isKind = static_cast<int>(i) < plantKindCount();
    plantButtons[i]->gameObject()->SetActive(isKind);
    if (isKind) SetLabel(plantButtons[i]->GetComponentInChildren<Text>(true), std::to_string(d->plantCounts[i]));
  }
  // The first kind starts selected, so the player can confirm without clicking an icon.
  // SelectPlant also refreshes which buttons can be pressed.
  SelectPlant(0);
}

void PlantSystem::ClosePlantingUI() {
  SetAnimatorBool(plantingPanelAnimator, "IsOpen", false);
  // Repeated calls neither start a second close while one is waiting nor start any once the panel
  // is inactive.
  if (plantingPanel && plantingPanel->activeSelf() && (!panelClose_ || !IsCoroutineRunning(panelClose_))) {
    panelClose_ = StartCoroutine(ClosePanelAfterAnimation());
  }
  ResetSelection();
  // Closing the panel gives the look its cursor back; a frame without a pot
  // and without an open panel leaves the cursor alone, or the cursor that the
  // player freed (Escape, another screen's buttons) was taken again every frame.
  if (isPcControls && isPanelOpen_) LockCursor();
  isPanelOpen_ = false;
}

Routine PlantSystem::ClosePanelAfterAnimation() {
  co_await WaitForSeconds(kPanelCloseSeconds);
  SetObjectActive(plantingPanel.get(), false);
}

void PlantSystem::UpdateUI() {
  const PlantData* d = seeds();
  // Bounded by both the buttons and the kinds, as the two lists may differ in length. A kind with
  // no seeds left keeps its button but cannot be pressed.
  for (int i = 0; i < static_cast<int>(plantButtons.size()) && i < plantKindCount(); ++i) {
    if (plantButtons[i]) plantButtons[i]->interactable = d->plantCounts[i] > 0;
  }
}

void PlantSystem::UpdatePlantsCountUI() {
  const PlantData* d = seeds();
  for (int i = 0; i < plantKindCount() && i < static_cast<int>(plantsCountTexts.size()); ++i) {
    SetLabel(plantsCountTexts[i].get(), std::to_string(d->plantCounts[i]));
  }
}

void PlantSystem::OnPlantButtonClicked(int plantIndex) {
  if (plantIndex >= 0 && plantIndex < plantKindCount()) SelectPlant(plantIndex);
}

void PlantSystem::SelectPlant(int plantIndex) {
  UpdateUI();
  // The reset must come before the new index is stored, because it uses the old one to switch off
  // the previously selected icon. It also disables the confirm button, which is enabled again
  // below.
  ResetSelection();
  selectedPlantIndex = plantIndex;
  hasSelectedPlant = true;
  if (plantIndex >= 0 && plantIndex < static_cast<int>(iconAnimators.size())) SetAnimatorBool(iconAnimators[plantIndex], "IsSelected", true);
  if (selectThisPlantButton) selectThisPlantButton->interactable = true;
  // The shown names are the content's own texts; there is no string table to look them up in.
  if (plantsNamesText && plantIndex >= 0 && plantIndex < static_cast<int>(plantsNames.size())) {
    SetLabel(plantsNamesText.get(), plantsNames[plantIndex]);
  }
}

void PlantSystem::ResetSelection() {
  // The icon is switched off while the index still names it; -1 afterwards means no selection.
  if (selectedPlantIndex >= 0 && selectedPlantIndex < static_cast<int>(iconAnimators.size())) {
    SetAnimatorBool(iconAnimators[selectedPlantIndex], "IsSelected", false);
  }
  selectedPlantIndex = -1;
  hasSelectedPlant = false;
  if (selectThisPlantButton) selectThisPlantButton->interactable = false;
  SetLabel(plantsNamesText.get(), kNoNameText);
}

void PlantSystem::ConfirmPlantSelection() {
  // The pot may have gone out of reach since the kind was picked, and PlantSelected uses
  // currentPot without checking it.
  if (!hasSelectedPlant || selectedPlantIndex == -1 || !currentPot) return;
  PlantSelected(selectedPlantIndex);
  // The quest of growing plants hears every confirmed attempt; it has no listener in this build.
}

void PlantSystem::PCControls() {
  if (world().input().GetKeyDown(KeyCode::E)) OpenPlantingUI();
}
void PlantSystem::LockCursor() {
  world().input().cursorLockState = CursorLockMode::Locked;
  world().input().cursorVisible = false;
}
void PlantSystem::UnlockCursor() {
  world().input().cursorLockState = CursorLockMode::None;
  world().input().cursorVisible = true;
}

// ---------------------------------------------------------------- planting

void PlantSystem::PlantSelected(int plantIndex) {
  // Spends the seed locally first, then either plants here or asks the master. In a room the
  // outcome is not known when this returns: a refusal comes back later through RPC_ReturnSeed,
  // which adds the seed again.
  PlantData* d = seeds();
  if (!d || plantIndex < 0 || plantIndex >= plantKindCount()) return;
  UpdateUI();
  if (d->plantCounts[plantIndex] <= 0) {
    log().Info("Недостаточно ресурсов!");
    ResetSelection();
    d->SaveToCloud();
    return;
  }
  d->plantCounts[plantIndex] -= 1;
  world().Local<MatchTrace>().Record("seed_spent", {{"kind", plantIndex}, {"left", d->plantCounts[plantIndex]}});
  NetworkView* v = view();
  // Kept as a plain pointer because currentPot is reset below, while the pot is still needed for
  // planting and for finding its list entry.
  GameObject* pot = currentPot.get();
  if (!IsAlone(world()) && v && v->ViewID()) {
    // The pot travels as its view id, since a pointer means nothing on another client; a pot
    // without a view is sent as 0.
    NetworkView* potView = pot->GetComponent<NetworkView>();
    SpawnPlantOp::Send(v, plantIndex, potView ? potView->ViewID() : 0);
  } else {
    log().Info("spawnSound");
    PlayAudio(audioSource.get());
    PlantHere(plantIndex, *pot);
    log().Info("DestroyPot");
  }
  // The entry goes now rather than when the pot is destroyed, which in a room waits for the
  // master.
  for (auto it = allPots.begin(); it != allPots.end(); ++it) {
    if (it->get() == pot) {
      allPots.erase(it);
      break;
    }
  }
  currentPot.reset();
  RewardEvents& rewards = world().Local<RewardEvents>();
  if (!rewards.OnGrowAPlant.empty()) {
    coinsReward = kPlantingCoins;
    killNotification = isZombiePlayer ? "Spawn Zombie" : "Grow A Plant";
    rewards.OnGrowAPlant.Invoke(coinsReward, killNotification, damageDealerID);
    log().Info("найден ивент!");
  } else {
    log().Info("не найден ивент");
  }
  UpdatePlantsCountUI();
  ResetSelection();
  ClosePlantingUI();
  // Saving comes last, so the stored counts already include the spent seed.
  d->SaveToCloud();
}

// Creates the plant where the pot stands and removes the pot. It runs in a lone game or on the
// master, and takes the planter from damageDealerID, which must therefore be right before the
// call.
void PlantSystem::PlantHere(int plantIndex, GameObject& pot) {
  const PlantData* d = seeds();
  // One arm is a temporary, so the expression yields a copy, and the const reference keeps that
  // copy alive to the end of the function.
  const std::string& templateName = d->plantPrefabs.size() > static_cast<size_t>(plantIndex) ? d->plantPrefabs[plantIndex] : std::string();
  const Vector3 at = pot.transform()->position();
  const Quaternion rotation = pot.transform()->rotation();
  const PlantingInfo info{plantIndex, PotIndexOf(world(), pot), damageDealerID};
  GameObject* plant = nullptr;
  const bool alone = IsAlone(world());
  if (alone) {
    plant = world().HasTemplate(templateName) ? world().Instantiate(templateName, at, rotation) : nullptr;
  } else {
    // A room object does not leave with the player who made it. The planting data travels with it,
    // so PlantHealth::Start can announce the planting on each copy.
    plant = world().Local<RelayClient>().InstantiateRoomObject(templateName, at, rotation, 0, PlantingData(info));
  }
  if (plant) {
    if (auto* owner = plant->GetComponent<IsMinePottedPlantReward>()) {
      // PlantHealth::DieOffline pays no kill reward on a copy whose linked reward component has
      // isMyNPC set.
      owner->isMyNPC = true;
      owner->idDealer = damageDealerID;
    }
    if (auto* behaviour = plant->GetComponent<PlantBehaviour>()) behaviour->PlayPotSound();
    // In a room every copy announces itself from the data it arrived with.
    if (alone) AnnouncePlanting(*plant, info, isZombiePlayer ? "Spawn Zombie" : "Grow A Plant");
  }
  if (auto* anim = pot.GetComponent<PotAnimationScript>()) anim->PotAnim();
  if (alone) world().Destroy(&pot);
  else world().Local<RelayClient>().Destroy(&pot);
}

// Returns the reason a request cannot be carried out, or an empty string when it can. The index is
// checked before it is used to read a template name.
std::string PlantSystem::RefusalFor(int index, int potViewID) const {
  const PlantData* d = seeds();
  if (!d || index < 0 || index >= static_cast<int>(d->plantPrefabs.size())) return "no such plant kind";
  if (!world().HasTemplate(d->plantPrefabs[index])) return "the plant kind has no template";
  const NetworkView* potView = world().Local<RelayClient>().GetView(potViewID);
  // Two players may ask for the same pot. The first request marks it for destruction, so the
  // second is refused here even if the pot has not yet disappeared.
  if (!potView || potView->IsDestroyRequested() || potView->gameObject()->IsDestroyRequested()) return "the pot is gone";
  // PlantHere destroys whatever object it is given, so the view must carry this hero's kind of pot
  // tag: a zombie player's request for a plain Pot is refused.
  if (!potView->gameObject()->CompareTag(potTag())) return "that view is not a pot";
  return "";
}

void PlantSystem::RPC_SpawnPlant(int index, int potViewID, const NetworkMessageInfo& info) {
  if (!IsMaster(world())) return;
  const std::string refusal = RefusalFor(index, potViewID);
  if (!refusal.empty()) {
    log().Warning("RPC_SpawnPlant refused: " + refusal);
    // The planter paid before asking, so each refusal has to be answered with a refund.
    GiveSeedBack(index, info);
    return;
  }
  // The planting hero's view id is the same on every copy of the hero.
  GameObject& pot = *world().Local<RelayClient>().GetView(potViewID)->gameObject();
  const int planter = damageDealerID;
  // PlantHere reads the planter from this member, so the hero's view id stands in it for the call
  // and the former value is put back afterwards.
  damageDealerID = view() ? view()->ViewID() : planter;
  PlantHere(index, pot);
  damageDealerID = planter;
  PlayAudio(audioSource.get());
}

void PlantSystem::GiveSeedBack(int index, const NetworkMessageInfo& info) {
  // When the master is itself the planter, the refund is a direct call instead of a message.
  if (info.Sender && info.Sender->IsLocal()) RPC_ReturnSeed(index);
  else ReturnSeedOp::Send(view(), index);
}

void PlantSystem::RPC_ReturnSeed(int index) {
  // Only the planter's own copy of the hero holds the seed that was spent.
  const NetworkView* v = view();
  // Without this test, another client's copy of the hero would add the seed to that client's own
  // PlantData.
  if (v && !v->IsMine()) return;
  PlantData* d = seeds();
  if (!d || index < 0 || index >= static_cast<int>(d->plantCounts.size())) return;
  d->plantCounts[index] += 1;
  // A refund is traced under the same name as a spend, told apart by the count: going from 3 to 2
  // records 2, and the refund records 3.
  world().Local<MatchTrace>().Record("seed_spent", {{"kind", index}, {"left", d->plantCounts[index]}});
  UpdateUI();
  UpdatePlantsCountUI();
  d->SaveToCloud();
}

}  // namespace hw
