#include "engine/nav/NavMeshGeometry.h"

#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/nav/NavVector.h"

namespace hw {

namespace {
// Maps each source vertex to its place in `out`, or -1 when it cannot be used.
std::vector<int> AddVertices(const Mesh& mesh, const Transform& transform, std::vector<float>& out) {
  std::vector<int> map(mesh.vertices.size(), -1);
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3 p = transform.TransformPoint(mesh.vertices[i]);
    if (!nav::IsFinite(p)) continue;
    map[i] = static_cast<int>(out.size() / 3);
    out.insert(out.end(), {p.x, p.y, p.z});
  }
  return map;
}

int Mapped(const std::vector<int>& map, std::uint32_t index) {
  return index < map.size() ? map[index] : -1;
}
}  // namespace

void NavMeshGeometry::Add(const Mesh& mesh, const Transform& transform) {
  const std::vector<int> map = AddVertices(mesh, transform, vertices);
  // A mirroring scale turns the triangles inside out; swap two corners back so
  // floors still face up.
  const Vector3 s = transform.lossyScale();
  const bool mirrored = s.x * s.y * s.z < 0.0f;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const int a = Mapped(map, mesh.indices[i]);
    const int b = Mapped(map, mesh.indices[i + 1]);
    const int c = Mapped(map, mesh.indices[i + 2]);
    if (a < 0 || b < 0 || c < 0) continue;
    if (mirrored) triangles.insert(triangles.end(), {a, c, b});
    else triangles.insert(triangles.end(), {a, b, c});
  }
}

NavMeshGeometry NavMeshGeometry::CollectStatic(const World& world) {
  NavMeshGeometry geometry;
  world.ForEachObject([&](GameObject* g) {
    if (!g->isStatic || !g->activeInHierarchy()) return;
    const auto* filter = g->GetComponent<MeshFilter>();
    if (filter && filter->sharedMesh) geometry.Add(*filter->sharedMesh, *g->transform());
  });
  return geometry;
}

}  // namespace hw
