/*
 * Tracks the pointer and selection flags of a control and derives its visible state from them. The
 * event handlers just record flags; whether input is allowed is worked out on each query, so a
 * change in a canvas group shows at once. Select goes through the EventSystem, while selected_
 * changes in OnSelect, OnDeselect and OnDisable.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"

namespace hw {

void Selectable::Awake() { world().Local<EventSystem>(); }

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  for (const Transform* t = transform(); t; t = t->parent()) {
    const CanvasGroup* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    // Checked after the group's own flag, so a group that ignores its parents can still block
    // input itself.
    if (g->ignoreParentGroups) break;
  }
  return true;
}

bool Selectable::isPressed() const { return isActiveAndEnabled() && IsInteractable() && pointerInside_ && pointerDown_; }

SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (isPressed()) return SelectionState::Pressed;
  // Selected comes before Highlighted: a selected control under the pointer reports Selected.
  if (selected_) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

void Selectable::Select() { world().Local<EventSystem>().SetSelectedGameObject(gameObject()); }

void Selectable::OnPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (IsInteractable()) Select();
  // Recorded even when input is blocked; isPressed tests that separately.
  pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
  if (e.button == PointerButton::Left) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }
void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }
void Selectable::OnSelect() { selected_ = true; }
void Selectable::OnDeselect() { selected_ = false; }

void Selectable::OnDisable() {
  pointerInside_ = false;
  pointerDown_ = false;
  selected_ = false;
}

}  // namespace hw
