#pragma once
// Swaps the hero's view for the drone's: the drone camera and interface come
// on, the hero camera, interface and locomotion go off, and back again. The
// drone is the hero's own and only its owner sees it fly. At the desktop
// controls one key does both.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"

namespace hw {

class Button;
class Camera;
class GameObject;
class PlayerController;
class ReekbulbController;

class EnableReekbulbAbillity : public Component {
 public:
  Ref<Button> enableButton;
  Ref<Button> disableButton;
  Ref<Camera> playerCamera;
  Ref<Camera> reekbulbCamera;
  Ref<GameObject> thornackCanvas;   ///< The hero's interface.
  Ref<GameObject> reekbulbCanvas;   ///< The drone's interface.
  Ref<PlayerController> playerController;
  Ref<ReekbulbController> reekbulbController;
  KeyCode desktopKey = KeyCode::F;

  void EnableReekbulb();
  void DisableReekbulb();
  bool flying() const { return flying_; }

  void Start() override;
  void Update() override;

 private:
  void Switch(bool toDrone);
  bool flying_ = false;
};

}  // namespace hw
