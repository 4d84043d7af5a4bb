#include "content/heroes/HeroData.h"

#include <cmath>

#include "content/common/DataFile.h"

namespace hw {

namespace {

using Json = nlohmann::json;

bool AtLeast0(float v) { return v >= 0.0f; }
bool Above0(float v) { return v > 0.0f; }

// Each number comes with a check and the wording of its limit for the log, so change the two
// together.
void ReadMovement(DataSectionReader& r, HeroMovementData& m) {
  r.Number("moveSpeed", m.moveSpeed, AtLeast0, ">= 0");
  // Gravity is stored with its sign, and a positive value would push the hero upwards.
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
  // Copied after the radius has been read, so the height is checked against this hero's own
  // radius. A capsule's round ends take up two radii: with a radius of 0.4, a height of 0.8 is
  // refused and 0.9 accepted.
  const float radius = m.capsuleRadius;
  r.Number("capsuleHeight", m.capsuleHeight, [radius](float v) { return v > 2.0f * radius; }, "> 2 x capsuleRadius");
  r.Number("slopeLimit", m.slopeLimit, [](float v) { return v >= 0.0f && v <= 90.0f; }, "from 0 to 90");
  r.Number("stepOffset", m.stepOffset, AtLeast0, ">= 0");
}

void ReadCamera(DataSectionReader& r, HeroCameraData& c) {
  r.Number("horizontalSensitivity", c.horizontalSensitivity, AtLeast0, ">= 0");
  r.Number("verticalSensitivity", c.verticalSensitivity, AtLeast0, ">= 0");
  // Stopping at 89 keeps the view short of straight up or down, where turning sideways loses its
  // meaning.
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
  // A perspective view degenerates at 0 and at 180 degrees.
  r.Number("fieldOfView", c.fieldOfView, [](float v) { return v >= 1.0f && v <= 179.0f; }, "from 1 to 179");
}

void ReadLook(DataSectionReader& r, HeroLookData& l) {
  r.Colour("bodyColor", l.bodyColor);
  r.Colour("headColor", l.headColor);
  r.Colour("accentColor", l.accentColor);
  r.Number("scale", l.scale, Above0, "> 0");
}

void ReadAnimation(DataSectionReader& r, HeroAnimationData& a) {
  r.Number("shootLength", a.shootLength, Above0, "> 0");
  const float length = a.shootLength;
  r.Number("fireEventTime", a.fireEventTime, [length](float v) { return v >= 0.0f && v <= length; },
           "from 0 to shootLength");
  // A shorter shootLength can leave a fireEventTime that the data did not set beyond the clip's
  // end. A clip of 0.3 s with the event at 0.4 s gets it at 0.3 s, so the shot is still raised.
  if (a.fireEventTime > a.shootLength) a.fireEventTime = a.shootLength;
  r.Number("reloadLength", a.reloadLength, Above0, "> 0");
}

std::vector<HeroDefinition> StandInHeroes() {
  HeroDefinition h;
  h.templateName = h.characterName = kStandInHero;
  return {h};
}

std::vector<HeroDefinition> ReadHeroes(const Json& doc, const std::string& where, Log& log) {
  const std::vector<HeroDefinition> builtIn = StandInHeroes();
  // The order of the tests matters: contains needs an object, and reading a missing key from a
  // constant document is undefined.
  if (!doc.is_object() || !doc.contains("heroes") || !doc["heroes"].is_array() || doc["heroes"].empty()) {
    log.Error(where + ": expected {\"heroes\": [ ... ]} with at least one hero; only the stand-in hero is used");
    return builtIn;
  }
  auto read = [&log](const Json& entry, const std::string& named, bool known, HeroDefinition& hero) {
    // Set before "character" is read, so a new hero without that key goes by its template name.
    if (!known) hero.characterName = hero.templateName;
    DataSectionReader top(entry, named, log);
    top.Text("character", hero.characterName);
    top.Text("team", hero.teamName);
    ReadSection(entry, "movement", named, hero.movement, ReadMovement, log);
    ReadSection(entry, "camera", named, hero.camera, ReadCamera, log);
    ReadSection(entry, "look", named, hero.look, ReadLook, log);
    ReadSection(entry, "animation", named, hero.animation, ReadAnimation, log);
    // The whole entry is kept because ReadHeroCombat later takes the weapon and health sections
    // from it, and the catalog compares it to notice changes.
    hero.entry = entry;
  };
  std::vector<HeroDefinition> heroes = ReadNamedEntries(doc["heroes"], where, "hero", builtIn, read, log);
  // The list had entries but none could be used, so the result is the same as for a bad document.
  if (heroes.empty()) {
    log.Error(where + ": no usable hero; only the stand-in hero is used");
    return builtIn;
  }
  return heroes;
}

}  // namespace

std::vector<HeroDefinition> ParseHeroes(const std::string& text, const std::string& where, Log& log) {
  // The last argument turns exceptions off; a syntax error gives a discarded value instead, which
  // is tested next.
  Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    log.Error(where + ": not valid JSON; only the stand-in hero is used");
    return StandInHeroes();
  }
  return ReadHeroes(doc, where, log);
}

std::vector<HeroDefinition> LoadHeroes(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "hero", "only the stand-in hero is used", log);
  return text ? ParseHeroes(*text, path, log) : StandInHeroes();
}

std::string DefaultHeroDataPath() { return ContentDataPath("heroes/heroes.json"); }

}  // namespace hw
