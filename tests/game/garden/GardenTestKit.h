#pragma once
// Small garden-mode scenes built in code for the director and garden tests:
// stand-in zombie templates, the wave director under its inactive
// "SpawnZombies" object, and a garden.
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "net/client/NetworkMessageInfo.h"

namespace hw::test {

/// A stand-in for a zombie's health: its death is decided where zombie deaths
/// are (alone, or on the master that then tells everybody) and counted by
/// every client's director.
class StandInZombie : public Component {
 public:
  void Awake() override;
  void Kill();
  void Die_RPC(const NetworkMessageInfo& info);

 private:
  bool dead_ = false;
};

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

/// Kills every live zombie this client may kill (alone or as master); returns how many.
int KillAllZombies(World& w);

/// Times (game seconds) of the trace events named `event`.
std::vector<double> EventTimes(World& w, const std::string& event);

}  // namespace hw::test
