#pragma once
// Conversions between screen pixels and interface rectangles. `cam` is the camera
// of a camera or world-space canvas, and null for a screen-overlay canvas.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class Camera;
class RectTransform;

namespace RectTransformUtility {

/// The screen point in `rect`'s own space (origin at its pivot); false when the point
/// cannot be placed there (no rectangle, or a world canvas the ray misses).
bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                        Vector2& localPoint);
/// True when the screen point falls inside the rectangle (edges included).
bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam = nullptr);
/// A world point on the screen: through `cam`, or its x and y as they stand without one (screen-space interface).
Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint);

}  // namespace RectTransformUtility
}  // namespace hw
