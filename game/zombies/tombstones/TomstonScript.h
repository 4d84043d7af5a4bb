#pragma once
// A tombstone: while it stands it lets out a group of zombies five seconds
// after it was made and again every `maxSpawnTime` seconds (that timer's first
// release falls `maxSpawnTime` after it was made), each zombie counted into
// the wave. Its hit points and its place in the wave's count are the
// ObjectHPScript on the same object. Alone it makes the zombies itself; in a
// room the master makes them as room objects, like the wave's own, so they
// stay when a player leaves. Releases that fall between two waves are skipped.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class ShambletZombieSpawn;
class Transform;

class TomstonScript : public Component {
 public:
  std::string zombieSpawnerScriptName = "ShambletZombieSpawnManager";
  Ref<ShambletZombieSpawn> shambletZombieSpawn;
  int zombieForTimeCount = 3;               ///< Zombies per release. [Limit: >= 0]
  std::vector<std::string> zombiePrefabs;   ///< Drawn uniformly for each zombie.
  std::vector<Ref<Transform>> spawnPositions;  ///< At least zombieForTimeCount of them.
  int currentZombieSpawnPos = 0;
  float spawnTimer = 0.0f;
  float maxSpawnTime = 10.0f;               ///< [Limit: > 0]

  static constexpr float kFirstRelease = 5.0f;

  void SpawnZombies();
  void SpawnZombieRPC();
  void offlineSpawn();

  void Awake() override;
  void Update() override;

 private:
  Routine SpawnZombiesCor();
  bool WaveRunning() const;
  void Release(bool networked);
  void MakeZombie(const std::string& templateName, const Transform& at, bool networked);
};

}  // namespace hw
