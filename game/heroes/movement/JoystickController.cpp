#include "game/heroes/movement/JoystickController.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace hw {

void JoystickController::OnDrag(PointerEventData& eventData) {
  if (!joystickBackground) return;
  const Vector3 centreWorld = joystickBackground->position();
  const Vector2 centre = RectTransformUtility::WorldToScreenPoint(eventData.pressEventCamera, centreWorld);
  // Half the background as it stands on the screen, so a scaled canvas gives the
  // same stick travel as an unscaled one.
  const Rect onScreen = joystickBackground->screenRect();
  const Vector2 half{onScreen.width * 0.5f, onScreen.height * 0.5f};
  if (half.x <= 0.0f || half.y <= 0.0f) return;
  const Vector2 offset = eventData.position - centre;
  Vector2 input{offset.x / half.x, offset.y / half.y};
  if (input.magnitude() > 1.0f) input = input.normalized();
  inputVector = input;
  PlaceHandle();
}

void JoystickController::OnEndDrag(PointerEventData&) {
  inputVector = Vector2::zero();
  PlaceHandle();
}

void JoystickController::PlaceHandle() {
  if (!joystickHandle || !joystickBackground) return;
  const Rect r = joystickBackground->rect();
  joystickHandle->anchoredPosition = {inputVector.x * r.width * 0.5f, inputVector.y * r.height * 0.5f};
}

}  // namespace hw
