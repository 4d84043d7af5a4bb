#pragma once
// One pointer (the mouse or a finger) as the EventSystem tracks it, handed to
// every pointer handler. Handlers may change it, e.g. a drag that should not end
// in a click clears `eligibleForClick`.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector2.h"

namespace hw {

class Camera;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct RaycastResult {
  Ref<GameObject> gameObject;
  Vector2 screenPosition;
  bool isValid() const { return static_cast<bool>(gameObject); }
};

struct PointerEventData {
  /// The mouse's buttons are -1, -2, -3 (left, right, middle); fingers have their touch id.
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vector2 position;       ///< Screen pixels from the lower-left corner.
  Vector2 delta;          ///< Movement since the last frame.
  Vector2 pressPosition;
  int clickCount = 0;
  float clickTime = 0.0f; ///< Unscaled time of the last press.
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  bool used = false;

  Ref<GameObject> pointerEnter;    ///< What the pointer is over.
  Ref<GameObject> pointerPress;    ///< What took the press (its down or click handler).
  Ref<GameObject> rawPointerPress; ///< What was under the pointer when it went down.
  Ref<GameObject> pointerDrag;     ///< What takes the drag.
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Camera* pressEventCamera = nullptr;  ///< Null for screen-overlay canvases.

  void Use() { used = true; }
  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.0f; }
};

}  // namespace hw
