/*
 * Forwards presses and drags unchanged to the linked controller; with no controller set, the input
 * is simply dropped.
 */
#include "game/heroes/camera/CameraTouchArea.h"

#include "game/heroes/camera/CameraController.h"

namespace hw {

void CameraTouchArea::OnPointerDown(PointerEventData& eventData) {
  if (cameraController) cameraController->OnPointerDown(eventData);
}

void CameraTouchArea::OnDrag(PointerEventData& eventData) {
  if (cameraController) cameraController->OnDrag(eventData);
}

}  // namespace hw
