#pragma once
// Everything a map with pots needs from the potted plants: the templates (see
// PlantTemplates.h), the seed inventory, the map's pot spawner at its points
// and the planting interface in the map's hero canvas.
#include <vector>

#include "content/plants/PlantKindData.h"
#include "game/plants/SpawnPots.h"

namespace hw {

class GameObject;
class World;

/// Registers the plant templates and the pot from plants.json and makes the seed inventory.
PlantTunables RegisterPlantContent(World& world);
/// Builds the scene's pot spawner with `points` as its planted-garden set (the second).
void BuildPotSpawner(World& world, const std::vector<PotPoint>& points);

}  // namespace hw
