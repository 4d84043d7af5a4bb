#pragma once
// The heroes' projectile templates, built from content/heroes/projectiles.json:
//
//   root (layer kProjectileLayer): SphereCollider, Rigidbody (continuous,
//        mass 1 so the launch impulse is the launch speed), MeshFilter,
//        MeshRenderer, PeaProjectile
//   └ Trail                            TrailRenderer, left behind at the impact
//
// and "PeaSplash", the little burst an impact leaves.
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw {

class Log;
class World;

/// Projectiles fly on their own layer and pass through one another.
inline constexpr int kProjectileLayer = 11;
inline constexpr const char* kPeaSplashTemplate = "PeaSplash";

struct ProjectileDefinition {
  std::string templateName;
  float radius = 0.1f;              ///< [Limit: > 0]
  Color color{0.45f, 0.85f, 0.3f};
  bool useGravity = false;
  bool trail = false;
  bool isSphereDamage = false;
  float minSphereDamage = 5.0f;     ///< [Limit: >= 0]
  float maxSphereDamage = 10.0f;    ///< [Limit: >= minSphereDamage]
  float sphereRadius = 3.0f;        ///< [Limit: >= 0]
  bool operator==(const ProjectileDefinition&) const = default;
};

/// Reads the projectiles from JSON text: the file is the truth, each entry
/// starting from the type defaults above. A bad value keeps its type default,
/// a malformed file gives no projectiles; each is an error in `log`.
std::vector<ProjectileDefinition> ParseProjectiles(const std::string& text, const std::string& where, Log& log);
std::string DefaultProjectileDataPath();

/// Registers one template per projectile of the data file at `dataPath` (none,
/// with an error, when it cannot be read) and the impact burst; returns the names.
std::vector<std::string> RegisterProjectileTemplates(World& world, const std::string& dataPath);
std::vector<std::string> RegisterProjectileTemplates(World& world);

}  // namespace hw
