/*
 * Turns an object smoothly towards targetRotation, which timed checks and idle swings keep
 * replacing. Update runs RefreshTarget every checkInterval; that lists the visible zombies and one
 * hero, picks a target and gets its rotation from TargetRotationFor. With no target, IdleSwing
 * picks a random rotation instead. Start has to run first, because it captures the initialRotation
 * both calculations use.
 */
#include "game/plants/SmartRotator.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"

namespace hw {

namespace {
/// An angle in [0, 360) read into (-180, 180].
float Signed(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  // 350 becomes -10 and 270 becomes -90, while 180 stays 180. Without this, a hero's pitch of 350
  // would be clamped to the upper limit of 60 instead of staying at -10.
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}
}  // namespace

void SmartRotator::Start() {
  const float now = world().time().time;
  nextCheckTime = now + checkInterval;
  nextIdleTime = now + idleRotationTime;
  initialRotation = targetRotation = transform()->rotation();
}

void SmartRotator::Update() {
  const float now = world().time().time;
  if (now >= nextCheckTime) {
    nextCheckTime = now + checkInterval;
    RefreshTarget();
  }
  // The share turned per frame is rotationSpeed times frame time: 5 x 0.02 covers a tenth of the
  // remaining turn, so the motion slows as it nears the goal.
  transform()->SetRotation(Quaternion::Slerp(transform()->rotation(), targetRotation, rotationSpeed * world().time().deltaTime));
  if (now >= nextIdleTime && !currentTarget) {
    IdleSwing();
    nextIdleTime = now + idleRotationTime;
  }
}

bool SmartRotator::IsVisible(const GameObject& g) const {
  const Vector3 to = g.transform()->position() - transform()->position();
  const float d = to.magnitude();
  if (d > maxDetectionDistance) return false;
  // Coinciding positions leave here, before the division by d below.
  if (d <= 0.0f) return true;
  RaycastHit hit;
  if (!Physics::Raycast(world(), transform()->position(), to / d, hit, d, obstacleLayers)) return true;
  // A hit on the target's own collider, or on one of its children, does not block the view.
  return hit.collider && (hit.collider->gameObject() == &g || hit.collider->transform()->IsChildOf(g.transform()));
}

void SmartRotator::RefreshTarget() {
  visibleTargets.clear();
  for (GameObject* z : world().FindGameObjectsWithTag("Zombie")) {
    if (IsVisible(*z)) visibleTargets.push_back(z);
  }
  // Zombies fill the front of the list and a visible hero goes last, so this count tells them
  // apart below.
  const size_t zombies = visibleTargets.size();
  if (GameObject* hero = world().FindWithTag("Player"); hero && IsVisible(*hero)) visibleTargets.push_back(hero);
  Transform* nearest = nullptr;
  float best = 0.0f;
  for (size_t i = 0; i < zombies; ++i) {
    const float d = Vector3::Distance(transform()->position(), visibleTargets[i]->transform()->position());
    if (!nearest || d < best) {
      nearest = visibleTargets[i]->transform();
      best = d;
    }
  }
  if (nearest) {
    currentTarget = nearest;
    targetRotation = TargetRotationFor(*nearest, false);
    return;
  }
  const bool hasHero = visibleTargets.size() > zombies;
  // Reached only with no zombie in sight. At 0.2 a visible hero is picked in about one check in
  // five, and a failed roll drops a hero picked earlier.
  if (hasHero && world().random().Unit01Exclusive() < playerCheckChance) {
    currentTarget = visibleTargets.back()->transform();
    targetRotation = TargetRotationFor(*currentTarget, true);
  } else {
    currentTarget.reset();
  }
}

Quaternion SmartRotator::TargetRotationFor(const Transform& target, bool isHero) const {
  const Vector3 look = Quaternion::LookRotation(target.position() - transform()->position()).eulerAngles();
  const float pitch = isHero ? Mathf::Clamp(Signed(look.x + rotationOffset.x), verticalLimits.x, verticalLimits.y) : 0.0f;
  const float turn = Mathf::Clamp(look.z + rotationOffset.z, horizontalLimits.x, horizontalLimits.y);
  return Quaternion::Euler(pitch, turn, initialRotation.eulerAngles().y);
}

void SmartRotator::IdleSwing() {
  const Vector3 e = transform()->rotation().eulerAngles();
  Random& r = world().random();
  const float x = Mathf::Clamp(e.x + r.Range(-idleAngleChange / 2.0f, idleAngleChange / 2.0f), verticalLimits.x, verticalLimits.y);
  const float z = Mathf::Clamp(e.z + r.Range(-idleAngleChange, idleAngleChange), horizontalLimits.x, horizontalLimits.y);
  targetRotation = Quaternion::Euler(x, initialRotation.eulerAngles().y, z);
}

}  // namespace hw
