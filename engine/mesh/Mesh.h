#pragma once
// Triangle meshes: what the renderer draws, the navigation mesh is built from
// and mesh colliders collide with.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

struct Bounds {
  Vector3 center;
  Vector3 extents;  ///< Half the size. [Limit: >= 0]
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Contains(Vector3 p) const;
  void Encapsulate(Vector3 p);
  static Bounds FromMinMax(Vector3 lo, Vector3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

/// The primitive shapes content builds looks and colliders from.
enum class PrimitiveType { Box, Sphere, Capsule, Cylinder, Plane, Custom };

struct Mesh {
  std::string name;
  PrimitiveType primitive = PrimitiveType::Custom;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;          ///< One per vertex, or empty.
  std::vector<Color> colors;             ///< One per vertex, multiplied by the renderer's colour; empty: white.
  std::vector<std::uint32_t> indices;    ///< Three per triangle, counter-clockwise seen from outside.

  int triangleCount() const { return static_cast<int>(indices.size() / 3); }
  Bounds bounds() const;
  /// Fills `normals` with area-weighted vertex normals.
  void RecalculateNormals();

  /// Unit primitives centred on the origin, as the engine's built-in shapes:
  /// a 1x1x1 box, a sphere of diameter 1, a capsule of height 2 and diameter 1
  /// along Y, a cylinder of height 2 and diameter 1 along Y, a 10x10 plane facing +Y.
  static std::shared_ptr<Mesh> Box();
  static std::shared_ptr<Mesh> Sphere(int segments = 16);
  static std::shared_ptr<Mesh> Capsule(int segments = 16);
  static std::shared_ptr<Mesh> Cylinder(int segments = 16);
  static std::shared_ptr<Mesh> Plane(int cells = 1);
  static std::shared_ptr<Mesh> Primitive(PrimitiveType type);
  /// A grid of `cellsX` x `cellsZ` quads over [0, sizeX] x [0, sizeZ] with heights from `height(x, z)`.
  template <class F>
  static std::shared_ptr<Mesh> HeightField(int cellsX, int cellsZ, float sizeX, float sizeZ, F height);
};

template <class F>
std::shared_ptr<Mesh> Mesh::HeightField(int cellsX, int cellsZ, float sizeX, float sizeZ, F height) {
  auto m = std::make_shared<Mesh>();
  m->name = "HeightField";
  for (int z = 0; z <= cellsZ; ++z) {
    for (int x = 0; x <= cellsX; ++x) {
      const float px = sizeX * static_cast<float>(x) / static_cast<float>(cellsX);
      const float pz = sizeZ * static_cast<float>(z) / static_cast<float>(cellsZ);
      m->vertices.push_back({px, height(px, pz), pz});
    }
  }
  const auto row = static_cast<std::uint32_t>(cellsX + 1);
  for (int z = 0; z < cellsZ; ++z) {
    for (int x = 0; x < cellsX; ++x) {
      const std::uint32_t a = static_cast<std::uint32_t>(z) * row + static_cast<std::uint32_t>(x);
      m->indices.insert(m->indices.end(), {a, a + row, a + 1, a + 1, a + row, a + row + 1});
    }
  }
  m->RecalculateNormals();
  return m;
}

}  // namespace hw
