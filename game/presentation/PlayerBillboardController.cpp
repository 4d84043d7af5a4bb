/*
 * Start settles on a camera or disables the component, and LateUpdate then turns each listed
 * object by the chosen mode. The camera is not looked up again later, so if it goes away the
 * objects keep their last rotation.
 */
#include "game/presentation/PlayerBillboardController.h"

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "game/presentation/AdvancedBillboardCanvas.h"

namespace hw {

namespace {
constexpr float kMinHorizontalDistance = 0.00001f;
}  // namespace

void PlayerBillboardController::Start() {
  // There is no editor to fill the camera in, so the flag does it when the controller starts.
  if (!targetCamera && useMainCamera) targetCamera = PlayerViewCamera(world());
  if (!targetCamera) {
    log().Error("Камера не назначена для билбординга!");
    SetEnabled(false);
  }
}

void PlayerBillboardController::LateUpdate() {
  if (!targetCamera) return;
  const Transform& eye = *targetCamera->transform();
  for (const Ref<Transform>& object : billboardObjects) {
    if (object) Face(*object, eye);
  }
}

void PlayerBillboardController::Face(Transform& object, const Transform& eye) const {
  // Uninverted, the two position-based modes point an object's forward axis at the camera, while
  // FullBillboard copies the camera's rotation and so points it away.
  const float sign = invertDirection ? -1.0f : 1.0f;
  switch (billboardType) {
    case BillboardType::FullBillboard:
      if (invertDirection) object.SetRotation(Quaternion::LookRotation(eye.forward() * -1.0f, eye.up()));
      else object.SetRotation(eye.rotation());
      break;
    case BillboardType::VerticalBillboard: {
      Vector3 to = eye.position() - object.position();
      // Dropping the height keeps the object upright: an offset of (3, 5, 4) becomes (3, 0, 4).
      to.y = 0.0f;
      // With the camera straight above or below no horizontal direction is left, so the object
      // keeps its rotation.
      if (to.magnitude() < kMinHorizontalDistance) return;
      object.SetRotation(Quaternion::LookRotation(to * sign, Vector3::up()));
      break;
    }
    case BillboardType::LookAtCamera: {
      const Vector3 to = eye.position() - object.position();
      if (to.magnitude() < kMinHorizontalDistance) return;
      object.SetRotation(Quaternion::LookRotation(to * sign, Vector3::up()));
      break;
    }
  }
}

}  // namespace hw
