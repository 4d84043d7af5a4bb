/*
 * Builds the state graph that an Animator plays: parameters, layers, states and the transitions
 * between them. The adding calls append an element and return a reference to it, so setup code can
 * go on filling it in or chain conditions and timing onto a transition. Elements refer to each
 * other by name and lookups scan in order, so the first of two equal names wins. Structural edits
 * made through the controller mark it changed, and index() uses that to decide when its cached
 * lookup table must be rebuilt.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimatorControllerIndex.h"

#include <algorithm>
#include <stdexcept>

namespace hw {

namespace {
// Appends rather than replaces, so chained calls such as If("a").Less("b", 2) leave two conditions
// on the transition, in call order.
AnimatorStateTransition& AddCondition(AnimatorStateTransition& t, AnimatorConditionMode mode,
                                      const std::string& parameter, float threshold) {
  t.conditions.push_back({mode, parameter, threshold});
  return t;
}
}  // namespace

// The condition carries no number to compare with, so the threshold is just filled with 0.
AnimatorStateTransition& AnimatorStateTransition::If(const std::string& p) {
  return AddCondition(*this, AnimatorConditionMode::If, p, 0.0f);
}
AnimatorStateTransition& AnimatorStateTransition::IfNot(const std::string& p) {
  return AddCondition(*this, AnimatorConditionMode::IfNot, p, 0.0f);
}
AnimatorStateTransition& AnimatorStateTransition::Greater(const std::string& p, float v) {
  return AddCondition(*this, AnimatorConditionMode::Greater, p, v);
}
AnimatorStateTransition& AnimatorStateTransition::Less(const std::string& p, float v) {
  return AddCondition(*this, AnimatorConditionMode::Less, p, v);
}
AnimatorStateTransition& AnimatorStateTransition::Equals(const std::string& p, float v) {
  return AddCondition(*this, AnimatorConditionMode::Equals, p, v);
}
AnimatorStateTransition& AnimatorStateTransition::NotEqual(const std::string& p, float v) {
  return AddCondition(*this, AnimatorConditionMode::NotEqual, p, v);
}
// Negative times are clamped to 0, but there is no upper limit: 1.5 stays 1.5, halfway through the
// second pass of the clip.
AnimatorStateTransition& AnimatorStateTransition::ExitTime(float normalizedTime) {
  hasExitTime = true;
  exitTime = std::max(0.0f, normalizedTime);
  return *this;
}
AnimatorStateTransition& AnimatorStateTransition::Duration(float seconds) {
  // Marks the duration as seconds rather than a share of the state's length.
  hasFixedDuration = true;
  duration = std::max(0.0f, seconds);
  return *this;
}

// The destination is stored as a name and not checked here, so a transition may be added before
// the state it leads to.
AnimatorStateTransition& AnimatorState::AddTransition(const std::string& destination) {
  transitions.push_back({});
  transitions.back().destinationState = destination;
  return transitions.back();
}

int AnimatorControllerLayer::FindState(const std::string& n) const {
  for (size_t i = 0; i < states.size(); ++i) if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Gives -1 only for a layer without states. An unset or unknown default name falls back to state
// 0, the first one added.
int AnimatorControllerLayer::defaultStateIndex() const {
  if (states.empty()) return -1;
  const int named = defaultState.empty() ? -1 : FindState(defaultState);
  return named >= 0 ? named : 0;
}

// A new controller starts with one layer, so index 0 is valid before any AddLayer call.
AnimatorController::AnimatorController(std::string n) : name(std::move(n)) { AddLayer("Base Layer"); }

std::shared_ptr<AnimatorController> AnimatorController::Create(std::string name) {
  return std::make_shared<AnimatorController>(std::move(name));
}

// Adding a name again changes the type of the existing entry in place: its index and stored
// defaults stay, and no duplicate appears.
AnimatorControllerParameter& AnimatorController::AddParameter(const std::string& n, AnimatorControllerParameterType type) {
  const int existing = FindParameter(n);
  if (existing >= 0) {
    parameters[static_cast<size_t>(existing)].type = type;
    return parameters[static_cast<size_t>(existing)];
  }
  MarkChanged();
  parameters.push_back({});
  parameters.back().name = n;
  parameters.back().type = type;
  return parameters.back();
}

void AnimatorController::AddTrigger(const std::string& n) { AddParameter(n, AnimatorControllerParameterType::Trigger); }
void AnimatorController::AddBool(const std::string& n, bool v) {
  AddParameter(n, AnimatorControllerParameterType::Bool).defaultBool = v;
}
void AnimatorController::AddInt(const std::string& n, int v) {
  AddParameter(n, AnimatorControllerParameterType::Int).defaultInt = v;
}
void AnimatorController::AddFloat(const std::string& n, float v) {
  AddParameter(n, AnimatorControllerParameterType::Float).defaultFloat = v;
}

int AnimatorController::FindParameter(const std::string& n) const {
  for (size_t i = 0; i < parameters.size(); ++i) if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

AnimatorControllerLayer& AnimatorController::AddLayer(const std::string& n) {
  MarkChanged();
  layers.push_back({});
  layers.back().name = n;
  return layers.back();
}

// Throws on a bad index instead of returning a fallback; the methods below that take a layer
// number rely on this check.
AnimatorControllerLayer& AnimatorController::Layer(int index) {
  if (index < 0 || static_cast<size_t>(index) >= layers.size()) {
    throw std::out_of_range("AnimatorController " + name + ": no layer " + std::to_string(index));
  }
  return layers[static_cast<size_t>(index)];
}

AnimatorState& AnimatorController::AddState(const std::string& n, std::shared_ptr<AnimationClip> clip, int layer) {
  // Looked up before anything is modified, so a bad layer index throws and leaves the controller
  // as it was.
  auto& l = Layer(layer);
  MarkChanged();
  l.states.push_back({});
  l.states.back().name = n;
  l.states.back().motion = std::move(clip);
  return l.states.back();
}

AnimatorStateTransition& AnimatorController::AddTransition(const std::string& from, const std::string& to, int layer) {
  AnimatorState* source = FindState(from, layer);
  // Only the source has to exist already; the destination name is passed on unchecked.
  if (!source) throw std::invalid_argument("AnimatorController " + name + ": no state " + from);
  MarkChanged();
  return source->AddTransition(to);
}

AnimatorStateTransition& AnimatorController::AddAnyStateTransition(const std::string& to, int layer) {
  auto& l = Layer(layer);
  MarkChanged();
  l.anyStateTransitions.push_back({});
  l.anyStateTransitions.back().destinationState = to;
  return l.anyStateTransitions.back();
}

// A missing state gives null, while a bad layer index still throws.
AnimatorState* AnimatorController::FindState(const std::string& n, int layer) {
  auto& l = Layer(layer);
  const int i = l.FindState(n);
  return i < 0 ? nullptr : &l.states[static_cast<size_t>(i)];
}

// Returns the cached name lookup, rebuilding it when there is none, when the version has moved
// since it was built, or when it reports itself stale. The shared pointer keeps a table alive for
// a caller still using it after a later call has replaced it.
std::shared_ptr<const AnimatorControllerIndex> AnimatorController::index(std::uint64_t pass) const {
  if (!index_ || indexVersion_ != version_ || index_->stale()) {
    index_ = std::make_shared<const AnimatorControllerIndex>(*this);
    indexVersion_ = version_;
  }
  // Runs on every call, for a reused table as well as a fresh one.
  index_->BeginPass(pass);
  return index_;
}

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
  std::vector<std::shared_ptr<AnimationClip>> out;
  for (const auto& l : layers) {
    for (const auto& s : l.states) {
      // Compares pointers, not contents: a clip shared by three states is listed once, at its
      // first use, and states without a clip are skipped.
      if (s.motion && std::find(out.begin(), out.end(), s.motion) == out.end()) out.push_back(s.motion);
    }
  }
  return out;
}

}  // namespace hw
