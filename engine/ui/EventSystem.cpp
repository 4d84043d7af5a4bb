/*
 * Turns a frame's mouse or touch input into enter, exit, down, up, click and drag calls on
 * interface objects, and passes typed text to the selected input field. OnAfterInput drives it:
 * each pointer is raycast, then taken through hover, press, drag and release by ProcessPointer.
 * Raycasts read segments, cached flat copies of each root canvas's hierarchy that are rebuilt when
 * its structure or render mode changes, while rectangles and sorting are worked out again for each
 * raycast. These caches are filled from const methods, so even a query such as Raycast writes
 * shared state.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <tuple>
#include <typeinfo>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/camera/Screen.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"

namespace hw {

namespace {
// Mouse button b is pointer kMouseIds[b], so the left button is pointer -1; these ids share the
// pointers_ map with finger ids.
constexpr int kMouseIds[] = {-1, -2, -3};

// Calls one handler method on the object's components that implement it. Liveness and enabled
// state are tested just before each call, because an earlier handler may have destroyed or
// disabled a later one.
template <class Handler>
void Notify(GameObject* g, void (Handler::*method)()) {
  if (!g || !g->IsAlive()) return;
  for (Handler* h : g->GetComponents<Handler>()) {
    auto* c = dynamic_cast<Component*>(h);
    if (c && c->IsAlive() && c->isActiveAndEnabled()) (h->*method)();
  }
}

// Walks up from g, so an object counts as its own ancestor; a null g gives false.
bool IsAncestorOrSelf(const GameObject* ancestor, const GameObject* g) {
  for (const Transform* t = g ? g->transform() : nullptr; t; t = t->parent()) {
    if (t->gameObject() == ancestor) return true;
  }
  return false;
}
}  // namespace

// ------------------------------------------------------------ raycasting

void EventSystem::Register(Canvas* c) { canvases_.Add(c); }
void EventSystem::Unregister(Canvas* c) { canvases_.Remove(c); }

namespace {
Transform* TopOf(Transform* t) {
  while (t->parent()) t = t->parent();
  return t;
}
}  // namespace

// Brings segments_ into line with the registered canvases, index for index, and then rebuilds only
// the segments that are out of date. LayOut relies on this having run, as it follows the pointers
// stored in them.
void EventSystem::RefreshSegments() const {
  const auto& items = canvases_.items();
  bool aligned = segments_.size() == items.size();
  for (size_t i = 0; aligned && i < items.size(); ++i) aligned = segments_[i].canvas == items[i].get();
  if (!aligned) {
    // Canvases came or went: keep the segments of those still registered, in the registry's order.
    std::vector<Segment> old = std::move(segments_);
    // A moved-from vector has no promised contents, so it is cleared before being sized again.
    segments_.clear();
    segments_.resize(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
      const Canvas* c = items[i].get();
      for (Segment& o : old) {
        if (o.canvas && o.canvas == c) {
          segments_[i] = std::move(o);
          // Marks the old segment as taken, so its moved-from remains cannot match again.
          o.canvas = nullptr;
          break;
        }
      }
      segments_[i].canvas = c;
      if (!segments_[i].top) segments_[i].stamp = 0;
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    Segment& s = segments_[i];
    Canvas* c = items[i].get();
    // An entry can be null until the list is compacted. Resetting its segment drops the pointers
    // into the old hierarchy and makes LayOut pass over it.
    if (!c) {
      s = Segment{};
      continue;
    }
    // The stamp is read from the topmost transform, so a change anywhere in that hierarchy
    // rebuilds the segments of its canvases.
    Transform* top = TopOf(c->transform());
    // (A canvas destroyed since stamps the hierarchy, so modeCanvas is read only while it lives.)
    const bool same = s.top.get() == top && s.stamp == top->structureStamp() &&
                      (!s.modeCanvas || s.modeCanvas->renderMode == s.mode);
    // The render mode is compared separately because it is a plain public field: assigning it
    // cannot change a stamp.
    if (same) continue;
    s.canvas = c;
    s.top = top;
    s.stamp = top->structureStamp();
    BuildSegment(s);
    haveLast_ = false;  // a graphic made since may sit where a destroyed one was
  }
}

// Flattens one root canvas into nodes and graphics. The previous contents are cleared first, so an
// early return leaves an empty segment that LayOut skips.
void EventSystem::BuildSegment(Segment& s) const {
  s.nodes.clear();
  s.graphics.clear();
  s.root = s.canvas->isRootCanvas();
  s.mode = RenderMode::WorldSpace;
  s.modeCanvas = nullptr;
  s.layoutCanvas = nullptr;
  s.scaler = nullptr;
  // A nested canvas gets no nodes of its own, since its root's segment already covers it; adding
  // them here would list its graphics twice.
  if (!s.root) return;
  AddNodes(s.canvas->transform(), -1, s);
  if (!s.nodes.empty()) {
    // The first node is the root canvas's object, and AddNodes stores it only with a live, enabled
    // canvas, so this pointer is not null.
    s.modeCanvas = s.nodes.front().canvas;
    s.mode = s.modeCanvas->renderMode;
    const GameObject* g = s.canvas->gameObject();
    s.layoutCanvas = g->GetComponent<Canvas>();
    s.scaler = g->GetComponent<CanvasScaler>();
  }
  // World-space interface takes no pointer events: nothing below its root is kept.
  if (s.mode == RenderMode::WorldSpace) {
    // Only the nodes and graphics go. modeCanvas stays set, so a later switch from world space to
    // a screen mode is seen by RefreshSegments.
    s.nodes.clear();
    s.graphics.clear();
  }
}

// Adds t and its descendants depth first, each parent before its children. LayOut depends on that
// order to find a parent's state already computed, and it also sets the draw order. An inactive
// object ends the walk for its whole branch.
void EventSystem::AddNodes(Transform* t, int parent, Segment& s) const {
  GameObject* g = t->gameObject();
  if (!g->activeInHierarchy()) return;
  // One pass over the components, sorting out the few kinds that matter here, told apart by exact
  // type rather than by cast.
  Node node;
  node.parent = parent;
  // A node's graphics are a run in the segment's shared list, from firstGraphic for graphicCount
  // entries. The count is taken before the children are visited, so theirs are not included.
  node.firstGraphic = static_cast<int>(s.graphics.size());
  for (const auto& c : g->components()) {
    Component* comp = c.get();
    const std::type_info& type = typeid(*comp);
    if (type == typeid(Transform) || !comp->IsAlive()) continue;
    // Exact type tests mean that a class derived from RectTransform, Canvas or CanvasGroup does
    // not fill these slots.
    if (type == typeid(RectTransform)) node.rect = static_cast<const RectTransform*>(comp);
    else if (type == typeid(Canvas)) node.canvas = static_cast<const Canvas*>(comp);
    else if (type == typeid(CanvasGroup)) node.group = static_cast<const CanvasGroup*>(comp);
    else if (auto* graphic = dynamic_cast<Graphic*>(comp); graphic && graphic->enabled()) s.graphics.push_back(graphic);
  }
  if (node.canvas && !node.canvas->enabled()) {
    s.graphics.resize(static_cast<size_t>(node.firstGraphic));  // a switched-off canvas draws nothing below it
    return;
  }
  if (parent < 0 && !node.canvas) return;  // the root canvas's object without its canvas: destroyed meanwhile
  // A disabled group acts as if absent. Enabled states of groups, graphics and canvases are read
  // here and not in LayOut, so switching one must change the structure stamp to be noticed.
  if (node.group && !node.group->enabled()) node.group = nullptr;
  node.graphicCount = static_cast<int>(s.graphics.size()) - node.firstGraphic;
  // Children refer to their parent by index, because the vector may reallocate as they are added
  // and a pointer would dangle.
  const int index = static_cast<int>(s.nodes.size());
  s.nodes.push_back(node);
  for (Transform* child : t->children()) AddNodes(child, index, s);
}

// Uses the canvas and scaler that BuildSegment looked up, which spares a component search per
// raycast. Its scale has to stay equal to Canvas::scaleFactor for a root, so a change to one
// belongs in both.
RectTransform::Layout EventSystem::RootLayoutOf(const Segment& s, const RectTransform& rect, Vector2 screen) {
  const Canvas* c = s.layoutCanvas;
  if (c->renderMode == RenderMode::WorldSpace) return rect.WorldRootLayout();
  // Canvas::scaleFactor of a root: its enabled scaler's, else the one it was given.
  const float scale = s.scaler && s.scaler->enabled() ? s.scaler->ComputeScaleFactor() : c->assignedScaleFactor();
  return rect.ScreenRootLayout(screen, scale);
}

// Walks the cached nodes once and writes the graphics that can take a pointer, with their current
// screen rectangles. Sorting order, group and layout settings are read live here, so changing them
// needs no rebuild.
void EventSystem::LayOut(std::vector<Hit>& out) const {
  out.clear();
  const Screen* display = nullptr;  // asked for only when a root has a rectangle, as its layout does
  int drawIndex = 0;
  for (const Segment& s : segments_) {
    if (!s.root || s.nodes.empty() || s.mode == RenderMode::WorldSpace) continue;
    // Overlay canvases rank above camera canvases whatever their sorting orders.
    const int rank = s.mode == RenderMode::ScreenSpaceOverlay ? 2 : 1;
    // states_ is scratch space kept between calls. Old values in it do no harm, because a parent's
    // entry is written earlier in this same loop than its children read it.
    states_.resize(s.nodes.size());
    for (size_t i = 0; i < s.nodes.size(); ++i) {
      const Node& n = s.nodes[i];
      // Starts from a copy of the parent's state, so a node without a canvas, group or rectangle
      // passes on what it inherited.
      WalkState state = n.parent < 0 ? WalkState{} : states_[static_cast<size_t>(n.parent)];
      if (n.canvas) {
        // A canvas's render order: its own at the root or with overrideSorting, else its parent canvas's.
        if (n.parent < 0 || n.canvas->overrideSorting) state.sortingOrder = n.canvas->sortingOrder;
      }
      if (n.group) {
        // Blocking is inherited as a logical and, until a group ignores its parents: under an
        // outer group with blocksRaycasts off, an inner one with both flags on takes pointers
        // again.
        state.blocks = n.group->ignoreParentGroups ? n.group->blocksRaycasts : state.blocks && n.group->blocksRaycasts;
      }
      if (n.rect && n.parent < 0) {
        if (!display) display = &world_.Local<Screen>();
        state.layout = RootLayoutOf(s, *n.rect, {static_cast<float>(display->width), static_cast<float>(display->height)});
      } else if (n.rect) {
        state.layout = n.rect->LayoutChild(state.layout);
      }
      states_[i] = state;
      for (int k = 0; k < n.graphicCount; ++k) {
        Graphic* graphic = s.graphics[static_cast<size_t>(n.firstGraphic + k)];
        // The index advances before the filter below, so it reflects the place among all listed
        // graphics and not just those that take pointers.
        const int index = drawIndex++;
        if (!state.blocks || !graphic->raycastTarget || !n.rect) continue;
        out.push_back({graphic, rank, state.sortingOrder, index, RectTransform::ScreenRectOf(state.layout)});
      }
    }
  }
}

// Returns the objects under the point, topmost first; an object with several hit graphics appears
// once for each.
std::vector<GameObject*> EventSystem::RaycastAll(Vector2 screenPoint) const {
  // Root canvases in creation order; what lies outside every canvas is never hit.
  RefreshSegments();
  LayOut(targets_);
  // Layout is recomputed before this test, so the stored answer is reused only when the point and
  // the whole target list are unchanged.
  if (haveLast_ && screenPoint == lastPoint_ && targets_ == lastTargets_) return lastResult_;
  std::vector<Hit> hits;
  for (const Hit& h : targets_) {
    if (h.screenRect.Contains(screenPoint)) hits.push_back(h);
  }
  // Compares rank, then sorting order, then draw index, largest first. An overlay graphic of order
  // 0 has (2, 0, ...) and so comes before a camera graphic of order 100 with (1, 100, ...).
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    return std::tie(a.rank, a.sortingOrder, a.drawIndex) > std::tie(b.rank, b.sortingOrder, b.drawIndex);
  });
  std::vector<GameObject*> out;
  out.reserve(hits.size());
  for (const Hit& h : hits) out.push_back(h.graphic->gameObject());
  // Swapping keeps the new targets for the next comparison without copying, and hands the old
  // buffer to targets_, which LayOut clears before use.
  std::swap(lastTargets_, targets_);
  lastPoint_ = screenPoint;
  lastResult_ = out;
  haveLast_ = true;
  return out;
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) const {
  const auto all = RaycastAll(screenPoint);
  return all.empty() ? nullptr : all.front();
}

// Reports the raycast stored when the pointer was last processed, not a fresh one; an unknown
// pointer id gives false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  const PointerEventData* p = pointer(pointerId);
  return p && p->pointerCurrentRaycast.isValid();
}

// A finger's entry is erased when it lifts, so callers should not hold on to the returned pointer.
const PointerEventData* EventSystem::pointer(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// ------------------------------------------------------------ selection

void EventSystem::SetSelectedGameObject(GameObject* g) {
  if (selected_.get() == g) return;
  GameObject* old = selected_.get();
  // The new selection is stored before any handler runs, so OnDeselect already sees it.
  selected_ = g;
  Notify<IDeselectHandler>(old, &IDeselectHandler::OnDeselect);
  // OnDeselect may itself select something else; in that case g is no longer selected and must not
  // be told that it is.
  if (selected_.get() == g) Notify<ISelectHandler>(g, &ISelectHandler::OnSelect);
}

// ------------------------------------------------------------ the frame

void EventSystem::OnAfterInput(float) {
  canvases_.Compact();
  if (sendPointerEvents) {
    // While there are touches the mouse is not processed at all.
    if (!world_.input().touches().empty()) ProcessTouches();
    else ProcessMouse();
  }
  // Runs after the pointers, so text typed in the same frame as a press goes to whatever the press
  // left selected.
  ProcessKeyboard();
  // Text that no field took is dropped too, otherwise it would turn up in a field focused later.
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
  // One raycast serves all three buttons, as they share a position.
  GameObject* over = Raycast(position);
  for (int b = 0; b < 3; ++b) {
    auto [it, fresh] = pointers_.try_emplace(kMouseIds[b]);
    PointerEventData& data = it->second;
    if (fresh) {
      data.pointerId = kMouseIds[b];
      data.button = static_cast<PointerButton>(b);
      // Starting at the current position makes the first delta zero instead of a jump from the
      // default position.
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
      // Must come before the erase, because data refers to the map entry that the next line
      // destroys.
      EnterExit(data, nullptr);  // a lifted finger hovers nothing
      pointers_.erase(touch.fingerId);
    }
  }
}

// Advances one pointer by a frame. Press comes before release so that both arriving in one frame
// still make a click, and drag sits between them so the last movement reaches the target before
// its end-drag call.
void EventSystem::ProcessPointer(PointerEventData& data, Vector2 position, GameObject* over, bool pressed, bool released,
                                 bool hovers) {
  // The delta needs the old position, so it is computed before the overwrite.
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
  // Reset for each press, before OnInitializePotentialDrag runs, so a handler can turn it off
  // there and have Drag start at the first movement.
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  data.pressEventCamera = nullptr;
  // Pressing somewhere else lets go of the selection (a focused field ends its edit).
  if (selected_ && ExecuteEvents::GetEventHandler<ISelectHandler>(over) != selected_.get()) SetSelectedGameObject(nullptr);

  GameObject* pressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
  // An object that handles clicks but not pointer-down still becomes the pressed object, which
  // Release needs for a click.
  if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
  const float now = world_.time().unscaledTime;
  if (pressed && pressed == data.pointerPress.get() && now - data.clickTime < kDoubleClickSeconds) ++data.clickCount;
  else data.clickCount = 1;
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = over;
  // Searched for separately from the pressed object, so the two may differ: a button inside a
  // scroll view can be pressed while the view is the drag target.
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
    // Squared lengths avoid a square root. With a threshold of 10, a move of (6, 8) gives 100 >=
    // 100 and starts the drag, while (6, 7) gives 85 and does not.
    const bool far = (data.position - data.pressPosition).sqrMagnitude() >= threshold * threshold;
    if (data.useDragThreshold && !far) return;
    ExecuteEvents::Execute<IBeginDragHandler>(target, data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  // A drag taken by something else (a scroll view around a button) cancels the press.
  if (data.pointerPress && data.pointerPress.get() != data.pointerDrag.get()) {
    // The pressed object gets its pointer-up now; clearing pointerPress afterwards keeps Release
    // from sending a second one or a click.
    ExecuteEvents::Execute<IPointerUpHandler>(data.pointerPress.get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
  }
  // Read again because the handlers called above receive data and may have changed it.
  if (data.pointerDrag) ExecuteEvents::Execute<IDragHandler>(data.pointerDrag.get(), data, &IDragHandler::OnDrag);
}

void EventSystem::Release(PointerEventData& data, GameObject* over) {
  if (GameObject* pressed = data.pointerPress.get()) {
    // Pointer-up goes to the object that was pressed, even when the pointer has since moved off
    // it.
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, data, &IPointerUpHandler::OnPointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // A click needs the object pressed to be the click handler under the release point: pressing A
    // and releasing over B clicks neither. pointerPress is read again because OnPointerUp may have
    // changed it.
    if (data.pointerPress.get() == clickHandler && clickHandler && data.eligibleForClick) {
      ExecuteEvents::Execute<IPointerClickHandler>(clickHandler, data, &IPointerClickHandler::OnPointerClick);
    }
  }
  // dragging is set only after OnBeginDrag, so a press that never passed the threshold gets no
  // end-drag call.
  if (data.pointerDrag && data.dragging) {
    ExecuteEvents::Execute<IEndDragHandler>(data.pointerDrag.get(), data, &IEndDragHandler::OnEndDrag);
  }
  data.eligibleForClick = false;
  data.dragging = false;
  data.pointerPress = nullptr;
  data.rawPointerPress = nullptr;
  data.pointerDrag = nullptr;
}

// Moves the hover from the old object to over, telling only the part of the hierarchy that
// changes. Going from Panel/A to Panel/B sends exit to A and enter to B, and nothing to Panel. A
// null over sends exit all the way up to the top.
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
  // Being selected is not enough; the field must also be in its focused state.
  if (!field || !field->isFocused()) return;
  const Input& input = world_.input();
  // Typed text goes in first, so Return in the same frame submits it as well, and Backspace acts
  // on the text that includes it.
  if (!typed_.empty()) field->TypeText(typed_);
  if (input.GetKeyDown(KeyCode::Backspace)) field->Backspace();
  if (input.GetKeyDown(KeyCode::Return)) field->Submit();
}

}  // namespace hw
