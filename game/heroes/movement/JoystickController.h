#pragma once
// The on-screen stick: dragging inside the background moves the handle and
// gives a value of length at most 1; letting go returns both to the centre.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventHandlers.h"

namespace hw {

class RectTransform;

class JoystickController : public Component, public IDragHandler, public IEndDragHandler {
 public:
  Ref<RectTransform> joystickHandle;
  Ref<RectTransform> joystickBackground;
  Vector2 inputVector;  ///< Each axis -1..1, length at most 1.

  Vector2 GetInput() const { return inputVector; }

  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  void PlaceHandle();
};

}  // namespace hw
