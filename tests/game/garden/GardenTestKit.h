#pragma once
// Small garden-mode scenes built in code for the director and garden tests:
// stand-in zombie templates, the wave director under its inactive
// "SpawnZombies" object, and a garden.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/garden/ShambletZombieSpawn.h"

namespace hw::test {

/// Names of the stand-in zombie templates, slots 0 to 4.
std::vector<std::string> TestZombieNames();
/// Registers the stand-ins (tagged "Zombie", a network view each) on `w`.
void RegisterTestZombies(World& w);

struct DirectorRig {
  ShambletZombieSpawn* director = nullptr;
  GameObject* spawnZombies = nullptr;  ///< Inactive until the garden is planted.
  std::vector<GameObject*> zones;      ///< Evacuation zones, inactive.
};

/// The director with three spawn points, the stand-in zombies and two
/// evacuation zones, under an inactive "SpawnZombies"; with `sceneViewId` its
/// object carries a scene network view of that id.
DirectorRig BuildDirector(World& w, int sceneViewId = 0);

/// Destroys every live zombie and tells the director of each death; returns
/// how many died.
int KillAllZombies(World& w, ShambletZombieSpawn& director);

/// Times (game seconds) of the trace events named `event`.
std::vector<double> EventTimes(World& w, const std::string& event);

}  // namespace hw::test
