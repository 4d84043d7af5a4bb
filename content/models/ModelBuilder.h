#pragma once
// Low-poly models of our own, composed in code: shaped primitives with vertex
// colours merged into one flat-shaded mesh per rigid part, parts hung under a
// template's objects, and the motions that move them with the animator.
// Usage is written down in content/models/README.md.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/mesh/Mesh.h"
#include "engine/mesh/PartMotion.h"

namespace hw {

class Animator;
class GameObject;
class World;

/// Composes one rigid part. Sizes are whole extents (a ball of size 1 is 1 m
/// across); every shape sits at `centre`, turned by `rotation`.
class MeshBuilder {
 public:
  MeshBuilder& Box(Vector3 centre, Vector3 size, Color color, Quaternion rotation = Quaternion::identity());
  /// An ellipsoid with `segments` around (6..12 look low-poly).
  MeshBuilder& Ball(Vector3 centre, Vector3 size, Color color, int segments = 8,
                    Quaternion rotation = Quaternion::identity());
  /// A cylinder along its local y of `height`, ends `bottomDiameter` and `topDiameter` (0: a cone's point).
  MeshBuilder& Tube(Vector3 centre, float bottomDiameter, float topDiameter, float height, Color color,
                    int segments = 8, Quaternion rotation = Quaternion::identity());
  /// Any mesh (unit primitive or custom) scaled, turned and placed, in one colour.
  MeshBuilder& Shape(const Mesh& source, Vector3 centre, Vector3 scale, Quaternion rotation, Color color);
  /// Every triangle with its own face normal, so facets read under the sun.
  std::shared_ptr<const Mesh> Build(const std::string& name) const;
  int triangleCount() const { return static_cast<int>(triangles_.size()); }

 private:
  struct Triangle {
    Vector3 a, b, c;
    Color color;
  };
  std::vector<Triangle> triangles_;
};

/// Meshes built once per World and shared by every object that shows them.
class ModelMeshes {
 public:
  std::shared_ptr<const Mesh> Get(const std::string& key, const std::function<std::shared_ptr<const Mesh>()>& build);

 private:
  std::unordered_map<std::string, std::shared_ptr<const Mesh>> meshes_;
};

/// `world`'s mesh under `key`, built by `build` the first time a look asks for it.
std::shared_ptr<const Mesh> SharedMesh(World& world, const std::string& key,
                                       const std::function<std::shared_ptr<const Mesh>()>& build);

/// A child of `parent` showing `mesh` (MeshFilter + MeshRenderer tinted `tint`,
/// which multiplies the vertex colours), on the parent's layer.
GameObject* ModelPart(GameObject& parent, const std::string& name, std::shared_ptr<const Mesh> mesh,
                      Vector3 localPosition = Vector3::zero(), Color tint = Color::white(),
                      Quaternion localRotation = Quaternion::identity());
/// An empty pivot under `parent` for parts that turn about a joint (shoulder, hip).
GameObject* ModelJoint(GameObject& parent, const std::string& name, Vector3 localPosition,
                       Quaternion localRotation = Quaternion::identity());
/// Moves `part` (and its children) with `animator`'s states, as the window draws it.
PartMotion* Animate(GameObject& part, Animator* animator, std::vector<MotionRule> rules);

/// Rule makers for the common moves.
MotionRule Swing(const std::string& state, Vector3 axis, float degrees, float cycles = 1.0f, float phase = 0.0f,
                 const std::string& scaleBy = "");
MotionRule Bob(const std::string& state, Vector3 axis, float metres, float cycles = 2.0f, float phase = 0.0f,
               const std::string& scaleBy = "");
MotionRule Hold(const std::string& state, Vector3 axis, float degrees, float ease = 0.3f);
MotionRule Sink(const std::string& state, float metres, float tiltDegrees, Vector3 axis = Vector3::down());

/// A 1 x 1 square facing +y centred on the origin, for flat patches (grass, gravel).
const Mesh& UnitSquareMesh();

/// A fixed pseudo-random value in 0..1 for integer cell coordinates: for looks, never game state.
float PatternHash(int x, int y, int salt = 0);
/// Smooth value noise in 0..1 over cells of `cell` units, for patches in a look.
float PatternNoise(float x, float y, float cell, int salt);

/// A grey of brightness `v`, opaque: white-ish greys let a renderer's tint show through.
inline constexpr Color Grey(float v) { return {v, v, v, 1.0f}; }
/// `c` lighter (f > 1) or darker (f < 1), its alpha kept.
inline constexpr Color Shaded(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

/// Colours shared by the models, so the garden reads as one world.
namespace Palette {
inline constexpr Color kLeaf{0.30f, 0.62f, 0.22f};
inline constexpr Color kLeafDark{0.18f, 0.42f, 0.14f};
inline constexpr Color kSoil{0.36f, 0.24f, 0.14f};
inline constexpr Color kSoilDark{0.26f, 0.17f, 0.1f};
inline constexpr Color kWood{0.52f, 0.36f, 0.2f};
inline constexpr Color kStone{0.55f, 0.55f, 0.56f};
inline constexpr Color kTerracotta{0.78f, 0.4f, 0.22f};
inline constexpr Color kEyeWhite{0.96f, 0.96f, 0.92f};
inline constexpr Color kPupil{0.05f, 0.05f, 0.06f};
inline constexpr Color kZombieSkin{0.56f, 0.66f, 0.5f};
}  // namespace Palette

}  // namespace hw
