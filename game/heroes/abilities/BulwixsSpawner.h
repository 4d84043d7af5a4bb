#pragma once
// The wall placer on a hero: its button (and its desktop key) drops a wall
// plant a few steps ahead of the camera, which falls until it meets the ground.
//
// In a room the owner asks the master with SpawnWall_RPC. The master checks
// the request against its copy's count of that hero's walls (the owner's
// counter alone cannot stop a client), creates the wall as a room object and
// tells every client the count left (SyncBulwixsCount_RPC), so the owner's
// counter goes down as well.
#include <string>

#include "engine/core/Component.h"
#include "game/common/RemoteOperation.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Vector3.h"
#include "game/heroes/abilities/AbilityButton.h"

namespace hw {

class AudioClip;
class AudioSource;
class Button;
class Camera;
class GameObject;
class Text;
class Transform;

class BulwixsSpawner : public RemoteReceiver {
 public:
  using SpawnWallOp = RemoteOperation<"SpawnWall_RPC", RemoteSender::Owner, RpcTarget::MasterClient>;
  using SyncBulwixsCountOp = RemoteOperation<"SyncBulwixsCount_RPC", RemoteSender::Master, RpcTarget::All, int>;
  using RemoteOperations = RemoteOperationList<SpawnWallOp, SyncBulwixsCountOp>;

  Ref<Button> spawnButton;
  std::string bulwixPrefab;     ///< The wall template.
  float fallSpeed = 2.0f;       ///< [Limit: >= 0]
  Ref<Camera> camera;
  Ref<Transform> spawnPos;      ///< Height and heading of a new wall.
  int bulwixsCount = 0;         ///< Walls left to place.
  Ref<Text> bulwixsCountText;
  Ref<AudioSource> audioSource;
  const AudioClip* deployAudioBulwix = nullptr;
  KeyCode desktopKey = KeyCode::E;
  std::string abilityName = "wall";  ///< What the match trace calls a placement (a healing flower places "flower").

  static constexpr float kSpawnAhead = 3.5f;

  /// Where a wall placed now appears: ahead of the camera at the hand's height.
  Vector3 SpawnPosition() const;
  void SpawnBulwixs();
  void SpawnWall_RPC();
  void SyncBulwixsCount_RPC(int count);
  /// Makes `wall` fall at `fallSpeed` until it stands on the ground.
  void StartDrop(GameObject& wall);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  GameObject* CreateWall(bool asRoomObject);
  void AfterPlacing();
  void RecordUse();

  AbilityButton ui_;
};

}  // namespace hw
