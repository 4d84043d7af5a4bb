#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace hw {

enum class NavMeshPathStatus {
  PathComplete,  ///< The path ends at the destination.
  PathPartial,   ///< The destination cannot be reached; the path ends as near to it as the mesh allows.
  PathInvalid,   ///< No path: an end is off the mesh, or there is no mesh.
};

/// A walkable route: the corners from the start to the end, both included.
struct NavMeshPath {
  std::vector<Vector3> corners;
  NavMeshPathStatus status = NavMeshPathStatus::PathInvalid;

  void ClearCorners() {
    corners.clear();
    status = NavMeshPathStatus::PathInvalid;
  }
};

}  // namespace hw
