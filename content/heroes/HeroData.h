#pragma once
// The shooter heroes as designers tune them in heroes.json: who they are, how
// they move, how their camera sits, how they look, and the timing of their
// animations. Each hero's whole entry is kept as read, so the weapon and
// health values beside these sections can be read from the same file.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class Log;

struct HeroMovementData {
  float moveSpeed = 5.0f;                 ///< [Limit: >= 0]
  float gravity = -9.81f;                 ///< Doubled when the hero starts. [Limit: < 0]
  float jumpHeight = 2.0f;                ///< [Limit: >= 0]
  float acceleration = 30.0f;             ///< [Limit: >= 0]
  float deceleration = 20.0f;             ///< [Limit: >= 0]
  float airControlForce = 12.0f;          ///< [Limit: >= 0]
  float slideSpeed = 8.0f;                ///< [Limit: >= 0]
  float groundDistance = 0.4f;            ///< [Limit: > 0]
  float groundCheckDelay = 0.15f;         ///< [Limit: >= 0]
  float jumpSpeedMultiplier = 1.3f;       ///< [Limit: >= 0]
  float landingSlowdownPercent = 0.3f;    ///< [Limit: 0..1]
  float highPlatformBonusPercent = 0.2f;  ///< [Limit: >= 0]
  bool isHaveNeckRotate = true;
  float capsuleHeight = 2.0f;             ///< [Limit: > 2 x capsuleRadius]
  float capsuleRadius = 0.4f;             ///< [Limit: > 0]
  float slopeLimit = 45.0f;               ///< Degrees. [Limit: 0..90]
  float stepOffset = 0.3f;                ///< [Limit: >= 0]
};

struct HeroCameraData {
  float horizontalSensitivity = 2.0f;
  float verticalSensitivity = 1.5f;
  float verticalAngleLimit = 70.0f;       ///< [Limit: 0..89]
  bool isHaveNeck = true;
  float maxNeckYaw = 45.0f;               ///< [Limit: >= 0]
  float neckReturnSpeed = 10.0f;          ///< [Limit: >= 0]
  float collisionRadius = 0.25f;          ///< [Limit: > 0]
  float smoothSpeed = 15.0f;              ///< [Limit: >= 0]
  bool isHaveSpine = true;
  float maxSpineRotation = 15.0f;         ///< [Limit: >= 0]
  float startGradus = 0.0f;
  float pivotHeight = 1.6f;               ///< Above the feet. [Limit: > 0]
  /// Resting place in the pivot's space: +x behind the hero, +y up, +z over the right shoulder.
  Vector3 defaultLocalPos{3.2f, 0.35f, 0.6f};
  float fieldOfView = 60.0f;              ///< [Limit: 1..179]
};

struct HeroLookData {
  Color bodyColor{0.35f, 0.7f, 0.3f};
  Color headColor{0.45f, 0.8f, 0.35f};
  Color accentColor{0.2f, 0.45f, 0.18f};
  float scale = 1.0f;                     ///< [Limit: > 0]
};

struct HeroAnimationData {
  float shootLength = 0.3f;               ///< The shooting clip. [Limit: > 0]
  float fireEventTime = 0.1f;             ///< When the clip raises CanShoot. [Limit: 0..shootLength]
  float reloadLength = 2.0f;              ///< The reloading clip. [Limit: > 0]
};

struct HeroDefinition {
  std::string templateName;               ///< The template's name, also the networked name.
  std::string characterName;              ///< Published as "Char".
  std::string teamName = "Plants";        ///< Published as "Team".
  HeroMovementData movement;
  HeroCameraData camera;
  HeroLookData look;
  HeroAnimationData animation;
  nlohmann::json entry = nlohmann::json::object();  ///< The hero's whole entry in the file.
};

/// The hero that stands in, with its type defaults, when the data file gives none.
inline constexpr const char* kStandInHero = "Pipwick";

/// Reads the heroes from JSON text (`where` names it in error lines). The file
/// is the truth: every hero starts from the type defaults above and takes its
/// values from its entry. A bad value keeps its type default, a malformed file
/// or one without heroes leaves only the stand-in hero; each is an error in `log`.
std::vector<HeroDefinition> ParseHeroes(const std::string& text, const std::string& where, Log& log);
std::vector<HeroDefinition> LoadHeroes(const std::string& path, Log& log);
/// The data file shipped in the source tree.
std::string DefaultHeroDataPath();

}  // namespace hw
