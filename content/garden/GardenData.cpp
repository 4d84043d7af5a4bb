/*
 * Reads the garden mode's balance values from JSON text over built-in defaults, so a caller gets a
 * complete set of values whether the file is missing, malformed or only partly filled in.
 */
#include "content/garden/GardenData.h"

#include "content/common/DataFile.h"
#include "engine/core/Log.h"

namespace hw {

namespace {

using Json = nlohmann::json;

void ReadDirector(DataSectionReader& r, DirectorTunables& d) {
  r.Count("initialSpawnCount", d.initialSpawnCount, 0, 1000);
  r.Count("maxWave", d.maxWave, 1, 1000);
  r.Number("initialWaveCooldown", d.initialWaveCooldown, kNonNegative);
  r.Number("minWaveCooldown", d.minWaveCooldown, kNonNegative);
  r.Number("minDelay", d.minDelay, kNonNegative);
  // The floor is the minDelay just read, so minDelay has to come first: with minDelay 2.0 in the
  // file, a maxDelay of 1.5 is out of range.
  r.Number("maxDelay", d.maxDelay, {d.minDelay, kNoUpperLimit});
  r.Number("fadeDuration", d.fadeDuration, {0.001f, kNoUpperLimit});
}

void ReadGarden(DataSectionReader& r, float& maxHealth) { r.Number("maxHealth", maxHealth, {0.001f, kNoUpperLimit}); }

}  // namespace

GardenTunables ParseGardenTunables(const std::string& text, const std::string& where, Log& log) {
  GardenTunables t;
  // With exceptions turned off, broken text comes back as a discarded value, which the next line
  // tests for, instead of throwing.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    log.Error(where + ": not a JSON object; the built-in garden values are used");
    return t;
  }
  ReadSection(root, "director", where, t.director, ReadDirector, log);
  ReadSection(root, "garden", where, t.gardenMaxHealth, ReadGarden, log);
  return t;
}

GardenTunables LoadGardenTunables(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "garden", "the built-in garden values are used", log);
  return text ? ParseGardenTunables(*text, path, log) : GardenTunables{};
}

std::string DefaultGardenDataPath() { return ContentDataPath("garden/garden.json"); }

}  // namespace hw
