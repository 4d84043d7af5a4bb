/*
 * Makes each of three pot sets at most once per component. The public calls and the Planted
 * listener all end in Spawn, which picks local or room creation by this client's role.
 */
#include "game/plants/SpawnPots.h"

#include "engine/core/World.h"
#include "game/common/MatchEvents.h"
#include "game/common/NetRole.h"
#include "game/trace/MatchTrace.h"
#include "net/client/RelayClient.h"

namespace hw {

namespace {
constexpr float kPointMatchDistance = 0.5f;
}

void SpawnPots::Awake() {
  plantedListener_ = world().Local<MatchEvents>().Planted.Add([this](const MatchFact& f) {
    if (f.kind == kGardenKind) SpawnPots2Void();
  });
}

// The listener captures `this`, so it must not outlive the component.
void SpawnPots::OnDestroy() { world().Local<MatchEvents>().Planted.Remove(plantedListener_); }

void SpawnPots::SpawnPots1Void() { Spawn(potsSpawnPositins1, done1_); }
void SpawnPots::SpawnPots2Void() { Spawn(potsSpawnPositins2, done2_); }
void SpawnPots::SpawnPots3Void() { Spawn(potsSpawnPositins3, done3_); }

void SpawnPots::Spawn(const std::vector<PotPoint>& points, bool& done) {
  if (done) return;
  // Set before the role is checked, so a client that later becomes master does not make the same
  // set again.
  done = true;
  const NetRole role = RoleOf(world());
  if (role != NetRole::Other) {
    for (const PotPoint& p : points) {
      if (role == NetRole::Alone) world().Instantiate(potPrefab, p.position, p.rotation);
      else world().Local<RelayClient>().InstantiateRoomObject(potPrefab, p.position, p.rotation);
    }
  }
  world().Local<MatchTrace>().Record("pots_spawned", {{"count", points.size()}});
}

int SpawnPots::PointIndexAt(Vector3 at) const {
  int index = 0;
  for (const auto* set : {&potsSpawnPositins1, &potsSpawnPositins2, &potsSpawnPositins3}) {
    for (const PotPoint& p : *set) {
      // Returns the first point within 0.5, with indexes running on across the sets: after four
      // points in set 1, set 2 starts at 4.
      if (Vector3::Distance(p.position, at) <= kPointMatchDistance) return index;
      ++index;
    }
  }
  return -1;
}

}  // namespace hw
