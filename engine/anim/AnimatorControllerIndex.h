#pragma once
// A controller's transitions with the names they refer to turned into indices:
// each transition's destination state and each of its conditions' parameters
// (-1 where the name is unknown). An animator reads it in place of looking the
// names up for every transition it tries, every frame. Made from the
// controller as it stands and kept by the controller until its version moves
// (AnimatorController::index()). A reader checks the counts first (a
// transition's conditions as it tries it), so that a controller that gained or
// lost parameters, states, transitions or conditions by a direct edit is read
// by name instead, and checks that the state or parameter at an index still
// bears the name the transition asks for, so that renames are followed too.
#include <cstddef>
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

 private:
  struct Layer {
    size_t stateCount = 0;
    std::vector<Transition> anyState;
    std::vector<std::vector<Transition>> states;
  };
  static std::vector<Transition> Resolve(const AnimatorController& controller, const AnimatorControllerLayer& layer,
                                         const std::deque<AnimatorStateTransition>& transitions);
  static bool Fits(const std::vector<Transition>& resolved, const std::deque<AnimatorStateTransition>& transitions);

  size_t parameterCount_ = 0;
  std::vector<Layer> layers_;
};

}  // namespace hw
