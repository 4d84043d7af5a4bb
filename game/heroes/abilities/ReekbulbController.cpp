/*
 * Turns stick, key and button input into a smoothed velocity and moves the drone by it each frame.
 * Update reads the keys first, because they write verticalInput, which UpReekbulb, DownReekbulb
 * and StopVertical also set. It then builds a target velocity, eases currentVelocity towards it
 * and moves. The animator gets the stick values, not the velocity.
 */
#include "game/heroes/abilities/ReekbulbController.h"

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/CharacterController.h"
#include "game/heroes/abilities/AbilityRules.h"
#include "game/heroes/movement/IsPCControls.h"
#include "game/heroes/movement/JoystickController.h"

namespace hw {

namespace {
Vector3 FlatUnit(Vector3 v) {
  v.y = 0.0f;
  // A camera looking straight down has no flat forward; zero avoids dividing by a vanishing
  // length.
  return v.magnitude() > 1e-5f ? v.normalized() : Vector3::zero();
}
}  // namespace

Vector2 ReekbulbController::ReadStick() const {
  Vector2 input;
  if (IsPCControls::ReadFrom(world())) {
    const Input& in = world().input();
    input = {in.GetAxisRaw("Horizontal"), in.GetAxisRaw("Vertical")};
  }
  // The joystick counts only while the keys give nothing.
  if (input.x == 0.0f && input.y == 0.0f && joystick) input = joystick->GetInput();
  return input.magnitude() < kDeadZone ? Vector2::zero() : input;
}

void ReekbulbController::ReadDesktopKeys() {
  if (!IsPCControls::ReadFrom(world())) return;
  const Input& in = world().input();
  const bool up = in.GetKey(upKey);
  const bool down = in.GetKey(downKey);
  if (up || down) {
    // Up wins when both are held.
    verticalInput = up ? 1 : -1;
    keysHeldVertical_ = true;
  } else if (keysHeldVertical_) {
    // Cleared once, on release; doing it every frame would cancel a climb held on the buttons.
    verticalInput = 0;
    keysHeldVertical_ = false;
  }
}

void ReekbulbController::Update() {
  const float dt = world().time().deltaTime;
  ReadDesktopKeys();
  const Vector2 input = ReadStick();
  const Transform* eye = playerCamera ? playerCamera->transform() : transform();
  const Vector3 f = FlatUnit(eye->forward());
  const Vector3 r = FlatUnit(eye->right());
  const float v = DroneClimbInput(static_cast<float>(verticalInput), transform()->position().y, maxHeight, softLimitDistance);
  Vector3 target = (f * input.y + r * input.x) * moveSpeed + Vector3::up() * (v * verticalSpeed);
  float rate = acceleration;
  if (target.magnitude() <= 0.1f) {
    target = Vector3::zero();
    rate = deceleration;
  }
  // At rate 8 a frame of 0.02 s closes 16% of the gap; from 0.125 s on the clamp stops it
  // overshooting.
  currentVelocity = Vector3::Lerp(currentVelocity, target, Mathf::Clamp01(rate * dt));
  if (controller && controller->enabled()) controller->Move(currentVelocity * dt);
  else transform()->SetPosition(transform()->position() + currentVelocity * dt);
  if (animator) {
    animator->SetFloat("X", input.x, kAnimatorDamp, dt);
    animator->SetFloat("Y", input.y, kAnimatorDamp, dt);
  }
}

}  // namespace hw
