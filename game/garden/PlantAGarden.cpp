/*
 * Lets the local player's hero plant the garden by holding a button near a garden point. Each
 * frame Update picks the nearest point, fills or drains the progress and places the marker; a full
 * bar leads to CompletePlacement. Alone, the garden is made at once; in a room the request goes to
 * the master, which checks it, creates the garden and tells the clients to switch the points off.
 * Meanwhile isDone keeps Update waiting until a garden appears, which ends the component's work,
 * or the wait runs out and planting opens again.
 */
#include "game/garden/PlantAGarden.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "game/common/NetRole.h"
#include "game/common/PotSpawner.h"
#include "game/garden/GardenHealth.h"
#include "game/garden/GardenPoints.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/common/Presentation.h"
#include "game/garden/SpawnGarden.h"
#include "net/client/Player.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

constexpr float kMarkerHideTime = 0.3f;
/// How far a requested garden pose may be from the point the master knows.
constexpr float kPointMatchDistance = 0.5f;

}  // namespace

void PlantAGarden::Awake() {
  RemoteOperations::ReceiveAll(view(), this);
}

NetworkView* PlantAGarden::view() const { return GetComponent<NetworkView>(); }

void PlantAGarden::Start() {
  const NetworkView* v = view();
  // A hero without a network view counts as the local player's own, just as in a game played
  // alone.
  ownHero_ = RoleOf(world()) == NetRole::Alone || !v || v->IsMine();
  // The button and the bar are the scene's, shared by every copy of every
  // hero: only the local player's own hero may show or hide them.
  if (ownHero_) SetUpOwnHero();
}

void PlantAGarden::SetUpOwnHero() {
  SetButtonActive(false);
  SetFillAmount(progressBar.get(), 0.0f);
  if (interactButton) {
    // Only references still unset are looked up, so ones assigned beforehand are kept.
    if (!markerRectTransform) markerRectTransform = interactButton->gameObject()->GetComponent<RectTransform>();
    if (!markerAnimator) markerAnimator = interactButton->gameObject()->GetComponent<Animator>();
    if (!parentCanvas) parentCanvas = interactButton->gameObject()->GetComponentInParent<Canvas>(true);
  }
  if (!mainCamera) mainCamera = Camera::main(world());
  WireButton();
}

void PlantAGarden::WireButton() {
  if (!interactButton) return;
  GameObject* button = interactButton->gameObject();
  EventTrigger* trigger = button->GetComponent<EventTrigger>();
  if (!trigger) trigger = button->AddComponent<EventTrigger>();
  // Entries left by an earlier hero or an earlier call would otherwise stay on the shared button
  // beside the new ones.
  trigger->RemoveEntries(EventTriggerType::PointerDown);
  trigger->RemoveEntries(EventTriggerType::PointerUp);
  // The button lives in the scene's interface and may outlive this hero.
  Ref<PlantAGarden> self(this);
  trigger->AddListener(EventTriggerType::PointerDown, [self](PointerEventData&) {
    if (self) self->StartInteraction();
  });
  trigger->AddListener(EventTriggerType::PointerUp, [self](PointerEventData&) {
    if (self) self->EndInteraction();
  });
}

void PlantAGarden::OnDestroy() {
  // The button is not this hero's child to take along, so it is hidden here or it would stay on
  // screen with nobody to answer it.
  if (ownHero_) SetButtonActive(false);
}

void PlantAGarden::StartInteraction() { isInteracting = true; }

void PlantAGarden::EndInteraction() { isInteracting = false; }

// ---------------------------------------------------------------- each frame

void PlantAGarden::Update() {
  if (!ownHero_) return;
  if (isDone) {
    WaitForTheGarden();
    return;
  }
  ChooseTarget();
  AdvanceProgress();
  if (!isDone) PlaceMarker();
}

void PlantAGarden::ChooseTarget() {
  GameObject* nearest = NearestGardenPoint(world(), transform()->position(), interactionDistance);
  // Progress belongs to one point: stepping into reach of another, or out of reach, drops it and
  // the hold, so the player must press again.
  if (nearest != currentTarget.get()) {
    currentTarget = nearest;
    currentProgress = 0.0f;
    isInteracting = false;
  }
  if (currentTarget) ShowMarker();
  else HideMarker();
}

void PlantAGarden::AdvanceProgress() {
  const float dt = world().time().deltaTime;
  if (isInteracting && currentTarget) {
    // Progress runs from 0 to 1 at fillSpeed per second: at 0.5 and a frame of 0.02 s each frame
    // adds 0.01, so a full hold takes about two seconds.
    currentProgress += fillSpeed * dt;
    if (currentProgress >= 1.0f) {
      currentProgress = 1.0f;
      SetFillAmount(progressBar.get(), currentProgress);
      CompletePlacement();
      return;
    }
  } else {
    // Letting go drains the bar gradually instead of clearing it, and the floor of zero keeps a
    // long pause from building up a debt.
    currentProgress = std::max(0.0f, currentProgress - decreaseSpeed * dt);
  }
  SetFillAmount(progressBar.get(), currentProgress);
}

void PlantAGarden::PlaceMarker() {
  if (!currentTarget || !markerRectTransform || !mainCamera) return;
  const Vector3 above = currentTarget->transform()->position() + Vector3::up() * markerHeight;
  const Vector3 screen = mainCamera->WorldToScreenPoint(above);
  RectTransform* canvasRect = parentCanvas ? parentCanvas->GetComponent<RectTransform>() : nullptr;
  if (!canvasRect) return;
  // An overlay canvas is drawn straight in screen space, so the conversion gets no camera; other
  // modes use the main one.
  const Camera* canvasCamera = parentCanvas->renderMode == RenderMode::ScreenSpaceOverlay ? nullptr : mainCamera.get();
  Vector2 local;
  if (RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {screen.x, screen.y}, canvasCamera, local)) {
    markerRectTransform->anchoredPosition = local;
    Vector3 p = markerRectTransform->transform()->localPosition();
    // The anchored position sets only x and y; zeroing z keeps the marker in the canvas plane.
    markerRectTransform->transform()->SetLocalPosition({p.x, p.y, 0.0f});
  }
}

