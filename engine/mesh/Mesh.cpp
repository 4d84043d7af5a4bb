/*
 * Measures meshes, computes their normals and generates the built-in primitive shapes. Box is
 * assembled from separate flat quads, the round shapes hand a side profile to Revolve, and Plane
 * flattens and centres a height field. Triangles are index triples whose order makes Cross(b - a,
 * c - a) point outward, and both the quad builder and RecalculateNormals depend on that order. The
 * generators return a newly built mesh on each call, so changing one does not affect another.
 */
#include "engine/mesh/Mesh.h"

#include <algorithm>

#include "engine/math/Mathf.h"

namespace hw {

bool Bounds::Contains(Vector3 p) const {
  const Vector3 lo = min(), hi = max();
  // The faces belong to the box, and a NaN coordinate fails the comparisons and counts as outside.
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void Bounds::Encapsulate(Vector3 p) { *this = FromMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }

Bounds Mesh::bounds() const {
  if (vertices.empty()) return {};
  // Starting from a real vertex instead of the origin keeps a mesh far from the origin from
  // getting a box that reaches back to it. The result is recomputed on each call, so it follows
  // edits to the vertices.
  Vector3 lo = vertices[0], hi = vertices[0];
  for (const Vector3& v : vertices) {
    lo = Vector3::Min(lo, v);
    hi = Vector3::Max(hi, v);
  }
  return Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3::zero());
  // An incomplete triple at the end is ignored. Each index must be below the vertex count.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const Vector3 a = vertices[indices[i]], b = vertices[indices[i + 1]], c = vertices[indices[i + 2]];
    // Counter-clockwise seen from outside, with Y up and Z forward.
    const Vector3 n = Vector3::Cross(b - a, c - a);
    // The cross product is added at full length, twice the triangle's area, so large triangles
    // weigh more in a shared vertex's normal. A vertex that no triangle uses keeps a zero normal.
    for (int k = 0; k < 3; ++k) normals[indices[i + static_cast<size_t>(k)]] += n;
  }
  for (Vector3& n : normals) n = n.normalized();
}

namespace {
void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
  // Taken before the insert, so it is the index of this quad's first corner. Each quad has four
  // vertices of its own, which keeps edges between faces sharp.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  const Vector3 n = Vector3::Cross(b - a, c - a).normalized();
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// A surface of revolution around Y from a profile of (radius, height) points, bottom to top.
std::shared_ptr<Mesh> Revolve(const std::vector<std::pair<float, float>>& profile, int segments, const char* name,
                              PrimitiveType type) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->primitive = type;
  segments = std::max(segments, 3);
  // One vertex more than there are segments: the last repeats the position of the first, so the
  // loop below can use s + 1 without wrapping around.
  const auto ring = static_cast<std::uint32_t>(segments + 1);
  for (const auto& [r, y] : profile) {
    for (int s = 0; s <= segments; ++s) {
      const float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      m->vertices.push_back({r * std::cos(a), y, r * std::sin(a)});
    }
  }
  for (std::uint32_t p = 0; p + 1 < profile.size(); ++p) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      // a and b lie on the lower ring, c and d above them. The triangle order faces outward only
      // if the profile runs from bottom to top. Where a radius is 0, one of the two triangles
      // collapses and adds nothing to the normals.
      const std::uint32_t a = p * ring + s, b = a + 1, c = a + ring, d = c + 1;
      m->indices.insert(m->indices.end(), {a, c, b, b, c, d});
    }
  }
  m->RecalculateNormals();
  return m;
}
}  // namespace

std::shared_ptr<Mesh> Mesh::Box() {
  auto m = std::make_shared<Mesh>();
  m->name = "Box";
  m->primitive = PrimitiveType::Box;
  // Half the edge, giving a unit cube around the origin with 6 * 4 = 24 vertices and 36 indices.
  const float h = 0.5f;
  AddQuad(*m, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // back (-Z)
  AddQuad(*m, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});      // front (+Z)
  AddQuad(*m, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});  // left (-X)
  AddQuad(*m, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // right (+X)
  AddQuad(*m, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // top (+Y)
  AddQuad(*m, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});  // bottom (-Y)
  return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(int segments) {
  std::vector<std::pair<float, float>> profile;
  const int rings = std::max(segments / 2, 2);
  for (int i = 0; i <= rings; ++i) {
    // Sweeps from the south pole at -90 degrees to the north pole at 90. With 16 segments there
    // are 8 rings, hence steps of 22.5 degrees.
    const float a = -Mathf::PI / 2 + Mathf::PI * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
  }
  return Revolve(profile, segments, "Sphere", PrimitiveType::Sphere);
}

std::shared_ptr<Mesh> Mesh::Capsule(int segments) {
  std::vector<std::pair<float, float>> profile;
  const int rings = std::max(segments / 4, 2);
  for (int i = 0; i <= rings; ++i) {
    const float a = -Mathf::PI / 2 + Mathf::PI / 2 * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
  }
  // The lower half ended at radius 0.5 and height -0.5, and this one starts at the same radius and
  // height 0.5; Revolve joins the two points into the straight side. The total height is 2.
  for (int i = 0; i <= rings; ++i) {
    const float a = Mathf::PI / 2 * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
  }
  return Revolve(profile, segments, "Capsule", PrimitiveType::Capsule);
}

std::shared_ptr<Mesh> Mesh::Cylinder(int segments) {
  // The points at radius 0 close both ends. Cap and side share the rim vertices, so the normals
  // there blend the two directions.
  return Revolve({{0.0f, -1.0f}, {0.5f, -1.0f}, {0.5f, 1.0f}, {0.0f, 1.0f}}, segments, "Cylinder",
                 PrimitiveType::Cylinder);
}

std::shared_ptr<Mesh> Mesh::Plane(int cells) {
  cells = std::max(cells, 1);
  auto m = HeightField(cells, cells, 10.0f, 10.0f, [](float, float) { return 0.0f; });
  // Moves the grid by half its 10 by 10 size to centre it on the origin. Normals do not change
  // under a shift and need no update.
  for (Vector3& v : m->vertices) v = v - Vector3{5.0f, 0.0f, 5.0f};
  m->name = "Plane";
  m->primitive = PrimitiveType::Plane;
  return m;
}

std::shared_ptr<Mesh> Mesh::Primitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Box: return Box();
    case PrimitiveType::Sphere: return Sphere();
    case PrimitiveType::Capsule: return Capsule();
    case PrimitiveType::Cylinder: return Cylinder();
    case PrimitiveType::Plane: return Plane();
    case PrimitiveType::Custom: break;
  }
  // Custom, or a value outside the enum, yields an empty mesh and not a null pointer.
  return std::make_shared<Mesh>();
}

}  // namespace hw
