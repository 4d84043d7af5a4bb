#pragma once
#include <string>

#include "engine/mesh/Mesh.h"
#include "engine/nav/DetourHandles.h"
#include "engine/nav/NavMeshBuildSettings.h"
#include "engine/nav/NavMeshGeometry.h"

namespace hw {

struct NavMeshBuildResult {
  nav::NavMeshHandle mesh;  ///< Null when nothing is walkable or the build failed.
  Bounds bounds;            ///< Of the walkable polygons.
  int polygonCount = 0;
  std::string error;        ///< Why the build failed; empty on success (an empty mesh is a success).
  bool ok() const { return error.empty(); }
};

/// Voxelises triangles with Recast and turns the walkable surface into one
/// Detour tile. One tile keeps queries and the crowd simple and builds a
/// 200 m field in well under a second at the default cell size; the grid limit
/// in the settings refuses levels that would need more.
class NavMeshBuilder {
 public:
  static NavMeshBuildResult Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
};

}  // namespace hw
