#pragma once
// Plays an AnimatorController on its object: named parameters (trigger, bool,
// int, float with damping), per layer a current state with its play time,
// transitions and cross-fades, and the clip events raised as the play time
// passes them. The World's AnimationSystem advances every enabled Animator once
// a frame, after Update and the routines and before LateUpdate.
//
// Events go to every component of the object that registered the clip's
// function name (Component::RegisterAnimationEvent), in time order, once per
// pass of the play time; a looping clip raises them every loop. A transition
// whose condition holds switches in the same frame; while a cross-fade runs,
// both states play (and raise events) and no other transition is taken, so a
// trigger set meanwhile waits for the fade to end.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorControllerIndex.h"
#include "engine/anim/AnimatorIK.h"
#include "engine/core/Component.h"

namespace hw {

class StateHasher;
class Transform;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// What a layer is playing, as game code reads it.
struct AnimatorStateInfo {
  std::string name;      ///< The state's short name; empty when nothing plays.
  std::string layerName;
  std::string tag;
  float normalizedTime = 0.0f;  ///< Play time over length; the integer part counts the loops.
  float length = 0.0f;          ///< Seconds of one pass of the state's clip.
  float speed = 1.0f;
  bool loop = false;

  /// True for the short name or "Layer.State".
  bool IsName(const std::string& n) const { return !name.empty() && (n == name || n == layerName + "." + name); }
  bool IsTag(const std::string& t) const { return !tag.empty() && t == tag; }
};

class Animator : public Component {
 public:
  Animator() = default;
  explicit Animator(std::shared_ptr<AnimatorController> controller);

  float speed = 1.0f;  ///< Multiplies every layer's play rate; negative plays backwards.
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// Keep parameters and states when the animator is switched off and on again; otherwise it restarts.
  bool keepAnimatorStateOnDisable = false;
  bool applyRootMotion = false;  ///< Kept for the window; this animator moves no transforms.

