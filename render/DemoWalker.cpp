/*
 * Walks an object straight towards a goal while it sways from side to side. Start gives it a
 * random sway phase, so walkers do not rock in step; Update then moves it each frame, or calls
 * Respawn on arrival and does nothing more that frame.
 */
#include "render/DemoWalker.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace hw::render {

void DemoWalker::Start() { wobblePhase_ = world().random().Range(0.0f, 6.28f); }

void DemoWalker::Respawn() {
  const float angle = world().random().Range(0.0f, 360.0f) * Mathf::Deg2Rad;
  transform()->SetPosition(goal + Vector3{std::cos(angle), 0.0f, std::sin(angle)} * spawnRadius);
}

void DemoWalker::Update() {
  const float dt = world().time().deltaTime;
  Vector3 p = transform()->position();
  Vector3 toGoal = goal - p;
  // Distance and heading ignore height, so walking leaves y unchanged.
  toGoal.y = 0.0f;
  if (toGoal.magnitude() <= arriveDistance) {
    Respawn();
    return;
  }
  const Vector3 heading = toGoal.normalized();
  wobblePhase_ += dt * 4.0f;
  p += heading * speed * dt;
  transform()->SetPosition(p);
  // A shambling sway about the heading.
  transform()->SetRotation(Quaternion::LookRotation(heading) * Quaternion::Euler(0, 0, std::sin(wobblePhase_) * 8.0f));
}

}  // namespace hw::render
