#pragma once
#include "engine/math/Vector3.h"

namespace hw {

/// A half-line from `origin` along a unit `direction`.
struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();

  constexpr Ray() = default;
  /// `dir` is normalised; a zero direction stays zero.
  Ray(Vector3 o, Vector3 dir) : origin(o), direction(dir.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace hw
