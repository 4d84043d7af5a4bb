/*
 * Links a component to its object and its World: enable changes and routines are passed to the
 * World, while named messages are stored and run here. Invoke and InvokeRepeating wrap their
 * callback in a small coroutine and start it through StartCoroutine, so they follow the same rules
 * as other routines. Calls that go through gameObject_ or world_ without a check need the
 * component to be attached first, which happens after its constructor has run.
 */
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
  // Before attachment there is no World to tell, so a constructor may call SetEnabled and only the
  // flag changes.
  if (world_) world_->OnComponentEnabledChanged(this);
}

bool Component::isActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartCoroutine(Routine r) { return world_->StartRoutine(this, std::move(r)); }
void Component::StopCoroutine(RoutineHandle h) { world_->StopRoutine(h); }
void Component::StopAllCoroutines() { world_->StopRoutinesOf(this); }
bool Component::IsCoroutineRunning(RoutineHandle h) const { return world_->IsRoutineRunning(h); }

namespace {
// The callback is taken by value so that it lives in the coroutine frame; a reference could dangle
// once the first wait suspends.
Routine DelayedCall(std::function<void()> fn, float delay) {
  co_await WaitForSeconds(delay);
  fn();
}
Routine RepeatingCall(std::function<void()> fn, float delay, float interval) {
  co_await WaitForSeconds(delay);
  for (;;) {
    fn();
    // An interval of zero or less still waits for the next frame, since without any wait this loop
    // would never give control back.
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

void Component::RegisterMessage(const std::string& name, MessageHandler handler) {
  // Keeps one entry per name, which is why ReceiveMessage can stop at its first match.
  for (auto& [n, h] : messageHandlers_) {
    if (n == name) {
      h = std::move(handler);
      return;
    }
  }
  messageHandlers_.emplace_back(name, std::move(handler));
}

void Component::UnregisterMessage(const std::string& name) {
  for (auto it = messageHandlers_.begin(); it != messageHandlers_.end(); ++it) {
    if (it->first == name) {
      messageHandlers_.erase(it);
      return;
    }
  }
}

void Component::RegisterAnimationEvent(const std::string& functionName, std::function<void()> handler) {
  RegisterMessage(functionName, [h = std::move(handler)](const MessageArgument&) { h(); });
}

void Component::RegisterAnimationEvent(const std::string& functionName, MessageHandler handler) {
  RegisterMessage(functionName, std::move(handler));
}

bool Component::ReceivesMessage(const std::string& name) const {
  for (const auto& entry : messageHandlers_) if (entry.first == name) return true;
  return false;
}

bool Component::ReceiveMessage(const std::string& name, const MessageArgument& arg) {
  for (const auto& entry : messageHandlers_) {
    if (entry.first != name) continue;
    // A copy: the handler may replace or remove itself.
    const MessageHandler handler = entry.second;
    handler(arg);
    // Leaves at once because the handler may have changed messageHandlers_ and invalidated the
    // loop's iterators.
    return true;
  }
  return false;
}

}  // namespace hw
