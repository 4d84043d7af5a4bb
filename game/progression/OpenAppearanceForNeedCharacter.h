#pragma once
// A one-button panel switch: shows the appearance panel and hides the other.
#include "engine/core/Component.h"

namespace hw {

class Button;
class GameObject;

class OpenAppearanceForNeedCharacter : public Component {
 public:
  Ref<Button> button;
  Ref<GameObject> appearancePanel;
  Ref<GameObject> nonAppearancePanel;

  void Start() override;
  void Open();
};

}  // namespace hw
