/*
 * Answers a canvas's scale, root and draw order by walking up the hierarchy on each call, so
 * reparenting needs no update here. Registration with the event system lasts from Awake to
 * OnDestroy.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"

namespace hw {

void Canvas::Awake() {
  // An interface needs its pointer events: the World's event system comes with the first canvas.
  world().Local<EventSystem>().Register(this);
}

void Canvas::OnDestroy() {
  // TryLocal avoids creating an event system during teardown just to unregister from it.
  if (auto* events = world().TryLocal<EventSystem>()) events->Unregister(this);
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) return rootCanvas()->scaleFactor();
  const CanvasScaler* scaler = GetComponent<CanvasScaler>();
  if (scaler && scaler->enabled() && renderMode != RenderMode::WorldSpace) return scaler->ComputeScaleFactor();
  return scaleFactor_;
}

void Canvas::SetScaleFactor(float f) {
  // The finite test also turns away infinity, which would pass the comparison alone.
  if (std::isfinite(f) && f > 0.0f) scaleFactor_ = f;
}

bool Canvas::isRootCanvas() const {
  const Transform* parent = transform()->parent();
  // The search starts at the parent, otherwise the canvas would find itself.
  return !parent || !parent->gameObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform()->parent(); t; t = t->parent()) {
    // The walk does not stop at the first match, so the outermost canvas wins.
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  }
  return root;
}

int Canvas::renderOrder() const {
  if (isRootCanvas() || overrideSorting) return sortingOrder;
  return transform()->parent()->gameObject()->GetComponentInParent<Canvas>(true)->renderOrder();
}

}  // namespace hw
