#pragma once
// The layout of a garden-defence map as designers write it in
// content/maps/<Name>.json: the ground (flat, or raised into hills and
// terraces), the blocks zombies walk around, looks that stand in nobody's way,
// and the map's points: zombie spawns, garden points, evacuation zones, pots,
// breakable props and tombstone points.
//
// Every point is [x, y, z] with y measured from the ground's surface at
// (x, z), so a point given at y = 0 stands on the ground also on a hillside.
// The map's middle is the origin: spawn points and tombstones face it.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class Log;

/// A round rise of the ground: flat on top within `flatRadius`, easing down to
/// `base` at `radius`. Where rises overlap the higher one holds. A terrace is a
/// rise on a rise: its `base` is the lower one's height and its `radius` lies
/// within the lower one's flat top, so the lower top shows as a ring around it.
struct MapHill {
  float x = 0.0f;
  float z = 0.0f;
  float height = 1.0f;      ///< [Limit: > base]
  float base = 0.0f;        ///< [Limit: >= 0]
  float radius = 10.0f;     ///< [Limit: > flatRadius]
  float flatRadius = 0.0f;  ///< [Limit: >= 0]
};

/// A piece of the level: seen as `look`, collided with and cut out of the
/// navigation mesh as a box of `size` standing on `position`.
struct MapBlock {
  std::string name;
  std::string look;         ///< One of MapBlockLooks().
  Vector3 position;         ///< Centre of the base.
  Vector3 size{1.0f, 1.0f, 1.0f};
  float heading = 0.0f;     ///< Degrees about the vertical.
  Color colour{1.0f, 1.0f, 1.0f};
  /// The look's extents when they differ from the box (a tree's crown over its trunk).
  std::optional<Vector3> lookSize;
};

/// A look that blocks nothing and is not walked around (paths, flower beds).
struct MapDecor {
  std::string look;         ///< One of MapDecorLooks().
  Vector3 position;
  Vector3 size{1.0f, 1.0f, 1.0f};
  float heading = 0.0f;
};

/// Where a breakable prop of props.json stands.
struct MapPropPlace {
  std::string kind;         ///< "Crate", "StoneUrn" or "PicketFence".
  Vector3 position;
  float heading = 0.0f;
};

struct MapLayout {
  std::string name;         ///< The scene's name.
  std::string file;         ///< Where it was read from, for messages.
  float groundSize = 80.0f; ///< Side of the square field centred on the origin. [Limit: 20..300]
  Color groundColour{0.33f, 0.55f, 0.25f};
  std::vector<MapHill> hills;
  Vector3 cameraPosition{0.0f, 42.0f, -38.0f};
  Vector3 cameraLookAt{0.0f, 0.0f, 2.0f};
  std::vector<MapBlock> obstacles;
  std::vector<MapDecor> decor;
  std::vector<Vector3> zombieSpawns;      ///< At least one.
  std::vector<Vector3> gardenPoints;      ///< At least one.
  std::vector<Vector3> evacuationZones;   ///< At least one.
  std::vector<Vector3> pots;
  std::vector<MapPropPlace> props;
  std::vector<Vector3> tombstonePoints;

  /// Height of the ground at (x, z): 0 on a flat map.
  float GroundHeight(float x, float z) const;
  /// `p` with its y taken from the ground's surface (y = 0 on the ground).
  Vector3 OnGround(Vector3 p) const;
  bool flat() const { return hills.empty(); }
};

/// The looks a block may have, and those of decor.
const std::vector<std::string>& MapBlockLooks();
const std::vector<std::string>& MapDecorLooks();

/// Reads a layout from `text` (the file's contents, named `where` in every
/// error). A bad entry of a list is skipped with an error; a map without a
/// usable ground, zombie spawn, garden point or evacuation zone cannot be
/// played and gives nothing.
std::optional<MapLayout> ParseMapLayout(const std::string& text, const std::string& name, const std::string& where,
                                        Log& log);
std::optional<MapLayout> LoadMapLayout(const std::string& path, const std::string& name, Log& log);
/// content/maps/<name>.json in the source tree.
std::string DefaultMapLayoutPath(const std::string& name);

}  // namespace hw
