#include "engine/anim/AnimatorControllerIndex.h"

namespace hw {

template <class OnName, class OnCount>
void AnimatorControllerIndex::Walk(const AnimatorController& controller, OnName&& name, OnCount&& count) {
  const auto transitions = [&](const std::deque<AnimatorStateTransition>& list) {
    count(list.size());
    for (const AnimatorStateTransition& t : list) {
      name(t.destinationState);
      count(t.conditions.size());
      for (const AnimatorCondition& c : t.conditions) name(c.parameter);
    }
  };
  count(controller.parameters.size());
  for (const AnimatorControllerParameter& p : controller.parameters) name(p.name);
  count(controller.layers.size());
  for (const AnimatorControllerLayer& layer : controller.layers) {
    count(layer.states.size());
    for (const AnimatorState& s : layer.states) name(s.name);
    transitions(layer.anyStateTransitions);
    for (const AnimatorState& s : layer.states) transitions(s.transitions);
  }
}

bool AnimatorControllerIndex::MadeFrom(const AnimatorController& controller) const {
  size_t nameAt = 0, countAt = 0;
  bool same = true;
  Walk(
      controller,
      [&](const std::string& n) { same = same && nameAt < names_.size() && names_[nameAt++] == n; },
      [&](size_t c) { same = same && countAt < counts_.size() && counts_[countAt++] == c; });
  return same && nameAt == names_.size() && countAt == counts_.size();
}

AnimatorControllerIndex::AnimatorControllerIndex(const AnimatorController& controller)
    : parameterCount_(controller.parameters.size()) {
  Walk(
      controller, [this](const std::string& n) { names_.push_back(n); }, [this](size_t c) { counts_.push_back(c); });
  layers_.reserve(controller.layers.size());
  for (const AnimatorControllerLayer& def : controller.layers) {
    Layer layer;
    layer.stateCount = def.states.size();
    layer.anyState = Resolve(controller, def, def.anyStateTransitions);
    layer.states.reserve(def.states.size());
    for (const AnimatorState& s : def.states) layer.states.push_back(Resolve(controller, def, s.transitions));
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
    r.destination = layer.FindState(t.destinationState);
    r.parameters.reserve(t.conditions.size());
    for (const AnimatorCondition& c : t.conditions) r.parameters.push_back(controller.FindParameter(c.parameter));
    out.push_back(std::move(r));
  }
  return out;
}

bool AnimatorControllerIndex::Fits(const std::vector<Transition>& resolved,
                                   const std::deque<AnimatorStateTransition>& transitions) {
  return resolved.size() == transitions.size();
}

const std::vector<AnimatorControllerIndex::Transition>* AnimatorControllerIndex::AnyState(
    const AnimatorController& controller, int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size() || layers_.size() != controller.layers.size() ||
      parameterCount_ != controller.parameters.size()) {
    return nullptr;
  }
  const Layer& l = layers_[static_cast<size_t>(layer)];
  const AnimatorControllerLayer& def = controller.layers[static_cast<size_t>(layer)];
  if (l.stateCount != def.states.size() || !Fits(l.anyState, def.anyStateTransitions)) return nullptr;
  return &l.anyState;
}

const std::vector<AnimatorControllerIndex::Transition>* AnimatorControllerIndex::From(
    const AnimatorController& controller, int layer, int state) const {
  if (!AnyState(controller, layer)) return nullptr;
  const Layer& l = layers_[static_cast<size_t>(layer)];
  if (state < 0 || static_cast<size_t>(state) >= l.states.size()) return nullptr;
  const auto& resolved = l.states[static_cast<size_t>(state)];
  const auto& def = controller.layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
  return Fits(resolved, def.transitions) ? &resolved : nullptr;
}

}  // namespace hw
