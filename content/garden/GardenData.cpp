#include "content/garden/GardenData.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

#ifndef HW_CONTENT_DIR
#define HW_CONTENT_DIR "content"
#endif

namespace hw {

namespace {

using Json = nlohmann::json;
constexpr float kNoUpperLimit = std::numeric_limits<float>::max();

/// Reads the numbers of one section; a missing key keeps its default.
class SectionReader {
 public:
  SectionReader(const Json& root, const char* section, const std::string& where, Log& log)
      : where_(where + ": " + section), log_(log) {
    if (!root.contains(section)) return;
    if (!root[section].is_object()) {
      log_.Error(where_ + " is not an object; its defaults are used");
      return;
    }
    j_ = &root[section];
  }

  void Number(const char* key, float& out, float lo, float hi = kNoUpperLimit) {
    const Json* v = Field(key);
    if (!v) return;
    if (!v->is_number() || !std::isfinite(v->get<double>()) || v->get<float>() < lo || v->get<float>() > hi) {
      return Bad(key, "a number from " + std::to_string(lo) + (hi == kNoUpperLimit ? " up" : " to " + std::to_string(hi)));
    }
    out = v->get<float>();
  }
  void Whole(const char* key, int& out, int lo, int hi) {
    const Json* v = Field(key);
    if (!v) return;
    if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
      return Bad(key, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    out = v->get<int>();
  }

 private:
  const Json* Field(const char* key) const { return j_ && j_->contains(key) ? &(*j_)[key] : nullptr; }
  void Bad(const char* key, const std::string& want) {
    log_.Error(where_ + "." + key + " must be " + want + "; the default is used");
  }

  const Json* j_ = nullptr;
  std::string where_;
  Log& log_;
};

}  // namespace

GardenTunables ParseGardenTunables(const std::string& text, const std::string& where, Log& log) {
  GardenTunables t;
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    log.Error(where + ": not a JSON object; the built-in garden values are used");
    return t;
  }
  SectionReader d(root, "director", where, log);
  d.Whole("initialSpawnCount", t.director.initialSpawnCount, 0, 1000);
  d.Whole("maxWave", t.director.maxWave, 1, 1000);
  d.Number("initialWaveCooldown", t.director.initialWaveCooldown, 0.0f);
  d.Number("minWaveCooldown", t.director.minWaveCooldown, 0.0f);
  d.Number("minDelay", t.director.minDelay, 0.0f);
  d.Number("maxDelay", t.director.maxDelay, t.director.minDelay);
  d.Number("fadeDuration", t.director.fadeDuration, 0.001f);

  SectionReader g(root, "garden", where, log);
  g.Number("maxHealth", t.gardenMaxHealth, 0.001f);
  return t;
}

GardenTunables LoadGardenTunables(const std::string& path, Log& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log.Error(path + ": cannot read the garden data file; the built-in garden values are used");
    return {};
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseGardenTunables(text.str(), path, log);
}

std::string DefaultGardenDataPath() { return std::string(HW_CONTENT_DIR) + "/garden/garden.json"; }

}  // namespace hw
