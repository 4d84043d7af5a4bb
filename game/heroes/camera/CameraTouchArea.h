#pragma once
// The screen area a finger drags to look around: it passes its presses and
// drags to the hero's CameraController, which lives on the hero itself so that
// hiding the interface of a remote copy does not stop its look.
#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"

namespace hw {

class CameraController;

class CameraTouchArea : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  Ref<CameraController> cameraController;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
};

}  // namespace hw
