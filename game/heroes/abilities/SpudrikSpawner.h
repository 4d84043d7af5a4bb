#pragma once
// The mine thrower on a hero: its button (and, at the desktop controls, its
// key) throws a mine in an arc to a spot a little ahead, if the ground there
// is level enough and clear; charges come back one by one.
//
// In a room the owner asks with SpawnSpudrik_RPC; the master checks the
// request against its own count of that hero's charges (a client cannot
// throw more than its charges allow), creates the mine as a room object and
// starts its flight everywhere, then tells every client the charges left.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/heroes/abilities/AbilityButton.h"

namespace hw {

class Animator;
class AudioClip;
class AudioSource;
class Button;
class Camera;
class Image;
class Text;
class Transform;

class SpudrikSpawner : public RemoteReceiver {
 public:
  using SpawnSpudrikOp = RemoteOperation<"SpawnSpudrik_RPC", RemoteSender::Owner, RpcTarget::All, int, Vector3, Quaternion>;
  using AnimateFlightOp = RemoteOperation<"AnimateFlight_RPC", RemoteSender::Master, RpcTarget::All, int, Vector3, Quaternion>;
  using SyncSpudrikCountOp = RemoteOperation<"SyncSpudrikCount_RPC", RemoteSender::Master, RpcTarget::All, int, bool>;
  using RemoteOperations = RemoteOperationList<SpawnSpudrikOp, AnimateFlightOp, SyncSpudrikCountOp>;

  // ---- Links ----
  Ref<Button> spawnButton;
  std::vector<std::string> spudrikPrefab;  ///< Mine templates; `indexForSpawn` picks one.
  int indexForSpawn = 0;
  Ref<Camera> playerCamera;                ///< Heading used for placement.
  Ref<Transform> spawnPos;                 ///< The throwing hand.
  Ref<Text> spudrikCountText;
  Ref<Image> cooldownImage;
  Ref<AudioSource> audioSource;
  const AudioClip* deployAudioBulwix = nullptr;
  Ref<Animator> animator;                  ///< Trigger "SpawnObj".

  // ---- Tunables ----
  int maxSpudrikCount = 3;                 ///< [Limit: >= 1]
  int currentSpudrikCount = 0;
  float cooldownDuration = 5.0f;           ///< [Limit: > 0]
  float cooldownTimer = 0.0f;
  float flightDuration = 0.8f;             ///< [Limit: > 0]
  float arcHeight = 1.2f;
  float spawnDistanceForward = 2.0f;
  float maxSlopeAngle = 45.0f;             ///< Degrees.
  unsigned groundLayerMask = 1u;
  unsigned obstacleLayerMask = 0u;
  Vector3 boxHalfExtents{0.3f, 0.3f, 0.3f};
  KeyCode desktopKey = KeyCode::Q;
  /// How far the master lets a requested landing spot lie from the hero.
  float maxLandingReach = 6.0f;

  struct Landing {
    Vector3 position;
    Quaternion rotation;
  };
  /// The placement check: the landing spot ahead of the hero, or nothing over
  /// a gap, on ground steeper than `maxSlopeAngle`, or with an obstacle in the way.
  std::optional<Landing> FindLanding() const;

  void TrySpawnSpudrik();
  void SpawnSpudrik_RPC(int index, Vector3 targetPosition, Quaternion targetRotation);
  void AnimateFlight_RPC(int viewID, Vector3 targetPosition, Quaternion targetRotation);
  /// The master's count of this hero's charges after a request, and whether the mine was thrown.
  void SyncSpudrikCount_RPC(int count, bool thrown);

  const AbilityButton& ui() const { return ui_; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  void SpawnLocally(const Landing& at);
  bool MasterAccepts(int index, Vector3 targetPosition);
  GameObject* CreateMine(int index, bool asRoomObject);
  void PlayThrow();
  void CatchUpMasterCopy();
  void RecordUse();

  AbilityButton ui_;
};

}  // namespace hw
