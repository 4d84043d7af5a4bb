/*
 * Watches the director's wave number and places tombstones when it changes to a listed wave while
 * spawning is on. Update remembers each new number before it looks at the role or the list.
 * SpawnTombstones1Void checks the role itself, for direct calls, then makes room objects as master
 * or local ones when alone.
 */
#include "game/zombies/tombstones/TombstoneSpawner.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "net/client/RelayClient.h"

namespace hw {

ShambletZombieSpawn* TombstoneSpawner::Director() {
  if (!director_) director_ = world().FindObjectOfType<ShambletZombieSpawn>(true);
  return director_.get();
}

void TombstoneSpawner::Update() {
  ShambletZombieSpawn* d = Director();
  // The last seen wave starts at 0, so a director still at wave 0 places nothing.
  if (!d || d->currentWave == lastWaveSeen_) return;
  lastWaveSeen_ = d->currentWave;
  // Every client follows the waves, so a new master knows which have been placed for.
  if (!d->isSpawning || RoleOf(world()) == NetRole::Other) return;
  if (std::find(spawnOnWaves.begin(), spawnOnWaves.end(), d->currentWave) != spawnOnWaves.end()) SpawnTombstones1Void();
}

void TombstoneSpawner::SpawnTombstones1Void() {
  const NetRole role = RoleOf(world());
  if (role == NetRole::Other) {
    log().Warning("TombstoneSpawner: only the master places tombstones in a room");
    return;
  }
  if (tombstonePrefab.empty() || !world().HasTemplate(tombstonePrefab)) {
    log().Error("TombstoneSpawner: нет шаблона надгробия " + tombstonePrefab);
    return;
  }
  // Three points and a count of five give three tombstones. An empty point is skipped, and its
  // tombstone is not moved elsewhere.
  const int count = std::min(tombstonesCount, static_cast<int>(tombstoneSpawnPositions.size()));
  for (int i = 0; i < count; ++i) {
    const Transform* at = tombstoneSpawnPositions[static_cast<size_t>(i)].get();
    if (!at) continue;
    if (role == NetRole::Master) world().Local<RelayClient>().InstantiateRoomObject(tombstonePrefab, at->position(), at->rotation());
    else world().Instantiate(tombstonePrefab, at->position(), at->rotation());
  }
}

}  // namespace hw
