/*
 * Keeps a strip of items gliding towards the chosen one. The arrows, the end of a drag and a
 * change in the strip all go through ScrollTo, which sets currentIndex and targetPosition; Update
 * then moves the strip, and UpdateSelection changes the items' look once it is close. While
 * isDragging is set, OnDrag alone moves the strip towards the pointer.
 */
#include "game/progression/ShopScroll.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/common/Presentation.h"

namespace hw {

void ShopScroll::Start() {
  if (leftButton) leftButton->onClick.AddListener([this] { ScrollTo(currentIndex - 1); });
  if (rightButton) rightButton->onClick.AddListener([this] { ScrollTo(currentIndex + 1); });
  if (items.empty()) RefreshItems();
  if (!items.empty() && items.front()) {
    if (auto* r = items.front()->GetComponent<RectTransform>()) itemWidth = r->rect().width;
  }
  // Opens on the middle item without a glide: index 2 of five, and also index 2 of four.
  ScrollTo(static_cast<int>(items.size()) / 2, true);
}

void ShopScroll::ScrollTo(int index, bool immediate) {
  const int count = static_cast<int>(items.size());
  if (count == 0) {
    if (leftButton) leftButton->interactable = false;
    if (rightButton) rightButton->interactable = false;
    return;
  }
  // A step past either end stays on the end item.
  currentIndex = std::clamp(index, 0, count - 1);
  const float half = viewport ? viewport->rect().width * 0.5f : 0.0f;
  // Puts the item's x on the viewport's middle: with a viewport 800 wide and items 200 wide, index
  // 0 needs x = 400 and index 2 needs x = 0.
  targetPosition = {half - itemWidth * static_cast<float>(currentIndex), content ? content->anchoredPosition.y : 0.0f};
  if (immediate) {
    if (content) content->anchoredPosition = targetPosition;
    UpdateSelection();
  }
  if (leftButton) leftButton->interactable = currentIndex > 0;
  if (rightButton) rightButton->interactable = currentIndex < count - 1;
}

void ShopScroll::Update() {
  if (ItemsChanged()) {
    RefreshItems();
    // Aims again after a change, since the old index may now lie past the end; ScrollTo brings it
    // back into range.
    ScrollTo(currentIndex);
  }
  if (isDragging || !content) return;
  if ((content->anchoredPosition - targetPosition).sqrMagnitude() < kSettledSqr) return;
  // At snapSpeed 15 a frame of 1/60 s covers a quarter of the remaining way. The clamp keeps a
  // long frame, such as 0.1 s giving 1.5, from overshooting.
  const float t = Mathf::Clamp01(snapSpeed * world().time().deltaTime);
  content->anchoredPosition = Vector2::Lerp(content->anchoredPosition, targetPosition, t);
  if (Vector2::Distance(content->anchoredPosition, targetPosition) < kSelectDistance) UpdateSelection();
}

void ShopScroll::UpdateSelection() {
  for (size_t i = 0; i < items.size(); ++i) {
    GameObject* item = items[i].get();
    if (!item) continue;
    const bool selected = static_cast<int>(i) == currentIndex;
    SetAnimatorBool(item->GetComponentInChildren<Animator>(), "isSelected", selected);
    const float s = selected ? selectedScale : 1.0f;
    item->transform()->SetLocalScale({s, s, 1.0f});
  }
}

bool ShopScroll::ItemsChanged() const {
  if (!content) return false;
  size_t live = 0;
  Transform* strip = content->transform();
  for (int i = 0; i < strip->childCount(); ++i)
    if (strip->GetChild(i)->gameObject()->activeSelf() && !strip->GetChild(i)->gameObject()->IsDestroyRequested()) ++live;
  if (live != items.size()) return true;
  // One card replaced by another leaves the count equal, so a dead entry in the list has to count
  // as a change too.
  return std::any_of(items.begin(), items.end(), [](const Ref<GameObject>& g) { return !g || g->IsDestroyRequested(); });
}

void ShopScroll::RefreshItems() {
  if (!content) return;
  items.clear();
  Transform* strip = content->transform();
  for (int i = 0; i < strip->childCount(); ++i) {
    GameObject* g = strip->GetChild(i)->gameObject();
    if (!g->activeSelf() || g->IsDestroyRequested()) continue;
    items.push_back(g);
  }
  // The width is measured once and then kept, so later refreshes place the items with the same
  // spacing.
  if (itemWidth <= 0.0f && !items.empty()) {
    if (auto* r = items.front()->GetComponent<RectTransform>()) itemWidth = r->rect().width;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    if (auto* r = items[i]->GetComponent<RectTransform>()) r->anchoredPosition = {itemWidth * static_cast<float>(i), 0.0f};
  }
  UpdateSelection();
}

void ShopScroll::OnBeginDrag(PointerEventData&) { isDragging = true; }

void ShopScroll::OnDrag(PointerEventData& eventData) {
  if (!content) return;
  const Canvas* canvas = content->rootCanvas();
  const float scale = canvas && canvas->scaleFactor() > 0.0f ? canvas->scaleFactor() : 1.0f;
  // Turns the pointer's movement into canvas units: 30 at a scale of 1.5 moves the strip by 20.
  content->anchoredPosition.x += eventData.delta.x / scale;
}

void ShopScroll::OnEndDrag(PointerEventData&) {
  isDragging = false;
  ScrollTo(NearestToMiddle());
}

int ShopScroll::NearestToMiddle() const {
  if (!viewport) return currentIndex;
  // The viewport's own x axis has its origin at its pivot, the middle of the carousel.
  const float middle = viewport->screenPosition().x;
  int best = -1;
  float bestDistance = 0.0f;
  for (size_t i = 0; i < items.size(); ++i) {
    auto* r = items[i] ? items[i]->GetComponent<RectTransform>() : nullptr;
    if (!r) continue;
    const float d = std::fabs(r->screenPosition().x - middle);
    // Strictly less, so of two items equally far from the middle the earlier one wins.
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  // With no measurable item the selection stays where it was.
  return best < 0 ? currentIndex : best;
}

}  // namespace hw
