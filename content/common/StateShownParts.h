#pragma once
// Shows parts of an interface only while its animator plays a state that shows
// them: a banner's clip would fade it in and out; without curves the banner is
// simply there for the length of its clip and gone in its "Hidden" state.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class Animator;
class GameObject;

class StateShownParts final : public Component {
 public:
  Ref<Animator> animator;
  std::vector<std::string> hiddenStates{"Hidden"};  ///< States of layer 0 in which the parts are off.
  std::vector<Ref<GameObject>> parts;

  void Start() override;
  void LateUpdate() override;

 private:
  void Show();
};

}  // namespace hw
