/*
 * Turns a triangle mesh into Bullet collision shapes and finds the nearest surface point for
 * queries. The mesh is looked up afresh on each call, and damaged triangles are filtered out
 * before the hollow shape or the nearest-point search reads them. A hollow build fills arrays
 * inside the returned ColliderShape and points Bullet at them, so shape and arrays must live
 * together. The physics world compares shapeKey with the key of the last build to decide when to
 * build again.
 */
#include "engine/physics/MeshCollider.h"

#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsBinding.h"

namespace hw {

namespace {

/// Triangles whose three indices name existing vertices; the rest of a damaged mesh is dropped.
std::vector<std::uint32_t> ValidTriangles(const Mesh& mesh, size_t& dropped) {
  std::vector<std::uint32_t> out;
  out.reserve(mesh.indices.size());
  const size_t n = mesh.vertices.size();
  dropped = 0;
  // One or two indices left over at the end form no triangle and are not counted in `dropped`:
  // seven indices give triangles at 0 and 3, and index 6 is ignored.
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= n || b >= n || c >= n) {
      ++dropped;
      continue;
    }
    out.insert(out.end(), {a, b, c});
  }
  return out;
}

/// Nearest point of triangle abc to p (Ericson, Real-Time Collision Detection 5.1.5).
Vector3 ClosestOnTriangle(Vector3 p, Vector3 a, Vector3 b, Vector3 c) {
  const Vector3 ab = b - a, ac = c - a, ap = p - a;
  // Corners and edges are ruled out first, so the last lines only see points above the inside.
  // With a (0,0,0), b (4,0,0), c (0,4,0) and p (1,1,5), va is 128 and vb and vc are 64, which
  // gives weights of 0.25 and the point (1,1,0).
  const float d1 = Vector3::Dot(ab, ap), d2 = Vector3::Dot(ac, ap);
  if (d1 <= 0.0f && d2 <= 0.0f) return a;
  const Vector3 bp = p - b;
  const float d3 = Vector3::Dot(ab, bp), d4 = Vector3::Dot(ac, bp);
  if (d3 >= 0.0f && d4 <= d3) return b;
  const float vc = d1 * d4 - d3 * d2;
  if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
  const Vector3 cp = p - c;
  const float d5 = Vector3::Dot(ab, cp), d6 = Vector3::Dot(ac, cp);
  if (d6 >= 0.0f && d5 <= d6) return c;
  const float vb = d5 * d2 - d1 * d6;
  if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
  const float va = d3 * d6 - d5 * d4;
  if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const float denom = 1.0f / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace

std::shared_ptr<const Mesh> MeshCollider::effectiveMesh() const {
  if (sharedMesh) return sharedMesh;
  if (auto* filter = gameObject()->GetComponent<MeshFilter>()) return filter->sharedMesh;
  return nullptr;
}

physics::ShapeKey MeshCollider::shapeKey() const {
  const auto mesh = effectiveMesh();
  const float vertices = mesh ? static_cast<float>(mesh->vertices.size()) : 0.0f;
  const float indices = mesh ? static_cast<float>(mesh->indices.size()) : 0.0f;
  // The pointer reveals a swapped mesh, and the counts reveal one that grew or shrank in place.
  return {{convex ? 1.0f : 0.0f, vertices, indices, 0.0f}, mesh.get()};
}

physics::ColliderShape MeshCollider::BuildShape(Vector3 scale) const {
  if (convex) return BuildHull(scale);
  physics::ColliderShape built;
  const auto mesh = effectiveMesh();
  if (!mesh) {
    log().Warning("MeshCollider on " + name() + " has no mesh; it collides with nothing");
    return built;
  }
  size_t dropped = 0;
  const auto triangles = ValidTriangles(*mesh, dropped);
  if (dropped > 0) {
    log().Warning("MeshCollider on " + name() + ": " + std::to_string(dropped) +
                  " triangles name vertices the mesh does not have and are left out");
  }
  if (triangles.empty()) {
    log().Warning("MeshCollider on " + name() + " has no triangles; it collides with nothing");
    return built;
  }
  // Unused vertices are copied too, so the indices stay right without renumbering.
  for (const Vector3& v : mesh->vertices) {
    const Vector3 s = Vector3::Scale(v, scale);
    built.vertices.insert(built.vertices.end(), {s.x, s.y, s.z});
  }
  built.indices.assign(triangles.begin(), triangles.end());
  // Bullet keeps these pointers and copies nothing, so both arrays must be full by now and never
  // resized later. Moving the ColliderShape is fine, as a moved vector keeps its storage.
  built.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(built.indices.size() / 3), built.indices.data(), static_cast<int>(3 * sizeof(int)),
      static_cast<int>(mesh->vertices.size()), built.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
  built.shape = std::make_unique<btBvhTriangleMeshShape>(built.meshInterface.get(), true);
  return built;
}

physics::ColliderShape MeshCollider::BuildHull(Vector3 scale) const {
  physics::ColliderShape built;
  const auto mesh = effectiveMesh();
  if (!mesh || mesh->vertices.empty()) {
    log().Warning("MeshCollider on " + name() + " has no mesh; it collides with nothing");
    return built;
  }
  auto hull = std::make_unique<btConvexHullShape>();
  // Passing false puts off the bounding box, which is then computed once after the last point.
  for (const Vector3& v : mesh->vertices) hull->addPoint(physics::ToBt(Vector3::Scale(v, scale)), false);
  hull->recalcLocalAabb();
  // Bullet pads a hull by its margin, so a small one keeps the surface close to the vertices.
  hull->setMargin(0.005f);
  built.shape = std::move(hull);
  return built;
}

Vector3 MeshCollider::ClosestPointInFrame(Vector3 local, Vector3 scale) const {
  const auto mesh = effectiveMesh();
  if (!mesh) return local;
  size_t dropped = 0;
  const auto triangles = ValidTriangles(*mesh, dropped);
  // `local` must be in scaled units, like the vertices below. It is returned unchanged when no
  // valid triangle exists; otherwise the result lies on the surface, even for a point the mesh
  // encloses. On equal distances the earlier triangle wins.
  Vector3 best = local;
  float bestDistance = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < triangles.size(); i += 3) {
    const Vector3 q = ClosestOnTriangle(local, Vector3::Scale(mesh->vertices[triangles[i]], scale),
                                        Vector3::Scale(mesh->vertices[triangles[i + 1]], scale),
                                        Vector3::Scale(mesh->vertices[triangles[i + 2]], scale));
    const float d = (q - local).sqrMagnitude();
    if (d < bestDistance) {
      bestDistance = d;
      best = q;
    }
  }
  return best;
}

}  // namespace hw
