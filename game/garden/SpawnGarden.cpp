#include "game/garden/SpawnGarden.h"

#include <string>

#include "engine/core/World.h"
#include "game/common/MatchEvents.h"
#include "game/garden/GardenPoints.h"

namespace hw {

namespace {

constexpr float kPlantingEffectTime = 1.5f;

void ActivateAllNamed(World& world, const std::string& name) {
  std::vector<GameObject*> found;
  world.ForEachObject([&](GameObject* g) {
    if (!g->activeSelf() && g->name() == name) found.push_back(g);
  });
  for (GameObject* g : found) g->SetActive(true);
}

}  // namespace

void SpawnGarden::Awake() {
  // On creation rather than at Start: the master's first calls to the wave
  // director can arrive in the same frame as the garden.
  World& w = world();
  w.Local<MatchEvents>().Planted.Invoke({.kind = kGardenKind, .place = GardenPointIndexAt(w, transform()->position())});
  // The points go with the garden itself, which the room keeps for later
  // joiners, rather than only with the planting hero's buffered call, which
  // the room drops once that hero's player has left.
  DeactivateGardenPoints(w);
  ActivateAllNamed(w, "SpawnZombies");
  ActivateAllNamed(w, "GardenHealthCanvas");
  isSpawnedGarden = true;
  if (particleSystem) w.Destroy(particleSystem.get(), kPlantingEffectTime);
}

}  // namespace hw
