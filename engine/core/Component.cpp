#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace hw {

Component::Component() : Object(nullptr) {}
Component::~Component() = default;

Transform* Component::transform() const { return gameObject_->transform(); }
Log& Component::log() const { return world_->log(); }
const std::string& Component::name() const { return gameObject_->name(); }
bool Component::CompareTag(const std::string& tag) const { return gameObject_->CompareTag(tag); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (world_) world_->OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine r) { return world_->StartRoutine(this, std::move(r)); }
void Component::StopCoroutine(RoutineHandle h) { world_->StopRoutine(h); }
void Component::StopAllCoroutines() { world_->StopRoutinesOf(this); }
bool Component::IsCoroutineRunning(RoutineHandle h) const { return world_->IsRoutineRunning(h); }

namespace {
Routine DelayedCall(std::function<void()> fn, float delay) {
  co_await WaitForSeconds(delay);
  fn();
}
Routine RepeatingCall(std::function<void()> fn, float delay, float interval) {
  co_await WaitForSeconds(delay);
  for (;;) {
    fn();
    if (interval > 0.0f) co_await WaitForSeconds(interval);
    else co_await NextFrame();
  }
}
}  // namespace

RoutineHandle Component::Invoke(std::function<void()> fn, float delay) {
  return StartCoroutine(DelayedCall(std::move(fn), delay));
}

RoutineHandle Component::InvokeRepeating(std::function<void()> fn, float delay, float interval) {
  return StartCoroutine(RepeatingCall(std::move(fn), delay, interval));
}

}  // namespace hw
