#pragma once
// The real Garden map for content tests: the scene and every template it
// needs, a stand-in hero that can plant, and the planting button press.
#include "engine/core/World.h"
#include "game/garden/PlantAGarden.h"

namespace hw::test {

/// A hero stand-in: a network view and PlantAGarden wired to the scene's planting interface.
inline constexpr const char* kPlanterTemplate = "GardenPlanter";

/// Registers the garden content and the planter on `w`, and loads "Garden".
void LoadGarden(World& w);
/// Registers the garden content and the planter without loading.
void RegisterGardenTestContent(World& w);
/// Links a planter that was just made to the scene's button and bar.
PlantAGarden& LinkPlanter(GameObject& planter);
/// Holds (or releases) the planting button of the scene.
void PressPlantButton(World& w, bool down);

}  // namespace hw::test
