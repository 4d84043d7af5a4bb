#pragma once
// Conversions between the engine's vectors and Detour's float triples.
#include <cmath>

#include "engine/math/Vector3.h"

namespace hw::nav {

struct DetourPoint {
  float v[3];
  const float* data() const { return v; }
  float* data() { return v; }
};

inline DetourPoint ToDetour(Vector3 p) { return {{p.x, p.y, p.z}}; }
inline Vector3 FromDetour(const float* p) { return {p[0], p[1], p[2]}; }
inline bool IsFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace hw::nav
