#pragma once
// What the debug view (F3) shows as wireframe: every enabled collider's shape
// and the navigation mesh's walkable surface. Collected from the World without
// changing it (a World that has no navigation yet does not get one).
#include <vector>

#include "engine/core/World.h"
#include "engine/math/Color.h"

namespace hw::render {

struct DebugLine {
  Vector3 from, to;
  Color color;
};

class DebugShapes {
 public:
  static constexpr Color kCollider{0.2f, 1.0f, 0.3f, 1.0f};
  static constexpr Color kTrigger{1.0f, 0.85f, 0.2f, 1.0f};
  static constexpr Color kNavMesh{0.2f, 0.8f, 1.0f, 1.0f};

  /// Replaces `lines` with the World's collider and navigation wireframes.
  static void Collect(const World& world, std::vector<DebugLine>& lines);

 private:
  static void AddColliders(const World& world, std::vector<DebugLine>& lines);
  static void AddNavMesh(const World& world, std::vector<DebugLine>& lines);
};

}  // namespace hw::render
