#pragma once
// A controller's transitions with the names they refer to turned into indices:
// each transition's destination state and each of its conditions' parameters
// (-1 where the name is unknown). An animator reads it in place of looking the
// names up for every transition it tries, every frame. Made from the
// controller as it stands and kept by the controller until its version moves
// or, checked once a pass, the names it was made from differ
// (AnimatorController::index()). A reader checks the counts first (a
// transition's conditions as it tries it), so that a controller that gained or
// lost parameters, states, transitions or conditions by a direct edit in the
// middle of a pass is read by name instead.
#include <cstddef>
#include <deque>
#include <string>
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
  /// The controller still has every name and count this index was made from.
  bool MadeFrom(const AnimatorController& controller) const;

 private:
  struct Layer {
    size_t stateCount = 0;
    std::vector<Transition> anyState;
    std::vector<std::vector<Transition>> states;
  };
  static std::vector<Transition> Resolve(const AnimatorController& controller, const AnimatorControllerLayer& layer,
                                         const std::deque<AnimatorStateTransition>& transitions);
  static bool Fits(const std::vector<Transition>& resolved, const std::deque<AnimatorStateTransition>& transitions);

  /// Calls `name` on every name the index resolves or resolves against and `count` on every
  /// count, in one fixed order; made and checked by the same walk.
  template <class OnName, class OnCount>
  static void Walk(const AnimatorController& controller, OnName&& name, OnCount&& count);

  size_t parameterCount_ = 0;
  std::vector<Layer> layers_;
  std::vector<std::string> names_;  ///< What Walk saw when the index was made.
  std::vector<size_t> counts_;
};

}  // namespace hw
