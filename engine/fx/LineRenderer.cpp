/*
 * Holds the points of a line, checks single-point access against their count and blends the width
 * along the line.
 */
#include "engine/fx/LineRenderer.h"

#include <string>

#include "engine/core/World.h"

namespace hw {

// A negative count becomes 0 and empties the line; shrinking drops points from the end.
void LineRenderer::SetPositionCount(int n) { positions_.resize(static_cast<size_t>(n < 0 ? 0 : n)); }

bool LineRenderer::InRange(int index, const char* op) const {
  if (index >= 0 && index < positionCount()) return true;
  if (world_) {
    world_->log().Error(std::string("LineRenderer.") + op + ": index " + std::to_string(index) + " out of bounds (" +
                        std::to_string(positionCount()) + " points) on " + name());
  }
  return false;
}

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (InRange(index, "SetPosition")) positions_[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  return InRange(index, "GetPosition") ? positions_[static_cast<size_t>(index)] : Vector3{};
}

// Widths 1 and 3 with a multiplier of 2 give 4 at t = 0.5.
float LineRenderer::WidthAt(float t) const { return Mathf::Lerp(startWidth, endWidth, t) * widthMultiplier; }

}  // namespace hw
