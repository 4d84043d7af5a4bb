/*
 * Turns the hero ability JSON into HeroAbilityData records and keeps them for lookup by template
 * name. Text passes from the loader to the parser, which checks each entry's shape, then to
 * ReadHero, which runs one reader per ability section over that section's built-in values. Trouble
 * in one entry is logged and the others are still read; only an unusable document yields an empty
 * list. The catalogue reads on first use and answers from memory afterwards.
 */
#include "content/heroes/AbilityData.h"

#include "content/common/DataFile.h"

namespace hw {

namespace {

using Json = nlohmann::json;

constexpr ValueRange kDegrees{0.0f, 90.0f};
// Shared upper limit for the carried counts of mines, walls, beans and flowers.
constexpr int kMaxStock = 20;
constexpr int kMaxBlastDamage = 10000;

void ReadMine(DataSectionReader& r, MineAbilityData& m) {
  r.Count("maxSpudrikCount", m.maxSpudrikCount, 1, kMaxStock);
  r.Number("cooldownDuration", m.cooldownDuration, kPositive);
  r.Number("flightDuration", m.flightDuration, kPositive);
  r.Number("arcHeight", m.arcHeight, kNonNegative);
  r.Number("spawnDistanceForward", m.spawnDistanceForward, kNonNegative);
  r.Number("maxSlopeAngle", m.maxSlopeAngle, kDegrees);
  r.Number("activationRadius", m.activationRadius, kPositive);
  r.Number("explosionRadius", m.explosionRadius, kPositive);
  r.Number("minDamage", m.minDamage, kNonNegative);
  r.Number("maxDamage", m.maxDamage, kNonNegative);
  r.Number("minForce", m.minForce, kNonNegative);
  r.Number("maxForce", m.maxForce, kNonNegative);
  r.Number("maxShakePower", m.maxShakePower, kNonNegative);
  r.Number("shakeDuration", m.shakeDuration, kNonNegative);
}

void ReadWall(DataSectionReader& r, WallAbilityData& w) {
  r.Count("bulwixsCount", w.bulwixsCount, 0, kMaxStock);
  r.Number("fallSpeed", w.fallSpeed, kPositive);
  r.Number("maxHealth", w.maxHealth, kPositive);
}

void ReadDrone(DataSectionReader& r, DroneAbilityData& d) {
  r.Number("moveSpeed", d.moveSpeed, kNonNegative);
  r.Number("verticalSpeed", d.verticalSpeed, kNonNegative);
  r.Number("acceleration", d.acceleration, kNonNegative);
  r.Number("deceleration", d.deceleration, kNonNegative);
  // A world height, not a distance, so negative values are allowed for maps that lie below zero.
  r.Number("maxHeight", d.maxHeight, {-kNoUpperLimit, kNoUpperLimit});
  r.Number("softLimitDistance", d.softLimitDistance, kNonNegative);
}

// Reads both the "bean" and the "iceBean" section, so the ice damage keys are accepted in either.
void ReadBean(DataSectionReader& r, BeanAbilityData& b) {
  r.Number("forceMagnitude", b.forceMagnitude, kNonNegative);
  r.Number("torqueMagnitude", b.torqueMagnitude, kNonNegative);
  r.Count("maxCount", b.maxCount, 1, kMaxStock);
  r.Number("cooldownDuration", b.cooldownDuration, kPositive);
  r.Number("minTime", b.minTime, kNonNegative);
  // The lower bound is the minTime read just above, so the order of these two lines matters. With
  // minTime at 1.0, a maxTime of 0.8 is out of range.
  r.Number("maxTime", b.maxTime, {b.minTime, kNoUpperLimit});
  r.Number("explosionRadius", b.explosionRadius, kPositive);
  // Each damage is checked on its own, not against the other: here the minimum applies at the
  // centre, and the defaults of 60 and 20 have it above the maximum.
  r.Count("minDamage", b.minDamage, 0, kMaxBlastDamage);
  r.Count("maxDamage", b.maxDamage, 0, kMaxBlastDamage);
  r.Number("explosionForce", b.explosionForce, kNonNegative);
  r.Number("upwardModifier", b.upwardModifier, {-kNoUpperLimit, kNoUpperLimit});
  r.Number("shakePower", b.shakePower, kNonNegative);
  r.Count("minDamageIce", b.minDamageIce, 0, kMaxBlastDamage);
  r.Count("maxDamageIce", b.maxDamageIce, 0, kMaxBlastDamage);
}

void ReadFlower(DataSectionReader& r, FlowerAbilityData& f) {
  r.Count("count", f.count, 0, kMaxStock);
  r.Number("fallSpeed", f.fallSpeed, kPositive);
  r.Number("maxHealth", f.maxHealth, kPositive);
  r.Number("maxTime", f.maxTime, kPositive);
  r.Count("sunCount", f.sunCount, 0, 36);
  r.Number("throwForce", f.throwForce, kNonNegative);
  r.Number("healRadius", f.healRadius, kPositive);
  r.Number("healValue", f.healValue, kNonNegative);
  r.Number("timeToDestroy", f.timeToDestroy, kPositive);
}

void ReadDevour(DataSectionReader& r, DevourAbilityData& d) {
  r.Number("attackDamage", d.attackDamage, kNonNegative);
  r.Number("attackRange", d.attackRange, kPositive);
  r.Number("attackRate", d.attackRate, kPositive);
  r.Number("eatRange", d.eatRange, kPositive);
  r.Number("durationChew", d.durationChew, kNonNegative);
  r.Number("moveSpeedMultipiller", d.moveSpeedMultipiller, kNonNegative);
}

/// A section that is present is read over the built-in values.
template <class T, class Read>
void Optional(const Json& entry, const char* key, const std::string& where, std::optional<T>& out, Read read, Log& log) {
  // An absent section leaves the optional empty, which is how a hero without the ability is told
  // apart from one with default values.
  if (!entry.contains(key)) return;
  T values;
  ReadSection(entry, key, where, values, read, log);
  // Set whatever ReadSection logged, so the key's presence alone grants the ability, with built-in
  // values where none were read.
  out = values;
}

// The caller must have checked that "template" is a string: indexing a const JSON object with a
// missing key is undefined in nlohmann::json.
HeroAbilityData ReadHero(const Json& entry, const std::string& where, Log& log) {
  HeroAbilityData h;
  h.templateName = entry["template"].get<std::string>();
  h.entry = entry;
  if (entry.contains("base")) {
    // A "base" of the wrong type is logged, but the hero is kept with an empty base.
    if (entry["base"].is_string()) h.base = entry["base"].get<std::string>();
    else log.Error(where + ": \"base\" must name a hero of heroes.json");
  }
  Optional(entry, "mine", where, h.mine, ReadMine, log);
  Optional(entry, "wall", where, h.wall, ReadWall, log);
  Optional(entry, "drone", where, h.drone, ReadDrone, log);
  Optional(entry, "bean", where, h.bean, ReadBean, log);
  Optional(entry, "iceBean", where, h.iceBean, ReadBean, log);
  Optional(entry, "flower", where, h.flower, ReadFlower, log);
  Optional(entry, "devour", where, h.devour, ReadDevour, log);
  return h;
}

}  // namespace

std::vector<HeroAbilityData> ParseHeroAbilities(const std::string& text, const std::string& where, Log& log) {
  // The false argument turns off exceptions; a syntax error gives a discarded value, which the
  // next line tests before looking inside.
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc.contains("heroes") || !doc["heroes"].is_array()) {
    log.Error(where + ": expected {\"heroes\": [ ... ]}; no hero abilities are used");
    return {};
  }
  std::vector<HeroAbilityData> out;
  const Json& list = doc["heroes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const Json& entry = list[i];
    // The position counts from 0, so the third entry is reported as "hero 2". Once the name is
    // known, messages use it instead.
    const std::string at = where + " hero " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("template") || !entry["template"].is_string() ||
        entry["template"].get<std::string>().empty()) {
      log.Error(at + ": a hero needs an object with a \"template\" name; skipped");
      continue;
    }
    const std::string name = entry["template"].get<std::string>();
    bool repeated = false;
    // Compares with the entries accepted so far, so the first of a name wins: "A", "B", "A" gives
    // two heroes.
    for (const HeroAbilityData& h : out) repeated = repeated || h.templateName == name;
    if (repeated) {
      log.Error(at + ": the hero \"" + name + "\" is listed twice; the second is skipped");
      continue;
    }
    out.push_back(ReadHero(entry, where + " \"" + name + "\"", log));
  }
  return out;
}

std::vector<HeroAbilityData> LoadHeroAbilities(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "hero ability", "no hero abilities are used", log);
  return text ? ParseHeroAbilities(*text, path, log) : std::vector<HeroAbilityData>{};
}

std::string DefaultHeroAbilityDataPath() { return ContentDataPath("heroes/abilities.json"); }

const std::vector<HeroAbilityData>& HeroAbilityCatalog::All(Log& log, const std::string& path) {
  if (!read_) {
    heroes_ = LoadHeroAbilities(path.empty() ? DefaultHeroAbilityDataPath() : path, log);
    // Set even when loading gave nothing, so a bad file is logged once and not read again. From
    // then on `path` is ignored.
    read_ = true;
  }
  return heroes_;
}

// Asks for the default path, so a caller wanting another file must call All with it first. Returns
// null for a hero without an entry. The pointer refers into the catalogue's own list, which isn't
// refilled after the first read, so it must not outlive the catalogue.
const HeroAbilityData* HeroAbilityCatalog::Of(const std::string& templateName, Log& log) {
  for (const HeroAbilityData& h : All(log)) {
    if (h.templateName == templateName) return &h;
  }
  return nullptr;
}

}  // namespace hw
