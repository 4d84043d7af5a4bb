#include "content/heroes/HeroData.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/core/Log.h"

#ifndef HW_CONTENT_DIR
#define HW_CONTENT_DIR "content"
#endif

namespace hw {

namespace {

using Json = nlohmann::json;

/// Reads the fields of one section; a value of the wrong kind or outside its
/// limits is an error and leaves the field as it was.
class SectionReader {
 public:
  SectionReader(const Json& section, std::string where, Log& log) : j_(section), where_(std::move(where)), log_(log) {}

  void Number(const char* key, float& out, const std::function<bool(float)>& valid, const char* limits) {
    if (!j_.contains(key)) return;
    const Json& v = j_[key];
    if (!v.is_number() || !std::isfinite(v.get<double>()) || !valid(v.get<float>())) return Bad(key, limits);
    out = v.get<float>();
  }
  void Flag(const char* key, bool& out) {
    if (!j_.contains(key)) return;
    if (!j_[key].is_boolean()) return Bad(key, "true or false");
    out = j_[key].get<bool>();
  }
  void Point(const char* key, Vector3& out) {
    if (!j_.contains(key)) return;
    const Json& v = j_[key];
    bool ok = v.is_array() && v.size() == 3;
    float c[3] = {};
    for (size_t i = 0; ok && i < 3; ++i) {
      ok = v[i].is_number() && std::isfinite(v[i].get<double>());
      if (ok) c[i] = v[i].get<float>();
    }
    if (!ok) return Bad(key, "[x, y, z]");
    out = {c[0], c[1], c[2]};
  }
  void Colour(const char* key, Color& out) {
    if (!j_.contains(key)) return;
    const Json& v = j_[key];
    bool ok = v.is_array() && v.size() == 3;
    float c[3] = {};
    for (size_t i = 0; ok && i < 3; ++i) {
      ok = v[i].is_number() && v[i].get<double>() >= 0.0 && v[i].get<double>() <= 1.0;
      if (ok) c[i] = v[i].get<float>();
    }
    if (!ok) return Bad(key, "[r, g, b] with each from 0 to 1");
    out = Color(c[0], c[1], c[2]);
  }
  void Text(const char* key, std::string& out) {
    if (!j_.contains(key)) return;
    if (!j_[key].is_string() || j_[key].get<std::string>().empty()) return Bad(key, "a text that is not empty");
    out = j_[key].get<std::string>();
  }

