#pragma once
// Streams an object's pose from its owner to the other clients. The owner
// writes position, rotation and scale at the send rate; a remote copy moves
// towards the latest received pose at the speed that covers the gap in one
// send interval, so it glides instead of jumping, and it projects the received
// position forward by the message's age along the owner's last velocity.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class NetworkView;

class TransformView : public Component, public NetworkObservable {
 public:
  bool synchronizePosition = true;
  bool synchronizeRotation = true;
  bool synchronizeScale = false;
  /// Stream the pose relative to the parent rather than in world space.
  bool useLocal = true;
  /// A copy further than this from the received position jumps there. [Limit: > 0] metres
  float teleportDistance = 10.0f;
  /// Longest message age that is projected forward. [Limit: >= 0] seconds
  float maxExtrapolation = 0.25f;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo& info) override;

  /// The pose last received, for tests and debugging.
  Vector3 networkPosition() const { return networkPosition_; }

 private:
  void Write(NetworkStream& stream);
  void Read(NetworkStream& stream, const NetworkMessageInfo& info);
  Vector3 Position() const;
  Quaternion Rotation() const;
  void SetPose(Vector3 p, Quaternion q);
  float SendInterval() const;

  Ref<NetworkView> view_;
  Vector3 storedPosition_;
  Vector3 networkPosition_;
  Quaternion networkRotation_ = Quaternion::identity();
  float distance_ = 0.0f;  ///< Gap to close per send interval.
  float angle_ = 0.0f;
  bool firstTake_ = true;
};

}  // namespace hw
