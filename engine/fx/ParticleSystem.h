#pragma once
// A particle effect as state: whether it plays and emits, how long it has run,
// and the particles that live, each with a position, a velocity and the life it
// has left, for the window to draw as billboards and for game code to wait for.
// Directions come from the particle's number, not from the World's generator,
// so an effect never changes the match's random draws. The World's FxSystem
// advances it each frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace hw {

class StateHasher;

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
/// What happens to the object when the system has stopped and its last particle has died.
enum class ParticleSystemStopAction { None, Disable, Destroy };

struct ParticleSystemMainModule {
  float duration = 5.0f;        ///< Seconds of one emission cycle. [Limit: > 0] read as at least 0.05.
  bool loop = true;
  float startDelay = 0.0f;      ///< Seconds before emission begins after Play.
  float startLifetime = 5.0f;   ///< Seconds each particle lives. [Limit: >= 0]
  float startSpeed = 5.0f;
  float startSize = 1.0f;
  Color startColor = Color::white();
  float simulationSpeed = 1.0f; ///< [Limit: >= 0]
  int maxParticles = 1000;      ///< [Limit: >= 0] emission past this is dropped.
  bool playOnAwake = true;      ///< Plays each time the system is enabled.
  ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;
  float gravityModifier = 0.0f; ///< Share of 9.81 m/s^2 pulling particles down.
  /// Directions leave within this angle of the object's forward; 180: every way.
  float coneAngle = 180.0f;     ///< Degrees. [Limit: 0..180]
};

/// One live particle as the window draws it.
struct ParticleView {
  Vector3 position;
  Vector3 velocity;
  float lifeLeft = 0.0f;   ///< Seconds.
  float lifeShare = 0.0f;  ///< Life left over the start lifetime, 1 at birth.
};

struct ParticleSystemBurst {
  float time = 0.0f;  ///< Seconds into the cycle.
  int count = 30;
};

struct ParticleSystemEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.0f;  ///< Particles a second. [Limit: >= 0]
  std::vector<ParticleSystemBurst> bursts;
};

class ParticleSystem : public Component {
 public:
  ParticleSystemMainModule main;
  ParticleSystemEmissionModule emission;

  /// Starts (or resumes) this system and, by default, those of its active children.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  /// Removes every live particle.
  void Clear(bool withChildren = true);
  /// Emits `count` particles at once, playing or not.
  void Emit(int count);

  /// From Play until it has stopped emitting and its last particle has died.
  bool isPlaying() const { return state_ == State::Playing; }
  bool isEmitting() const;
  bool isPaused() const { return state_ == State::Paused; }
  bool isStopped() const { return state_ == State::Stopped; }
  int particleCount() const { return static_cast<int>(lives_.size()); }
  /// The live particle `i` (0 .. particleCount - 1).
  ParticleView GetParticle(int i) const;
  /// Every particle emitted since the system was made.
  long long emittedCount() const { return emitted_; }
  /// Seconds into the current cycle.
  float time() const { return static_cast<float>(time_); }
  /// Live particles here or, with children, below.
  bool HasLiveParticles(bool withChildren = true) const;

  /// Moves the simulation on by `deltaTime` seconds (the FxSystem calls this).
  void Advance(float deltaTime);
  void HashInto(StateHasher& h) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  enum class State { Stopped, Playing, Paused };
  template <class F> void ForSelfAndChildren(bool withChildren, F fn);
  void PlaySelf();
  void StopSelf(ParticleSystemStopBehavior behavior);
  void Spawn(int count);
  void EmitOver(double from, double to);
  double Duration() const;
  void FinishIfDone();

  State state_ = State::Stopped;
  bool stopEmitting_ = false;
  double time_ = 0.0;
  double delayLeft_ = 0.0;
  double rateCarry_ = 0.0;  ///< Fraction of a particle owed by the rate emission.
  long long emitted_ = 0;
  void ClearParticles();
  void MoveParticles(float dt);
  Vector3 DirectionOf(long long number) const;

  std::vector<float> lives_;  ///< Seconds each live particle has left.
  std::vector<Vector3> positions_, velocities_;  ///< World space, beside lives_.
};

}  // namespace hw
