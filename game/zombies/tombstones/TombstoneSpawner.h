#pragma once
// Puts tombstones on the map's prepared points: `tombstonesCount` of them, one
// per point in order. Alone they are this client's own; in a room the master
// makes them as room objects, so they stand for as long as they are not
// destroyed, whoever leaves. The map calls it at the start of each wave
// listed in `spawnOnWaves` (on the master only in a room), so a new
// tombstone belongs to a running wave and holds it open.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class ShambletZombieSpawn;
class Transform;

class TombstoneSpawner : public Component {
 public:
  std::vector<Ref<Transform>> tombstoneSpawnPositions;
  std::string tombstonePrefab;
  int tombstonesCount = 1;           ///< [Limit: >= 0]
  std::vector<int> spawnOnWaves;     ///< Waves whose start places tombstones.

  void SpawnTombstones1Void();

  void Update() override;

 private:
  ShambletZombieSpawn* Director();
  Ref<ShambletZombieSpawn> director_;
  int lastWaveSeen_ = 0;
};

}  // namespace hw
