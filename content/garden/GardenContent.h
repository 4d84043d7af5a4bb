#pragma once
// The garden-defence maps ("Garden", "VorgashEstate", "BulwixHills") and the
// garden template they are planted with.
//
// A map's scene is laid out by its file content/maps/<Name>.json (MapLayout).
// It holds the ground and its obstacles (static, so the navigation mesh is cut
// from them), the zombie spawn points, the garden points, the wave
// director and its interface under the inactive "SpawnZombies", the garden's
// health bar under the inactive "GardenHealthCanvas", the evacuation zones
// (inactive until the director opens one), the planting button and bar for the
// local hero, and the main camera.
#include <string>

#include "content/garden/GardenData.h"

namespace hw {

class World;

inline constexpr const char* kGardenSceneName = "Garden";
inline constexpr const char* kGardenTemplateName = "Garden";
/// The director's network view, the same on every client.
inline constexpr int kDirectorSceneViewId = 1;
/// Names of scene objects that components elsewhere look up.
inline constexpr const char* kPlantGardenButtonName = "PlantGardenButton";
inline constexpr const char* kPlantGardenProgressName = "PlantGardenProgress";
/// The mode's in-match interface, hidden when the departure begins.
inline constexpr const char* kMatchInterfaceName = "HedgewatchCanvas";
/// The first match's hints (GardenFirstHints).
inline constexpr const char* kHintCanvasName = "HintCanvas";

/// Registers the garden template.
void RegisterGardenTemplate(World& world, const GardenTunables& tunables);
/// Registers the garden-defence map `name` (a scene of that name) as its file
/// content/maps/<name>.json lays it out; false, with the error logged naming the
/// file, when that file cannot be read or the map cannot be played.
bool RegisterMapScene(World& world, const std::string& name, const GardenTunables& tunables);
/// Registers the scene "Garden".
void RegisterGardenScene(World& world, const GardenTunables& tunables);
/// Registers every map of the catalog (kMapNames); gives how many could be.
int RegisterMapScenes(World& world, const GardenTunables& tunables);
/// Everything the garden maps need: the zombie templates, the garden template
/// and the scenes of every map, with the values of the data file at `dataPath`.
void RegisterGardenContent(World& world, const std::string& dataPath);
/// The same with the data file shipped in the source tree.
void RegisterGardenContent(World& world);

}  // namespace hw
