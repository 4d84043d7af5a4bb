/*
 * Works out the visible outline of a partly filled image. ComputeFill turns away empty input, then
 * either hands horizontal and vertical fills to Linear, which cuts the rectangle down to one quad,
 * or asks SweepFor for a pivot and an arc and casts rays from that pivot with EdgeHit to build a
 * triangle fan. Nothing is kept between calls.
 */
#include "render/ImageFill.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace hw::render {

namespace {

using Method = hw::Image::FillMethod;

FillPolygon Quad(float x0, float y0, float x1, float y1) {
  return {{{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, false};
}

// Origin 1 anchors the strip at the right or top edge, any other origin at the left or bottom.
// With a width of 200, t = 0.25 and origin 1, the quad covers the rightmost 50 units.
FillPolygon Linear(const Rect& r, Method method, int origin, float t) {
  if (method == Method::Horizontal) {
    const float w = r.width * t;
    return origin == 1 ? Quad(r.xMax() - w, r.yMin(), r.xMax(), r.yMax()) : Quad(r.xMin(), r.yMin(), r.xMin() + w, r.yMax());
  }
  const float h = r.height * t;
  return origin == 1 ? Quad(r.xMin(), r.yMax() - h, r.xMax(), r.yMax()) : Quad(r.xMin(), r.yMin(), r.xMax(), r.yMin() + h);
}

/// Where a ray from `p` at `radians` leaves the rectangle.
Vector2 EdgeHit(const Rect& r, Vector2 p, float radians) {
  const float dx = std::cos(radians), dy = std::sin(radians);
  float t = 1e30f;
  // The 1e-6 limits skip an axis the ray does not really move along. At 90 degrees from the
  // bottom-left corner the cosine can come out as a tiny negative number, and dividing by it would
  // give t = 0 and collapse the point onto the pivot.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - p.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.xMin() - p.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - p.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.yMin() - p.y) / dy);
  if (t > 1e29f) t = 0.0f;
  return {p.x + dx * t, p.y + dy * t};
}

struct Sweep {
  Vector2 pivot;
  float startDegrees;  ///< Counter-clockwise from +x.
  float spanDegrees;
};

/// Radial90: origin names the pivot corner (0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right).
/// Radial180: origin names the pivot edge (0 bottom, 1 left, 2 top, 3 right).
/// Radial360: origin names where the sweep starts (0 bottom, 1 right, 2 top, 3 left).
Sweep SweepFor(const Rect& r, Method method, int origin, bool clockwise) {
  // Wraps any origin into 0..3 so it can index the tables. The second modulo is for negatives: -1
  // % 4 is -1 in C++, which ends up as 3.
  origin = ((origin % 4) + 4) % 4;
  if (method == Method::Radial90) {
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
    // Clockwise from the corner's counter-clockwise-most edge.
    const float ccwStart[4] = {0.0f, 270.0f, 180.0f, 90.0f};
    const float start = clockwise ? ccwStart[origin] + 90.0f : ccwStart[origin];
    return {corners[origin], start, 90.0f};
  }
  if (method == Method::Radial180) {
    const Vector2 mids[4] = {{r.center().x, r.yMin()}, {r.xMin(), r.center().y}, {r.center().x, r.yMax()}, {r.xMax(), r.center().y}};
    const float ccwStart[4] = {0.0f, 270.0f, 180.0f, 90.0f};
    const float start = clockwise ? ccwStart[origin] + 180.0f : ccwStart[origin];
    return {mids[origin], start, 180.0f};
  }
  const float starts[4] = {270.0f, 0.0f, 90.0f, 180.0f};
  return {r.center(), starts[origin], 360.0f};
}

}  // namespace

FillPolygon ComputeFill(const Rect& rect, Method method, int origin, bool clockwise, float amount) {
  const float t = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
  if (t <= 0.0f || rect.width <= 0.0f || rect.height <= 0.0f) return {};
  if (method == Method::Horizontal || method == Method::Vertical) return Linear(rect, method, origin, t);

  const Sweep sweep = SweepFor(rect, method, origin, clockwise);
  const float direction = clockwise ? -1.0f : 1.0f;
  const float span = sweep.spanDegrees * t;
  // Keeps each step at 4 degrees or less: a full Radial90 gives ceil(22.5) = 23 steps, so 24 edge
  // points follow the pivot.
  const int steps = std::max(2, static_cast<int>(std::ceil(span / 4.0f)));
  FillPolygon fan;
  fan.fan = true;
  fan.points.push_back(sweep.pivot);
  for (int i = 0; i <= steps; ++i) {
    const float degrees = sweep.startDegrees + direction * span * static_cast<float>(i) / static_cast<float>(steps);
    fan.points.push_back(EdgeHit(rect, sweep.pivot, degrees * Mathf::Deg2Rad));
  }
  return fan;
}

}  // namespace hw::render
