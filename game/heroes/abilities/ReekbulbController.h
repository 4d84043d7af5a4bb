#pragma once
// The flying drone: its own stick moves it over the ground relative to its
// camera, its up and down buttons climb and sink, and it slows its climb as it
// nears its ceiling. At the desktop controls the movement keys stand in for
// the stick, Space climbs and Left Control sinks.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;
class Camera;
class CharacterController;
class JoystickController;

class ReekbulbController : public Component {
 public:
  Ref<JoystickController> joystick;
  Ref<CharacterController> controller;
  Ref<Camera> playerCamera;          ///< The drone's camera.
  float moveSpeed = 6.0f;
  float verticalSpeed = 5.0f;
  float acceleration = 8.0f;
  float deceleration = 6.0f;
  float maxHeight = 15.0f;           ///< Ceiling, world height.
  float softLimitDistance = 2.0f;    ///< Below the ceiling the climb slows over this distance.
  Ref<Animator> animator;
  int verticalInput = 0;             ///< -1, 0 or 1.
  Vector3 currentVelocity;
  KeyCode upKey = KeyCode::Space;
  KeyCode downKey = KeyCode::LeftControl;

  static constexpr float kDeadZone = 0.1f;
  static constexpr float kAnimatorDamp = 0.1f;

  void UpReekbulb() { verticalInput = 1; }
  void DownReekbulb() { verticalInput = -1; }
  void StopVertical() { verticalInput = 0; }

  void Update() override;

 private:
  Vector2 ReadStick() const;
  void ReadDesktopKeys();
  bool keysHeldVertical_ = false;
};

}  // namespace hw
