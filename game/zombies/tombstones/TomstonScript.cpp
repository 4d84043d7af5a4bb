/*
 * Lets out groups of zombies from a tombstone while a wave runs. Awake starts a routine for the
 * first release, Update repeats it on a timer, and both go through SpawnZombies, which checks the
 * wave and the role. Release then walks the slots, and MakeZombie creates and records the zombies;
 * in a room only the master gets that far, and it makes room objects.
 */
#include "game/zombies/tombstones/TomstonScript.h"

#include <algorithm>

#include "engine/core/World.h"
#include "game/common/NetRole.h"
#include "game/garden/ShambletZombieSpawn.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw {

void TomstonScript::Awake() {
  spawnTimer = maxSpawnTime;
  // With no object of that name the reference stays as it was. If it is empty, zombies are
  // released without asking about waves.
  if (GameObject* holder = world().FindIncludingInactive(zombieSpawnerScriptName)) {
    shambletZombieSpawn = holder->GetComponent<ShambletZombieSpawn>();
  }
  // Runs beside spawnTimer and does not reset it, so the first release and the timed ones keep
  // separate clocks.
  StartCoroutine(SpawnZombiesCor());
  const NetworkView* v = GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("tombstone_spawn", {{"view", v ? v->ViewID() : 0}});
}

Routine TomstonScript::SpawnZombiesCor() {
  co_await WaitForSeconds(kFirstRelease);
  SpawnZombies();
}

void TomstonScript::Update() {
  spawnTimer -= world().time().deltaTime;
  if (spawnTimer > 0.0f) return;
  SpawnZombies();
  // Restarts even when the wave or the role held the release back, so the next try comes a full
  // maxSpawnTime later.
  spawnTimer = maxSpawnTime;
}

bool TomstonScript::WaveRunning() const {
  if (!shambletZombieSpawn) return true;
  const ShambletZombieSpawn& d = *shambletZombieSpawn;
  // Waves 1 to maxWave count as running, both ends included; a cooldown closes the gate whatever
  // the number.
  return !d.isInCooldown && d.currentWave >= 1 && d.currentWave <= d.maxWave;
}

void TomstonScript::SpawnZombies() {
  // Zombies let out between waves would be counted in a countdown, and the
  // next wave start clears that count: their deaths would then count out
  // zombies of the new wave. A tombstone waits for the wave.
  if (!WaveRunning()) return;
  switch (RoleOf(world())) {
    case NetRole::Alone: offlineSpawn(); break;
    case NetRole::Master: SpawnZombieRPC(); break;
    case NetRole::Other: break;
  }
}

void TomstonScript::offlineSpawn() { Release(false); }

void TomstonScript::SpawnZombieRPC() {
  if (RoleOf(world()) != NetRole::Master) return;
  Release(true);
}

void TomstonScript::Release(bool networked) {
  int made = 0;
  for (int i = 0; i < zombieForTimeCount; ++i) {
    currentZombieSpawnPos = i;
    if (shambletZombieSpawn) shambletZombieSpawn->zombieOnSceneCount += 1;
    // Slot i uses spawn point i: with four zombies and three points, slot 3 ends in the warning
    // and makes nothing.
    if (zombiePrefabs.empty() || i >= static_cast<int>(spawnPositions.size()) || !spawnPositions[static_cast<size_t>(i)]) {
      log().Warning("TomstonScript: no zombie template or spawn point for slot " + std::to_string(i));
      continue;
    }
    const std::string& name = zombiePrefabs[static_cast<size_t>(world().random().Index(static_cast<int>(zombiePrefabs.size())))];
    MakeZombie(name, *spawnPositions[static_cast<size_t>(i)], networked);
    ++made;
  }
  const NetworkView* v = GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("tombstone_release", {{"view", v ? v->ViewID() : 0}, {"count", made}});
}

void TomstonScript::MakeZombie(const std::string& templateName, const Transform& at, bool networked) {
  if (!world().HasTemplate(templateName)) {
    log().Warning("TomstonScript: unknown zombie template " + templateName);
    return;
  }
  GameObject* zombie = networked
      ? world().Local<RelayClient>().InstantiateRoomObject(templateName, at.position(), at.rotation())
      : world().Instantiate(templateName, at.position(), at.rotation());
  if (!zombie) return;
  int slot = 0;
  if (shambletZombieSpawn) {
    const auto& names = shambletZombieSpawn->zombiePrefabs;
    // A template absent from the director's list gets the list's size as its slot, 4 for a list of
    // four; without a director the slot stays 0.
    slot = static_cast<int>(std::find(names.begin(), names.end(), templateName) - names.begin());
  }
  const NetworkView* zv = zombie->GetComponent<NetworkView>();
  world().Local<MatchTrace>().Record("spawn", {{"wave", shambletZombieSpawn ? shambletZombieSpawn->currentWave : 0},
                                               {"slot", slot},
                                               {"template", templateName},
                                               {"view", zv ? zv->ViewID() : 0}});
}

}  // namespace hw
