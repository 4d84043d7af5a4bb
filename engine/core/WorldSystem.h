#pragma once
// A per-World service that takes part in the frame: physics, navigation,
// animation and the relay client plug in here. Systems run in ascending
// `systemOrder` within each phase.
namespace hw {

class StateHasher;

class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  /// Before input: deliver network events and remote calls that have arrived.
  virtual void OnFrameStart(float /*deltaTime*/) {}
  /// Right after this frame's input is latched, before the fixed steps: pointer events for the interface.
  virtual void OnAfterInput(float /*deltaTime*/) {}
  /// After every component's FixedUpdate in one fixed step: step physics, raise contacts.
  virtual void OnFixedStep(float /*fixedDeltaTime*/) {}
  /// After Update and the timed routines: navigation agents, then animation.
  virtual void OnAfterUpdate(float /*deltaTime*/) {}
  /// After LateUpdate and end-of-frame routines: send what the frame produced.
  virtual void OnEndOfFrame() {}
  /// Adds what this system holds to the World's state hash.
  virtual void HashState(StateHasher& /*h*/) const {}
  virtual int systemOrder() const { return 0; }
};

}  // namespace hw
