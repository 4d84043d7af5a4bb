/*
 * Each frame reads the keys and takes the first branch that matches: move the selection, press it
 * or step a drop-down. The selection is held by the world's EventSystem, so one made by other code
 * is where the next step starts. The list of reachable controls is rebuilt for each move, so
 * controls shown, hidden or moved since then count at once. The focus frame is placed last, from
 * the selection as it then stands.
 */
#include "engine/ui/KeyboardNavigation.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace hw {

namespace {

/// Rows closer than this (pixels) count as one row and are read left to right.
constexpr float kRowTolerance = 8.0f;

bool ReadsBefore(const Rect& a, const Rect& b) {
  const float ay = a.yMax(), by = b.yMax();
  if (ay > by + kRowTolerance) return true;  // the screen's origin is its lower left: higher comes first
  if (by > ay + kRowTolerance) return false;
  return a.xMin() < b.xMin();
}

}  // namespace

std::vector<Selectable*> KeyboardNavigation::Reachable() const {
  std::vector<Selectable*> found;
  for (Selectable* s : world().FindObjectsOfType<Selectable>()) {
    if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
    const auto* rect = s->GetComponent<RectTransform>();
    if (!rect) continue;
    const Rect r = rect->screenRect();
    // A zero size or scale leaves nothing to see, so such a control is passed over even though it
    // is active.
    if (r.width <= 0.0f || r.height <= 0.0f) continue;
    found.push_back(s);
  }
  std::stable_sort(found.begin(), found.end(), [](const Selectable* a, const Selectable* b) {
    // The loop above dropped controls without a RectTransform, so these lookups need no null
    // check.
    return ReadsBefore(a->GetComponent<RectTransform>()->screenRect(), b->GetComponent<RectTransform>()->screenRect());
  });
  return found;
}

// Null also when the selected object is inactive, is no Selectable or is not interactable; Move
// then starts from an end of the list and Press does nothing.
Selectable* KeyboardNavigation::Selected() const {
  GameObject* g = world().Local<EventSystem>().currentSelectedGameObject();
  if (!g || !g->activeInHierarchy()) return nullptr;
  Selectable* s = g->GetComponent<Selectable>();
  return s && s->IsInteractable() ? s : nullptr;
}

void KeyboardNavigation::Move(int step) {
  const std::vector<Selectable*> all = Reachable();
  if (all.empty()) return;
  const int n = static_cast<int>(all.size());
  const auto at = std::find(all.begin(), all.end(), Selected());
  // The % operator keeps the sign of its left operand, so n is added before the second one: from
  // index 0 of 4, step -1 gives -1, then 3.
  int index;
  if (at == all.end()) index = step > 0 ? 0 : n - 1;
  else index = ((static_cast<int>(at - all.begin()) + step) % n + n) % n;
  world().Local<EventSystem>().SetSelectedGameObject(all[static_cast<size_t>(index)]->gameObject());
}

void KeyboardNavigation::Press() {
  Selectable* s = Selected();
  if (!s) return;
  if (auto* button = dynamic_cast<Button*>(s)) button->onClick.Invoke();
  else if (auto* toggle = dynamic_cast<Toggle*>(s)) toggle->SetIsOn(!toggle->isOn());
  else if (auto* field = dynamic_cast<InputField*>(s)) field->ActivateInputField();
}

void KeyboardNavigation::Update() {
  const Input& in = world().input();
  Selectable* selected = Selected();
  const auto* field = dynamic_cast<InputField*>(selected);
  const bool typing = field && field->isFocused();
  const bool shift = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
  // Tab is tested before `typing` matters, so it can leave a focused field; the other keys stay
  // with the field.
  if (in.GetKeyDown(KeyCode::Tab)) Move(shift ? -1 : 1);
  else if (!typing && in.GetKeyDown(KeyCode::DownArrow)) Move(1);
  else if (!typing && in.GetKeyDown(KeyCode::UpArrow)) Move(-1);
  else if (!typing && (in.GetKeyDown(KeyCode::Return) || in.GetKeyDown(KeyCode::Space))) Press();
  else if (auto* dropdown = dynamic_cast<Dropdown*>(selected)) {
    const int count = static_cast<int>(dropdown->options.size());
    if (count > 0 && in.GetKeyDown(KeyCode::RightArrow)) dropdown->SetValue((dropdown->value() + 1) % count);
    // Adding count first keeps the sum from going negative: with 3 options, value 0 steps to 2.
    if (count > 0 && in.GetKeyDown(KeyCode::LeftArrow)) dropdown->SetValue((dropdown->value() + count - 1) % count);
  }
  // Asked again because Move or Press may have changed the selection since `selected` was read.
  ShowFrame(Selected());
}

void KeyboardNavigation::ShowFrame(Selectable* on) {
  RectTransform* frame = focusFrame.get();
  if (!frame) return;
  GameObject* g = frame->gameObject();
  if (!on) {
    if (g->activeSelf()) g->SetActive(false);
    return;
  }
  Transform* target = on->transform();
  // Anchors and padding are set only when the frame changes controls, so a new framePadding shows
  // from the next change on.
  if (frame->transform()->parent() != target) {
    frame->transform()->SetParent(target, false);
    frame->anchorMin = {0.0f, 0.0f};
    frame->anchorMax = {1.0f, 1.0f};
    frame->anchoredPosition = {0.0f, 0.0f};
    // With the anchors on the control's corners this is pure excess: padding 6 makes the frame 12
    // units larger, 6 on each side with a centred pivot.
    frame->sizeDelta = {framePadding * 2.0f, framePadding * 2.0f};
  }
  if (!g->activeSelf()) g->SetActive(true);
}

}  // namespace hw
