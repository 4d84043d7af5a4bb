#pragma once
// Which pairs of colliders touch, step after step, and the enter / stay / exit
// events that follow. Pairs are keyed by the two instance ids, so events come
// in the same order on every run.
#include <compare>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"

namespace hw {

class Collider;
class Component;
class World;

namespace physics {

struct PairKey {
  std::int64_t low = 0;
  std::int64_t high = 0;
  auto operator<=>(const PairKey&) const = default;
};

struct TouchPoint {
  Vector3 onLow, onHigh;
  Vector3 normalToLow;  ///< Unit, from the high collider towards the low one.
  float separation = 0.0f;
};

/// One touching pair; "low" is the collider with the smaller instance id.
struct Touch {
  Ref<Collider> low, high;
  bool trigger = false;
  std::vector<TouchPoint> points;
  Vector3 impulseToLow;
  Vector3 velocityLow, velocityHigh;
};

class ContactTracker {
 public:
  explicit ContactTracker(World& world) : world_(world) {}

  /// Records one contact point of this step between `a` and `b`.
  void AddPoint(Collider* a, Collider* b, bool trigger, const TouchPoint& seenFromA, float impulse, Vector3 velocityA,
                Vector3 velocityB);
  /// Raises this step's events against the last step's touches.
  void Dispatch();
  /// Ends every touch of `c` now, raising the exits while `c` still exists.
  void Remove(const Collider* c);
  void Clear();
  size_t touchCount() const { return current_.size(); }

 private:
  enum class Phase { Enter, Stay, Exit };
  void Send(Phase phase, const PairKey& key, const Touch& touch);
  void Deliver(Collider* self, const std::function<void(Component*)>& call);
  Collision Seen(const Touch& touch, bool fromLow, bool withContacts) const;

  World& world_;
  std::map<PairKey, Touch> current_;
  std::map<PairKey, Touch> gathering_;
};

}  // namespace physics
}  // namespace hw
