#include <gtest/gtest.h>

#include <algorithm>

#include "engine/mesh/Mesh.h"
#include "render/MeshCache.h"

namespace hw {
namespace {

// Back faces are culled only on meshes this says are closed from outside: a
// wrong "yes" makes faces vanish, so the open and inside-out cases matter most.
struct ClosedCase {
  const char* name;
  std::shared_ptr<Mesh> (*make)();
  bool closed;
};

std::shared_ptr<Mesh> InsideOutBox() {
  auto m = Mesh::Box();
  for (size_t t = 0; t + 2 < m->indices.size(); t += 3) std::swap(m->indices[t + 1], m->indices[t + 2]);
  return m;
}

std::shared_ptr<Mesh> BoxWithAHole() {
  auto m = Mesh::Box();
  m->indices.resize(m->indices.size() - 3);
  return m;
}

/// A sheet seen from both sides: each triangle doubled with the other winding. Its edges
/// all pair up, yet it encloses nothing, and culling would leave each side half its faces.
std::shared_ptr<Mesh> TwoSidedSheet() {
  auto m = Mesh::Plane();
  const size_t n = m->indices.size();
  for (size_t t = 0; t + 2 < n; t += 3) m->indices.insert(m->indices.end(), {m->indices[t], m->indices[t + 2], m->indices[t + 1]});
  return m;
}

/// Two boxes in one mesh, as content composes parts with their colours.
std::shared_ptr<Mesh> TwoBoxes() {
  auto m = Mesh::Box();
  const auto second = Mesh::Box();
  const auto base = static_cast<std::uint32_t>(m->vertices.size());
  for (Vector3 v : second->vertices) m->vertices.push_back(v + Vector3{3.0f, 0.0f, 0.0f});
  m->normals.insert(m->normals.end(), second->normals.begin(), second->normals.end());
  for (std::uint32_t i : second->indices) m->indices.push_back(base + i);
  return m;
}

TEST(MeshCacheTest, OnlyClosedOutwardWoundMeshesCountAsClosed) {
  const ClosedCase cases[] = {
      {"box", [] { return Mesh::Box(); }, true},
      {"sphere (poles fold triangles to edges)", [] { return Mesh::Sphere(); }, true},
      {"capsule", [] { return Mesh::Capsule(); }, true},
      {"cylinder with its caps", [] { return Mesh::Cylinder(); }, true},
      {"two boxes in one mesh", TwoBoxes, true},
      {"plane", [] { return Mesh::Plane(4); }, false},
      {"box wound inside out", InsideOutBox, false},
      {"box missing a triangle", BoxWithAHole, false},
      {"two-sided sheet", TwoSidedSheet, false},
      {"no triangles", [] { return std::make_shared<Mesh>(); }, false},
  };
  for (const ClosedCase& c : cases) {
    EXPECT_EQ(render::MeshCache::ClosedFromOutside(*c.make()), c.closed) << c.name;
  }
}

}  // namespace
}  // namespace hw