 private:
  void Bad(const char* key, const char* expected) {
    log_.Error(where_ + ": \"" + key + "\" must be " + expected + "; the built-in value stays");
  }
  const Json& j_;
  std::string where_;
  Log& log_;
};

bool AtLeast0(float v) { return v >= 0.0f; }
bool Above0(float v) { return v > 0.0f; }

void ReadMovement(const Json& j, const std::string& where, HeroMovementData& m, Log& log) {
  SectionReader r(j, where + " movement", log);
  r.Number("moveSpeed", m.moveSpeed, AtLeast0, ">= 0");
  r.Number("gravity", m.gravity, [](float v) { return v < 0.0f; }, "< 0");
  r.Number("jumpHeight", m.jumpHeight, AtLeast0, ">= 0");
  r.Number("acceleration", m.acceleration, AtLeast0, ">= 0");
  r.Number("deceleration", m.deceleration, AtLeast0, ">= 0");
  r.Number("airControlForce", m.airControlForce, AtLeast0, ">= 0");
  r.Number("slideSpeed", m.slideSpeed, AtLeast0, ">= 0");
  r.Number("groundDistance", m.groundDistance, Above0, "> 0");
  r.Number("groundCheckDelay", m.groundCheckDelay, AtLeast0, ">= 0");
  r.Number("jumpSpeedMultiplier", m.jumpSpeedMultiplier, AtLeast0, ">= 0");
  r.Number("landingSlowdownPercent", m.landingSlowdownPercent, [](float v) { return v >= 0.0f && v <= 1.0f; },
           "from 0 to 1");
  r.Number("highPlatformBonusPercent", m.highPlatformBonusPercent, AtLeast0, ">= 0");
  r.Flag("isHaveNeckRotate", m.isHaveNeckRotate);
  r.Number("capsuleRadius", m.capsuleRadius, Above0, "> 0");
  const float radius = m.capsuleRadius;
  r.Number("capsuleHeight", m.capsuleHeight, [radius](float v) { return v > 2.0f * radius; }, "> 2 x capsuleRadius");
  r.Number("slopeLimit", m.slopeLimit, [](float v) { return v >= 0.0f && v <= 90.0f; }, "from 0 to 90");
  r.Number("stepOffset", m.stepOffset, AtLeast0, ">= 0");
}

void ReadCamera(const Json& j, const std::string& where, HeroCameraData& c, Log& log) {
  SectionReader r(j, where + " camera", log);
  r.Number("horizontalSensitivity", c.horizontalSensitivity, AtLeast0, ">= 0");
  r.Number("verticalSensitivity", c.verticalSensitivity, AtLeast0, ">= 0");
  r.Number("verticalAngleLimit", c.verticalAngleLimit, [](float v) { return v >= 0.0f && v <= 89.0f; }, "from 0 to 89");
  r.Flag("isHaveNeck", c.isHaveNeck);
  r.Number("maxNeckYaw", c.maxNeckYaw, AtLeast0, ">= 0");
  r.Number("neckReturnSpeed", c.neckReturnSpeed, AtLeast0, ">= 0");
  r.Number("collisionRadius", c.collisionRadius, Above0, "> 0");
  r.Number("smoothSpeed", c.smoothSpeed, AtLeast0, ">= 0");
  r.Flag("isHaveSpine", c.isHaveSpine);
  r.Number("maxSpineRotation", c.maxSpineRotation, AtLeast0, ">= 0");
  r.Number("startGradus", c.startGradus, [](float v) { return std::fabs(v) <= 90.0f; }, "from -90 to 90");
  r.Number("pivotHeight", c.pivotHeight, Above0, "> 0");
  r.Point("defaultLocalPos", c.defaultLocalPos);
  r.Number("fieldOfView", c.fieldOfView, [](float v) { return v >= 1.0f && v <= 179.0f; }, "from 1 to 179");
}

void ReadLook(const Json& j, const std::string& where, HeroLookData& l, Log& log) {
  SectionReader r(j, where + " look", log);
  r.Colour("bodyColor", l.bodyColor);
  r.Colour("headColor", l.headColor);
  r.Colour("accentColor", l.accentColor);
  r.Number("scale", l.scale, Above0, "> 0");
}

void ReadAnimation(const Json& j, const std::string& where, HeroAnimationData& a, Log& log) {
  SectionReader r(j, where + " animation", log);
  r.Number("shootLength", a.shootLength, Above0, "> 0");
  const float length = a.shootLength;
  r.Number("fireEventTime", a.fireEventTime, [length](float v) { return v >= 0.0f && v <= length; },
           "from 0 to shootLength");
  if (a.fireEventTime > a.shootLength) a.fireEventTime = a.shootLength;
  r.Number("reloadLength", a.reloadLength, Above0, "> 0");
}

/// Reads `key` of `entry` with `read` when it is an object; anything else is an error.
template <class T, class Read>
void Section(const Json& entry, const char* key, const std::string& where, T& out, Read read, Log& log) {
  if (!entry.contains(key)) return;
  if (!entry[key].is_object()) {
    log.Error(where + ": \"" + key + "\" must be an object; the built-in values stay");
    return;
  }
  read(entry[key], where, out, log);
}

HeroDefinition Hero(std::string name, float speed, float jump, Color body, Color head, Color accent, float scale) {
  HeroDefinition h;
  h.templateName = name;
  h.characterName = std::move(name);
  h.movement.moveSpeed = speed;
  h.movement.jumpHeight = jump;
  h.look.bodyColor = body;
  h.look.headColor = head;
  h.look.accentColor = accent;
  h.look.scale = scale;
  return h;
}

const HeroDefinition* FindByName(const std::vector<HeroDefinition>& heroes, const std::string& name) {
  for (const HeroDefinition& h : heroes) {
    if (h.templateName == name) return &h;
  }
  return nullptr;
}

std::vector<HeroDefinition> ReadHeroes(const Json& doc, const std::string& where, Log& log) {
  const std::vector<HeroDefinition> builtIn = DefaultHeroes();
  if (!doc.is_object() || !doc.contains("heroes") || !doc["heroes"].is_array() || doc["heroes"].empty()) {
    log.Error(where + ": expected {\"heroes\": [ ... ]} with at least one hero; the built-in heroes are used");
    return builtIn;
  }
  std::vector<HeroDefinition> heroes;
  for (size_t i = 0; i < doc["heroes"].size(); ++i) {
    const Json& entry = doc["heroes"][i];
    const std::string at = where + " hero " + std::to_string(i);
    if (!entry.is_object() || !entry.contains("template") || !entry["template"].is_string() ||
        entry["template"].get<std::string>().empty()) {
      log.Error(at + ": a hero needs an object with a \"template\" name; skipped");
      continue;
    }
    const std::string name = entry["template"].get<std::string>();
    if (FindByName(heroes, name)) {
      log.Error(at + ": the hero \"" + name + "\" is listed twice; the second is skipped");
      continue;
    }
    const HeroDefinition* base = FindByName(builtIn, name);
    HeroDefinition hero = base ? *base : builtIn.front();
    hero.templateName = name;
    if (!base) hero.characterName = name;
    const std::string named = where + " \"" + name + "\"";
    SectionReader top(entry, named, log);
    top.Text("character", hero.characterName);
    top.Text("team", hero.teamName);
    Section(entry, "movement", named, hero.movement, ReadMovement, log);
    Section(entry, "camera", named, hero.camera, ReadCamera, log);
    Section(entry, "look", named, hero.look, ReadLook, log);
    Section(entry, "animation", named, hero.animation, ReadAnimation, log);
    hero.entry = entry;
    heroes.push_back(std::move(hero));
  }
  if (heroes.empty()) {
    log.Error(where + ": no usable hero; the built-in heroes are used");
    return builtIn;
  }
  return heroes;
}

}  // namespace

std::vector<HeroDefinition> DefaultHeroes() {
  return {
      Hero("Pipwick", 5.0f, 2.0f, {0.35f, 0.7f, 0.3f}, {0.45f, 0.8f, 0.35f}, {0.2f, 0.45f, 0.18f}, 1.0f),
      Hero("Dawnbell", 5.4f, 2.2f, {0.95f, 0.8f, 0.25f}, {1.0f, 0.9f, 0.45f}, {0.85f, 0.45f, 0.15f}, 0.95f),
      Hero("Thornack", 4.5f, 1.7f, {0.3f, 0.45f, 0.25f}, {0.4f, 0.55f, 0.3f}, {0.55f, 0.3f, 0.45f}, 1.1f),
  };
}

std::vector<HeroDefinition> ParseHeroes(const std::string& text, const std::string& where, Log& log) {
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    log.Error(where + ": not valid JSON; the built-in heroes are used");
    return DefaultHeroes();
  }
  return ReadHeroes(doc, where, log);
}

std::vector<HeroDefinition> LoadHeroes(const std::string& path, Log& log) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log.Error(path + ": cannot read the hero data file; the built-in heroes are used");
    return DefaultHeroes();
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseHeroes(text.str(), path, log);
}

std::string DefaultHeroDataPath() { return std::string(HW_CONTENT_DIR) + "/heroes/heroes.json"; }

}  // namespace hw
