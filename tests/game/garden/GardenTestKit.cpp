/*
 * Supplies zombies that can do nothing but die, and a ready-wired wave director for them to be
 * spawned by. A kill is decided by the lone player or the master, runs through Die_RPC, raises
 * ZombieDied and then removes the object. The role is looked up at each step, so the same helpers
 * work alone and in a room.
 */
#include "tests/game/garden/GardenTestKit.h"

#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"
#include "net/views/NetworkView.h"

namespace hw::test {

void StandInZombie::Awake() {
  if (auto* v = GetComponent<NetworkView>()) v->RegisterRpc("Die_RPC", this, &StandInZombie::Die_RPC);
}

// On a client that is neither alone nor master this does nothing; that client learns of the death
// through the message.
void StandInZombie::Kill() {
  switch (RoleOf(world())) {
    case NetRole::Alone:
      Die_RPC({});
      break;
    case NetRole::Master:
      GetComponent<NetworkView>()->RPC("Die_RPC", RpcTarget::All);
      break;
    case NetRole::Other:
      break;
  }
}

void StandInZombie::Die_RPC(const NetworkMessageInfo& /*info*/) {
  // A repeated death message must not raise ZombieDied twice.
  if (dead_) return;
  dead_ = true;
  // Untagged before the event, so a handler searching for live zombies by tag no longer finds this
  // one.
  gameObject()->SetTag("Untagged");
  world().Local<MatchEvents>().ZombieDied.Invoke({.kind = "StandInZombie", .viewId = GetComponent<NetworkView>()->ViewID()});
  // The master removes the object through the relay; other clients do not destroy their copies
  // here.
  if (RoleOf(world()) == NetRole::Alone) world().Destroy(gameObject());
  else if (RoleOf(world()) == NetRole::Master) world().Local<RelayClient>().Destroy(gameObject());
}

std::vector<std::string> TestZombieNames() {
  return {"TestZombie0", "TestZombie1", "TestZombie2", "TestZombie3", "TestZombie4"};
}

void RegisterTestZombies(World& w) {
  for (const std::string& name : TestZombieNames()) {
    w.RegisterTemplate(name, [](GameObject& root) {
      root.SetTag("Zombie");
      root.AddComponent<NetworkView>();
      root.AddComponent<StandInZombie>();
    });
  }
}

DirectorRig BuildDirector(World& w, int sceneViewId) {
  RegisterTestZombies(w);
  DirectorRig rig;
  World::ConstructionScope scope(w);
  rig.spawnZombies = w.CreateGameObject("SpawnZombies");
  rig.spawnZombies->SetActive(false);
  GameObject* holder = w.CreateGameObject("ShambletZombieSpawnManager", rig.spawnZombies->transform());
  if (sceneViewId != 0) holder->AddComponent<NetworkView>()->sceneViewId = sceneViewId;
  rig.director = holder->AddComponent<ShambletZombieSpawn>();
  rig.director->zombiePrefabs = TestZombieNames();
  for (int i = 0; i < 3; ++i) {
    GameObject* p = w.CreateGameObject("ZombieSpawn" + std::to_string(i));
    // The points stand at x = 0, 10 and 20, all at z = 40.
    p->transform()->SetPosition({10.0f * static_cast<float>(i), 0.0f, 40.0f});
    rig.director->spawnPositions.push_back(p->transform());
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* z = w.CreateGameObject("EvacuationZone" + std::to_string(i));
    z->SetActive(false);
    rig.zones.push_back(z);
    rig.director->evoZones.push_back(z);
  }
  return rig;
}

int KillAllZombies(World& w) {
  if (RoleOf(w) == NetRole::Other) return 0;
  int n = 0;
  for (GameObject* z : w.FindGameObjectsWithTag("Zombie")) {
    // Objects tagged "Zombie" without this component are neither killed nor counted.
    if (auto* s = z->GetComponent<StandInZombie>()) {
      s->Kill();
      ++n;
    }
  }
  return n;
}

std::vector<double> EventTimes(World& w, const std::string& event) {
  std::vector<double> out;
  for (const auto& e : w.Local<MatchTrace>().Named(event)) out.push_back(e["t"].get<double>());
  return out;
}

}  // namespace hw::test
