#pragma once
// The shop's snapping horizontal carousel: one item sits in the middle of the
// viewport, larger than the others, and the strip glides to it. The arrows
// step one item; a drag moves the strip and, when it ends, snaps to the item
// nearest the viewport's middle.
//
// The items are the strip's active children, kept in order: a pack card added
// to the strip (the daily pack) joins the carousel and a destroyed one leaves
// it, so the arrows and the selection never point at a card that is gone.
// Each item stands at x = itemWidth * its index in the strip.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/EventHandlers.h"

namespace hw {

class Button;
class GameObject;
class RectTransform;

class ShopScroll : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  /// Closer than this (squared canvas units) the strip sits on its target.
  static constexpr float kSettledSqr = 1e-10f;
  /// Closer than this (canvas units) while gliding, the selection moves to the target item.
  static constexpr float kSelectDistance = 10.0f;

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  Ref<Button> leftButton;
  Ref<Button> rightButton;
  float snapSpeed = 15.0f;
  float selectedScale = 1.2f;
  std::vector<Ref<GameObject>> items;
  int currentIndex = 0;
  Vector2 targetPosition;
  bool isDragging = false;
  float itemWidth = 0.0f;

  void Start() override;
  void Update() override;

  void ScrollTo(int index, bool immediate = false);
  /// Takes the strip's children as the items again and puts each in its place.
  void RefreshItems();
  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  void UpdateSelection();
  bool ItemsChanged() const;
  int NearestToMiddle() const;
};

}  // namespace hw
