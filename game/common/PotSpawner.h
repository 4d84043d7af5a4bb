#pragma once
// Hooks of the planting system that the garden mode calls: the pot spawner
// creates the pots once the garden is planted, and every planting system
// collects its pots anew when the wave director asks. Planting systems
// implement these; while none is in the scene the calls are skipped.

namespace hw {

class PotSpawner {
 public:
  virtual ~PotSpawner() = default;
  /// Creates the pots for potted plants.
  virtual void SpawnPots2Void() = 0;
};

class PotController {
 public:
  virtual ~PotController() = default;
  /// Collects the scene's pots anew.
  virtual void FindAllPots() = 0;
};

}  // namespace hw
