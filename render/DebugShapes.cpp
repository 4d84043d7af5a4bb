/*
 * Turns colliders and the navigation surface into coloured line segments, appended to one vector
 * that the caller owns. Collect empties that vector, then adds the colliders and after them the
 * navigation triangles, so the two adding steps only append. A collider is matched by its concrete
 * type and drawn through a Pen, which holds the output vector and one colour and breaks boxes,
 * circles and capsules down into lines. Boxes and meshes pass through the full local-to-world
 * matrix, while round shapes take a radius worked out from the transform's scale, so they stay
 * round under uneven scaling.
 */
#include "render/DebugShapes.h"

#include <algorithm>
#include <cmath>

#include "engine/nav/NavMeshSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/SphereCollider.h"
#include "render/DrawList.h"

namespace hw::render {

namespace {

constexpr int kCircleSegments = 24;

/// Lines in one colour, with the shapes they are made of.
struct Pen {
  // Held by reference, so the vector must outlive the Pen.
  std::vector<DebugLine>& out;
  Color color;

  void Line(Vector3 a, Vector3 b) { out.push_back({a, b, color}); }
  /// A circle around `c` in the plane spanned by unit `u` and `v`; `arc` of a full turn from `u`.
  void Circle(Vector3 c, Vector3 u, Vector3 v, float r, float arc = 1.0f) {
    // The line count follows the arc: a full turn gets 24, a half turn 24 * 0.5 = 12, and never
    // fewer than two.
    const int steps = std::max(2, static_cast<int>(kCircleSegments * arc));
    Vector3 prev = c + u * r;
    for (int i = 1; i <= steps; ++i) {
      const float a = 2.0f * Mathf::PI * arc * static_cast<float>(i) / static_cast<float>(steps);
      const Vector3 p = c + (u * std::cos(a) + v * std::sin(a)) * r;
      Line(prev, p);
      prev = p;
    }
  }
  void Box(const Matrix4x4& m, Vector3 center, Vector3 size) {
    Vector3 corner[8];
    for (int i = 0; i < 8; ++i) {
      // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 (binary 101) is (0.5,
      // -0.5, 0.5) before scaling by `size`.
      const Vector3 unit{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
      corner[i] = m.MultiplyPoint3x4(center + Vector3::Scale(unit, size));
    }
    // Two corners share an edge when their indices differ in one bit. Going only from the clear
    // bit to the set one draws each of the 12 edges once: corner 0 leads to 1, 2 and 4, corner 7
    // to none.
    for (int i = 0; i < 8; ++i)
      for (int bit = 1; bit < 8; bit <<= 1)
        if (!(i & bit)) Line(corner[i], corner[i | bit]);
  }
  /// A capsule from end to end along unit `axis`, with `side` and `side2` across it.
  void Capsule(Vector3 c, Vector3 axis, Vector3 side, Vector3 side2, float radius, float height) {
    // `height` includes both round ends: height 2 with radius 0.5 puts the end centres 0.5 either
    // side of `c`. A height below twice the radius gives 0, and the capsule becomes a sphere.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    const Vector3 top = c + axis * half, bottom = c - axis * half;
    Circle(top, side, side2, radius);
    Circle(bottom, side, side2, radius);
    for (Vector3 s : {side, -side, side2, -side2}) Line(top + s * radius, bottom + s * radius);
    // Half turns that start at a side, pass through the axis and end at the opposite side, doming
    // over the end; the bottom pair uses the negated axis to bulge the other way.
    Circle(top, side, axis, radius, 0.5f);
    Circle(top, side2, axis, radius, 0.5f);
    Circle(bottom, -side, -axis, radius, 0.5f);
    Circle(bottom, -side2, -axis, radius, 0.5f);
  }
};

float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

// A collider that matches none of the types below, or a mesh collider without a mesh, adds no
// lines.
void AddCollider(const Collider& c, std::vector<DebugLine>& lines) {
  Pen pen{lines, c.isTrigger ? DebugShapes::kTrigger : DebugShapes::kCollider};
  const Transform* t = c.transform();
  const Matrix4x4 m = DrawList::LocalToWorld(t);
  const Vector3 scale = t->lossyScale();
  const Quaternion q = t->rotation();
  const Vector3 center = m.MultiplyPoint3x4(c.center);
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    pen.Box(m, c.center, box->size);
  } else if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    // The largest scale axis sets the radius, sign ignored: radius 0.5 under scale (1, -3, 2)
    // draws as 1.5.
    const float r = sphere->radius * MaxAbs(scale);
    pen.Circle(center, q * Vector3::right(), q * Vector3::up(), r);
    pen.Circle(center, q * Vector3::right(), q * Vector3::forward(), r);
    pen.Circle(center, q * Vector3::up(), q * Vector3::forward(), r);
  } else if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    // Clamped because it indexes the three axes. The remainders pick the other two: direction 1
    // (up) leaves 2 and 0, forward and right.
    const int d = std::clamp(capsule->direction, 0, 2);
    const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
    const float across = std::max(std::fabs(scale[(d + 1) % 3]), std::fabs(scale[(d + 2) % 3]));
    pen.Capsule(center, q * axes[d], q * axes[(d + 1) % 3], q * axes[(d + 2) % 3], capsule->radius * across,
                capsule->height * std::fabs(scale[d]));
  } else if (auto* mover = dynamic_cast<const CharacterController*>(&c)) {
    // A character mover stays upright whatever its object's rotation.
    const Vector3 at = t->position() + Vector3::Scale(c.center, scale);
    pen.Capsule(at, Vector3::up(), Vector3::right(), Vector3::forward(), mover->radius * std::max(std::fabs(scale.x), std::fabs(scale.z)),
                mover->height * std::fabs(scale.y));
  } else if (auto* meshCollider = dynamic_cast<const MeshCollider*>(&c); meshCollider && meshCollider->sharedMesh) {
    const Mesh& mesh = *meshCollider->sharedMesh;
    const auto n = static_cast<std::uint32_t>(mesh.vertices.size());
    // An incomplete group of one or two indices at the end is left out.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], d = mesh.indices[i + 2];
      // An index beyond the vertices drops its whole triangle, which keeps the reads below in
      // bounds.
      if (a >= n || b >= n || d >= n) continue;
      const Vector3 pa = m.MultiplyPoint3x4(mesh.vertices[a]), pb = m.MultiplyPoint3x4(mesh.vertices[b]),
                    pd = m.MultiplyPoint3x4(mesh.vertices[d]);
      pen.Line(pa, pb);
      pen.Line(pb, pd);
      pen.Line(pd, pa);
    }
  }
}

}  // namespace

void DebugShapes::Collect(const World& world, std::vector<DebugLine>& lines) {
  lines.clear();
  AddColliders(world, lines);
  AddNavMesh(world, lines);
}

void DebugShapes::AddColliders(const World& world, std::vector<DebugLine>& lines) {
  for (const Collider* c : world.FindObjectsOfType<Collider>()) {
    if (c->enabled()) AddCollider(*c, lines);
  }
}

void DebugShapes::AddNavMesh(const World& world, std::vector<DebugLine>& lines) {
  const NavMeshSystem* nav = world.TryLocal<NavMeshSystem>();
  if (!nav) return;
  // Lifted a little so the surface does not fight the ground it lies on.
  const Vector3 lift{0.0f, 0.05f, 0.0f};
  const std::vector<Vector3> tris = nav->SurfaceTriangles();
  // Three points in a row make one triangle, outlined by its three edges.
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    lines.push_back({tris[i] + lift, tris[i + 1] + lift, kNavMesh});
    lines.push_back({tris[i + 1] + lift, tris[i + 2] + lift, kNavMesh});
    lines.push_back({tris[i + 2] + lift, tris[i] + lift, kNavMesh});
  }
}

}  // namespace hw::render