  // ---- Controller ----
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller_; }
  /// Swaps the controller at run time: parameters take the new defaults and every layer starts its default state.
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);
  bool hasController() const { return controller_ != nullptr; }
  /// Back to the controller's defaults: parameter values, default states at time 0, IK cleared.
  void Rebind();

  // ---- Parameters ----
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  /// Moves the parameter towards `value` as a critically damped spring that reaches it in about `dampTime`;
  /// called once a frame with the frame time. A dampTime of 0 sets it at once.
  void SetFloat(const std::string& name, float value, float dampTime, float deltaTime);
  float GetFloat(const std::string& name) const;
  bool HasParameter(const std::string& name) const;
  bool HasParameter(const std::string& name, AnimatorControllerParameterType type) const;
  /// True while a trigger is set and not yet used by a transition.
  bool IsTriggerSet(const std::string& name) const;

  // ---- States ----
  int layerCount() const { return static_cast<int>(layers_.size()); }
  std::string GetLayerName(int layer) const;
  int GetLayerIndex(const std::string& layerName) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  /// The state a cross-fade leads to, or an empty info outside a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  bool HasState(int layer, const std::string& stateName) const;
  /// Jumps to `stateName` at once (layer -1: the first layer that has it). Without a normalised time a state
  /// that is already playing keeps its time; another one starts from 0.
  void Play(const std::string& stateName, int layer = -1, float normalizedTime = kKeepTime);
  /// Cross-fades over `normalizedDuration` of the current state's length.
  void CrossFade(const std::string& stateName, float normalizedDuration, int layer = -1,
                 float normalizedTimeOffset = kKeepTime);
  void CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer = -1,
                            float normalizedTimeOffset = kKeepTime);
  /// Advances by `deltaTime` seconds as a frame would (the AnimationSystem calls this).
  /// `index`, when given, is the controller's names resolved for this pass.
  void Advance(float deltaTime, const AnimatorControllerIndex* index = nullptr);

  // ---- IK ----
  void SetIKPosition(AvatarIKGoal goal, Vector3 position);
  void SetIKRotation(AvatarIKGoal goal, Quaternion rotation);
  void SetIKPositionWeight(AvatarIKGoal goal, float weight);
  void SetIKRotationWeight(AvatarIKGoal goal, float weight);
  Vector3 GetIKPosition(AvatarIKGoal goal) const { return Goal(goal).position; }
  Quaternion GetIKRotation(AvatarIKGoal goal) const { return Goal(goal).rotation; }
  float GetIKPositionWeight(AvatarIKGoal goal) const { return Goal(goal).positionWeight; }
  float GetIKRotationWeight(AvatarIKGoal goal) const { return Goal(goal).rotationWeight; }
  void SetLookAtPosition(Vector3 position) { lookAt_.position = position; }
  void SetLookAtWeight(float weight, float bodyWeight = 0.0f, float headWeight = 1.0f, float eyesWeight = 0.0f,
                       float clampWeight = 0.5f);
  const LookAtState& lookAt() const { return lookAt_; }
  /// The body (hips) position of the pose; IK passes may raise or lower it.
  Vector3 bodyPosition() const { return bodyPosition_; }
  void SetBodyPosition(Vector3 p) { bodyPosition_ = p; }
  Vector3 rootPosition() const;
  Quaternion rootRotation() const;
  /// Content maps bones to transforms of the model; unmapped bones read null.
  void SetBoneTransform(HumanBodyBones bone, Transform* t);
  Transform* GetBoneTransform(HumanBodyBones bone) const;

  static constexpr float kKeepTime = -1e30f;  ///< "No time given" for Play and CrossFade.
  /// At most this many loops of a clip raise their events in one frame; a longer frame skips the older ones.
  static constexpr int kMaxLoopsPerStep = 64;

  /// For the World's state hash.
  void HashInto(StateHasher& h) const;

  // ---- Lifecycle ----
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  struct ParameterValue {
    float f = 0.0f;
    int i = 0;
    bool b = false;
    float dampVelocity = 0.0f;
  };
  struct Playback {
    int state = -1;
    double time = 0.0;  ///< Seconds of clip time since the state started; grows past the length.
  };
  struct LayerRuntime {
    Playback current;
    Playback next;
    bool inTransition = false;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    float weight = 1.0f;
  };
  struct ChosenTransition {
    const AnimatorStateTransition* transition = nullptr;
    int destination = -1;
    double exitPoint = 0.0;  ///< Clip time the source left at, for exit-time transitions.
  };

  static ParameterValue DefaultOf(const AnimatorControllerParameter& p);
  ParameterValue* Param(const std::string& name, AnimatorControllerParameterType type, const char* op);
  const ParameterValue* Param(const std::string& name, AnimatorControllerParameterType type, const char* op) const;
  void WarnOnce(const std::string& key, const std::string& text) const;

  const AnimatorControllerLayer* LayerDef(int layer) const;
  const AnimatorState* StateDef(int layer, int state) const;
  AnimatorStateInfo InfoOf(int layer, const Playback& p) const;
  float StateSpeed(const AnimatorState& s) const;
  /// `parameter` is the condition's parameter index when known, else -1 to look it up by name.
  bool ConditionHolds(const AnimatorCondition& c, int parameter) const;
  bool ConditionsHold(const AnimatorStateTransition& t, const AnimatorControllerIndex::Transition* resolved) const;
  /// True when the first condition, read through the index, is false: the transition cannot fire, whatever its
  /// destination or exit time. False whenever that cannot be told without looking the parameter up by name.
  bool FirstConditionFails(const AnimatorStateTransition& t, const AnimatorControllerIndex::Transition& r) const;
  void ConsumeTriggers(const AnimatorStateTransition& t);
  ChosenTransition ChooseTransition(int layer, double t0, double t1) const;
  /// Tries `transitions` in order; `resolved` (may be null) holds their names as indices.
  bool TryEach(int layer, const std::deque<AnimatorStateTransition>& transitions,
               const std::vector<AnimatorControllerIndex::Transition>* resolved, bool anyState, double t0, double t1,
               ChosenTransition& out) const;
  bool TryTransition(int layer, const AnimatorStateTransition& t, const AnimatorControllerIndex::Transition* resolved,
                     int destination, double t0, double t1, ChosenTransition& out) const;
  void StartState(int layer, int state, float normalizedOffset, float fadeSeconds);
  int ResolveLayer(const std::string& stateName, int layer, const char* op) const;

  /// Advances one layer; false when a handler changed the animator so the pass must stop.
  bool StepLayer(int layer, float deltaTime);
  bool AdvancePlayback(int layer, Playback& p, float deltaTime);
  /// Raises the clip events between two clip times; false when the pass must stop.
  bool RaiseEvents(int layer, int state, double from, double to, bool includeEnd);
  bool StillRunning(std::uint64_t generation) const;
  void RunIKPass();
  void ResetIK();

  IKGoalState& Goal(AvatarIKGoal g) { return ik_[static_cast<size_t>(g)]; }
  const IKGoalState& Goal(AvatarIKGoal g) const { return ik_[static_cast<size_t>(g)]; }

  std::shared_ptr<AnimatorController> controller_;
  /// Parallel to the controller's parameters; mutable so that reads can catch up with a controller
  /// that gained parameters after it was bound.
  mutable std::vector<ParameterValue> params_;
  std::vector<LayerRuntime> layers_;    ///< Parallel to the controller's layers.
  std::uint64_t generation_ = 0;        ///< Bumped whenever play jumps; stops a pass in flight.
  const AnimatorControllerIndex* index_ = nullptr;  ///< Set only while Advance runs.
  bool wasDisabled_ = false;
  mutable std::set<std::string> warned_;

  IKGoalState ik_[kAvatarIKGoalCount];
  LookAtState lookAt_;
  Vector3 bodyPosition_;
  std::vector<Ref<Transform>> bones_ = std::vector<Ref<Transform>>(static_cast<size_t>(kHumanBoneCount));
};

}  // namespace hw
