#pragma once
// The shared description an Animator plays: named parameters with defaults,
// and per layer a state machine of clip states and transitions. Several
// Animators share one controller (held by std::shared_ptr); each keeps its own
// parameter values and play times, so the controller is never changed by play.
//
//   auto c = AnimatorController::Create("Zombie");
//   c->AddTrigger("Attack");
//   c->AddState("Walk", walkClip);
//   c->AddState("Attack", attackClip);
//   c->AddTransition("Walk", "Attack").If("Attack");
//   c->AddTransition("Attack", "Walk").ExitTime(1.0f);
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace hw {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode {
  If,        ///< Bool true or trigger set.
  IfNot,     ///< Bool false or trigger not set.
  Greater,   ///< Float or int above the threshold.
  Less,      ///< Float or int below the threshold.
  Equals,    ///< Int (or float) equal to the threshold.
  NotEqual,
};

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  float threshold = 0.0f;
};

/// A way out of a state. With conditions and no exit time it fires as soon as the
/// conditions hold; with an exit time it fires on the frame the state's normalised
/// time passes `exitTime` (every loop when below 1, once when 1 or more) if the
/// conditions hold then. A transition with neither never fires.
struct AnimatorStateTransition {
  std::string destinationState;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;         ///< Normalised time of the source state. [Limit: >= 0]
  bool hasFixedDuration = true;  ///< `duration` in seconds; else a fraction of the source state's length.
  float duration = 0.0f;         ///< Cross-fade length; 0 switches at once. [Limit: >= 0]
  float offset = 0.0f;           ///< Normalised time the destination starts at.
  bool canTransitionToSelf = true;  ///< Any State transitions only: may restart the state it leads to.

  AnimatorStateTransition& If(const std::string& parameter);
  AnimatorStateTransition& IfNot(const std::string& parameter);
  AnimatorStateTransition& Greater(const std::string& parameter, float threshold);
  AnimatorStateTransition& Less(const std::string& parameter, float threshold);
  AnimatorStateTransition& Equals(const std::string& parameter, float threshold);
  AnimatorStateTransition& NotEqual(const std::string& parameter, float threshold);
  AnimatorStateTransition& ExitTime(float normalizedTime);
  AnimatorStateTransition& Duration(float seconds);
};

struct AnimatorState {
  std::string name;
  std::string tag;
  std::shared_ptr<AnimationClip> motion;  ///< Null: an empty state that lasts one second a loop.
  float speed = 1.0f;
  std::string speedParameter;  ///< Float parameter multiplied into `speed` when set.
  std::deque<AnimatorStateTransition> transitions;  ///< A deque: references handed out stay valid.

  float length() const { return motion ? motion->length() : 1.0f; }
  bool loops() const { return motion ? motion->isLooping : true; }
  AnimatorStateTransition& AddTransition(const std::string& destination);
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1.0f;  ///< [Limit: 0..1] a layer at weight 0 raises no events.
  bool iKPass = false;         ///< Components' OnAnimatorIK runs for this layer.
  std::deque<AnimatorState> states;
  std::deque<AnimatorStateTransition> anyStateTransitions;  ///< Tried before the current state's own.
  std::string defaultState;  ///< Empty: the first state.

  /// Index of the state named `name`, or -1.
  int FindState(const std::string& name) const;
  int defaultStateIndex() const;
};

class AnimatorControllerIndex;

class AnimatorController {
 public:
  explicit AnimatorController(std::string name = "");
  static std::shared_ptr<AnimatorController> Create(std::string name = "");

  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::deque<AnimatorControllerLayer> layers;  ///< Starts with "Base Layer". Deques: references stay valid.

  AnimatorControllerParameter& AddParameter(const std::string& name, AnimatorControllerParameterType type);
  void AddTrigger(const std::string& name);
  void AddBool(const std::string& name, bool defaultValue = false);
  void AddInt(const std::string& name, int defaultValue = 0);
  void AddFloat(const std::string& name, float defaultValue = 0.0f);
  /// Index of the parameter named `name`, or -1.
  int FindParameter(const std::string& name) const;

  AnimatorControllerLayer& AddLayer(const std::string& name);
  /// Adds a state to `layer` (the base layer by default); the first one becomes the default state.
  AnimatorState& AddState(const std::string& name, std::shared_ptr<AnimationClip> clip, int layer = 0);
  /// A transition between two states of `layer`; the source must exist.
  AnimatorStateTransition& AddTransition(const std::string& from, const std::string& to, int layer = 0);
  AnimatorStateTransition& AddAnyStateTransition(const std::string& to, int layer = 0);
  AnimatorState* FindState(const std::string& name, int layer = 0);

  /// Every distinct clip of every state.
  std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

  /// Grows with every change made through the methods above (and MarkChanged).
  std::uint64_t version() const { return version_; }
  /// For code that edits the public fields directly: the index is made again at its next use.
  /// (Without the call an edit is still found, by the check at a reader's next pass.)
  void MarkChanged() { ++version_; }
  /// The names resolved to indices, kept while the controller stays the same. `pass` names a
  /// reader's pass (unique in the process): at its first use in each pass a list of transitions is
  /// checked against the names it was made from, so direct renames are followed from the next
  /// frame on.
  /// Shared, so a reader in the middle of a pass keeps the one it started with when a handler
  /// changes the controller.
  std::shared_ptr<const AnimatorControllerIndex> index(std::uint64_t pass) const;

 private:
  AnimatorControllerLayer& Layer(int index);

  std::uint64_t version_ = 1;
  mutable std::uint64_t indexVersion_ = 0;
  mutable std::shared_ptr<const AnimatorControllerIndex> index_;
};

}  // namespace hw
