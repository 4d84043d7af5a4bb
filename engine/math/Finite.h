#pragma once
// Whether every component of a value is a real number: positions, directions
// and rotations from outside (the network, a caller's arguments) are refused
// when one is NaN or infinite, before they reach physics or a transform.
#include <cmath>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace hw {

inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool Finite(Quaternion q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

}  // namespace hw
