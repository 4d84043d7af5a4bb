#pragma once
// Planting the garden, on a hero: the local player's own hero walks up to a
// garden point, holds the floating button until the bar fills, and the garden
// appears there. In a room the master creates it, once per match, only at a
// real garden point and only for the hero's own player.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "game/common/RemoteOperation.h"

namespace hw {

class Image;
class Button;
class RectTransform;
class Animator;
class Canvas;
class Camera;
class NetworkView;

class PlantAGarden : public RemoteReceiver {
 public:
  /// The planting hero's player asks the master for the garden.
  using MasterSpawnAndCleanupOp =
      RemoteOperation<"RPC_MasterSpawnAndCleanup", RemoteSender::Owner, RpcTarget::MasterClient, Vector3, Quaternion>;
  /// Buffered: later joiners deactivate the garden points too.
  using DestroyPointsOp = RemoteOperation<"DestroyPoints_RPC", RemoteSender::Master, RpcTarget::AllBuffered>;

  float interactionDistance = 3.0f;  ///< A garden point must be strictly nearer than this. [Limit: > 0]
  float fillSpeed = 0.5f;            ///< Progress per second while held (2 s to plant). [Limit: > 0]
  float decreaseSpeed = 0.2f;        ///< Progress lost per second while not held. [Limit: >= 0]
  float markerHeight = 1.5f;         ///< Height of the floating button above the point.
  /// Seconds a planter in a room waits for the master's garden before it may
  /// plant again: the request was refused, or lost with a master that left. [Limit: > 0]
  float gardenAnswerTime = 3.0f;
  std::string gardenPrefab;          ///< The garden template.
  Ref<Image> progressBar;            ///< Shows the progress 0..1.
  Ref<Button> interactButton;        ///< The press-and-hold button, also the floating marker.
  Ref<RectTransform> markerRectTransform;
  Ref<Animator> markerAnimator;      ///< Bool "IsVisible".
  Ref<Canvas> parentCanvas;
  Ref<Camera> mainCamera;

  Ref<GameObject> currentTarget;     ///< The chosen garden point, or none.
  float currentProgress = 0.0f;      ///< [Limit: 0..1]
  bool isInteracting = false;
  bool isDone = false;
  bool isMarkerVisible = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartInteraction();
  void EndInteraction();
  void RPC_MasterSpawnAndCleanup(Vector3 spawnPos, Quaternion spawnRot);
  void DestroyPoints_RPC();
  void DestroyPoints();

  /// This copy belongs to the local player (alone, every hero does).
  bool isOwnHero() const { return ownHero_; }

 private:
  void SetUpOwnHero();
  void WireButton();
  void ChooseTarget();
  void AdvanceProgress();
  void PlaceMarker();
  void CompletePlacement();
  void Finish();
  void WaitForTheGarden();
  void ShowMarker();
  void HideMarker();
  void SetButtonActive(bool on);
  void ShowProgress(bool on);
  bool MaySpawnGarden() const;
  NetworkView* view() const;

  bool ownHero_ = false;
  bool potsSpawned_ = false;
  float waitedForGarden_ = 0.0f;  ///< Since the request went to the master.

 public:
  /// Every operation above with its receiver: registered in Awake, checked by the tests.
  using RemoteOperations = RemoteReceivers<
                                           ReceivedBy<MasterSpawnAndCleanupOp, &PlantAGarden::RPC_MasterSpawnAndCleanup>,
                                           ReceivedBy<DestroyPointsOp, &PlantAGarden::DestroyPoints_RPC>>;
};

}  // namespace hw
