#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StateHasher.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"

namespace hw {

namespace {
constexpr double kMinDuration = 0.05;
// A frame longer than this many cycles skips the older ones, so a huge step stays cheap.
constexpr double kMaxCyclesPerStep = 64;
}

void ParticleSystem::Awake() { world().Local<FxSystem>().Register(this); }

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() { StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear); }

void ParticleSystem::OnDestroy() {
  if (auto* system = world().TryLocal<FxSystem>()) system->Unregister(this);
}

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F fn) {
  if (!withChildren) {
    fn(*this);
    return;
  }
  for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>()) fn(*ps);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.PlaySelf(); });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) { ps.StopSelf(behavior); });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
    if (ps.state_ == State::Playing) ps.state_ = State::Paused;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.lives_.clear(); });
}

void ParticleSystem::PlaySelf() {
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  if (state_ == State::Playing && !stopEmitting_) return;
  state_ = State::Playing;
  stopEmitting_ = false;
  time_ = 0.0;
  rateCarry_ = 0.0;
  delayLeft_ = std::max(0.0f, main.startDelay);
}

void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
  if (state_ == State::Stopped) return;
  stopEmitting_ = true;
  if (state_ == State::Paused) state_ = State::Playing;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) lives_.clear();
  FinishIfDone();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  if (state_ == State::Stopped) {
    // The particles live out their lives without the system emitting on its own.
    state_ = State::Playing;
    stopEmitting_ = true;
  }
  Spawn(count);
}

bool ParticleSystem::isEmitting() const {
  return state_ == State::Playing && !stopEmitting_ && (main.loop || time_ < Duration());
}

bool ParticleSystem::HasLiveParticles(bool withChildren) const {
  if (!lives_.empty()) return true;
  if (!withChildren) return false;
  for (const ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>()) {
    if (!ps->lives_.empty()) return true;
  }
  return false;
}

double ParticleSystem::Duration() const { return std::max<double>(main.duration, kMinDuration); }

void ParticleSystem::Spawn(int count) {
  const int room = std::max(0, main.maxParticles - particleCount());
  const int n = std::min(count, room);
  const float life = std::max(0.0f, main.startLifetime);
  lives_.insert(lives_.end(), static_cast<size_t>(n), life);
  emitted_ += n;
}

void ParticleSystem::EmitOver(double from, double to) {
  if (!emission.enabled || to <= from) return;
  for (const auto& b : emission.bursts) {
    if (b.time >= from && b.time < to) Spawn(b.count);
  }
  rateCarry_ += std::max(0.0f, emission.rateOverTime) * (to - from);
  const double whole = std::floor(rateCarry_);
  rateCarry_ -= whole;
  Spawn(static_cast<int>(std::min(whole, 1e6)));
}

void ParticleSystem::Advance(float deltaTime) {
  if (state_ != State::Playing) return;
  const double dt = static_cast<double>(deltaTime) * std::max(0.0f, main.simulationSpeed);
  if (dt <= 0.0) return;
  for (float& life : lives_) life -= static_cast<float>(dt);
  lives_.erase(std::remove_if(lives_.begin(), lives_.end(), [](float life) { return life <= 0.0f; }), lives_.end());
  double run = dt;
  if (delayLeft_ > 0.0) {
    const double waited = std::min(delayLeft_, run);
    delayLeft_ -= waited;
    run -= waited;
  }
  // Emission, cycle by cycle so a long frame still fires each burst of every cycle it covers.
  const double duration = Duration();
  if (main.loop && run > kMaxCyclesPerStep * duration) run = std::fmod(run, duration) + (kMaxCyclesPerStep - 1) * duration;
  while (run > 0.0 && !stopEmitting_) {
    const double end = std::min(duration, time_ + run);
    EmitOver(time_, end);
    run -= end - time_;
    time_ = end;
    if (time_ < duration) break;
    if (!main.loop) {
      stopEmitting_ = true;
      break;
    }
    time_ = 0.0;
  }
  FinishIfDone();
}

void ParticleSystem::FinishIfDone() {
  if (!stopEmitting_ || !lives_.empty() || state_ != State::Playing) return;
  state_ = State::Stopped;
  time_ = 0.0;
  switch (main.stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject()->SetActive(false); break;
    case ParticleSystemStopAction::Destroy: world().Destroy(gameObject()); break;
  }
}

void ParticleSystem::HashInto(StateHasher& h) const {
  h.Add(GetInstanceID());
  h.Add(static_cast<int>(state_));
  h.Add(stopEmitting_);
  h.Add(time_);
  h.Add(emitted_);
  h.Add(static_cast<std::uint64_t>(lives_.size()));
}

}  // namespace hw
