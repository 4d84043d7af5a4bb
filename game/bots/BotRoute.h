#pragma once
// A bot's way to a destination over the navigation mesh: the corners of a
// path, planned again when the destination moves, after a while, or when the
// hero strays from it, and the flat direction to walk in now. The route only
// tells; the hero is moved by its own locomotion from the bot's stick input.
#include <vector>

#include "engine/math/Vector3.h"

namespace hw {

class NavMeshSystem;

class BotRoute {
 public:
  float cornerReach = 0.6f;     ///< A corner this near (flat distance) counts as passed. [Limit: > 0]
  float replanSeconds = 1.0f;   ///< A path older than this is planned again. [Limit: > 0]
  float replanMoveDistance = 1.0f;  ///< A destination moved this far is planned again. [Limit: > 0]

  /// Heads for `destination` from now on; the path is planned at the next Steer.
  void SetDestination(Vector3 destination);
  void Clear();
  bool hasDestination() const { return hasDestination_; }
  Vector3 destination() const { return destination_; }

  /// The flat unit direction to walk in from `from` at game time `now`, or zero
  /// once within `arriveDistance` of the destination (or with no way there).
  Vector3 Steer(NavMeshSystem& nav, Vector3 from, double now, float arriveDistance);
  /// Flat distance from `from` to the destination.
  float RemainingFrom(Vector3 from) const;
  const std::vector<Vector3>& corners() const { return corners_; }

 private:
  void Plan(NavMeshSystem& nav, Vector3 from, double now);

  Vector3 destination_;
  Vector3 plannedFor_;
  bool hasDestination_ = false;
  bool planned_ = false;
  double plannedAt_ = 0.0;
  std::vector<Vector3> corners_;
  size_t next_ = 0;
};

/// `v` without its vertical part.
inline Vector3 Flat(Vector3 v) { return {v.x, 0.0f, v.z}; }

}  // namespace hw
