#pragma once
#include "engine/mesh/Mesh.h"
#include "engine/nav/DetourHandles.h"
#include "engine/nav/NavMeshHit.h"
#include "engine/nav/NavMeshPath.h"

namespace hw {

/// Point, path and ray queries on one built navigation mesh.
class NavMeshQuery {
 public:
  struct Location {
    dtPolyRef ref = 0;
    Vector3 point;
    explicit operator bool() const { return ref != 0; }
  };

  /// `placementExtents` is the half size of the box around a point in which an
  /// agent or a path end counts as standing on the mesh.
  NavMeshQuery(const dtNavMesh& mesh, Bounds meshBounds, Vector3 placementExtents);
  bool valid() const { return query_ != nullptr; }
  Vector3 placementExtents() const { return placementExtents_; }
  const dtQueryFilter& filter() const { return filter_; }

  /// Nearest mesh point within the box of `halfExtents` around `point`.
  Location Nearest(Vector3 point, Vector3 halfExtents) const;
  /// Nearest mesh point at any distance: the placement box, widened until it finds one.
  Location NearestAnywhere(Vector3 point) const;

  bool SamplePosition(Vector3 point, float maxDistance, NavMeshHit* hit) const;
  /// True for a complete or partial path; `path` holds the corners and status either way.
  bool CalculatePath(Vector3 from, Vector3 to, NavMeshPath* path);
  /// True when a wall stops the straight walk from `from` to `to` (or `from` is off the mesh).
  bool Raycast(Vector3 from, Vector3 to, NavMeshHit* hit) const;
  bool FindClosestEdge(Vector3 point, NavMeshHit* hit);
  /// Length of the shortest walk through `polys` from `from` to `to`.
  float PathLength(Vector3 from, Vector3 to, const dtPolyRef* polys, int count) const;

 private:
  int StraightPath(Vector3 from, Vector3 to, const dtPolyRef* polys, int count, float* corners) const;
  float reach() const;  ///< Farther than any two points of the mesh.

  nav::NavMeshQueryHandle query_;
  dtQueryFilter filter_;
  Bounds bounds_;
  Vector3 placementExtents_;
};

}  // namespace hw
