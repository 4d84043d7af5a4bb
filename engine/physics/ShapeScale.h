#pragma once
// How an object's lossy scale sizes the primitive shapes. Shapes never shrink to
// nothing: Bullet needs a positive extent.
#include <algorithm>
#include <cmath>

#include "engine/math/Vector3.h"

namespace hw::physics {

inline constexpr float kMinExtent = 1e-4f;

inline Vector3 AbsScale(Vector3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

inline Vector3 HalfExtents(Vector3 size, Vector3 scale) {
  const Vector3 s = AbsScale(Vector3::Scale(size, scale)) * 0.5f;
  return {std::max(s.x, kMinExtent), std::max(s.y, kMinExtent), std::max(s.z, kMinExtent)};
}

/// A sphere keeps its shape: the largest axis scale sizes it.
inline float SphereRadius(float radius, Vector3 scale) {
  const Vector3 s = AbsScale(scale);
  return std::max(std::fabs(radius) * std::max({s.x, s.y, s.z}), kMinExtent);
}

/// A capsule along `axis` (0, 1, 2 = X, Y, Z): the two other axes size its radius.
struct CapsuleSize {
  float radius;
  float halfSegment;  ///< Half the length of the straight part between the caps.
};

inline CapsuleSize ScaledCapsule(float radius, float height, int axis, Vector3 scale) {
  const Vector3 s = AbsScale(scale);
  const float along = s[axis];
  const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
  const float r = std::max(std::fabs(radius) * across, kMinExtent);
  const float half = std::max(std::fabs(height) * along * 0.5f - r, 0.0f);
  return {r, half};
}

}  // namespace hw::physics
