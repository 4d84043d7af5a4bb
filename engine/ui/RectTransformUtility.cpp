/*
 * Wraps the point conversions of RectTransform and Camera for callers that may hold a null
 * rectangle or camera.
 */
#include "engine/ui/RectTransformUtility.h"

#include "engine/camera/Camera.h"
#include "engine/ui/RectTransform.h"

namespace hw::RectTransformUtility {

bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector2& localPoint) {
  return rect && rect->ScreenToLocal(screenPoint, localPoint, cam);
}

bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam) {
  Vector2 local;
  // A null rectangle fails here too, so `rect` is only used below once it is known to exist.
  if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
  return rect->rect().Contains(local);
}

Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint) {
  // Null means world units are already pixels.
  if (!cam) return {worldPoint.x, worldPoint.y};
  const Vector3 s = cam->WorldToScreenPoint(worldPoint);
  return {s.x, s.y};
}

}  // namespace hw::RectTransformUtility
