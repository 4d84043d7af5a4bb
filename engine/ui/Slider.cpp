/*
 * Keeps a number within bounds and lets the pointer set it. Value changes, whether from code, a
 * new bound or a drag, pass through Set, which clamps, rounds and drops repeats before reporting.
 * A pointer position becomes a fraction of the rectangle in FollowPointer and then a value in
 * SetNormalizedValue.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/RectTransform.h"

namespace hw {

float Slider::Clamped(float v) const {
  // While a caller sets the bounds one after the other the minimum may pass the maximum; the minimum wins.
  v = Mathf::Clamp(v, minValue_, maxValue_);
  return wholeNumbers_ ? Mathf::Round(v) : v;
}

void Slider::Set(float v, bool notify) {
  // NaN equals nothing, itself included, so it would get past the repeat test below on every call.
  if (std::isnan(v)) return;
  const float next = Clamped(v);
  if (next == value_) return;
  // Stored before the event, so listeners that read value() see the new number.
  value_ = next;
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
  if (std::isnan(v)) return;
  minValue_ = v;
  Set(value_, true);
}

void Slider::SetMaxValue(float v) {
  if (std::isnan(v)) return;
  maxValue_ = v;
  Set(value_, true);
}

void Slider::SetWholeNumbers(bool on) {
  wholeNumbers_ = on;
  Set(value_, true);
}

float Slider::normalizedValue() const {
  return minValue_ == maxValue_ ? 0.0f : Mathf::InverseLerp(minValue_, maxValue_, value_);
}

// With bounds 10 and 20, t = 0.25 gives 12.5, or 12 with whole numbers on.
void Slider::SetNormalizedValue(float t) { SetValue(Mathf::LerpUnclamped(minValue_, maxValue_, Mathf::Clamp01(t))); }

void Slider::FollowPointer(const PointerEventData& e) {
  const RectTransform* r = GetComponent<RectTransform>();
  Vector2 local;
  if (!r || !r->ScreenToLocal(e.position, local, e.pressEventCamera)) return;
  const Rect area = r->rect();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const float span = horizontal ? area.width : area.height;
  if (span <= 0.0f) return;
  float t = horizontal ? (local.x - area.xMin()) / span : (local.y - area.yMin()) / span;
  // At 80 units into a span of 200, t is 0.4, and a reversed direction makes it 0.6.
  if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
  SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left && IsInteractable()) FollowPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left && isActiveAndEnabled() && IsInteractable()) FollowPointer(e);
}

}  // namespace hw
