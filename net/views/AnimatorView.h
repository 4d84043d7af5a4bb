#pragma once
// Streams chosen parameters of an object's Animator from its owner to the
// other clients, so remote copies play the same states. Floats, ints and bools
// travel as their values; a trigger travels as "fired since the last update",
// collected every frame before the animator can use it up, and is fired again
// on the copies.
#include <set>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "net/client/RelayCallbacks.h"

namespace hw {

class NetworkView;

class AnimatorView : public Component, public NetworkObservable {
 public:
  /// Names of the parameters streamed, in stream order; names the controller
  /// does not know are skipped on every client alike.
  std::vector<std::string> synchronizedParameters;
  /// Indices of the layers whose weights are streamed.
  std::vector<int> synchronizedLayers;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnSerializeView(NetworkStream& stream, const NetworkMessageInfo& info) override;

  /// Notes the triggers set since the last look. The relay client calls it every
  /// frame before the animators advance.
  void SampleTriggers();

 private:
  bool Known(const std::string& name, AnimatorControllerParameterType& type) const;
  void WriteParameter(NetworkStream& stream, const std::string& name, AnimatorControllerParameterType type);
  void ReadParameter(NetworkStream& stream, const std::string& name, AnimatorControllerParameterType type);

  Ref<Animator> animator_;
  Ref<NetworkView> view_;
  std::set<std::string> firedTriggers_;  ///< Since the last update written.
};

}  // namespace hw
