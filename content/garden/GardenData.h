#pragma once
// Balance values of the garden mode as designers tune them in garden.json:
// the wave director's pacing and the garden's health.
#include <string>

namespace hw {

class Log;

struct DirectorTunables {
  int initialSpawnCount = 10;        ///< [Limit: >= 0]
  int maxWave = 10;                  ///< [Limit: >= 1]
  float initialWaveCooldown = 20.0f; ///< [Limit: >= 0]
  float minWaveCooldown = 13.0f;     ///< [Limit: >= 0]
  float minDelay = 0.5f;             ///< [Limit: >= 0]
  float maxDelay = 1.5f;             ///< [Limit: >= minDelay]
  float fadeDuration = 2.0f;         ///< [Limit: > 0]
};

struct GardenTunables {
  DirectorTunables director;
  float gardenMaxHealth = 1000.0f;   ///< [Limit: > 0]
};

/// Reads `text` (the file's contents, named `where` in errors). A malformed
/// file leaves every value at its default, a bad value only that one; each is
/// an error in `log`.
GardenTunables ParseGardenTunables(const std::string& text, const std::string& where, Log& log);
GardenTunables LoadGardenTunables(const std::string& path, Log& log);
/// The data file shipped in the source tree.
std::string DefaultGardenDataPath();

}  // namespace hw
