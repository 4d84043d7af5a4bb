/*
 * Turns the plant data file into tunables, with a built-in table behind it for whatever the file
 * fails to give. Loading reads the text and passes it to the parser, which starts from the
 * built-in tunables and replaces parts of them as entries pass their checks. Entries or numbers
 * that fail a check are logged and skipped, and the rest of the file still counts.
 */
#include "content/plants/PlantKindData.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "content/common/DataFile.h"
#include "engine/core/Log.h"

namespace hw {

namespace {

// A plant in the file whose attack is not in this list is skipped, so a new attack must be added
// here as well. The comparison is exact, including case.
const char* const kAttacks[] = {"Pea", "Thwackleaf", "Dreadcap", "Rimecap", "Glintsprout", "Vaporcap",
                                "Fretcap", "Canelash", "Puncher", "Smoke"};

bool KnownAttack(const std::string& a) {
  for (const char* k : kAttacks) {
    if (a == k) return true;
  }
  return false;
}

/// The numbers of `entry["values"]` that are usable and explained under `entry["why"]`.
std::map<std::string, float> ReadValues(const nlohmann::json& entry, const std::string& where, Log& log) {
  std::map<std::string, float> out;
  if (!entry.contains("values")) return out;
  if (!entry["values"].is_object()) {
    log.Error(where + ": \"values\" must be an object of numbers");
    return out;
  }
  // A missing "why" becomes an empty object, so every value of that entry is then refused for
  // lacking a reason.
  const nlohmann::json why = entry.value("why", nlohmann::json::object());
  for (const auto& [key, v] : entry["values"].items()) {
    // The type test comes first because reading a non-number as a double would throw. Zero is
    // accepted, -1 is not.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0.0 || v.get<double>() > kNoUpperLimit) {
      log.Error(where + ": \"" + key + "\" must be a finite number from 0 up; the built-in value stays");
      continue;
    }
    // A valid number is still dropped without a non-empty reason under the same key. A refused key
    // is left out of the result, so Value later returns the caller's fallback.
    if (!why.is_object() || !why.contains(key) || !why[key].is_string() || why[key].get<std::string>().empty()) {
      log.Error(where + ": \"" + key + "\" has no reason under \"why\"; the built-in value stays");
      continue;
    }
    out[key] = v.get<float>();
  }
  return out;
}

}  // namespace

float PlantKindData::Value(const std::string& key, float fallback) const {
  auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

PlantTunables DefaultPlantTunables() {
  PlantTunables t;
  const std::pair<const char*, const char*> kinds[] = {
      {"PottedPipwick", "Pea"},          {"PottedTwinshot", "Pea"},     {"PottedThwackleaf", "Thwackleaf"},
      {"PottedGatling", "Pea"},          {"PottedDreadcap", "Dreadcap"}, {"PottedRimecap", "Rimecap"},
      {"PottedGlintsprout", "Glintsprout"}, {"PottedVaporcap", "Vaporcap"}, {"PottedFretcap", "Fretcap"},
      {"PottedCanelash", "Canelash"},    {"PottedPuncher", "Puncher"},  {"PottedSmokecap", "Smoke"}};
  for (const auto& [name, attack] : kinds) {
    PlantKindData k;
    k.templateName = name;
    k.attack = attack;
    k.name = name;
    t.kinds.push_back(k);
  }
  // These indexes follow the order of the table above: 1 is PottedTwinshot and 3 is PottedGatling.
  // Inserting or moving a row means changing them.
  t.kinds[1].variant = "twinshot";
  t.kinds[3].variant = "gatling";
  return t;
}

PlantTunables ParsePlantTunables(const std::string& text, const std::string& source, Log& log) {
  PlantTunables out = DefaultPlantTunables();
  // With exceptions turned off, malformed text gives a discarded value, which the next test
  // catches.
  const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("plants") || !doc["plants"].is_array()) {
    log.Error(source + ": not a plants file (an object with a \"plants\" list); the built-in plants are used");
    return out;
  }
  if (doc.contains("pot") && doc["pot"].is_object()) {
    PlantKindData pot;
    pot.values = ReadValues(doc["pot"], source + " pot", log);
    // The current built-in number is the fallback, so a missing or refused value leaves it
    // unchanged.
    out.interactionDistance = pot.Value("interactionDistance", out.interactionDistance);
    out.regrowSeconds = pot.Value("regrowSeconds", out.regrowSeconds);
  }
  std::vector<PlantKindData> kinds;
  const nlohmann::json& list = doc["plants"];
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string at = source + " plant " + std::to_string(i);
    const nlohmann::json& e = list[i];
    // The order matters: each member is checked for presence and type before it is read as a
    // string.
    if (!e.is_object() || !e.contains("template") || !e["template"].is_string() || !e.contains("attack") ||
        !e["attack"].is_string() || !KnownAttack(e["attack"].get<std::string>())) {
      log.Error(at + ": a plant needs a \"template\" name and a known \"attack\"; skipped");
      continue;
    }
    PlantKindData k;
    k.templateName = e["template"].get<std::string>();
    k.attack = e["attack"].get<std::string>();
    k.variant = e.value("variant", std::string());
    k.name = e.value("name", k.templateName);
    // A bad colour is reported, but the plant is kept.
    if (e.contains("color") && !ParseColour(e["color"], k.color)) log.Error(at + ": \"color\" must be [r, g, b] from 0 to 1");
    k.values = ReadValues(e, at, log);
    bool repeated = false;
    // Only accepted plants are compared, so an entry skipped earlier does not block a later one
    // with the same template.
    for (const PlantKindData& known : kinds) repeated = repeated || known.templateName == k.templateName;
    if (repeated) {
      log.Error(at + ": the plant \"" + k.templateName + "\" is listed twice; the second is skipped");
      continue;
    }
    kinds.push_back(std::move(k));
  }
  // The file's list replaces the built-in one and is not merged with it: a file with one good
  // plant leaves just that plant. If none is accepted, the twelve built-in plants stay, together
  // with any pot values already read.
  if (!kinds.empty()) out.kinds = std::move(kinds);
  return out;
}

PlantTunables LoadPlantTunables(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "plant", "the built-in plants are used", log);
  return text ? ParsePlantTunables(*text, path, log) : DefaultPlantTunables();
}

std::string DefaultPlantDataPath() { return ContentDataPath("plants/plants.json"); }

}  // namespace hw
