/*
 * Measures how far a content rectangle is scrolled within its view, and moves it by code or by
 * pointer drag. Bounds brings both rectangles into the view's space, NormalizedOn turns them into
 * a position, and PlaceOn works back from a position to a shift that MoveContent writes to the
 * content's anchoredPosition. The scroll position is not stored but computed from the rectangles
 * on each call. OnDrag depends on the pointer and content positions that OnBeginDrag saved.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace hw {

namespace {
float Along(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
float& AlongRef(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }

// How many screen pixels one unit of `r`'s own space covers, per axis.
Vector2 PixelsPerUnit(const RectTransform& r) { return r.LocalToScreen({1.0f, 1.0f}) - r.LocalToScreen({0.0f, 0.0f}); }
}  // namespace

const RectTransform* ScrollRect::View() const { return viewport ? viewport : GetComponent<RectTransform>(); }

// Boxes the content's four screen corners in view units, so rotated content still gives an upright
// rectangle. Use the outputs only when this returns true.
bool ScrollRect::Bounds(Rect& view, Rect& contentBounds) const {
  const RectTransform* v = View();
  if (!content || !v) return false;
  view = v->rect();
  Vector2 corners[4];
  content->GetScreenCorners(corners);
  Vector2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const Vector2& c : corners) {
    Vector2 local;
    if (!v->ScreenToLocal(c, local)) return false;
    lo = {std::min(lo.x, local.x), std::min(lo.y, local.y)};
    hi = {std::max(hi.x, local.x), std::max(hi.y, local.y)};
  }
  contentBounds = Rect::MinMax(lo.x, lo.y, hi.x, hi.y);
  return true;
}

float ScrollRect::NormalizedOn(int axis) const {
  Rect view, c;
  if (!Bounds(view, c)) return 0.0f;
  const float hidden = Along(c.size(), axis) - Along(view.size(), axis);
  const float viewMin = Along(view.min(), axis), contentMin = Along(c.min(), axis);
  if (hidden <= 0.0f) return viewMin > contentMin ? 1.0f : 0.0f;
  // A view from 0 to 100 over content from -50 to 250 hides 200 units, giving (0 + 50) / 200 =
  // 0.25.
  return (viewMin - contentMin) / hidden;
}

void ScrollRect::MoveContent(int axis, float delta) {
  const RectTransform* v = View();
  const RectTransform* parent = content ? content->parentRect() : nullptr;
  if (!v || !parent || delta == 0.0f) return;
  // View units to the content's parent's units, through pixels.
  const float toPixels = Along(PixelsPerUnit(*v), axis);
  const float parentPixels = Along(PixelsPerUnit(*parent), axis);
  if (parentPixels == 0.0f) return;
  // If a view unit covers 2 pixels and a parent unit 1, a delta of 10 adds 20.
  AlongRef(content->anchoredPosition, axis) += delta * toPixels / parentPixels;
}

void ScrollRect::PlaceOn(int axis, float v) {
  Rect view, c;
  if (!Bounds(view, c)) return;
  const float hidden = Along(c.size(), axis) - Along(view.size(), axis);
  if (hidden <= 0.0f) return;
  // With the view starting at 0, 200 units hidden and v = 0.5, the content must start at -100;
  // from -50 it moves by -50.
  const float wantedMin = Along(view.min(), axis) - Mathf::Clamp01(v) * hidden;
  MoveContent(axis, wantedMin - Along(c.min(), axis));
}

void ScrollRect::SetNormalizedOn(int axis, float v) {
  const Vector2 before = normalizedPosition();
  PlaceOn(axis, v);
  if (!(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::ClampContent() {
  if (movementType == MovementType::Unrestricted) return;
  for (int axis = 0; axis < 2; ++axis) {
    const float n = NormalizedOn(axis);
    if (n < 0.0f || n > 1.0f) PlaceOn(axis, Mathf::Clamp01(n));
  }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  const RectTransform* v = View();
  if (e.button != PointerButton::Left || !content || !v || !isActiveAndEnabled()) return;
  // Measured from the press, not the current position, so movement made before the drag began
  // counts too.
  if (!v->ScreenToLocal(e.pressPosition, dragStartPointer, e.pressEventCamera)) return;
  dragStartContent = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  const RectTransform* v = View();
  Vector2 here;
  if (!dragging_ || !v || !v->ScreenToLocal(e.position, here, e.pressEventCamera)) return;
  const Vector2 before = normalizedPosition();
  // Each event reapplies the whole move from the start, so clamping at an edge leaves no offset
  // between pointer and content when the pointer comes back.
  content->anchoredPosition = dragStartContent;
  const Vector2 moved = here - dragStartPointer;
  if (horizontal) MoveContent(0, moved.x);
  if (vertical) MoveContent(1, moved.y);
  ClampContent();
  if (!(normalizedPosition() == before)) onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left) dragging_ = false;
}

}  // namespace hw
