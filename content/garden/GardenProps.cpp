/*
 * Turns the props file into breakable scene objects and a tombstone spawner. Parsing starts from
 * built-in values; the map says where things stand, this data how much they withstand. Crates,
 * urns and fences are built straight into the scene, while tombstones and debris are templates
 * that are asked for by name. RegisterGardenPropTemplates therefore has to run before a tombstone
 * or a burst of debris is spawned.
 */
#include "content/garden/GardenProps.h"

#include <memory>

#include "content/common/ContentParts.h"
#include "content/common/DataFile.h"
#include "content/maps/MapLayout.h"
#include "content/zombies/ZombieTemplates.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "game/garden/props/ObjectHPScript.h"
#include "game/zombies/tombstones/TombstoneSpawner.h"
#include "game/zombies/tombstones/TomstonScript.h"
#include "net/views/NetworkView.h"

namespace hw {

namespace {

using Json = nlohmann::json;

constexpr const char* kPropTag = "ObjectForDamage";
constexpr const char* kDebrisTemplate = "PropDebris";
constexpr float kDebrisSeconds = 1.2f;

const Color kStone{0.5f, 0.5f, 0.52f};
const Color kWood{0.55f, 0.38f, 0.2f};
const Color kUrn{0.68f, 0.45f, 0.32f};

// ---------------------------------------------------------------- data

void ReadTombstone(DataSectionReader& r, TombstoneData& t) {
  r.Number("maxObjectHP", t.maxObjectHP, kPositive);
  r.Count("zombieForTimeCount", t.zombieForTimeCount, 0, 6);
  r.Number("maxSpawnTime", t.maxSpawnTime, kPositive);
  r.Count("tombstonesCount", t.tombstonesCount, 0, 4);
  // The list is taken whole or not at all: [3, 0, 9] is reported and leaves the default waves in
  // place, while an empty list is valid and lists no wave.
  if (const Json* waves = r.Field("spawnOnWaves")) {
    std::vector<int> read;
    bool ok = waves->is_array();
    for (const Json& w : ok ? *waves : Json::array()) {
      // The order of the tests matters: the number is read only once the element is known to be an
      // integer, and after the first bad element nothing more is read.
      ok = ok && w.is_number_integer() && w.get<int>() >= 1;
      if (ok) read.push_back(w.get<int>());
    }
    if (ok) t.spawnOnWaves = read;
    else r.Bad("spawnOnWaves", "a list of wave numbers from 1");
  }
}

bool KnownKind(const std::string& kind) { return kind == "Crate" || kind == "StoneUrn" || kind == "PicketFence"; }

// ---------------------------------------------------------------- templates

void BuildDebris(GameObject& root) { ParticleBurst(root, kWood, kDebrisSeconds, 16, 3.0f, 0.2f); }

ObjectHPScript* MakeBreakable(GameObject& root, float maxHP, Vector3 size) {
  root.SetTag(kPropTag);
  auto* box = root.AddComponent<BoxCollider>();
  box->size = size;
  // The root's origin is at the ground, so the box is raised by half its height: a crate 0.9 high
  // gets its centre at 0.45.
  box->center = {0.0f, size.y * 0.5f, 0.0f};
  auto* hp = root.AddComponent<ObjectHPScript>();
  hp->maxObjectHP = maxHP;
  hp->particlesObject = kDebrisTemplate;
  return hp;
}

void BuildTombstone(GameObject& root, const TombstoneData& t) {
  root.AddComponent<NetworkView>()->Synchronization = ViewSynchronization::Off;
  PrimitivePart(root, "TombstoneStone", PrimitiveType::Box, {0.0f, 0.8f, 0.0f}, {1.1f, 1.6f, 0.35f}, kStone);
  PrimitivePart(root, "TombstoneMound", PrimitiveType::Sphere, {0.0f, 0.05f, 0.9f}, {1.2f, 0.3f, 1.8f}, Color(0.35f, 0.25f, 0.15f));
  ObjectHPScript* hp = MakeBreakable(root, t.maxObjectHP, {1.1f, 1.6f, 0.35f});
  hp->isTombston = true;
  hp->kindName = "tombstone";
  hp->clusterObject = kDebrisTemplate;
  auto* graves = root.AddComponent<TomstonScript>();
  graves->zombieForTimeCount = t.zombieForTimeCount;
  graves->maxSpawnTime = t.maxSpawnTime;
  // At least one zombie slot must exist, since at(0) throws on an empty list; with a single slot
  // both entries name the same zombie.
  const std::vector<std::string> slots = ZombieSlotNames();
  graves->zombiePrefabs = {slots.at(0), slots.size() > 1 ? slots[1] : slots[0]};
  for (int i = 0; i < t.zombieForTimeCount; ++i) {
    GameObject* point = root.world().CreateGameObject("TombstoneSpawnPos" + std::to_string(i), root.transform());
    // Rows of three on the stone's local +z side: point 0 is at (-1.5, 0, 2), point 4 at (0, 0,
    // 3). The count's limit of 6 makes two full rows at most.
    point->transform()->SetLocalPosition({-1.5f + 1.5f * static_cast<float>(i % 3), 0.0f, 2.0f + static_cast<float>(i / 3)});
    graves->spawnPositions.push_back(point->transform());
  }
}

void BuildCrate(GameObject& root, const PropData& p) {
  PrimitivePart(root, "CrateLook", PrimitiveType::Box, {0.0f, 0.45f, 0.0f}, Vector3::one() * 0.9f, kWood);
  MakeBreakable(root, p.maxObjectHP, Vector3::one() * 0.9f)->clusterObject = kDebrisTemplate;
}

void BuildUrn(GameObject& root, const PropData& p) {
  GameObject* whole = PrimitivePart(root, "UrnWhole", PrimitiveType::Cylinder, {0.0f, 0.6f, 0.0f}, {0.7f, 0.6f, 0.7f}, kUrn);
  GameObject* broken = PrimitivePart(root, "UrnBroken", PrimitiveType::Cylinder, {0.0f, 0.2f, 0.0f}, {0.8f, 0.2f, 0.8f}, kUrn);
  ObjectHPScript* hp = MakeBreakable(root, p.maxObjectHP, {0.7f, 1.2f, 0.7f});
  hp->isAble = true;
  hp->AbleStandart = whole;
  hp->AbleBroken = broken;
}

void BuildFence(GameObject& root, const PropData& p) {
  ObjectHPScript* hp = MakeBreakable(root, p.maxObjectHP, {3.0f, 1.0f, 0.2f});
  hp->isAble = true;
  hp->isCanBroken = true;
  for (int i = 0; i < 2; ++i) {
    PrimitivePart(root, "FencePost" + std::to_string(i), PrimitiveType::Box, {-1.4f + 2.8f * static_cast<float>(i), 0.55f, 0.0f},
                  {0.15f, 1.1f, 0.15f}, kWood);
  }
  // Pickets stand every 0.5 from x = -1.0 to 1.0. Only they go into brokenObj; the posts are left
  // out of that list, so it does not reach them.
  for (int i = 0; i < 5; ++i) {
    GameObject* picket = PrimitivePart(root, "Picket" + std::to_string(i), PrimitiveType::Box,
                                       {-1.0f + 0.5f * static_cast<float>(i), 0.5f, 0.0f}, {0.12f, 0.9f, 0.06f}, Color(0.9f, 0.88f, 0.8f));
    hp->brokenObj.push_back(picket);
  }
}

}  // namespace

GardenPropsData ParseGardenProps(const std::string& text, const std::string& where, Log& log) {
  GardenPropsData d;
  const Json doc = Json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    log.Error(where + ": not a JSON object; the built-in props are used");
    return d;
  }
  ReadSection(doc, "tombstone", where, d.tombstone, ReadTombstone, log);
  // Without a "props" key the built-in list stays; with one, the file's list replaces it entirely,
  // so an empty list leaves the map without crates, urns and fences.
  if (!doc.contains("props")) return d;
  if (!doc["props"].is_array()) {
    log.Error(where + ": \"props\" must be a list; the built-in props are used");
    return d;
  }
  std::vector<PropData> props;
  for (size_t i = 0; i < doc["props"].size(); ++i) {
    const Json& entry = doc["props"][i];
    const std::string at = where + " prop " + std::to_string(i);
    // The kind is read as a string only after it is known to be one. BuildGardenProps relies on
    // this filter: its last branch builds a fence for whatever is neither crate nor urn.
    if (!entry.is_object() || !entry.contains("kind") || !entry["kind"].is_string() || !KnownKind(entry["kind"].get<std::string>())) {
      log.Error(at + ": a prop needs a \"kind\" of Crate, StoneUrn or PicketFence; skipped");
      continue;
    }
    // Starts from the struct's 100 health, not from the built-in list: a Crate entry without
    // maxObjectHP gets 100, not 60.
    PropData p;
    p.kind = entry["kind"].get<std::string>();
    DataSectionReader r(entry, at, log);
    r.Number("maxObjectHP", p.maxObjectHP, kPositive);
    props.push_back(p);
  }
  d.props = props;
  return d;
}

