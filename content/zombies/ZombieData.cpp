/*
 * Turns the zombie data file into one ZombieKindData per slot. ZombieSlots makes the full list
 * with its defaults, and ParseZombieKinds then reads each entry over the slot it names, so callers
 * get five kinds even when the file is absent or malformed. Mistakes go to the log and reading
 * carries on with the next field or entry.
 */
#include "content/zombies/ZombieData.h"

#include "content/common/DataFile.h"
#include "engine/core/Log.h"

namespace hw {

namespace {

using Json = nlohmann::json;
// The name table in ZombieSlots and the "0 to 4" in the slot error both depend on this count.
constexpr int kSlotCount = 5;

/// Headgear and shields: the health at which each stage ends and its colour.
void ReadStages(DataSectionReader& r, const char* key, std::optional<ZombieStages>& out) {
  const Json* field = r.Field(key);
  if (!field) return;
  const Json& v = *field;
  // Work on a copy that starts from the current value, so optional keys left out keep what was
  // there. A list such as [100, -5, 0] fails at its second number, and the 100 already copied is
  // dropped with the rest, leaving out unchanged.
  ZombieStages s = out.value_or(ZombieStages{});
  bool ok = v.is_object() && v.contains("stageHealth") && v["stageHealth"].is_array() && v["stageHealth"].size() == 3;
  // Once ok turns false the loops stop and the later checks are skipped, so one report covers the
  // whole field.
  for (size_t i = 0; ok && i < 3; ++i) {
    ok = v["stageHealth"][i].is_number() && v["stageHealth"][i].get<float>() >= 0.0f;
    if (ok) s.stageHealth[i] = v["stageHealth"][i].get<float>();
  }
  if (ok && v.contains("stageColors")) {
    ok = v["stageColors"].is_array() && v["stageColors"].size() == 3;
    for (size_t i = 0; ok && i < 3; ++i) ok = ParseColour(v["stageColors"][i], s.stageColors[i]);
  }
  if (ok && v.contains("newspaper")) {
    ok = v["newspaper"].is_boolean();
    if (ok) s.newspaper = v["newspaper"].get<bool>();
  }
  if (!ok) return r.Bad(key, "{\"stageHealth\": [3 numbers >= 0], \"stageColors\": [3 colours]}");
  out = s;
}

void ReadFlag(DataSectionReader& r, const char* key, std::optional<Color>& out) {
  const Json* v = r.Field(key);
  if (!v) return;
  // An empty object is enough to give the zombie a flag: it keeps the colour already set, or red
  // if there was none.
  Color c = out.value_or(Color::red());
  if (!v->is_object() || (v->contains("color") && !ParseColour((*v)["color"], c))) {
    return r.Bad(key, "{\"color\": [r, g, b]}");
  }
  out = c;
}

bool AtLeast0(float v) { return v >= 0.0f; }
bool Above0(float v) { return v > 0.0f; }

// Reads straight into the slot's kind. The predicate passed with each number is the range it must
// meet, and the text after it states that range in words, so change the two together.
void ReadKind(const Json& j, const std::string& where, ZombieKindData& kind, Log& log) {
  DataSectionReader r(j, where, log);
  r.Text("choice", kind.choice, true);
  r.Number("maxHealth", kind.maxHealth, Above0, "> 0");
  r.Number("moveSpeed", kind.moveSpeed, AtLeast0, ">= 0");
  r.Number("attackDamage", kind.attackDamage, AtLeast0, ">= 0");
  r.Number("attackRange", kind.attackRange, [](float v) { return v > 0.1f; }, "> 0.1");
  r.Number("attackCooldown", kind.attackCooldown, AtLeast0, ">= 0");
  r.Number("windUp", kind.windUp, Above0, "> 0");
  r.Number("scale", kind.scale, Above0, "> 0");
  r.Colour("bodyColor", kind.bodyColor);
  r.Flag("angryTaunt", kind.angryTaunt);
  r.Flag("gremlet", kind.gremlet);
  ReadStages(r, "hat", kind.hat);
  ReadStages(r, "shield", kind.shield);
  ReadFlag(r, "flag", kind.flag);
}

}  // namespace

std::vector<ZombieKindData> ZombieSlots() {
  std::vector<ZombieKindData> kinds(kSlotCount);
  const char* names[kSlotCount] = {"Zombie", "ConeZombie", "ScreenDoorZombie", "FlagZombie", "GremletZombie"};
  for (int i = 0; i < kSlotCount; ++i) {
    // A kind's slot equals its index in the list, which is what lets the parser index by slot.
    kinds[static_cast<size_t>(i)].slot = i;
    kinds[static_cast<size_t>(i)].templateName = names[i];
  }
  return kinds;
}

std::vector<ZombieKindData> ParseZombieKinds(const std::string& text, const std::string& source, Log& log) {
  std::vector<ZombieKindData> kinds = ZombieSlots();
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next check
  // catches.
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("zombies") || !root["zombies"].is_array()) {
    log.Error(source + ": not a zombie data file (an object with a \"zombies\" list); the zombies keep their type defaults");
    return kinds;
  }
  for (size_t i = 0; i < root["zombies"].size(); ++i) {
    const Json& j = root["zombies"][i];
    const std::string where = source + ": zombies[" + std::to_string(i) + "]";
    if (!j.is_object() || !j.contains("slot") || !j["slot"].is_number_integer()) {
      log.Error(where + ": needs an integer \"slot\"; skipped");
      continue;
    }
    const int slot = j["slot"].get<int>();
    // Checked before the slot is used as an index; a bad entry costs only itself.
    if (slot < 0 || slot >= kSlotCount) {
      log.Error(where + ": slot " + std::to_string(slot) + " is not one of 0 to 4; skipped");
      continue;
    }
    // Entries may come in any order. Two with the same slot share this kind, the later one reading
    // over the earlier.
    ZombieKindData& kind = kinds[static_cast<size_t>(slot)];
    if (j.contains("template")) {
      // The director spawns the slots by these names, so they stay fixed.
      if (!j["template"].is_string() || j["template"].get<std::string>() != kind.templateName) {
        // Only a report: templateName stays as it was, and the rest of the entry is still read.
        log.Error(where + ": slot " + std::to_string(slot) + " is the template \"" + kind.templateName + "\"");
      }
    }
    ReadKind(j, where, kind, log);
  }
  return kinds;
}

std::vector<ZombieKindData> LoadZombieKinds(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "zombie", "the zombies keep their type defaults", log);
  // The path doubles as the source name, so a message begins like "<path>: zombies[2]".
  return text ? ParseZombieKinds(*text, path, log) : ZombieSlots();
}

}  // namespace hw
