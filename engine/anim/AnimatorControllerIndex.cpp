/*
 * Resolves the state and parameter names in a controller's transitions to positions once, then
 * hands those positions out as long as the controller still matches them. The constructor builds
 * one list per layer for Any State and one per state, in the order of the controller's own deques,
 * so entry i answers for transition i. AnyState and From compare counts first and then let
 * StillNamed compare names; a null result tells the reader to go by name. BeginPass has to come
 * before a pass's reads, because the outcome of the name check is remembered under the pass
 * number.
 */
#include "engine/anim/AnimatorControllerIndex.h"

namespace hw {

AnimatorControllerIndex::AnimatorControllerIndex(const AnimatorController& controller)
    : parameterCount_(controller.parameters.size()) {
  layers_.reserve(controller.layers.size());
  for (const AnimatorControllerLayer& def : controller.layers) {
    Layer layer;
    layer.stateCount = def.states.size();
    layer.anyState.entries = Resolve(controller, def, def.anyStateTransitions);
    layer.states.resize(def.states.size());
    for (size_t i = 0; i < def.states.size(); ++i) layer.states[i].entries = Resolve(controller, def, def.states[i].transitions);
    layers_.push_back(std::move(layer));
  }
}

std::vector<AnimatorControllerIndex::Transition> AnimatorControllerIndex::Resolve(
    const AnimatorController& controller, const AnimatorControllerLayer& layer,
    const std::deque<AnimatorStateTransition>& transitions) {
  std::vector<Transition> out;
  out.reserve(transitions.size());
  for (const AnimatorStateTransition& t : transitions) {
    Transition r;
    // An unknown name is kept as -1 rather than dropped, so entries and parameters stay lined up
    // with the controller's transitions and conditions.
    r.destination = layer.FindState(t.destinationState);
    r.parameters.reserve(t.conditions.size());
    for (const AnimatorCondition& c : t.conditions) r.parameters.push_back(controller.FindParameter(c.parameter));
    out.push_back(std::move(r));
  }
  return out;
}

// Compares the number of transitions only. A changed number of conditions gets through, which is
// why StillNamed bounds its inner loop by both sizes.
bool AnimatorControllerIndex::Fits(const std::vector<Transition>& resolved,
                                   const std::deque<AnimatorStateTransition>& transitions) {
  return resolved.size() == transitions.size();
}

bool AnimatorControllerIndex::StillNamed(const AnimatorController& controller, const AnimatorControllerLayer& layer,
                                         const List& list, const std::deque<AnimatorStateTransition>& transitions) const {
  // checkedPass starts at the largest 64-bit value, so the first read under an ordinary pass
  // number does the comparison; later reads in that pass get the stored answer.
  if (list.checkedPass == pass_) return list.named;
  list.checkedPass = pass_;
  list.named = true;
  // The counts were checked first, so every index here is in range.
  for (size_t i = 0; list.named && i < list.entries.size(); ++i) {
    const Transition& r = list.entries[i];
    const AnimatorStateTransition& t = transitions[i];
    if (r.destination >= 0 && layer.states[static_cast<size_t>(r.destination)].name != t.destinationState) list.named = false;
    for (size_t k = 0; list.named && k < r.parameters.size() && k < t.conditions.size(); ++k) {
      const int p = r.parameters[k];
      if (p >= 0 && controller.parameters[static_cast<size_t>(p)].name != t.conditions[k].parameter) list.named = false;
    }
  }
  // Nothing here clears the flag: one renamed list marks the whole index for replacement, while
  // lists that still match go on being returned.
  if (!list.named) stale_ = true;
  return list.named;
}

const std::vector<AnimatorControllerIndex::Transition>* AnimatorControllerIndex::AnyState(
    const AnimatorController& controller, int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_.size() != controller.layers.size() ||
      parameterCount_ != controller.parameters.size()) {
    return nullptr;
  }
  const Layer& l = layers_[static_cast<size_t>(layer)];
  const AnimatorControllerLayer& def = controller.layers[static_cast<size_t>(layer)];
  // StillNamed indexes the states and transitions without bounds checks, so both counts have to
  // match before it runs.
  if (l.stateCount != def.states.size() || !Fits(l.anyState.entries, def.anyStateTransitions)) return nullptr;
  return StillNamed(controller, def, l.anyState, def.anyStateTransitions) ? &l.anyState.entries : nullptr;
}

const std::vector<AnimatorControllerIndex::Transition>* AnimatorControllerIndex::From(
    const AnimatorController& controller, int layer, int state) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_.size() != controller.layers.size() ||
      parameterCount_ != controller.parameters.size()) {
    return nullptr;
  }
  const Layer& l = layers_[static_cast<size_t>(layer)];
  const AnimatorControllerLayer& def = controller.layers[static_cast<size_t>(layer)];
  if (l.stateCount != def.states.size() || state < 0 || static_cast<size_t>(state) >= l.states.size()) return nullptr;
  const List& list = l.states[static_cast<size_t>(state)];
  const auto& transitions = def.states[static_cast<size_t>(state)].transitions;
  if (!Fits(list.entries, transitions)) return nullptr;
  return StillNamed(controller, def, list, transitions) ? &list.entries : nullptr;
}

}  // namespace hw
