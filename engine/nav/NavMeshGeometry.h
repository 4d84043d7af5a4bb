#pragma once
#include <vector>

namespace hw {

class World;
class Transform;
struct Mesh;

/// Triangles in world space, laid out as Recast reads them.
struct NavMeshGeometry {
  std::vector<float> vertices;  ///< x, y, z per vertex.
  std::vector<int> triangles;   ///< Three vertex indices per triangle, counter-clockwise seen from above for floors.

  int vertexCount() const { return static_cast<int>(vertices.size() / 3); }
  int triangleCount() const { return static_cast<int>(triangles.size() / 3); }
  bool empty() const { return triangles.empty(); }

  /// Adds `mesh` placed by `transform`. Triangles with an index out of range or a
  /// vertex that is not a finite number are left out.
  void Add(const Mesh& mesh, const Transform& transform);
  /// Every active static object's mesh, in scene order.
  static NavMeshGeometry CollectStatic(const World& world);
};

}  // namespace hw
