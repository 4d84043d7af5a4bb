/*
 * Looks up and switches off the scene's garden points by their tag. Indexing walks inactive
 * objects too, so an index keeps its meaning after DeactivateGardenPoints, while the nearest-point
 * search no longer finds a point once it is switched off.
 */
#include "game/garden/GardenPoints.h"

#include "engine/core/World.h"

namespace hw {

namespace {
constexpr float kSamePointDistance = 0.05f;
}

std::vector<GameObject*> AllGardenPoints(const World& world) {
  std::vector<GameObject*> points;
  world.ForEachObject([&](GameObject* g) {
    if (g->CompareTag(kGardenPosTag)) points.push_back(g);
  });
  return points;
}

GameObject* NearestGardenPoint(const World& world, Vector3 from, float range) {
  GameObject* nearest = nullptr;
  // Starting at range makes the limit strict: with a range of 3, a point exactly 3 away is not
  // taken.
  float best = range;
  for (GameObject* g : world.FindGameObjectsWithTag(kGardenPosTag)) {
    const float d = Vector3::Distance(from, g->transform()->position());
    if (d < best) {
      best = d;
      nearest = g;
    }
  }
  return nearest;
}

int GardenPointIndexAt(const World& world, Vector3 position) {
  const std::vector<GameObject*> points = AllGardenPoints(world);
  for (size_t i = 0; i < points.size(); ++i) {
    if (Vector3::Distance(points[i]->transform()->position(), position) <= kSamePointDistance) return static_cast<int>(i);
  }
  return -1;
}

void DeactivateGardenPoints(const World& world) {
  for (GameObject* g : world.FindGameObjectsWithTag(kGardenPosTag)) g->SetActive(false);
}

}  // namespace hw
