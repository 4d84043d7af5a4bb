/*
 * Loads the plant tunables, registers the templates built from them, and creates a map's pot
 * spawner.
 */
#include "content/plants/PlantContent.h"

#include "content/plants/PlantTemplates.h"
#include "engine/core/World.h"

namespace hw {

PlantTunables RegisterPlantContent(World& world) {
  // An unreadable file yields the built-in plants, so templates are registered either way.
  PlantTunables tunables = LoadPlantTunables(DefaultPlantDataPath(), world.log());
  RegisterPlantTemplates(world, tunables);
  return tunables;
}

void BuildPotSpawner(World& world, const std::vector<PotPoint>& points) {
  auto* spawner = world.CreateGameObject("SpawnPots")->AddComponent<SpawnPots>();
  spawner->potPrefab = kPotTemplate;
  spawner->potsSpawnPositins2 = points;
}

}  // namespace hw
