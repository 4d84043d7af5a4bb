#pragma once
// A viewport over a larger content rectangle, scrolled by dragging or by code.
// Normalised positions run from 0 (left or bottom edge of the content showing)
// to 1 (right or top edge showing). The content's parent is expected to be the
// viewport, as scroll views are laid out.
#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace hw {

class RectTransform;

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  RectTransform* content = nullptr;
  RectTransform* viewport = nullptr;  ///< Its own rectangle when not set.
  bool horizontal = true;
  bool vertical = true;
  /// Elastic snaps back at once here, as Clamped does: there is no spring to animate.
  MovementType movementType = MovementType::Elastic;
  UIEvent<Vector2> onValueChanged;

  float horizontalNormalizedPosition() const { return NormalizedOn(0); }
  float verticalNormalizedPosition() const { return NormalizedOn(1); }
  void SetHorizontalNormalizedPosition(float v) { SetNormalizedOn(0, v); }
  void SetVerticalNormalizedPosition(float v) { SetNormalizedOn(1, v); }
  Vector2 normalizedPosition() const { return {NormalizedOn(0), NormalizedOn(1)}; }
  bool isDragging() const { return dragging_; }
  void StopMovement() {}

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 private:
  const RectTransform* View() const;
  /// The view and the content as rectangles in the view's own space; false without content.
  bool Bounds(Rect& view, Rect& contentBounds) const;
  float NormalizedOn(int axis) const;
  void SetNormalizedOn(int axis, float v);
  /// As SetNormalizedOn without reporting the move.
  void PlaceOn(int axis, float v);
  /// Moves the content by `delta` view units along `axis`.
  void MoveContent(int axis, float delta);
  void ClampContent();

  bool dragging_ = false;
  Vector2 dragStartPointer;  ///< In the view's space.
  Vector2 dragStartContent;  ///< The content's anchored position when the drag began.
};

}  // namespace hw
