#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <tuple>
#include <typeinfo>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace hw {

namespace {
constexpr int kMouseIds[] = {-1, -2, -3};

template <class Handler>
void Notify(GameObject* g, void (Handler::*method)()) {
  if (!g || !g->IsAlive()) return;
  for (Handler* h : g->GetComponents<Handler>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->IsAlive() && c->isActiveAndEnabled()) (h->*method)();
  }
}

bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* g) {
  for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
    if (t->gameObject() == ancestor) return true;
  }
  return false;
}
}  // namespace

// ------------------------------------------------------------ raycasting

void EventSystem::CollectHits(Transform* t, WalkState state, Vector2 point, int& drawIndex,
                              std::vector<Hit>& hits) const {
  std::vector<Graphic*>& graphics = scratchGraphics_;  // used up before the walk goes down to the children
  GameObject* g = t->gameObject();
  if (!g->activeInHierarchy()) return;
  // One pass over the components, sorting out the few kinds that matter here; this walk runs every
  // frame over the whole interface, so the exact kinds are told apart by type rather than by cast.
  const Canvas* canvas = nullptr;
  const CanvasGroup* group = nullptr;
  const RectTransform* rect = nullptr;
  graphics.clear();
  for (const auto& c : g->components()) {
    Component* comp = c.get();
    const std::type_info& type = typeid(*comp);
    if (type == typeid(Transform) || !comp->IsAlive()) continue;
    if (type == typeid(RectTransform)) rect = static_cast<const RectTransform*>(comp);
    else if (type == typeid(Canvas)) canvas = static_cast<const Canvas*>(comp);
    else if (type == typeid(CanvasGroup)) group = static_cast<const CanvasGroup*>(comp);
    else if (auto* graphic = dynamic_cast<Graphic*>(comp)) graphics.push_back(graphic);
  }
  if (canvas) {
    if (!canvas->enabled()) return;  // a switched-off canvas draws nothing below it
    if (canvas->isRootCanvas()) {
      state.rank = canvas->renderMode == RenderMode::ScreenSpaceOverlay ? 2
                   : canvas->renderMode == RenderMode::ScreenSpaceCamera ? 1
                                                                         : -1;
    }
    state.sortingOrder = canvas->renderOrder();
  }
  if (state.rank < 0) return;  // world-space interface takes no pointer events
  if (group && group->enabled()) {
    state.blocks = group->ignoreParentGroups ? group->blocksRaycasts : state.blocks && group->blocksRaycasts;
  }
  if (rect) state.layout = canvas && canvas->isRootCanvas() ? rect->ComputeLayout() : rect->LayoutChild(state.layout);
  for (Graphic* graphic : graphics) {
    if (!graphic->enabled()) continue;
    const int index = drawIndex++;
    if (!state.blocks || !graphic->raycastTarget || !rect) continue;
    if (RectTransform::ScreenRectOf(state.layout).Contains(point)) {
      hits.push_back({graphic, state.rank, state.sortingOrder, index});
    }
  }
  for (Transform* child : t->children()) CollectHits(child, state, point, drawIndex, hits);
}

void EventSystem::Register(Canvas* c) { canvases_.Add(c); }
void EventSystem::Unregister(Canvas* c) { canvases_.Remove(c); }

std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPoint) const {
  std::vector<Hit> hits;
  int drawIndex = 0;
  // Root canvases in creation order; what lies outside every canvas is never hit.
  for (const auto& ref : canvases_.items()) {
    Canvas* c = ref.get();
    if (c && c->isRootCanvas()) CollectHits(c->transform(), WalkState{}, screenPoint, drawIndex, hits);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return std::tie(a.rank, a.sortingOrder, a.drawIndex) > std::tie(b.rank, b.sortingOrder, b.drawIndex);
  });
  std::vector<GameObject*> out;
  for (const Hit& h : hits) out.push_back(h.graphic->gameObject());
  return out;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) const {
  const auto all = RaycastAll(screenPoint);
  return all.empty() ? nullptr : all.front();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* p = pointer(pointerId);
  return p && p->pointerCurrentRaycast.isValid();
}

const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// ------------------------------------------------------------ selection

void EventSystem::SetSelectedGameObject(GameObject* g) {
  if (selected_.get() == g) return;
  GameObject* old = selected_.get();
  selected_ = g;
  Notify<IDeselectHandler>(old, &IDeselectHandler::OnDeselect);
  if (selected_.get() == g) Notify<ISelectHandler>(g, &ISelectHandler::OnSelect);
}

// ------------------------------------------------------------ the frame

void EventSystem::OnAfterInput(float) {
  canvases_.Compact();
  if (sendPointerEvents) {
    if (!world_.input().touches().empty()) ProcessTouches();
    else ProcessMouse();
  }
  ProcessKeyboard();
  typed_.clear();
}

