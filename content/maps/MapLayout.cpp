/*
 * Turns a map's JSON text into a MapLayout and computes ground heights from its hills.
 * LoadMapLayout fetches the text and ParseMapLayout takes it section by section, with a small
 * reader for each kind of entry. A reader fills a local value and appends it only once its
 * required parts have passed, so a refused entry costs one logged error and leaves the rest of the
 * list intact. The layout as a whole is given up only when the text is no JSON object or a
 * required point list ends up empty.
 */
#include "content/maps/MapLayout.h"

#include <algorithm>
#include <cmath>

#include "content/common/DataFile.h"
#include "engine/core/Log.h"

namespace hw {

namespace {

using Json = nlohmann::json;

// Matches the exact spelling, case included: "hedge" is not "Hedge".
bool Known(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Checks all three elements before writing, so `out` is unchanged when the result is false.
bool FinitePoint(const Json& v, Vector3& out) {
  if (!v.is_array() || v.size() != 3) return false;
  for (const Json& c : v) {
    if (!c.is_number() || !std::isfinite(c.get<double>())) return false;
  }
  out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
  return true;
}

bool PositiveSize(const Vector3& s) { return s.x > 0.0f && s.y > 0.0f && s.z > 0.0f; }

/// Reads the list at `key` entry by entry; `read` gives false for an entry it refuses (and has said why).
template <class Read>
void ReadList(const Json& root, const char* key, const std::string& where, Log& log, Read read) {
  // A missing list is allowed and logs nothing. The test must also come before the lookup, since a
  // const JSON object may not be indexed by an absent key.
  if (!root.contains(key)) return;
  const Json& list = root[key];
  if (!list.is_array()) {
    log.Error(where + ": \"" + key + "\" must be a list; it is left out");
    return;
  }
  // The label carries the entry's zero-based place in the file, so the third pot is reported as
  // "<where> pots 2".
  for (size_t i = 0; i < list.size(); ++i) read(list[i], where + " " + key + " " + std::to_string(i));
}

void ReadPoints(const Json& root, const char* key, const std::string& where, Log& log, std::vector<Vector3>& out) {
  ReadList(root, key, where, log, [&](const Json& entry, const std::string& at) {
    Vector3 p;
    // Skipped points leave no gap: if entry 1 of three is bad, entry 2 of the file becomes element
    // 1 of `out`.
    if (FinitePoint(entry, p)) out.push_back(p);
    else log.Error(at + ": a point must be [x, y, z] of numbers; skipped");
  });
}

/// Reads the optional heading, then gives false (with an error) when `entry` lacks a usable position or size.
bool ReadPlacement(const Json& entry, const std::string& at, Log& log, Vector3& position, Vector3* size, float& heading) {
  if (!entry.contains("position") || !FinitePoint(entry["position"], position)) {
    log.Error(at + ": needs a \"position\" of [x, y, z]; skipped");
    return false;
  }
  // A null `size` means the kind of entry has none, as with props; otherwise it is required.
  if (size && (!entry.contains("size") || !FinitePoint(entry["size"], *size) || !PositiveSize(*size))) {
    log.Error(at + ": needs a \"size\" of [x, y, z], each above 0; skipped");
    return false;
  }
  // The heading is read last and does not affect the result: an entry with a good position and
  // size is kept whatever its heading holds.
  DataSectionReader r(entry, at, log);
  r.Number("heading", heading, {-360.0f, 360.0f});
  return true;
}

std::optional<std::string> KnownText(const Json& entry, const char* key, const std::vector<std::string>& known,
                                     const std::string& at, Log& log) {
  // The type test comes before get, which would throw on a value that is not a string.
  if (entry.contains(key) && entry[key].is_string() && Known(known, entry[key].get<std::string>())) {
    return entry[key].get<std::string>();
  }
  log.Error(at + ": needs a \"" + key + "\" of " + Joined(known) + "; skipped");
  return std::nullopt;
}

void ReadObstacle(const Json& entry, const std::string& at, Log& log, std::vector<MapBlock>& out) {
  if (!entry.is_object()) return log.Error(at + ": an obstacle must be an object; skipped");
  MapBlock b;
  if (!entry.contains("name") || !entry["name"].is_string() || entry["name"].get<std::string>().empty()) {
    return log.Error(at + ": needs a \"name\"; skipped");
  }
  b.name = entry["name"].get<std::string>();
  const std::optional<std::string> look = KnownText(entry, "look", MapBlockLooks(), at, log);
  // A refused look ends the test before ReadPlacement runs, so the entry logs one error, not
  // several.
  if (!look || !ReadPlacement(entry, at, log, b.position, &b.size, b.heading)) return;
  b.look = *look;
  DataSectionReader r(entry, at, log);
  r.Colour("colour", b.colour);
  // Optional, unlike `size`: a bad value is reported, but the block stays and its lookSize remains
  // unset.
  if (entry.contains("lookSize")) {
    Vector3 s;
    if (FinitePoint(entry["lookSize"], s) && PositiveSize(s)) b.lookSize = s;
    else r.Bad("lookSize", "[x, y, z], each above 0");
  }
  out.push_back(b);
}

void ReadDecor(const Json& entry, const std::string& at, Log& log, std::vector<MapDecor>& out) {
  if (!entry.is_object()) return log.Error(at + ": decor must be an object; skipped");
  MapDecor d;
  const std::optional<std::string> look = KnownText(entry, "look", MapDecorLooks(), at, log);
  if (!look || !ReadPlacement(entry, at, log, d.position, &d.size, d.heading)) return;
  d.look = *look;
  out.push_back(d);
}

void ReadProp(const Json& entry, const std::string& at, Log& log, std::vector<MapPropPlace>& out) {
  // A new kind of prop has to be added here too, or its entries are refused.
  static const std::vector<std::string> kinds = {"Crate", "StoneUrn", "PicketFence"};
  if (!entry.is_object()) return log.Error(at + ": a prop must be an object; skipped");
  MapPropPlace p;
  const std::optional<std::string> kind = KnownText(entry, "kind", kinds, at, log);
  if (!kind || !ReadPlacement(entry, at, log, p.position, nullptr, p.heading)) return;
  p.kind = *kind;
  out.push_back(p);
}

void ReadHill(const Json& entry, const std::string& at, Log& log, std::vector<MapHill>& out) {
  if (!entry.is_object() || !entry.contains("at") || !entry["at"].is_array() || entry["at"].size() != 2 ||
      !entry["at"][0].is_number() || !entry["at"][1].is_number()) {
    return log.Error(at + ": a hill needs \"at\": [x, z]; skipped");
  }
  MapHill h;
  h.x = entry["at"][0].get<float>();
  h.z = entry["at"][1].get<float>();
  DataSectionReader r(entry, at, log);
  r.Number("height", h.height, {0.05f, 30.0f});
  r.Number("base", h.base, {0.0f, 30.0f});
  r.Number("flat", h.flatRadius, {0.0f, 200.0f});
  // The default slope is 10 wide, counted from the flat top, so "flat" has to be read first: a
  // flat of 15 gives a radius of 25 unless the file sets its own.
  h.radius = h.flatRadius + 10.0f;
  r.Number("radius", h.radius, {0.5f, 300.0f});
  // The radius must exceed the flat top to leave room for a slope. With flat 20 and radius 12,
  // GroundHeight would give full height right up to a sheer edge at 12.
  if (!std::isfinite(h.x) || !std::isfinite(h.z) || h.radius <= h.flatRadius) {
    return log.Error(at + ": a hill's \"radius\" must be larger than its \"flat\" top, at a finite place; skipped");
  }
  // Equal values are refused as well: height 3 on base 3 would not rise at all.
  if (h.base >= h.height) return log.Error(at + ": a hill's \"height\" must be above its \"base\"; skipped");
  out.push_back(h);
}

// Handles only the plain values of "ground"; ParseMapLayout reads the hills separately, as they
// are a list.
void ReadGround(DataSectionReader& r, MapLayout& m) {
  r.Number("size", m.groundSize, {20.0f, 300.0f});
  r.Colour("colour", m.groundColour);
}

void ReadCamera(DataSectionReader& r, MapLayout& m) {
  r.Point("position", m.cameraPosition);
  r.Point("lookAt", m.cameraLookAt);
}

/// The error for a list the map cannot be played without, or empty.
std::string MissingPoints(const MapLayout& m) {
  // Names just the first empty list, so a map lacking two of them reports the second only after
  // the first is filled.
  if (m.zombieSpawns.empty()) return "zombieSpawns";
  if (m.gardenPoints.empty()) return "gardenPoints";
  if (m.evacuationZones.empty()) return "evacuationZones";
  return "";
}

}  // namespace

// Takes the highest of all hills at the point, so their order in the file does not matter.
// Starting from 0 makes that the ground level wherever no hill reaches.
float MapLayout::GroundHeight(float x, float z) const {
  float height = 0.0f;
  for (const MapHill& h : hills) {
    const float d = std::sqrt((x - h.x) * (x - h.x) + (z - h.z) * (z - h.z));
    if (d >= h.radius) continue;
    // `t` runs from 1 at the edge of the flat top to 0 at the radius. With flat 5 and radius 15, a
    // point 10 away gets 1 - 5 / 10 = 0.5.
    const float t = d <= h.flatRadius ? 1.0f : 1.0f - (d - h.flatRadius) / (h.radius - h.flatRadius);
    // t * t * (3 - 2t) levels out at both ends, so the slope meets top and base without a crease.
    // For height 4 on base 0, t = 0.5 gives 2 and t = 0.25 gives 0.625.
    height = std::max(height, h.base + (h.height - h.base) * t * t * (3.0f - 2.0f * t));
  }
  return height;
}

// Adds the ground to the given y instead of replacing it: y 1.5 over ground of height 2 becomes
// 3.5. Convert a point only once, or the ground is added twice.
Vector3 MapLayout::OnGround(Vector3 p) const { return {p.x, p.y + GroundHeight(p.x, p.z), p.z}; }

// These are the names an obstacle's "look" may use, and the error for a wrong one lists them in
// this order.
const std::vector<std::string>& MapBlockLooks() {
  static const std::vector<std::string> looks = {"Hedge",  "Rock",    "Fence",    "Shed",    "Manor", "Wall",
                                                 "Fountain", "Statue", "Topiary", "Greenhouse", "Tree", "Barn",
                                                 "Haystack", "Well"};
  return looks;
}

const std::vector<std::string>& MapDecorLooks() {
  static const std::vector<std::string> looks = {"Path", "FlowerBed", "Stones"};
  return looks;
}

std::optional<MapLayout> ParseMapLayout(const std::string& text, const std::string& name, const std::string& where,
                                        Log& log) {
  // The last argument turns parse exceptions off; malformed text comes back as a discarded value,
  // tested next.
  const Json root = Json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    log.Error(where + ": not a JSON object; the map \"" + name + "\" cannot be built");
    return std::nullopt;
  }
  MapLayout m;
  m.name = name;
  m.file = where;
  ReadSection(root, "ground", where, m, ReadGround, log);
  // ReadList would look for "hills" inside this value, so it is entered only when "ground" is
  // present and an object.
  if (root.contains("ground") && root["ground"].is_object()) {
    ReadList(root["ground"], "hills", where + " ground", log,
             [&](const Json& e, const std::string& at) { ReadHill(e, at, log, m.hills); });
  }
  ReadSection(root, "camera", where, m, ReadCamera, log);
  ReadList(root, "obstacles", where, log, [&](const Json& e, const std::string& at) { ReadObstacle(e, at, log, m.obstacles); });
  ReadList(root, "decor", where, log, [&](const Json& e, const std::string& at) { ReadDecor(e, at, log, m.decor); });
  ReadPoints(root, "zombieSpawns", where, log, m.zombieSpawns);
  ReadPoints(root, "gardenPoints", where, log, m.gardenPoints);
  ReadPoints(root, "evacuationZones", where, log, m.evacuationZones);
  ReadPoints(root, "pots", where, log, m.pots);
  ReadList(root, "props", where, log, [&](const Json& e, const std::string& at) { ReadProp(e, at, log, m.props); });
  ReadPoints(root, "tombstonePoints", where, log, m.tombstonePoints);
  // Checked after reading, because skipped entries count as absent: a map whose only zombie spawn
  // is malformed is refused here.
  if (const std::string missing = MissingPoints(m); !missing.empty()) {
    log.Error(where + ": \"" + missing + "\" needs at least one point; the map \"" + name + "\" cannot be built");
    return std::nullopt;
  }
  return m;
}

std::optional<MapLayout> LoadMapLayout(const std::string& path, const std::string& name, Log& log) {
  const std::optional<std::string> text =
      ReadDataFile(path, "map", "the map \"" + name + "\" cannot be built", log);
  // The path doubles as `where`, so it opens the parser's messages and is kept in MapLayout::file.
  return text ? ParseMapLayout(*text, name, path, log) : std::nullopt;
}

std::string DefaultMapLayoutPath(const std::string& name) { return ContentDataPath("maps/" + name + ".json"); }

}  // namespace hw