// ---------------------------------------------------------------- planting

void PlantAGarden::CompletePlacement() {
  isDone = true;
  // Planting can be completed again after an unanswered request, but this hero asks for the pots
  // only the first time.
  if (!potsSpawned_) {
    potsSpawned_ = true;
    if (PotSpawner* pots = world().FindObjectOfType<PotSpawner>(true)) pots->SpawnPots2Void();
  }
  // Needs a current target, which AdvanceProgress has checked before calling. The pose is copied
  // because it is both used locally and sent.
  const Vector3 pos = currentTarget->transform()->position();
  const Quaternion rot = currentTarget->transform()->rotation();
  MasterSpawnAndCleanupOp::RunOrSend(
      world(), view(),
      [&] {
        if (!world().Instantiate(gardenPrefab, pos, rot)) {
          log().Error("PlantAGarden: garden template \"" + gardenPrefab + "\" could not be created");
        }
        DestroyPoints();
      },
      pos, rot);
  if (RoleOf(world()) == NetRole::Alone) {
    Finish();
    return;
  }
  // In a room the garden is the master's answer, which may never come.
  waitedForGarden_ = 0.0f;
  HideMarker();
  currentProgress = 0.0f;
  isInteracting = false;
  SetFillAmount(progressBar.get(), 0.0f);
}

void PlantAGarden::WaitForTheGarden() {
  // Inactive gardens count too, and so does one planted by another player: whichever garden
  // exists, there is nothing left to plant.
  if (world().FindObjectOfType<SpawnGarden>(true)) {
    Finish();
    return;
  }
  waitedForGarden_ += world().time().deltaTime;
  if (waitedForGarden_ < gardenAnswerTime) return;
  log().Warning("PlantAGarden: no garden came from the master; the garden may be planted again");
  isDone = false;
  // Forgetting the target makes ChooseTarget treat the same point as new, which also clears a
  // press made during the wait.
  currentTarget = nullptr;
}

void PlantAGarden::Finish() {
  HideMarker();
  currentProgress = 0.0f;
  SetFillAmount(progressBar.get(), 0.0f);
  ShowProgress(false);
  SetEnabled(false);
}

bool PlantAGarden::MaySpawnGarden() const {
  if (RoleOf(world()) != NetRole::Master || !view()) return false;
  // One garden a match: a second planting, a later joiner's included, is
  // refused even once the first planter has gone.
  if (world().FindObjectOfType<SpawnGarden>(true)) {
    log().Warning("RPC_MasterSpawnAndCleanup refused: the garden is planted already");
    return false;
  }
  return true;
}

// Runs the request on the master in a fixed order: check, match a point, claim the room state,
// create the garden, switch the points off. A refusal or a failed creation returns before the last
// step, so the points stay available for another try.
void PlantAGarden::RPC_MasterSpawnAndCleanup(Vector3 spawnPos, Quaternion /*spawnRot*/) {
  if (!MaySpawnGarden()) return;
  // The master's own point, not the pose as sent: a garden goes only where a
  // garden point stands.
  GameObject* point = NearestGardenPoint(world(), spawnPos, kPointMatchDistance);
  // A request 0.3 from a point is accepted and the garden stands on the point itself; one 0.5 or
  // more away is refused. Points already switched off are not matched.
  if (!point) {
    log().Warning("RPC_MasterSpawnAndCleanup refused: no garden point at the requested place");
    return;
  }
  Transform* at = point->transform();
  // Sent before the garden, so every client has the master's (empty) garden
  // state by the time the garden arrives.
  if (Room* room = world().Local<RelayClient>().CurrentRoom()) {
    GardenHealth::ClaimRoomState(*room);
    ShambletZombieSpawn::ClaimRoomState(*room);
  }
  if (!world().Local<RelayClient>().InstantiateRoomObject(gardenPrefab, at->position(), at->rotation())) {
    log().Error("PlantAGarden: garden template \"" + gardenPrefab + "\" could not be created");
    return;
  }
  DestroyPointsOp::Send(view());
}

void PlantAGarden::DestroyPoints_RPC() {
  DestroyPoints();
}

void PlantAGarden::DestroyPoints() { DeactivateGardenPoints(world()); }

// ---------------------------------------------------------------- marker

void PlantAGarden::ShowMarker() {
  // ChooseTarget calls this every frame while a point is near, so the button and animator are
  // touched only on a change.
  if (isMarkerVisible) return;
  isMarkerVisible = true;
  SetButtonActive(true);
  SetAnimatorBool(markerAnimator.get(), "IsVisible", true);
}

void PlantAGarden::HideMarker() {
  if (!isMarkerVisible) return;
  isMarkerVisible = false;
  // Without an animator there is no hiding animation to wait for, so the button goes at once.
  if (!markerAnimator) {
    SetButtonActive(false);
    return;
  }
  SetAnimatorBool(markerAnimator.get(), "IsVisible", false);
  Invoke([this] {
    // The marker may have been shown again during the delay; this check then leaves the button on.
    if (!isMarkerVisible) SetButtonActive(false);
  }, kMarkerHideTime);
}

void PlantAGarden::SetButtonActive(bool on) {
  if (interactButton) interactButton->gameObject()->SetActive(on);
}

void PlantAGarden::ShowProgress(bool on) {
  if (progressBar) progressBar->gameObject()->SetActive(on);
}

}  // namespace hw
