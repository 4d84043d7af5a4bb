#pragma once
// The breakable things of the garden-defence maps and their tombstones, with
// their values from content/garden/props.json (where they stand is the map's,
// content/maps/<Name>.json):
//   - crates ("Crate"): knocked to pieces and gone (hidden for everybody);
//   - stone urns ("StoneUrn"): stay where they stood with their broken look;
//   - picket fences ("PicketFence"): their pickets fall, the posts stay;
//   - "Tombstone": the template TombstoneSpawner places at the start of the
//     waves the file lists, each letting out zombies until it is destroyed.
// The props are scene objects with scene view ids from kPropSceneViewBase on,
// the same on every client.
#include <string>
#include <vector>

namespace hw {

class Log;
class World;
struct MapLayout;

inline constexpr const char* kTombstoneTemplate = "Tombstone";
inline constexpr int kPropSceneViewBase = 200;

struct TombstoneData {
  float maxObjectHP = 250.0f;          ///< [Limit: > 0]
  int zombieForTimeCount = 3;          ///< [Limit: 0..6]
  float maxSpawnTime = 10.0f;          ///< [Limit: > 0]
  int tombstonesCount = 2;             ///< [Limit: 0..4]
  std::vector<int> spawnOnWaves{3, 6, 9};
};

struct PropData {
  std::string kind;                    ///< "Crate", "StoneUrn" or "PicketFence".
  float maxObjectHP = 100.0f;          ///< [Limit: > 0]
};

struct GardenPropsData {
  TombstoneData tombstone;
  std::vector<PropData> props{{"Crate", 60.0f}, {"StoneUrn", 120.0f}, {"PicketFence", 80.0f}};
};

GardenPropsData ParseGardenProps(const std::string& text, const std::string& where, Log& log);
GardenPropsData LoadGardenProps(const std::string& path, Log& log);
std::string DefaultGardenPropsPath();

/// Registers the tombstone and its debris templates.
void RegisterGardenPropTemplates(World& world, const GardenPropsData& data);
/// Puts the props and the tombstone spawner with the map's points into the scene being built.
void BuildGardenProps(World& world, const GardenPropsData& data, const MapLayout& map);

}  // namespace hw
