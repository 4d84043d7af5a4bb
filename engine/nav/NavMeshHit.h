#pragma once
#include "engine/math/Vector3.h"

namespace hw {

/// What a navigation mesh query found.
struct NavMeshHit {
  Vector3 position;        ///< The point on the mesh (sample, ray stop or nearest edge point).
  Vector3 normal;          ///< Up for samples; the wall's outward normal for rays and edges.
  float distance = 0.0f;   ///< From the query point to `position`. [Limit: >= 0]
  int mask = 0;            ///< Area mask of the polygon found; every polygon is walkable area 0 (mask 1).
  bool hit = false;        ///< The query found something.
};

}  // namespace hw
