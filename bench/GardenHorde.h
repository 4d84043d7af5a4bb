#pragma once
// The horde the Garden benchmarks measure: zombies of every kind spread around
// the map's spawn points, then stepped past their spawn animation.
#include <string>
#include <vector>

#include "content/zombies/ZombieTemplates.h"
#include "engine/core/World.h"

namespace hw::bench {

inline void SpawnHorde(World& w, int count, float frame) {
  std::vector<Transform*> spawns;
  w.ForEachObject([&](GameObject* g) {
    if (g->name().rfind("ZombieSpawnPoint", 0) == 0) spawns.push_back(g->transform());
  });
  const std::vector<std::string> slots = ZombieSlotNames();
  for (int i = 0; i < count; ++i) {
    Transform* at = spawns[static_cast<size_t>(i) % spawns.size()];
    const Vector2 offset = w.random().insideUnitCircle() * 8.0f;
    w.Instantiate(slots[static_cast<size_t>(i) % slots.size()], at->position() + Vector3(offset.x, 0, offset.y),
                  at->rotation());
  }
  w.StepSeconds(2.0f, frame);
}

}  // namespace hw::bench
