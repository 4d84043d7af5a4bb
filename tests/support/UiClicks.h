#pragma once
// Working a World's interface as a player does: the mouse moved onto a
// control's middle, pressed and released, one frame each, so the press goes
// through the EventSystem's hit test (a control covered by another, or
// hidden, does not get it).
#include <string>

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

namespace hw::test {

/// The screen pixel in the middle of `g`'s rectangle.
inline Vector2 MiddleOf(const GameObject& g) {
  const auto* r = g.GetComponent<RectTransform>();
  return r ? r->screenRect().center() : Vector2{};
}

/// Presses and releases the left button at `px`, a frame each.
inline void ClickAt(World& w, Vector2 px, float frame = 1.0f / 60.0f) {
  w.input().SetMousePosition(px);
  w.input().SetMouseButton(0, true);
  w.Step(frame);
  w.input().SetMouseButton(0, false);
  w.Step(frame);
}

/// Clicks the middle of the active object `name`; false when there is none.
inline bool ClickObject(World& w, const std::string& name, float frame = 1.0f / 60.0f) {
  GameObject* g = w.Find(name);
  if (!g || !g->activeInHierarchy()) return false;
  ClickAt(w, MiddleOf(*g), frame);
  return true;
}

}  // namespace hw::test
