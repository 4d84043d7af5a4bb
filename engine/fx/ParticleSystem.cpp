/*
 * Simulates particles held in three parallel arrays (life, position, velocity) under a small play
 * state. Awake registers with the World's FxSystem, whose frame step calls Advance: it moves
 * living particles, uses up the start delay, emits for the time left and checks whether the system
 * is done. Stopping ends emission, but the Stopped state and the stop action wait until no
 * particle is left. Directions come from a running particle number, not from a random generator.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/StateHasher.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"
#include "engine/math/Mathf.h"

namespace hw {

namespace {
// Shorter durations are raised to this, so the cycle loop in Advance gets ahead even when
// main.duration is zero.
constexpr double kMinDuration = 0.05;
// A frame longer than this many cycles skips the older ones, so a huge step stays cheap.
constexpr double kMaxCyclesPerStep = 64;
}

void ParticleSystem::Awake() { world().Local<FxSystem>().Register(this); }

void ParticleSystem::OnEnable() {
  if (main.playOnAwake) PlaySelf();
}

// Clearing leaves nothing alive, so a playing or paused system finishes here at once and its stop
// action runs.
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
  ForSelfAndChildren(withChildren, [](ParticleSystem& ps) { ps.ClearParticles(); });
}

void ParticleSystem::PlaySelf() {
  // Resuming keeps the clock, the delay and the stop flag, so a system paused while dying out goes
  // on dying out.
  if (state_ == State::Paused) {
    state_ = State::Playing;
    return;
  }
  // A system already emitting is left alone; one that is only dying out starts a new cycle and
  // keeps its old particles.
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
  // Advance and FinishIfDone act only on a playing system, so one left paused would hold its
  // remaining particles frozen and not finish.
  if (state_ == State::Paused) state_ = State::Playing;
  if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ClearParticles();
  FinishIfDone();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  if (state_ == State::Stopped) {
    // The particles live out their lives without the system emitting on its own.
    state_ = State::Playing;
    // With the flag set, FinishIfDone ends the system once the last of them dies.
    stopEmitting_ = true;
  }
  Spawn(count);
}

bool ParticleSystem::isEmitting() const {
  // The start delay counts as emitting too, since only the clock and the flags are tested.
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

void ParticleSystem::ClearParticles() {
  lives_.clear();
  positions_.clear();
  velocities_.clear();
}

ParticleView ParticleSystem::GetParticle(int i) const {
  if (i < 0 || i >= particleCount()) return {};
  const auto k = static_cast<size_t>(i);
  const float start = std::max(main.startLifetime, 1e-6f);
  // The last value is the share of life left; the clamp matters when startLifetime was lowered
  // after the particle was spawned.
  return {positions_[k], velocities_[k], lives_[k], std::clamp(lives_[k] / start, 0.0f, 1.0f)};
}

Vector3 ParticleSystem::DirectionOf(long long number) const {
  // Points of a golden-angle spiral over the cap of the cone: even, and the
  // same for the same particle number in every run.
  const double golden = 0.6180339887498949;
  const double u = std::fmod(static_cast<double>(number) * golden + 0.5, 1.0);
  const float cosCone = std::cos(std::clamp(main.coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad);
  // Runs from 1 on the axis to cosCone at the rim, and equal steps in it cover equal areas of the
  // sphere. An angle of 0 sends everything straight forward, 180 covers the whole sphere.
  const float y = 1.0f - static_cast<float>(u) * (1.0f - cosCone);
  const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
  const float a = static_cast<float>(std::fmod(static_cast<double>(number) * 2.399963229728653, 2.0 * Mathf::PI));
  const Vector3 local{r * std::cos(a), r * std::sin(a), y};  // around +z, the object's forward
  return transform()->rotation() * local;
}

void ParticleSystem::Spawn(int count) {
  // Particles beyond maxParticles are dropped, not kept for later.
  const int room = std::max(0, main.maxParticles - particleCount());
  const int n = std::min(count, room);
  const float life = std::max(0.0f, main.startLifetime);
  lives_.insert(lives_.end(), static_cast<size_t>(n), life);
  const Vector3 origin = transform()->position();
  for (int i = 0; i < n; ++i) {
    positions_.push_back(origin);
    // PlaySelf leaves emitted_ alone, so numbering, and with it the spiral, carries on across
    // replays.
    velocities_.push_back(DirectionOf(emitted_ + i) * main.startSpeed);
  }
  emitted_ += n;
}

void ParticleSystem::EmitOver(double from, double to) {
  if (!emission.enabled || to <= from) return;
  for (const auto& b : emission.bursts) {
    // The range is half-open, so a burst on the border of two steps fires once. One timed at or
    // after the duration does not fire, because Advance ends each range there.
    if (b.time >= from && b.time < to) Spawn(b.count);
  }
  // The fraction is carried over: at rate 10, steps of 0.016 add 0.16 each, so the seventh reaches
  // 1.12, emits one particle and keeps 0.12.
  rateCarry_ += std::max(0.0f, emission.rateOverTime) * (to - from);
  const double whole = std::floor(rateCarry_);
  rateCarry_ -= whole;
  // The cap keeps the conversion to int in range; anything above it is lost, as the carry has
  // already been reduced.
  Spawn(static_cast<int>(std::min(whole, 1e6)));
}

void ParticleSystem::Advance(float deltaTime) {
  if (state_ != State::Playing) return;
  const double dt = static_cast<double>(deltaTime) * std::max(0.0f, main.simulationSpeed);
  if (dt <= 0.0) return;
  // Moving comes before emitting, so new particles stay at the origin until the next step. Older
  // ones also keep moving during a start delay.
  MoveParticles(static_cast<float>(dt));
  double run = dt;
  if (delayLeft_ > 0.0) {
    const double waited = std::min(delayLeft_, run);
    delayLeft_ -= waited;
    // Only the time left after the delay emits: a delay of 0.1 in a step of 0.25 leaves 0.15.
    run -= waited;
  }
  // Emission, cycle by cycle so a long frame still fires each burst of every cycle it covers.
  const double duration = Duration();
  // Whole cycles are removed, so the place within the cycle is kept: with duration 1, a run of
  // 100.25 becomes 63.25.
  if (main.loop && run > kMaxCyclesPerStep * duration) run = std::fmod(run, duration) + (kMaxCyclesPerStep - 1) * duration;
  while (run > 0.0 && !stopEmitting_) {
    const double end = std::min(duration, time_ + run);
    EmitOver(time_, end);
    run -= end - time_;
    time_ = end;
    // Short of the duration, the whole run has been used up.
    if (time_ < duration) break;
    if (!main.loop) {
      stopEmitting_ = true;
      break;
    }
    time_ = 0.0;
  }
  FinishIfDone();
}

void ParticleSystem::MoveParticles(float dt) {
  const Vector3 pull = Vector3::down() * (9.81f * main.gravityModifier * dt);
  size_t kept = 0;
  for (size_t i = 0; i < lives_.size(); ++i) {
    const float life = lives_[i] - dt;
    if (life <= 0.0f) continue;
    // Survivors are packed to the front in place, in order. `kept` never passes `i`, so no entry
    // is overwritten before it is read, and all three arrays must be packed alike to stay matched.
    lives_[kept] = life;
    velocities_[kept] = velocities_[i] + pull;
    // Uses the velocity already changed by gravity, so the result depends slightly on step length.
    positions_[kept] = positions_[i] + velocities_[kept] * dt;
    ++kept;
  }
  lives_.resize(kept);
  positions_.resize(kept);
  velocities_.resize(kept);
}

void ParticleSystem::FinishIfDone() {
  if (!stopEmitting_ || !lives_.empty() || state_ != State::Playing) return;
  // Set before the stop action, so that if switching the object off leads to OnDisable, StopSelf
  // returns at once and the action does not run twice.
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
  // Particles enter the hash only as counts, emitted and alive; their positions and velocities are
  // left out.
  h.Add(static_cast<std::uint64_t>(lives_.size()));
}

}  // namespace hw