GardenPropsData LoadGardenProps(const std::string& path, Log& log) {
  const std::optional<std::string> text = ReadDataFile(path, "garden props", "the built-in props are used", log);
  return text ? ParseGardenProps(*text, path, log) : GardenPropsData{};
}

std::string DefaultGardenPropsPath() { return ContentDataPath("garden/props.json"); }

void RegisterGardenPropTemplates(World& world, const GardenPropsData& data) {
  // The template's builder runs after this call has returned, so it holds its own copy of the
  // values rather than a reference to the argument.
  auto tombstone = std::make_shared<TombstoneData>(data.tombstone);
  world.RegisterTemplate(kTombstoneTemplate, [tombstone](GameObject& g) { BuildTombstone(g, *tombstone); });
  world.RegisterTemplate(kDebrisTemplate, [](GameObject& g) { BuildDebris(g); });
}

void BuildGardenProps(World& world, const GardenPropsData& data, const MapLayout& map) {
  // Every field is set before the props and the spawner wake, also when the scene is already up.
  World::ConstructionScope scope(world);
  GameObject* holder = world.CreateGameObject("Props");
  int n = 0;
  for (const MapPropPlace& place : map.props) {
    const PropData* values = nullptr;
    for (const PropData& p : data.props) {
      // The search does not stop at a match, so with two entries of one kind the later one wins.
      if (p.kind == place.kind) values = &p;
    }
    // A place whose kind has no values is left out before n advances, so the view ids stay without
    // gaps.
    if (!values) continue;
    GameObject* prop = world.CreateGameObject(place.kind + std::to_string(n), holder->transform());
    prop->transform()->SetPosition(map.OnGround(place.position));
    prop->transform()->SetRotation(Quaternion::Euler(0.0f, place.heading, 0.0f));
    auto* view = prop->AddComponent<NetworkView>();
    // The first prop built gets 200, the next 201. Ids follow the order in the map, so clients
    // agree on them only when they build from the same map and the same kinds in the props data.
    view->sceneViewId = kPropSceneViewBase + n++;
    view->Synchronization = ViewSynchronization::Off;
    if (values->kind == "Crate") BuildCrate(*prop, *values);
    else if (values->kind == "StoneUrn") BuildUrn(*prop, *values);
    else BuildFence(*prop, *values);
  }
  auto* spawner = world.CreateGameObject("TombstoneSpawner")->AddComponent<TombstoneSpawner>();
  spawner->tombstonePrefab = kTombstoneTemplate;
  spawner->tombstonesCount = data.tombstone.tombstonesCount;
  spawner->spawnOnWaves = data.tombstone.spawnOnWaves;
  int p = 0;
  for (Vector3 place : map.tombstonePoints) {
    const Vector3 at = map.OnGround(place);
    GameObject* point = world.CreateGameObject("TombstonePoint" + std::to_string(p++), spawner->transform());
    point->transform()->SetPosition(at);
    // Tombstones face the middle of the field, level, so their zombies come out towards it.
    point->transform()->LookAt(Vector3{0.0f, at.y, 0.0f});
    spawner->tombstoneSpawnPositions.push_back(point->transform());
  }
}

}  // namespace hw
