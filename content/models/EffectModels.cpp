/*
 * Builds the two blast meshes from balls and tapered tubes, coloured per piece. Each function
 * gives SharedMesh a name and a builder that works from fixed numbers, with no randomness, so a
 * rebuilt mesh has the same shape.
 */
#include "content/models/EffectModels.h"

#include <cmath>

namespace hw {

namespace {
constexpr Color kWhiteHot{1.0f, 0.98f, 0.86f};
constexpr Color kFlame{1.0f, 0.86f, 0.45f};
constexpr Color kGlow{1.0f, 0.82f, 0.45f, 0.35f};
constexpr float kRadiansPerDegree = 0.0174533f;
}  // namespace

std::shared_ptr<const Mesh> MuzzleFlashMesh(World& w) {
  return SharedMesh(w, "MuzzleFlash", [] {
    MeshBuilder b;
    b.Ball({0.0f, 0.0f, 0.12f}, {0.24f, 0.24f, 0.3f}, kWhiteHot, 6);
    // The forward tongue, then four petals splayed 45 degrees off it.
    b.Tube({0.0f, 0.0f, 0.34f}, 0.2f, 0.0f, 0.5f, kFlame, 6, Quaternion::Euler(90.0f, 0, 0));
    for (int i = 0; i < 4; ++i) {
      const float around = (45.0f + 90.0f * static_cast<float>(i)) * kRadiansPerDegree;
      // Both 0.7071 factors keep this at length 1: half of the square lies across, half along +z,
      // which makes the 45 degree splay.
      const Vector3 dir = Vector3{std::cos(around) * 0.7071f, std::sin(around) * 0.7071f, 0.7071f};
      // The 0.3 long petal is centred 0.16 out, so it spans 0.01 to 0.31 along its direction.
      b.Tube(Vector3{0.0f, 0.0f, 0.1f} + dir * 0.16f, 0.1f, 0.0f, 0.3f, kFlame, 5,
             Quaternion::FromToRotation(Vector3::up(), dir));
    }
    b.Ball({0.0f, 0.0f, 0.16f}, {0.7f, 0.7f, 0.8f}, kGlow, 8);
    return b.Build("MuzzleFlash");
  });
}

std::shared_ptr<const Mesh> FireballMesh(World& w) {
  return SharedMesh(w, "Fireball", [] {
    MeshBuilder b;
    b.Ball({}, {0.78f, 0.78f, 0.78f}, kWhiteHot, 8);
    // Lumps of flame around the core so the edge is ragged, not a smooth ball.
    for (int i = 0; i < 8; ++i) {
      // Lumps reach 0.3 + 0.18 = 0.48 sideways, just inside the 0.525 radius of the outer shell.
      const float around = static_cast<float>(i) * 45.0f * kRadiansPerDegree;
      const float up = (i % 2 == 0 ? 0.25f : -0.2f);
      const Vector3 at = Vector3{std::cos(around) * 0.3f, up, std::sin(around) * 0.3f};
      b.Ball(at, {0.36f, 0.34f, 0.36f}, Color(1.0f, 0.7f + 0.06f * static_cast<float>(i % 3), 0.25f), 6);
    }
    b.Ball({}, {1.05f, 1.0f, 1.05f}, Color(1.0f, 0.5f, 0.12f, 0.35f), 10);
    return b.Build("Fireball");
  });
}

}  // namespace hw
