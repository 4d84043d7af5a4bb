/*
 * Turns a left click into onClick while the button is active and interactable.
 */
#include "engine/ui/Button.h"

namespace hw {

void Button::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

}  // namespace hw