void EventSystem::OnEndOfFrame() {
  if (GameObject* g = selected_.get()) {
    if (auto* field = g->GetComponent<InputField>()) field->FinishPendingRelease();
  }
}

void EventSystem::ProcessMouse() {
  const Input& input = world_.input();
  const Vector2 position{input.mousePosition().x, input.mousePosition().y};
  GameObject* over = Raycast(position);
  for (int b = 0; b < 3; ++b) {
    auto [it, fresh] = pointers_.try_emplace(kMouseIds[b]);
    PointerEventData& data = it->second;
    if (fresh) {
      data.pointerId = kMouseIds[b];
      data.button = static_cast<PointerButton>(b);
      data.position = position;
    }
    // Only the left button's pointer tracks what the mouse hovers.
    ProcessPointer(data, position, over, input.GetMouseButtonDown(b), input.GetMouseButtonUp(b), b == 0);
  }
}

void EventSystem::ProcessTouches() {
  for (const Touch& touch : world_.input().touches()) {
    auto [it, fresh] = pointers_.try_emplace(touch.fingerId);
    PointerEventData& data = it->second;
    if (fresh) {
      data.pointerId = touch.fingerId;
      data.position = touch.position;
    }
    const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
    ProcessPointer(data, touch.position, Raycast(touch.position), touch.phase == TouchPhase::Began, released, true);
    if (released) {
      EnterExit(data, nullptr);  // a lifted finger hovers nothing
      pointers_.erase(touch.fingerId);
    }
  }
}

void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, GameObject* over, bool pressed, bool released,
                                 bool hovers) {
  data.delta = position - data.position;
  data.position = position;
  data.pointerCurrentRaycast = {over, position};
  if (hovers) EnterExit(data, over);
  if (pressed) Press(data, over);
  if (data.pointerPress || data.pointerDrag) Drag(data);
  if (released) Release(data, over);
}

void EventSystem::Press(PointerEventData& data, GameObject* over) {
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  data.pressEventCamera = nullptr;
  // Pressing somewhere else lets go of the selection (a focused field ends its edit).
  if (selected_ && ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  const float now = world_.time().unscaledTime;
  if (pressed && pressed == data.pointerPress.get() && now - data.clickTime < kDoubleClickSeconds) ++data.clickCount;
  else data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = over;
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
  if (data.pointerDrag) {
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(data.pointerDrag.get(), data,
                                                            &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }
}

void EventSystem::Drag(PointerEventData& data) {
  GameObject* target = data.pointerDrag.get();
  if (!target || !data.IsPointerMoving()) return;
  if (!data.dragging) {
    const float threshold = static_cast<float>(pixelDragThreshold);
    const bool far = (data.position - data.pressPosition).sqrMagnitude() >= threshold * threshold;
    if (data.useDragThreshold && !far) return;
    ExecuteEvents::Execute<IBeginDragHandler>(target, data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  // A drag taken by something else (a scroll view around a button) cancels the press.
  if (data.pointerPress && data.pointerPress.get() != data.pointerDrag.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  if (data.pointerDrag) ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), data, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data, GameObject* over) {
  if (GameObject* pressed = data.pointerPress.get()) {
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (data.pointerPress.get() == clickHandler && clickHandler && data.eligibleForClick) {
      ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, data, &IPointerClickHandler::OnPointerClick);
    }
  }
  if (data.pointerDrag && data.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
  }
  data.eligibleForClick = false;
  data.dragging = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  data.pointerDrag = nullptr;
}

void EventSystem::EnterExit(PointerEventData& data, GameObject* over) {
  GameObject* old = data.pointerEnter.get();
  if (old == over) return;
  // Leave everything from the old object up to (not including) what both share; enter the new chain.
  for (Transform* t = old ? old->transform() : nullptr; t; t = t->parent()) {
    if (over && IsAncestorOrSelf(t->gameObject(), over)) break;
    ExecuteEvents::Execute<IPointerExitHandler>(t->gameObject(), data, &IPointerExitHandler::OnPointerExit);
  }
  data.pointerEnter = over;
  for (Transform* t = over ? over->transform() : nullptr; t; t = t->parent()) {
    if (old && IsAncestorOrSelf(t->gameObject(), old)) break;
    ExecuteEvents::Execute<IPointerEnterHandler>(t->gameObject(), data, &IPointerEnterHandler::OnPointerEnter);
  }
}

void EventSystem::ProcessKeyboard() {
  GameObject* g = selected_.get();
  InputField* field = g ? g->GetComponent<InputField>() : nullptr;
  if (!field || !field->isFocused()) return;
  const Input& input = world_.input();
  if (!typed_.empty()) field->TypeText(typed_);
  if (input.GetKeyDown(KeyCode::Backspace)) field->Backspace();
  if (input.GetKeyDown(KeyCode::Return)) field->Submit();
}

}  // namespace hw
