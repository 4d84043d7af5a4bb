#pragma once
// A line through a list of points (beams, aim lines), as state for the window.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class LineRenderer : public Component {
 public:
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  float widthMultiplier = 1.0f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;  ///< Points are world positions; otherwise in the object's space.
  bool loop = false;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  /// New points start at the origin. [Limit: >= 0]
  void SetPositionCount(int n);
  /// Out of range: an error in the log and nothing changes.
  void SetPosition(int index, Vector3 p);
  /// Out of range: an error in the log and the origin.
  Vector3 GetPosition(int index) const;
  void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
  const std::vector<Vector3>& positions() const { return positions_; }
  /// Width at `t` from 0 (start) to 1 (end).
  float WidthAt(float t) const;

 private:
  bool InRange(int index, const char* op) const;
  std::vector<Vector3> positions_;
};

}  // namespace hw
