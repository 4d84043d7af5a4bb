#pragma once
// The part of a Filled image that shows, as a polygon in the image's rectangle:
// a shrunken rectangle for horizontal and vertical fills, a fan around the
// pivot (a corner, an edge's middle or the centre) for radial fills.
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/Image.h"

namespace hw::render {

struct FillPolygon {
  /// Linear fills: four corners. Radial fills: the pivot first, then points
  /// along the rectangle's edge in sweep order (a triangle fan).
  std::vector<Vector2> points;
  bool fan = false;
};

/// `rect` in any y-up space; `amount` is clamped to 0..1. Empty when nothing shows.
FillPolygon ComputeFill(const Rect& rect, hw::Image::FillMethod method, int origin, bool clockwise, float amount);

}  // namespace hw::render
