/*
 * Answers which object a zombie should go for and how far its hit must reach, without keeping any
 * state. NearestWithTag does the searching, and the choosing functions differ in which tags they
 * try, in what order and within what distance.
 */
#include "game/zombies/ZombieTargeting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/World.h"

namespace hw {

GameObject* NearestWithTag(const World& world, const std::string& tag, Vector3 from, float maxDistance,
                           float* distanceOut) {
  GameObject* best = nullptr;
  // Squared distances are compared to save a root per object: a limit of 45 becomes 2025, and an
  // infinite limit stays infinite.
  float bestSqr = maxDistance * maxDistance;
  for (GameObject* g : world.FindGameObjectsWithTag(tag)) {
    const float sqr = (g->transform()->position() - from).sqrMagnitude();
    // Strictly nearer replaces, so the first in scene order wins a tie, and
    // `<=` on the first keeps a candidate sitting exactly at the limit.
    if (best ? sqr < bestSqr : sqr <= bestSqr) {
      best = g;
      bestSqr = sqr;
    }
  }
  // distanceOut is left untouched when nothing is found, so callers check the returned pointer
  // first.
  if (best && distanceOut) *distanceOut = std::sqrt(bestSqr);
  return best;
}

GameObject* ChooseZombieTarget(const World& world, Vector3 from, const ZombieViewLimits& limits) {
  struct Kind {
    const std::string* tag;
    float limit;
  };
  // The order settles ties, since a later kind must be strictly nearer to replace an earlier one.
  const Kind kinds[] = {
      {&ZombieTags::Garden, std::numeric_limits<float>::infinity()},
      {&ZombieTags::Plant, limits.plantViewDistance},
      {&ZombieTags::Player, limits.playerViewDistance},
      {&ZombieTags::Bulwix, limits.bulwixViewDistance},
  };
  GameObject* choice = nullptr;
  float choiceDistance = std::numeric_limits<float>::infinity();
  for (const Kind& k : kinds) {
    float d = 0.0f;
    GameObject* g = NearestWithTag(world, *k.tag, from, k.limit, &d);
    // A garden at 60 loses to a hero at 30, but wins over a plant at 50, which is beyond the
    // default limit of 45 and was not returned.
    if (g && (!choice || d < choiceDistance)) {
      choice = g;
      choiceDistance = d;
    }
  }
  return choice;
}

GameObject* AnyZombieTarget(const World& world) {
  for (const std::string* tag : {&ZombieTags::Garden, &ZombieTags::Plant, &ZombieTags::Player}) {
    if (GameObject* g = world.FindWithTag(*tag)) return g;
  }
  return nullptr;
}

GameObject* NearestStrayTarget(const World& world, Vector3 from) {
  constexpr float kAnyDistance = std::numeric_limits<float>::infinity();
  if (GameObject* hero = NearestWithTag(world, ZombieTags::Player, from, kAnyDistance)) return hero;
  return NearestWithTag(world, ZombieTags::Plant, from, kAnyDistance);
}

bool IsZombieTargetTag(const std::string& tag) {
  // Holds the same four tags as the table in ChooseZombieTarget; a kind added to one needs adding
  // to the other, or zombies would walk to things their hits do not reach.
  return tag == ZombieTags::Garden || tag == ZombieTags::Plant || tag == ZombieTags::Player ||
         tag == ZombieTags::Bulwix;
}

float ZombieReachDistance(Vector3 feet, float bodyHeight, Vector3 point) {
  // Picks the height on the body nearest the point. For feet at 0, height 2 and a point 2.5
  // straight above, the rise is 2 and the distance 0.5. A negative height counts as 0, and points
  // below the feet are measured from the feet.
  const float rise = Mathf::Clamp(point.y - feet.y, 0.0f, std::max(bodyHeight, 0.0f));
  return Vector3::Distance(feet + Vector3::up() * rise, point);
}

}  // namespace hw
