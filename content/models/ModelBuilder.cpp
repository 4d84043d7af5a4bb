/*
 * Turns primitives into flat-shaded meshes, keeps built meshes by key, and hangs them on game
 * objects with rules for their motion. MeshBuilder's Box, Ball and Tube all pass through Shape,
 * which stores placed triangles, and Build then gives each its own vertices and normal. SharedMesh
 * reaches the World's ModelMeshes, so a mesh is built once per key and World. ModelPart and
 * ModelJoint make the child objects, and Animate attaches rules made by Swing, Bob, Hold and Sink.
 * The Pattern functions depend on nothing but their arguments.
 */
#include "content/models/ModelBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"

namespace hw {

// Scales in the shape's own axes, then turns, then moves. The source's normals and colours are
// ignored, so its winding alone decides which way a face looks, and a scale that mirrors would
// turn it inside out.
MeshBuilder& MeshBuilder::Shape(const Mesh& source, Vector3 centre, Vector3 scale, Quaternion rotation, Color color) {
  auto place = [&](Vector3 v) { return centre + rotation * Vector3::Scale(v, scale); };
  // Written as t + 2 < size, since size - 2 would wrap round for an empty list. An incomplete last
  // triangle is left out, as is one with an index past the vertices.
  for (size_t t = 0; t + 2 < source.indices.size(); t += 3) {
    const std::uint32_t i0 = source.indices[t], i1 = source.indices[t + 1], i2 = source.indices[t + 2];
    if (i0 >= source.vertices.size() || i1 >= source.vertices.size() || i2 >= source.vertices.size()) continue;
    triangles_.push_back({place(source.vertices[i0]), place(source.vertices[i1]), place(source.vertices[i2]), color});
  }
  return *this;
}

MeshBuilder& MeshBuilder::Box(Vector3 centre, Vector3 size, Color color, Quaternion rotation) {
  static const std::shared_ptr<Mesh> unit = Mesh::Box();
  return Shape(*unit, centre, size, rotation, color);
}

MeshBuilder& MeshBuilder::Ball(Vector3 centre, Vector3 size, Color color, int segments, Quaternion rotation) {
  // Made afresh on each call because the segment count varies, unlike the one box shared by all
  // builders.
  const std::shared_ptr<Mesh> unit = Mesh::Sphere(std::clamp(segments, 4, 32));
  return Shape(*unit, centre, size, rotation, color);
}

MeshBuilder& MeshBuilder::Tube(Vector3 centre, float bottomDiameter, float topDiameter, float height, Color color,
                               int segments, Quaternion rotation) {
  segments = std::clamp(segments, 3, 48);
  Mesh m;
  const float rb = bottomDiameter * 0.5f, rt = topDiameter * 0.5f, h = height * 0.5f;
  const auto n = static_cast<std::uint32_t>(segments);
  // Bottom ring, top ring, then the two cap centres.
  for (int ring = 0; ring < 2; ++ring) {
    for (int s = 0; s < segments; ++s) {
      const float a = 2.0f * Mathf::PI * static_cast<float>(s) / static_cast<float>(segments);
      const float r = ring == 0 ? rb : rt;
      m.vertices.push_back({r * std::cos(a), ring == 0 ? -h : h, r * std::sin(a)});
    }
  }
  m.vertices.push_back({0.0f, -h, 0.0f});
  m.vertices.push_back({0.0f, h, 0.0f});
  const std::uint32_t bottom = 2 * n, top = 2 * n + 1;
  for (std::uint32_t s = 0; s < n; ++s) {
    // The modulo joins the last segment to the first: with 8 segments, s = 7 gives a = 7, b = 0, c
    // = 15, d = 8, and the cap centres are 16 and 17. For a cone, c and d fall on the same point,
    // and Build drops the empty triangles.
    const std::uint32_t a = s, b = (s + 1) % n, c = s + n, d = (s + 1) % n + n;
    m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    m.indices.insert(m.indices.end(), {bottom, a, b});
    m.indices.insert(m.indices.end(), {top, d, c});
  }
  return Shape(m, centre, Vector3::one(), rotation, color);
}

std::shared_ptr<const Mesh> MeshBuilder::Build(const std::string& name) const {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->vertices.reserve(triangles_.size() * 3);
  m->normals.reserve(triangles_.size() * 3);
  m->colors.reserve(triangles_.size() * 3);
  for (const Triangle& t : triangles_) {
    const Vector3 cross = Vector3::Cross(t.b - t.a, t.c - t.a);
    // Checked before normalizing, which has no direction to give for a zero vector. The reserved
    // space is thus an upper bound, and triangleCount still includes the dropped ones.
    if (cross.sqrMagnitude() < 1e-14f) continue;  // a degenerate sliver has no face to light
    const Vector3 n = cross.normalized();
    const auto base = static_cast<std::uint32_t>(m->vertices.size());
    // Corners are not shared between triangles, because a shared vertex could hold only one normal
    // and one colour.
    m->vertices.insert(m->vertices.end(), {t.a, t.b, t.c});
    m->normals.insert(m->normals.end(), {n, n, n});
    m->colors.insert(m->colors.end(), {t.color, t.color, t.color});
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
  }
  return m;
}

const Mesh& UnitSquareMesh() {
  static const Mesh quad = [] {
    Mesh m;
    m.vertices = {{-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, {-0.5f, 0.0f, 0.5f}};
    // Wound to face up; there is no underside.
    m.indices = {0, 3, 1, 1, 3, 2};
    return m;
  }();
  return quad;
}

float PatternHash(int x, int y, int salt) {
  // Unsigned arithmetic, because the products are meant to wrap and signed overflow is undefined.
  // Negative cells convert cleanly too.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(salt) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 16 bits divided by 65535, so both 0 and 1 can occur; an index made from this must
  // allow for 1.
  return static_cast<float>((h ^ (h >> 16)) & 0xFFFFu) / 65535.0f;
}

float PatternNoise(float x, float y, float cell, int salt) {
  const float fx = x / cell, fy = y / cell;
  // Floor, not a plain cast, so cells stay even across zero: x = -1 with a cell of 7 gives cell -1
  // and a fraction of 0.857.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  // Eases the fraction so the slope is zero at cell borders and no creases show: 0.25 becomes
  // 0.156.
  const float sx = tx * tx * (3.0f - 2.0f * tx), sy = ty * ty * (3.0f - 2.0f * ty);
  const float a = PatternHash(ix, iy, salt), b = PatternHash(ix + 1, iy, salt), c = PatternHash(ix, iy + 1, salt),
              d = PatternHash(ix + 1, iy + 1, salt);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

std::shared_ptr<const Mesh> ModelMeshes::Get(const std::string& key,
                                             const std::function<std::shared_ptr<const Mesh>()>& build) {
  auto it = meshes_.find(key);
  // The first build for a key wins and later ones never run, so the key must name everything that
  // changes the mesh. A null result is kept as well.
  if (it == meshes_.end()) it = meshes_.emplace(key, build()).first;
  return it->second;
}

std::shared_ptr<const Mesh> SharedMesh(World& world, const std::string& key,
                                       const std::function<std::shared_ptr<const Mesh>()>& build) {
  return world.Local<ModelMeshes>().Get(key, build);
}

GameObject* ModelPart(GameObject& parent, const std::string& name, std::shared_ptr<const Mesh> mesh,
                      Vector3 localPosition, Color tint, Quaternion localRotation) {
  GameObject* g = ModelJoint(parent, name, localPosition, localRotation);
  g->AddComponent<MeshFilter>()->sharedMesh = std::move(mesh);
  g->AddComponent<MeshRenderer>()->color = tint;
  return g;
}

GameObject* ModelJoint(GameObject& parent, const std::string& name, Vector3 localPosition, Quaternion localRotation) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  // Taken from the parent at creation, so parts should be hung after the parent's layer is set.
  g->SetLayer(parent.layer());
  g->transform()->SetLocalPosition(localPosition);
  g->transform()->SetLocalRotation(localRotation);
  return g;
}

PartMotion* Animate(GameObject& part, Animator* animator, std::vector<MotionRule> rules) {
  auto* motion = part.AddComponent<PartMotion>();
  motion->animator = animator;
  motion->rules = std::move(rules);
  return motion;
}

MotionRule Swing(const std::string& state, Vector3 axis, float degrees, float cycles, float phase,
                 const std::string& scaleBy) {
  MotionRule r;
  r.state = state;
  r.shape = MotionShape::Swing;
  r.axis = axis;
  r.amplitude = degrees;
  r.cycles = cycles;
  r.phase = phase;
  r.scaleBy = scaleBy;
  return r;
}

MotionRule Bob(const std::string& state, Vector3 axis, float metres, float cycles, float phase, const std::string& scaleBy) {
  // Amplitude holds metres here and in Sink, but degrees in Swing and Hold; the shape decides
  // which is meant.
  MotionRule r = Swing(state, axis, metres, cycles, phase, scaleBy);
  r.shape = MotionShape::Bob;
  return r;
}

MotionRule Hold(const std::string& state, Vector3 axis, float degrees, float ease) {
  MotionRule r = Swing(state, axis, degrees);
  r.shape = MotionShape::Hold;
  r.ease = ease;
  return r;
}

MotionRule Sink(const std::string& state, float metres, float tiltDegrees, Vector3 axis) {
  MotionRule r;
  r.state = state;
  r.shape = MotionShape::Sink;
  r.axis = axis;
  r.amplitude = metres;
  r.tilt = tiltDegrees;
  return r;
}

}  // namespace hw
