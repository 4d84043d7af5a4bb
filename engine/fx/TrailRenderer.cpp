/*
 * Keeps a moving object's path as ageing points, oldest first. Registering in Awake lets the
 * FxSystem drive Advance, which ages the points, drops the expired ones and only then samples the
 * object.
 */
#include "engine/fx/TrailRenderer.h"

#include <algorithm>

#include "engine/core/StateHasher.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"

namespace hw {

void TrailRenderer::Awake() { world().Local<FxSystem>().Register(this); }

void TrailRenderer::OnDestroy() {
  if (auto* system = world().TryLocal<FxSystem>()) system->Unregister(this);
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return points_[static_cast<size_t>(index)].position;
}

void TrailRenderer::AddPosition(Vector3 p) {
  if (static_cast<int>(points_.size()) >= kMaxPoints) points_.erase(points_.begin());
  points_.push_back({p, 0.0f});
  hadPoints_ = true;
}

void TrailRenderer::Advance(float deltaTime) {
  for (auto& p : points_) p.age += deltaTime;
  const float life = std::max(0.0f, time);
  points_.erase(std::remove_if(points_.begin(), points_.end(), [life](const Point& p) { return p.age > life; }),
                points_.end());
  // Sampling after the ageing gives a new point age 0, so it outlives this call even when `time`
  // is 0.
  if (emitting && isActiveAndEnabled()) {
    const Vector3 here = transform()->position();
    if (points_.empty() || Vector3::Distance(points_.back().position, here) >= minVertexDistance) AddPosition(here);
  }
  // An emitting trail has just refilled itself above, so this fires only once sampling has ceased;
  // hadPoints_ spares an object that has not left a trail yet.
  if (autodestruct && hadPoints_ && points_.empty()) world().Destroy(gameObject());
}

void TrailRenderer::HashInto(StateHasher& h) const {
  h.Add(GetInstanceID());
  h.Add(static_cast<std::uint64_t>(points_.size()));
}

}  // namespace hw
