#pragma once
// The potted plants as designers tune them in plants.json: one entry per seed
// kind, in kind order, each with its attack, its shown name, its colour and
// its numbers (every number with its reason beside it in the file).
#include <map>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace hw {

class Log;

struct PlantKindData {
  std::string templateName;
  std::string attack;    ///< Pea, Thwackleaf, Dreadcap, Rimecap, Glintsprout, Vaporcap, Fretcap, Canelash, Puncher, Smoke.
  std::string variant;   ///< For Pea: "", "twinshot" or "gatling".
  std::string name;      ///< Shown on the planting panel.
  Color color{0.4f, 0.8f, 0.3f};
  std::map<std::string, float> values;

  /// The value named `key`, or `fallback` when the file has none.
  float Value(const std::string& key, float fallback) const;
};

struct PlantTunables {
  float interactionDistance = 2.0f;
  float regrowSeconds = 5.0f;
  std::vector<PlantKindData> kinds;
};

/// The kinds the game ships with, all at their components' own defaults.
PlantTunables DefaultPlantTunables();
/// Reads plants.json. A missing or malformed file keeps the built-in kinds; a
/// number that is not finite and from 0 up, or that has no reason under "why",
/// is an error that leaves that number at the component's own default.
PlantTunables ParsePlantTunables(const std::string& text, const std::string& source, Log& log);
PlantTunables LoadPlantTunables(const std::string& path, Log& log);
std::string DefaultPlantDataPath();

}  // namespace hw
