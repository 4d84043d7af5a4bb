#pragma once
// A value between two bounds, set by code or by pressing and dragging along the
// slider's rectangle.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace hw {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Direction direction = Direction::LeftToRight;
  UIEvent<float> onValueChanged;

  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  /// Changing a bound or the rounding brings the value back into line (and reports it if it moved).
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetWholeNumbers(bool on);

  float value() const { return value_; }
  /// Clamped between the bounds and, with whole numbers, rounded (halves to even); raises onValueChanged
  /// when the value changes. A value that is not a number is ignored.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  /// 0 at the minimum, 1 at the maximum.
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override { eventData.useDragThreshold = false; }

 private:
  void Set(float v, bool notify);
  float Clamped(float v) const;
  void FollowPointer(const PointerEventData& e);

  float minValue_ = 0.0f;
  float maxValue_ = 1.0f;
  bool wholeNumbers_ = false;
  float value_ = 0.0f;
};

}  // namespace hw
