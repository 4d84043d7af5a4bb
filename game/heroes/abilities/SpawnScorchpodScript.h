#pragma once
// The bomb bean thrower on a hero: its button (and its desktop key) throws a
// bean from the hand, spinning. The bean is a room object, so in a room the
// owner asks the master (RPC_SpawnRoomObject), which makes it and throws it.
// A bean is a heavy weapon: the thrower waits `cooldownDuration` between
// throws, shown on the button, and the master holds a client to it.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "game/common/RemoteOperation.h"
#include "game/heroes/abilities/AbilityButton.h"

namespace hw {

class Button;
class GameObject;
class Image;
class Text;
class Transform;

class SpawnScorchpodScript : public RemoteReceiver {
 public:
  using SpawnRoomObjectOp =
      RemoteOperation<"RPC_SpawnRoomObject", RemoteSender::Owner, RpcTarget::MasterClient, Vector3, Quaternion, Vector3>;
  using SyncScorchpodCountOp = RemoteOperation<"SyncScorchpodCount_RPC", RemoteSender::Master, RpcTarget::All, int, bool>;
  using RemoteOperations = RemoteOperationList<SpawnRoomObjectOp, SyncScorchpodCountOp>;

  std::string scorchpodPrefab;  ///< The bean template.
  Ref<Button> spawnButton;
  Ref<Transform> spawnPos;      ///< The hand.
  float forceMagnitude = 5.0f;
  float torqueMagnitude = 7.0f;
  int maxCount = 1;             ///< Beans held at once. [Limit: >= 1]
  float cooldownDuration = 6.0f;///< Seconds to regain one bean. [Limit: > 0]
  Ref<Text> countText;
  Ref<Image> cooldownImage;
  KeyCode desktopKey = KeyCode::Q;
  /// How far from the hero the master accepts a throw's start.
  float maxHandReach = 3.0f;

  void Throw();
  void RPC_SpawnRoomObject(Vector3 position, Quaternion rotation, Vector3 forwardDirection);
  void SyncScorchpodCount_RPC(int count, bool thrown);
  const AbilityButton& ui() const { return ui_; }

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  GameObject* MakeBean(Vector3 position, Quaternion rotation, Vector3 forward, bool asRoomObject);
  void RecordUse();
  AbilityButton ui_;
};

}  // namespace hw
