#pragma once
// A controller's transitions with the names they refer to turned into indices:
// each transition's destination state and each of its conditions' parameters
// (-1 where the name is unknown). An animator reads it in place of looking the
// names up for every transition it tries, every frame. Made from the
// controller as it stands and kept by the controller until its version moves
// (AnimatorController::index()). A reader checks the counts first (a
// transition's conditions as it tries it), so that a controller that gained or
// lost parameters, states, transitions or conditions by a direct edit is read
// by name instead. A list of transitions is also checked, at its first use in
// each pass, for the state and parameter at each index still bearing the name
// the transition asks for: a direct rename makes the list read by name and the
// controller make a new index for its next reader. (A rename that gives two
// states or parameters one name is not told apart: the index keeps the one it
// found.)
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace hw {

class AnimatorControllerIndex {
 public:
  struct Transition {
    int destination = -1;
    std::vector<int> parameters;  ///< One a condition, in order.
  };

  explicit AnimatorControllerIndex(const AnimatorController& controller);

  /// The layer's Any State transitions; null when the layer has changed since.
  const std::vector<Transition>* AnyState(const AnimatorController& controller, int layer) const;
  /// The transitions out of a state; null when the layer or state has changed since.
  const std::vector<Transition>* From(const AnimatorController& controller, int layer, int state) const;
  /// Names the pass the following reads belong to (AnimationSystem passes are unique in the process).
  void BeginPass(std::uint64_t pass) const { pass_ = pass; }
  /// A list was found renamed: the controller makes a new index.
  bool stale() const { return stale_; }

 private:
  struct List {
    std::vector<Transition> entries;
    mutable std::uint64_t checkedPass = ~std::uint64_t{0};
    mutable bool named = true;
  };
  struct Layer {
    size_t stateCount = 0;
    List anyState;
    std::vector<List> states;
  };
  /// Whether the names at the list's indices are still the ones its transitions ask for; worked out
  /// once a pass.
  bool StillNamed(const AnimatorController& controller, const AnimatorControllerLayer& layer, const List& list,
                  const std::deque<AnimatorStateTransition>& transitions) const;
  static std::vector<Transition> Resolve(const AnimatorController& controller, const AnimatorControllerLayer& layer,
                                         const std::deque<AnimatorStateTransition>& transitions);
  static bool Fits(const std::vector<Transition>& resolved, const std::deque<AnimatorStateTransition>& transitions);

  size_t parameterCount_ = 0;
  std::vector<Layer> layers_;
  mutable std::uint64_t pass_ = 0;
  mutable bool stale_ = false;
};

}  // namespace hw
