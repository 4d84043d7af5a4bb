#pragma once
// Routes the pointer to the interface, once a frame right after the input is
// latched: the mouse (left, right and middle buttons) or, while fingers are
// down, each touch. Each pointer's target is the topmost raycast target under
// it: canvases by render mode (overlay above camera canvases), then sorting
// order, then draw order (later siblings on top). Inactive objects, disabled
// canvases and canvas groups that do not block raycasts are passed through;
// interactable flags are the controls' own business. Down, up, click, enter,
// exit and drag go to the nearest handler up from the target. The selected
// object gets the keyboard: a focused InputField takes typed text (SubmitText),
// Backspace and Return. World-space canvases take no pointer events.
//
// The hit test runs every frame, so it keeps what it can: for each registered
// canvas whether it is a root and, for a screen-space root, the flat list of
// objects and graphics below it, made again only when the structure stamp of
// the hierarchy it lives in moves (Transform::structureStamp: objects and
// components made or destroyed, reparenting, activation, enabling). A pass then
// only lays the rectangles out along that list, and tests the pointer against
// them only when the pointer or a target (rectangle, order, flags) changed.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/WorldSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace hw {

class CanvasGroup;
class CanvasScaler;
class Graphic;
class World;

class EventSystem final : public WorldSystem {
 public:
  static constexpr int kOrder = 0;
  /// Two presses on the same thing closer together than this count as a double click.
  static constexpr float kDoubleClickSeconds = 0.3f;

  explicit EventSystem(World& world) : world_(world) {}

  bool sendPointerEvents = true;
  int pixelDragThreshold = 10;  ///< Pixels a press must move before it becomes a drag.

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  /// Deselects the old object and selects the new one (null selects nothing).
  void SetSelectedGameObject(GameObject* g);

  /// Canvases register themselves; only what lies under a root canvas can be hit.
  void Register(Canvas* c);
  void Unregister(Canvas* c);

  /// The topmost raycast target under a screen point, or null.
  GameObject* Raycast(Vector2 screenPoint) const;
  /// Every raycast target under the point, topmost first.
  std::vector<GameObject*> RaycastAll(Vector2 screenPoint) const;
  /// The pointer (-1 for the mouse) is over an interface object.
  bool IsPointerOverGameObject(int pointerId = -1) const;
  /// The tracked state of a pointer, or null when it is not known.
  const PointerEventData* pointer(int pointerId) const;

  /// Characters the player typed this frame (UTF-8), for the focused field.
  void SubmitText(const std::string& utf8) { typed_ += utf8; }

  void OnAfterInput(float deltaTime) override;
  void OnEndOfFrame() override;
  int systemOrder() const override { return kOrder; }

 private:
  /// A graphic that may take the pointer, as laid out this pass.
  struct Hit {
    Graphic* graphic = nullptr;
    int rank = 0;        ///< Render mode: overlay 2, camera 1.
    int sortingOrder = 0;
    int drawIndex = 0;
    Rect screenRect;
    bool operator==(const Hit&) const = default;
  };
  /// One active object under a root canvas, in drawing order (parents before children).
  struct Node {
    int parent = -1;  ///< Index in the segment; -1 for the root canvas's own object.
    const RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    const CanvasGroup* group = nullptr;  ///< Only an enabled one.
    int firstGraphic = 0;                ///< Its enabled graphics, in component order.
    int graphicCount = 0;
  };
  /// What one registered canvas adds to the hit test.
  struct Segment {
    const Canvas* canvas = nullptr;
    Ref<Transform> top;              ///< The root of the hierarchy the canvas lives in.
    std::uint64_t stamp = 0;         ///< Its structure stamp when this was made.
    bool root = false;               ///< A root canvas: only those are walked.
    const Canvas* modeCanvas = nullptr;        ///< The root object's canvas, whose render mode counts.
    const Canvas* layoutCanvas = nullptr;      ///< Its first canvas and scaler, which lay its rectangle out.
    const CanvasScaler* scaler = nullptr;
    RenderMode mode = RenderMode::WorldSpace;  ///< Its render mode as built; world space adds nothing.
    std::vector<Node> nodes;
    std::vector<Graphic*> graphics;
  };
  struct WalkState {
    int sortingOrder = 0;
    bool blocks = true;
    RectTransform::Layout layout;  ///< Of the nearest rectangle at or above.
  };
  /// Brings every canvas's segment up to date with the hierarchy.
  void RefreshSegments() const;
  void BuildSegment(Segment& s) const;
  void AddNodes(Transform* t, int parent, Segment& s) const;
  /// The root canvas's own rectangle, as RectTransform::ComputeLayout lays it out.
  static RectTransform::Layout RootLayoutOf(const Segment& s, const RectTransform& rect, Vector2 screen);
  /// Lays out every target for this pass, in drawing order.
  void LayOut(std::vector<Hit>& out) const;
  void ProcessMouse();
  void ProcessTouches();
  /// One pointer's frame: where it is, whether it went down or came up this frame.
  void ProcessPointer(PointerEventData& data, Vector2 position, GameObject* over, bool pressed, bool released,
                      bool hovers);
  void Press(PointerEventData& data, GameObject* over);
  void Release(PointerEventData& data, GameObject* over);
  void Drag(PointerEventData& data);
  void EnterExit(PointerEventData& data, GameObject* over);
  void ProcessKeyboard();

  World& world_;
  ComponentRegistry<Canvas> canvases_;
  std::map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
  std::string typed_;
  // The hit test's memory (RaycastAll is const to its callers).
  mutable std::vector<Segment> segments_;  ///< One a registered canvas, in registry order.
  mutable std::vector<WalkState> states_;  ///< Scratch: a segment's nodes as laid out.
  mutable std::vector<Hit> targets_, lastTargets_;
  mutable Vector2 lastPoint_;
  mutable bool haveLast_ = false;
  mutable std::vector<GameObject*> lastResult_;
};

}  // namespace hw
