#include "game/bots/BotRoute.h"

#include "engine/nav/NavMeshPath.h"
#include "engine/nav/NavMeshSystem.h"

namespace hw {

void BotRoute::SetDestination(Vector3 destination) {
  if (hasDestination_ && Vector3::Distance(destination, plannedFor_) < replanMoveDistance) {
    destination_ = destination;
    return;
  }
  destination_ = destination;
  hasDestination_ = true;
  planned_ = false;
}

void BotRoute::Clear() {
  hasDestination_ = false;
  planned_ = false;
  corners_.clear();
  next_ = 0;
}

float BotRoute::RemainingFrom(Vector3 from) const { return Flat(destination_ - from).magnitude(); }

void BotRoute::Plan(NavMeshSystem& nav, Vector3 from, double now) {
  NavMeshPath path;
  corners_.clear();
  next_ = 0;
  // Off the mesh or with no mesh at all, walk straight: a person would too.
  if (nav.CalculatePath(from, destination_, &path) && !path.corners.empty()) corners_ = path.corners;
  else corners_ = {from, destination_};
  plannedFor_ = destination_;
  plannedAt_ = now;
  planned_ = true;
}

Vector3 BotRoute::Steer(NavMeshSystem& nav, Vector3 from, double now, float arriveDistance) {
  if (!hasDestination_ || RemainingFrom(from) <= arriveDistance) return {};
  if (!planned_ || now - plannedAt_ >= replanSeconds) Plan(nav, from, now);
  // The first corner is where the path started; walk for the first one ahead.
  while (next_ < corners_.size() && Flat(corners_[next_] - from).magnitude() <= cornerReach) ++next_;
  const Vector3 towards = next_ < corners_.size() ? corners_[next_] : destination_;
  const Vector3 flat = Flat(towards - from);
  return flat.magnitude() < 1e-4f ? Vector3{} : flat.normalized();
}

}  // namespace hw
