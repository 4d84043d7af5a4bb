#include "content/zombies/ZombieData.h"

#include "content/common/DataFile.h"
#include "engine/core/Log.h"

namespace hw {

namespace {

using Json = nlohmann::json;
constexpr int kSlotCount = 5;

ZombieStages Stages(std::array<float, 3> hp, std::array<Color, 3> colors, bool newspaper = false) {
  ZombieStages s;
  s.stageHealth = hp;
  s.stageColors = colors;
  s.newspaper = newspaper;
  return s;
}

/// Headgear and shields: the health at which each stage ends and its colour.
void ReadStages(DataSectionReader& r, const char* key, std::optional<ZombieStages>& out) {
  const Json* field = r.Field(key);
  if (!field) return;
  const Json& v = *field;
  ZombieStages s = out.value_or(ZombieStages{});
  bool ok = v.is_object() && v.contains("stageHealth") && v["stageHealth"].is_array() && v["stageHealth"].size() == 3;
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
  Color c = out.value_or(Color::red());
  if (!v->is_object() || (v->contains("color") && !ParseColour((*v)["color"], c))) {
    return r.Bad(key, "{\"color\": [r, g, b]}");
  }
  out = c;
}

bool AtLeast0(float v) { return v >= 0.0f; }
bool Above0(float v) { return v > 0.0f; }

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

std::vector<ZombieKindData> DefaultZombieKinds() {
  std::vector<ZombieKindData> kinds(kSlotCount);
  const char* names[kSlotCount] = {"Zombie", "ConeZombie", "ScreenDoorZombie", "FlagZombie", "GremletZombie"};
  for (int i = 0; i < kSlotCount; ++i) {
    kinds[static_cast<size_t>(i)].slot = i;
    kinds[static_cast<size_t>(i)].templateName = names[i];
  }
  kinds[1].hat = Stages({100, 80, 60}, {Color(0.55f, 0.25f, 0.05f), Color(0.85f, 0.4f, 0.1f), Color(1.0f, 0.55f, 0.1f)});
  kinds[2].moveSpeed = 1.8f;
  kinds[2].attackCooldown = 1.2f;
  kinds[2].angryTaunt = false;
  kinds[2].shield = Stages({80, 40, 120}, {Color(0.7f, 0.72f, 0.75f), Color(0.55f, 0.56f, 0.6f), Color(0.4f, 0.4f, 0.44f)});
  kinds[3].maxHealth = 60.0f;
  kinds[3].moveSpeed = 2.2f;
  kinds[3].flag = Color(0.8f, 0.1f, 0.1f);
  kinds[4].maxHealth = 20.0f;
  kinds[4].moveSpeed = 2.6f;
  kinds[4].attackRange = 1.2f;
  kinds[4].scale = 0.6f;
  kinds[4].angryTaunt = false;
  kinds[4].gremlet = true;
  kinds[4].bodyColor = Color(0.75f, 0.4f, 0.3f);
  return kinds;
}

std::vector<ZombieKindData> ParseZombieKinds(const std::string& text, const std::string& source, Log& log) {
  std::vector<ZombieKindData> kinds = DefaultZombieKinds();
  Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("zombies") || !root["zombies"].is_array()) {
    log.Error(source + ": not a zombie data file (an object with a \"zombies\" list); the built-in zombies are used");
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
    if (slot < 0 || slot >= kSlotCount) {
      log.Error(where + ": slot " + std::to_string(slot) + " is not one of 0 to 4; skipped");
      continue;
    }
    ZombieKindData& kind = kinds[static_cast<size_t>(slot)];
    if (j.contains("template")) {
      // The director spawns the slots by these names, so they stay fixed.
      if (!j["template"].is_string() || j["template"].get<std::string>() != kind.templateName) {
        log.Error(where + ": slot " + std::to_string(slot) + " is the template \"" + kind.templateName + "\"");
      }
    }
    ReadKind(j, where, kind, log);
  }
  return kinds;
}

std::vector<ZombieKindData> LoadZombieKinds(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "zombie", "the built-in zombies are used", log);
  return text ? ParseZombieKinds(*text, path, log) : DefaultZombieKinds();
}

}  // namespace hw
