/*
 * Flips on an accepted left click and stores the new state before telling listeners, skipping
 * repeats.
 */
#include "engine/ui/Toggle.h"

namespace hw {

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left || !isActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!isOn_);
}

}  // namespace hw
