#pragma once
// The second bean thrower: the bean is the thrower's own networked object (in
// a room every client sees it fly as the thrower threw it) and flies straight
// along the hero's heading, without spin. Its wait between throws is kept by
// the thrower's own client, which makes the bean.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "game/heroes/abilities/AbilityButton.h"

namespace hw {

class Button;
class Image;
class Text;
class Transform;

class SpawnScorchpodScriptAm : public Component {
 public:
  std::string scorchpodPrefab;
  Ref<Button> spawnButton;
  Ref<Transform> spawnPos;
  float forceMagnitude = 5.0f;
  int maxCount = 1;               ///< [Limit: >= 1]
  float cooldownDuration = 6.0f;  ///< [Limit: > 0]
  Ref<Text> countText;
  Ref<Image> cooldownImage;
  KeyCode desktopKey = KeyCode::Q;

  void Throw();
  const AbilityButton& ui() const { return ui_; }

  void Start() override;
  void Update() override;

 private:
  AbilityButton ui_;
};

}  // namespace hw
