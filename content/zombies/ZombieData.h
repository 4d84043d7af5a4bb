#pragma once
// Balance values of the zombie kinds, as designers tune them in zombies.json.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw {

class Log;

struct ZombieStages {
  std::array<float, 3> stageHealth{};  ///< Thresholds as the health components read them.
  std::array<Color, 3> stageColors{};
  bool newspaper = false;              ///< Shields only.
};

struct ZombieKindData {
  int slot = 0;
  std::string templateName;
  std::string choice;            ///< Why this kind fills its slot.
  float maxHealth = 50.0f;       ///< [Limit: > 0]
  float moveSpeed = 2.0f;        ///< [Limit: >= 0]
  float attackDamage = 10.0f;    ///< [Limit: >= 0]
  float attackRange = 1.5f;      ///< [Limit: > 0.1] the agent stops 0.1 short of it
  float attackCooldown = 1.0f;   ///< Between two attack starts. [Limit: >= 0]
  float windUp = 1.0f;           ///< Length of the attack clip. [Limit: > 0]
  float scale = 1.0f;            ///< [Limit: > 0]
  Color bodyColor{0.45f, 0.62f, 0.38f};
  bool angryTaunt = true;
  bool gremlet = false;
  std::optional<ZombieStages> hat;
  std::optional<ZombieStages> shield;
  std::optional<Color> flag;
};

/// The director's five slots, 0 to 4, by their fixed template names, with the
/// type defaults above: what a kind is before zombies.json gives its values.
std::vector<ZombieKindData> ZombieSlots();

/// Reads the kinds from `path`; the file is the truth for every value. A
/// missing or malformed file, or a kind with a bad value, is logged as an
/// error and leaves the type defaults of what it could not read.
std::vector<ZombieKindData> LoadZombieKinds(const std::string& path, Log& log);
/// The same from JSON text (`source` names it in error lines).
std::vector<ZombieKindData> ParseZombieKinds(const std::string& text, const std::string& source, Log& log);

}  // namespace hw
