#pragma once
// The candidate garden points of a map: scene objects tagged "GardenPos"
// whose pose becomes the garden's.
#include <vector>

#include "engine/math/Vector3.h"

namespace hw {

class World;
class GameObject;

inline constexpr const char* kGardenPosTag = "GardenPos";

/// Every garden point of the scene, inactive ones included, in scene order:
/// the same list on every client that built the same scene.
std::vector<GameObject*> AllGardenPoints(const World& world);
/// The nearest active garden point strictly nearer than `range`, or null.
GameObject* NearestGardenPoint(const World& world, Vector3 from, float range);
/// Index in AllGardenPoints of the point at `position` (within a few
/// centimetres), or -1.
int GardenPointIndexAt(const World& world, Vector3 position);
/// Deactivates every active garden point.
void DeactivateGardenPoints(const World& world);

}  // namespace hw
