#pragma once
// Streams one spine bend for heroes whose bone is posed by the animation
// rather than by the camera: the owner sends the bone's local x angle, the
// other clients pose their copy's bone with it after animation.
#include "engine/core/Component.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class Transform;

class SpineSync : public Component, public NetworkObservable {
 public:
  Ref<Transform> spineBone;
  float remoteSpineAngle = 0.0f;  ///< The last angle received, degrees.

  void LateUpdate() override;
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo& info) override;

 private:
  bool IsRemoteCopy() const;
};

}  // namespace hw
