/*
 * Plays a controller's states for one object: it keeps parameter values and, per layer, the
 * current state, the next one during a fade and their times. Calls from game code change
 * parameters or start states at once; time moves in Advance, which AnimationSystem calls once a
 * frame and which steps the layers in order, picks transitions, raises clip events and then runs
 * the IK pass. Event handlers may change the animator under it, so Play, CrossFade and Rebind
 * raise generation_, and the stepping code compares it after handlers and stops if it moved.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <exception>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/StateHasher.h"
#include "engine/core/World.h"

namespace hw {

using PT = AnimatorControllerParameterType;

namespace {
const char* TypeName(PT t) {
  switch (t) {
    case PT::Float: return "float";
    case PT::Int: return "int";
    case PT::Bool: return "bool";
    case PT::Trigger: return "trigger";
  }
  return "?";
}

// A Bool read or write may address a trigger, as a trigger is a bool that transitions reset.
bool TypeFits(PT wanted, PT actual) {
  return wanted == actual || (wanted == PT::Bool && actual == PT::Trigger);
}

// Splits "Layer.State" into its state part; a plain name comes back as it is.
std::string ShortStateName(const std::string& name, const std::string& layerName) {
  const std::string prefix = layerName + ".";
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// First clip time after t0 and at most t1 at which the normalised time reaches `exitTime`:
// every loop when it is below 1, once otherwise.
bool ExitCrossing(double t0, double t1, double length, double exitTime, double& at) {
  if (!(t1 > t0)) return false;
  double c;
  if (exitTime >= 1.0) {
    c = exitTime * length;
    if (!(t0 < c)) return false;
  } else {
    // Finds the next crossing strictly after t0. With length 2 and exitTime 0.75, t0 = 1.4 gives k
    // = 0 and c = 1.5, while t0 = 1.5 gives k = 1 and c = 3.5, so a point already reached waits
    // for the next loop.
    const double k = std::floor(t0 / length - exitTime) + 1.0;
    c = (k + exitTime) * length;
  }
  if (c > t1) return false;
  at = c;
  return true;
}
}  // namespace

Animator::ParameterValue Animator::DefaultOf(const AnimatorControllerParameter& p) {
  ParameterValue v;
  v.f = p.defaultFloat;
  v.i = p.defaultInt;
  // A trigger starts unset even if its definition carries a true defaultBool.
  v.b = p.type == PT::Bool && p.defaultBool;
  return v;
}

Animator::Animator(std::shared_ptr<AnimatorController> controller) { SetRuntimeAnimatorController(std::move(controller)); }

// ------------------------------------------------------------ lifecycle

void Animator::Awake() { world().Local<AnimationSystem>().Register(this); }

void Animator::OnEnable() {
  // A re-enabled animator starts over with default parameters and states unless
  // keepAnimatorStateOnDisable is set. The rebind also ends a step in progress when an event
  // handler switches the animator off and on again.
  if (wasDisabled_ && !keepAnimatorStateOnDisable) Rebind();
  wasDisabled_ = false;
}

void Animator::OnDisable() { wasDisabled_ = true; }

void Animator::OnDestroy() {
  if (auto* system = world().TryLocal<AnimationSystem>()) system->Unregister(this);
}

// ------------------------------------------------------------ controller

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  Rebind();
}

// Rebuilds the run-time state from the controller: default parameter values, layers at their
// default states, no fades. References into params_ and layers_ are invalid afterwards, and the
// raised generation_ tells the stepping code so. Without a controller both lists stay empty.
void Animator::Rebind() {
  ++generation_;
  params_.clear();
  layers_.clear();
  ResetIK();
  if (!controller_) return;
  for (const auto& p : controller_->parameters) params_.push_back(DefaultOf(p));
  for (size_t i = 0; i < controller_->layers.size(); ++i) {
    const auto& def = controller_->layers[i];
    LayerRuntime l;
    l.weight = i == 0 ? 1.0f : Mathf::Clamp01(def.defaultWeight);
    l.current.state = def.defaultStateIndex();
    layers_.push_back(l);
  }
}

void Animator::WarnOnce(const std::string& key, const std::string& text) const {
  // The world is checked first, so a warning raised without one is not marked as given and can
  // still appear later.
  if (!world_ || !warned_.insert(key).second) return;
  world_->log().Warning(text);
}

// ------------------------------------------------------------ parameters

Animator::ParameterValue* Animator::Param(const std::string& name, PT type, const char* op) {
  return const_cast<ParameterValue*>(static_cast<const Animator*>(this)->Param(name, type, op));
}

// Common check of the parameter calls: on a missing controller, an unknown name or a wrong type it
// warns once and returns null, and the callers then do nothing or return false or 0. Use the
// pointer at once: growth of params_ or a Rebind makes it invalid.
const Animator::ParameterValue* Animator::Param(const std::string& name, PT type, const char* op) const {
  if (!controller_) {
    WarnOnce("nocontroller", "Animator on " + (gameObject() ? gameObject()->name() : std::string("?")) +
                                 " has no controller; " + op + "(" + name + ") ignored");
    return nullptr;
  }
  const int index = controller_->FindParameter(name);
  if (index < 0) {
    WarnOnce("param:" + name, "Animator parameter '" + name + "' does not exist in " + controller_->name);
    return nullptr;
  }
  const auto& def = controller_->parameters[static_cast<size_t>(index)];
  if (!TypeFits(type, def.type)) {
    WarnOnce("type:" + name, std::string(op) + ": parameter '" + name + "' is a " + TypeName(def.type) + ", not a " +
                                 TypeName(type));
    return nullptr;
  }
  // A controller that grew after binding gets defaults for its new parameters.
  while (params_.size() < controller_->parameters.size()) params_.push_back(DefaultOf(controller_->parameters[params_.size()]));
  return &params_[static_cast<size_t>(index)];
}

// The trigger stays set until a transition that requires it is taken, ResetTrigger or SetBool
// clears it, or a rebind drops it; the end of a frame does not clear it.
void Animator::SetTrigger(const std::string& name) {
  if (auto* p = Param(name, PT::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(const std::string& name) {
  if (auto* p = Param(name, PT::Trigger, "ResetTrigger")) p->b = false;
}
bool Animator::IsTriggerSet(const std::string& name) const {
  const auto* p = Param(name, PT::Trigger, "IsTriggerSet");
  return p && p->b;
}
void Animator::SetBool(const std::string& name, bool value) {
  if (auto* p = Param(name, PT::Bool, "SetBool")) p->b = value;
}
bool Animator::GetBool(const std::string& name) const {
  const auto* p = Param(name, PT::Bool, "GetBool");
  return p && p->b;
}
void Animator::SetInteger(const std::string& name, int value) {
  if (auto* p = Param(name, PT::Int, "SetInteger")) p->i = value;
}
int Animator::GetInteger(const std::string& name) const {
  const auto* p = Param(name, PT::Int, "GetInteger");
  return p ? p->i : 0;
}
void Animator::SetFloat(const std::string& name, float value) {
  if (auto* p = Param(name, PT::Float, "SetFloat")) {
    p->f = value;
    p->dampVelocity = 0.0f;
  }
}
void Animator::SetFloat(const std::string& name, float value, float dampTime, float deltaTime) {
  auto* p = Param(name, PT::Float, "SetFloat");
  if (!p) return;
  if (dampTime <= 0.0f) {
    p->f = value;
    p->dampVelocity = 0.0f;
    return;
  }
  if (deltaTime <= 0.0f) return;
  p->f = Mathf::SmoothDamp(p->f, value, p->dampVelocity, dampTime, deltaTime);
}
float Animator::GetFloat(const std::string& name) const {
  const auto* p = Param(name, PT::Float, "GetFloat");
  return p ? p->f : 0.0f;
}
bool Animator::HasParameter(const std::string& name) const { return controller_ && controller_->FindParameter(name) >= 0; }
// Wants the exact type: a trigger asked for as Bool gives false here, although GetBool accepts
// one. A missing name raises no warning.
bool Animator::HasParameter(const std::string& name, PT type) const {
  if (!controller_) return false;
  const int i = controller_->FindParameter(name);
  return i >= 0 && controller_->parameters[static_cast<size_t>(i)].type == type;
}

// ------------------------------------------------------------ states

const AnimatorControllerLayer* Animator::LayerDef(int layer) const {
  if (!controller_ || layer < 0 || static_cast<size_t>(layer) >= controller_->layers.size()) return nullptr;
  return &controller_->layers[static_cast<size_t>(layer)];
}

const AnimatorState* Animator::StateDef(int layer, int state) const {
  const auto* def = LayerDef(layer);
  if (!def || state < 0 || static_cast<size_t>(state) >= def->states.size()) return nullptr;
  return &def->states[static_cast<size_t>(state)];
}

std::string Animator::GetLayerName(int layer) const {
  const auto* def = LayerDef(layer);
  return def ? def->name : std::string();
}

int Animator::GetLayerIndex(const std::string& layerName) const {
  if (!controller_) return -1;
  for (size_t i = 0; i < controller_->layers.size(); ++i) {
    if (controller_->layers[i].name == layerName) return static_cast<int>(i);
  }
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return 0.0f;
  return layers_[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  // The base layer always plays at full weight.
  if (layer <= 0 || static_cast<size_t>(layer) >= layers_.size()) return;
  layers_[static_cast<size_t>(layer)].weight = Mathf::Clamp01(weight);
}

// A speed of 1.5 with its speed parameter at 2 plays at 3; a negative product plays backwards and
// 0 holds the state still. A missing parameter or one that is not a float leaves the plain speed.
float Animator::StateSpeed(const AnimatorState& s) const {
  float v = s.speed;
  if (!s.speedParameter.empty() && controller_) {
    const int i = controller_->FindParameter(s.speedParameter);
    if (i >= 0 && static_cast<size_t>(i) < params_.size() &&
        controller_->parameters[static_cast<size_t>(i)].type == PT::Float) {
      v *= params_[static_cast<size_t>(i)].f;
    }
  }
  return v;
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playback& p) const {
  AnimatorStateInfo info;
  const AnimatorState* s = StateDef(layer, p.state);
  if (!s) return info;
  info.name = s->name;
  info.layerName = LayerDef(layer)->name;
  info.tag = s->tag;
  info.length = s->length();
  info.normalizedTime = static_cast<float>(p.time / s->length());
  info.speed = StateSpeed(*s);
  info.loop = s->loops();
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
  return InfoOf(layer, layers_[static_cast<size_t>(layer)].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  return InfoOf(layer, layers_[static_cast<size_t>(layer)].next);
}

bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && static_cast<size_t>(layer) < layers_.size() && layers_[static_cast<size_t>(layer)].inTransition;
}

bool Animator::HasState(int layer, const std::string& stateName) const {
  const auto* def = LayerDef(layer);
  return def && def->FindState(ShortStateName(stateName, def->name)) >= 0;
}

// A negative layer means a search from layer 0 up, and the first layer that has the state wins.
// With a layer given, the others are not tried.
int Animator::ResolveLayer(const std::string& stateName, int layer, const char* op) const {
  if (layer >= 0) {
    if (HasState(layer, stateName)) return layer;
  } else {
    for (int i = 0; i < layerCount(); ++i) if (HasState(i, stateName)) return i;
  }
  WarnOnce(std::string(op) + ":" + stateName, std::string("Animator.") + op + ": state '" + stateName +
                                                  "' could not be found");
  return -1;
}

// Leaves generation_ alone, because StepLayer uses it in mid-step; the public calls raise it
// themselves. It fades when there is a valid current state and a positive duration, and cuts
// otherwise. The offset is a share of the state's length: 0.5 of 2 seconds starts at 1.
void Animator::StartState(int layer, int state, float normalizedOffset, float fadeSeconds) {
  LayerRuntime& l = layers_[static_cast<size_t>(layer)];
  const AnimatorState* s = StateDef(layer, state);
  Playback p;
  p.state = state;
  p.time = s ? static_cast<double>(normalizedOffset) * s->length() : 0.0;
  if (fadeSeconds > 0.0f && StateDef(layer, l.current.state)) {
    l.next = p;
    l.inTransition = true;
    l.fadeElapsed = 0.0f;
    l.fadeDuration = fadeSeconds;
  } else {
    l.current = p;
    l.inTransition = false;
  }
}

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  const int li = ResolveLayer(stateName, layer, "Play");
  if (li < 0) return;
  const int state = LayerDef(li)->FindState(ShortStateName(stateName, LayerDef(li)->name));
  LayerRuntime& l = layers_[static_cast<size_t>(li)];
  const bool keep = normalizedTime == kKeepTime;
  // Asking again for the state already playing does not restart it, so this can be called each
  // frame; an explicit time does restart it.
  if (keep && !l.inTransition && l.current.state == state) return;
  ++generation_;
  l.inTransition = false;
  StartState(li, state, keep ? 0.0f : normalizedTime, 0.0f);
}

void Animator::CrossFadeInFixedTime(const std::string& stateName, float seconds, int layer, float normalizedTimeOffset) {
  const int li = ResolveLayer(stateName, layer, "CrossFade");
  if (li < 0) return;
  const int state = LayerDef(li)->FindState(ShortStateName(stateName, LayerDef(li)->name));
  LayerRuntime& l = layers_[static_cast<size_t>(li)];
  if (l.inTransition) {
    // A fade under way is cut short: its destination becomes the source of the new fade, and what
    // was left of the old source is dropped.
    l.current = l.next;
    l.inTransition = false;
  }
  ++generation_;
  const float offset = normalizedTimeOffset == kKeepTime ? 0.0f : normalizedTimeOffset;
  StartState(li, state, offset, std::max(0.0f, seconds));
}

void Animator::CrossFade(const std::string& stateName, float normalizedDuration, int layer, float normalizedTimeOffset) {
  const int li = ResolveLayer(stateName, layer, "CrossFade");
  if (li < 0) return;
  const LayerRuntime& l = layers_[static_cast<size_t>(li)];
  // During a fade the destination counts as the source, matching what CrossFadeInFixedTime does
  // next. A normalizedDuration of 0.25 from a state of length 2 gives 0.5 seconds.
  const AnimatorState* source = StateDef(li, l.inTransition ? l.next.state : l.current.state);
  const float length = source ? source->length() : 0.0f;
  CrossFadeInFixedTime(stateName, normalizedDuration * length, li, normalizedTimeOffset);
}

// ------------------------------------------------------------ transitions

bool Animator::ConditionHolds(const AnimatorCondition& c, int parameter) const {
  const int i = parameter >= 0 ? parameter : controller_->FindParameter(c.parameter);
  // params_ can be shorter than the controller's list when parameters were added after binding, so
  // both sizes are tested. A failed lookup counts as a condition not met.
  if (i < 0 || static_cast<size_t>(i) >= params_.size() || static_cast<size_t>(i) >= controller_->parameters.size()) {
    WarnOnce("cond:" + c.parameter, "Animator transition tests unknown parameter '" + c.parameter + "'");
    return false;
  }
  const auto& def = controller_->parameters[static_cast<size_t>(i)];
  const ParameterValue& v = params_[static_cast<size_t>(i)];
  const float number = def.type == PT::Int ? static_cast<float>(v.i) : v.f;
  switch (c.mode) {
    case AnimatorConditionMode::If: return v.b;
    case AnimatorConditionMode::IfNot: return !v.b;
    case AnimatorConditionMode::Greater: return number > c.threshold;
    case AnimatorConditionMode::Less: return number < c.threshold;
    case AnimatorConditionMode::Equals: return number == c.threshold;
    case AnimatorConditionMode::NotEqual: return number != c.threshold;
  }
  return false;
}

// All conditions must hold, and an empty list holds. `resolved` must have one entry per condition,
// which TryEach makes sure of before passing it on.
bool Animator::ConditionsHold(const AnimatorStateTransition& t, const AnimatorControllerIndex::Transition* resolved) const {
  for (size_t i = 0; i < t.conditions.size(); ++i) {
    if (!ConditionHolds(t.conditions[i], resolved ? resolved->parameters[i] : -1)) return false;
  }
  return true;
}

// A quick refusal: true means the transition cannot be taken, false only that the full test has to
// decide. The shortcuts for If and IfNot must stay in line with ConditionHolds, or indexed and
// plain lookups would choose different transitions.
bool Animator::FirstConditionFails(const AnimatorStateTransition& t, const AnimatorControllerIndex::Transition& r) const {
  if (t.conditions.empty()) return false;
  // Only a parameter the index found in range is read here: an unknown one is
  // left to TryTransition, which warns about it when the transition is tried.
  const int i = r.parameters.front();
  if (i < 0 || static_cast<size_t>(i) >= params_.size() || static_cast<size_t>(i) >= controller_->parameters.size()) {
    return false;
  }
  // Flags and triggers, nearly every condition a horde's animators test, read their value alone.
  const AnimatorCondition& c = t.conditions.front();
  if (c.mode == AnimatorConditionMode::If) return !params_[static_cast<size_t>(i)].b;
  if (c.mode == AnimatorConditionMode::IfNot) return params_[static_cast<size_t>(i)].b;
  return !ConditionHolds(c, i);
}

// Clears the triggers that the taken transition required to be set. Bools, and triggers tested
// with IfNot, keep their value, as do triggers that this transition does not mention.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
  for (const auto& c : t.conditions) {
    const int i = controller_->FindParameter(c.parameter);
    if (i < 0 || static_cast<size_t>(i) >= params_.size()) continue;
    if (controller_->parameters[static_cast<size_t>(i)].type == PT::Trigger && c.mode == AnimatorConditionMode::If) {
      params_[static_cast<size_t>(i)].b = false;
    }
  }
}

bool Animator::TryTransition(int layer, const AnimatorStateTransition& t,
                             const AnimatorControllerIndex::Transition* resolved, int destination, double t0, double t1,
                             ChosenTransition& out) const {
  if (!t.hasExitTime && t.conditions.empty()) return false;
  // A transition on conditions alone leaves at the start of the step, so its destination gets the
  // full step.
  double exitPoint = t0;
  if (t.hasExitTime) {
    const AnimatorState* source = StateDef(layer, layers_[static_cast<size_t>(layer)].current.state);
    if (!ExitCrossing(t0, t1, source->length(), t.exitTime, exitPoint)) return false;
  }
  if (!ConditionsHold(t, resolved)) return false;
  out = {&t, destination, exitPoint};
  return true;
}

// Any-state transitions go before those of the current state, and within each list the first that
// can be taken wins, so the order in the controller is the priority. The result points into the
// controller; StepLayer copies it before handlers run.
Animator::ChosenTransition Animator::ChooseTransition(int layer, double t0, double t1) const {
  ChosenTransition chosen;
  const auto* def = LayerDef(layer);
  const int current = layers_[static_cast<size_t>(layer)].current.state;
  const auto* anyState = index_ ? index_->AnyState(*controller_, layer) : nullptr;
  if (TryEach(layer, def->anyStateTransitions, anyState, true, t0, t1, chosen)) return chosen;
  const auto* own = index_ ? index_->From(*controller_, layer, current) : nullptr;
  TryEach(layer, StateDef(layer, current)->transitions, own, false, t0, t1, chosen);
  return chosen;
}

bool Animator::TryEach(int layer, const std::deque<AnimatorStateTransition>& transitions,
                       const std::vector<AnimatorControllerIndex::Transition>* resolved, bool anyState, double t0,
                       double t1, ChosenTransition& out) const {
  const auto* def = LayerDef(layer);
  const int current = layers_[static_cast<size_t>(layer)].current.state;
  auto next = resolved ? resolved->begin() : std::vector<AnimatorControllerIndex::Transition>::const_iterator{};
  for (const AnimatorStateTransition& t : transitions) {
    // Advances before the skips below, so that entry and transition stay paired; the two lists
    // must have the same length and order.
    const AnimatorControllerIndex::Transition* r = resolved ? &*next++ : nullptr;
    if (r && r->parameters.size() != t.conditions.size()) r = nullptr;  // conditions added since
    // Most transitions wait on a trigger or flag that is off: those are turned
    // away before their destination and exit time are looked at.
    if (r && FirstConditionFails(t, *r)) continue;
    // An unknown name may have been added since the index was made: it is looked up again.
    const int dest = r && r->destination >= 0 ? r->destination : def->FindState(t.destinationState);
    // canTransitionToSelf guards any-state transitions alone: without it a condition that stays
    // true would restart the current state again and again. A state's own transition back to
    // itself is allowed.
    if (dest < 0 || (anyState && dest == current && !t.canTransitionToSelf)) continue;
    if (TryTransition(layer, t, r, dest, t0, t1, out)) return true;
  }
  return false;
}

// ------------------------------------------------------------ stepping

bool Animator::StillRunning(std::uint64_t generation) const {
  return IsAlive() && isActiveAndEnabled() && generation == generation_;
}

void Animator::Advance(float deltaTime, const AnimatorControllerIndex* index) {
  if (!controller_) return;
  // Cleared on every way out: the index belongs to this pass only.
  struct IndexScope {
    const AnimatorControllerIndex*& slot;
    ~IndexScope() { slot = nullptr; }
  } scope{index_};
  index_ = index;
  // Held for the whole pass: a handler may swap the controller out from under it.
  const std::shared_ptr<AnimatorController> keep = controller_;
  if (layers_.size() < controller_->layers.size()) {
    // Layers added after binding start at their default states; the parameters stay as they are.
    const auto saved = params_;
    Rebind();
    params_ = saved;
  }
  // Taken after the rebind above, which raises generation_ itself and would otherwise look like a
  // handler's change and end the pass.
  const std::uint64_t generation = generation_;
  const float scaled = deltaTime * speed;
  for (int li = 0; li < layerCount(); ++li) {
    if (!StepLayer(li, scaled) || !StillRunning(generation)) return;
  }
  RunIKPass();
}

// Moves one layer by dt and returns false when a handler changed the animator, so the caller must
// stop and touch no layer data. During a fade both states play and no transition is looked for;
// otherwise one transition at most is taken per step.
bool Animator::StepLayer(int li, float dt) {
  const std::uint64_t generation = generation_;
  const AnimatorState* current = StateDef(li, layers_[static_cast<size_t>(li)].current.state);
  if (!current) return true;
  if (layers_[static_cast<size_t>(li)].inTransition) {
    if (!AdvancePlayback(li, layers_[static_cast<size_t>(li)].current, dt)) return false;
    if (!AdvancePlayback(li, layers_[static_cast<size_t>(li)].next, dt)) return false;
    LayerRuntime& l = layers_[static_cast<size_t>(li)];
    // The fade runs on the animator's time, not the state's speed, and counts backward play as
    // progress too, so it ends in either direction.
    l.fadeElapsed += std::fabs(dt);
    if (l.fadeElapsed >= l.fadeDuration) {
      l.current = l.next;
      l.inTransition = false;
    }
    return true;
  }
  const double t0 = layers_[static_cast<size_t>(li)].current.time;
  const double t1 = t0 + static_cast<double>(dt) * StateSpeed(*current);
  const ChosenTransition chosen = ChooseTransition(li, t0, t1);
  if (!chosen.transition) return AdvancePlayback(li, layers_[static_cast<size_t>(li)].current, dt);

  // Copied: an event handler below may swap the controller.
  const AnimatorStateTransition transition = *chosen.transition;
  const float fade = transition.hasFixedDuration ? transition.duration : transition.duration * current->length();
  float remaining = dt;
  if (transition.hasExitTime) {
    // The source plays up to its exit point, an event right on it included; the destination gets the rest.
    const int state = layers_[static_cast<size_t>(li)].current.state;
    // Set before the events, so a handler that asks for the state sees it at the exit point.
    layers_[static_cast<size_t>(li)].current.time = chosen.exitPoint;
    if (!RaiseEvents(li, state, t0, chosen.exitPoint, true) || !StillRunning(generation)) return false;
    // Turns the clip time beyond the exit point back into step time, so the source's speed cancels
    // out. With dt = 0.1 at speed 2, t0 = 1.9 and an exit at 2.0, t1 is 2.1 and 0.05 is left.
    // ExitCrossing has ensured t1 > t0, so the divisor is not 0.
    remaining = static_cast<float>(dt * ((t1 - chosen.exitPoint) / (t1 - t0)));
  }
  // Comes after the exit events: if one of them stops the step, the transition is not made and its
  // triggers are not consumed.
  ConsumeTriggers(transition);
  StartState(li, chosen.destination, transition.offset, fade);
  LayerRuntime& l = layers_[static_cast<size_t>(li)];
  return AdvancePlayback(li, l.inTransition ? l.next : l.current, remaining);
}

bool Animator::AdvancePlayback(int li, Playback& p, float dt) {
  const AnimatorState* s = StateDef(li, p.state);
  if (!s) return true;
  const int state = p.state;
  const double t0 = p.time;
  const double t1 = t0 + static_cast<double>(dt) * StateSpeed(*s);
  // Stored before the events, for p lies in layers_ and a handler may rebind and free it; p is not
  // used after the call. Handlers thus see the time at the end of the step.
  p.time = t1;
  return RaiseEvents(li, state, t0, t1, false);
}

// Sends the clip's events between `from` and `to` in the order play meets them. The start belongs
// to the window and the end does not, unless includeEnd is set, so an event on the border of two
// steps goes to the later one. Times are not wrapped: loop n of the clip begins at n * length.
bool Animator::RaiseEvents(int li, int state, double from, double to, bool includeEnd) {
  const AnimatorState* s = StateDef(li, state);
  if (!s || !s->motion || from == to) return true;
  if (layers_[static_cast<size_t>(li)].weight <= 0.0f) return true;
  if (s->motion->events().empty()) return true;
  // Held while handlers run: one may swap the state's clip or the whole controller.
  const std::shared_ptr<AnimationClip> clip = s->motion;
  const auto& events = clip->events();
  const std::uint64_t generation = generation_;
  const bool forward = to > from;
  const double length = clip->length();
  const double lo = std::min(from, to), hi = std::max(from, to);
  double firstLoop = 0.0, lastLoop = 0.0;
  if (clip->isLooping) {
    // One loop earlier too: its end-of-clip event sits exactly on this loop's start
    // (there is no loop before the first one of forward play).
    firstLoop = std::floor(lo / length) - 1.0;
    // With length 2, a step from 2.0 to 2.1 starts in loop 1 but looks from loop 0, whose end
    // event at 2.0 falls in the window.
    if (lo >= 0.0) firstLoop = std::max(firstLoop, 0.0);
    lastLoop = std::floor(hi / length);
    // Caps the work of a huge step or a very short clip. The loops nearest the end of the step are
    // kept: the highest ones forwards, the lowest ones backwards.
    if (lastLoop - firstLoop > kMaxLoopsPerStep) {
      if (forward) firstLoop = lastLoop - kMaxLoopsPerStep;
      else lastLoop = firstLoop + kMaxLoopsPerStep;
    }
  }
  auto inWindow = [&](double at) {
    if (forward) return at >= from && (includeEnd ? at <= to : at < to);
    return at <= from && (includeEnd ? at >= to : at > to);
  };
  const int loopCount = static_cast<int>(lastLoop - firstLoop) + 1;
  const int n = static_cast<int>(events.size());
  for (int li2 = 0; li2 < loopCount; ++li2) {
    // Backward play walks both loops and events from the end, so the events still come in the
    // order they are passed.
    const double loop = forward ? firstLoop + li2 : lastLoop - li2;
    for (int ei = 0; ei < n; ++ei) {
      const AnimationEvent& e = events[static_cast<size_t>(forward ? ei : n - 1 - ei)];
      if (!inWindow(loop * length + e.time)) continue;
      MessageArgument arg;
      arg.intParameter = e.intParameter;
      arg.floatParameter = e.floatParameter;
      arg.stringParameter = e.stringParameter;
      if (gameObject()->SendMessage(e.functionName, arg) == 0) {
        WarnOnce("event:" + e.functionName,
                 "AnimationEvent '" + e.functionName + "' of clip " + clip->name + " on " + name() + " has no receiver");
      }
      if (!StillRunning(generation)) return false;
    }
  }
  return true;
}

// ------------------------------------------------------------ IK

void Animator::SetIKPosition(AvatarIKGoal g, Vector3 p) { Goal(g).position = p; }
void Animator::SetIKRotation(AvatarIKGoal g, Quaternion q) { Goal(g).rotation = q; }
void Animator::SetIKPositionWeight(AvatarIKGoal g, float w) { Goal(g).positionWeight = Mathf::Clamp01(w); }
void Animator::SetIKRotationWeight(AvatarIKGoal g, float w) { Goal(g).rotationWeight = Mathf::Clamp01(w); }

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight, float eyesWeight, float clampWeight) {
  lookAt_.weight = Mathf::Clamp01(weight);
  lookAt_.bodyWeight = Mathf::Clamp01(bodyWeight);
  lookAt_.headWeight = Mathf::Clamp01(headWeight);
  lookAt_.eyesWeight = Mathf::Clamp01(eyesWeight);
  lookAt_.clampWeight = Mathf::Clamp01(clampWeight);
}

// The constructor reaches this through Rebind and ResetIK, so a missing game object gives a
// default value here.
Vector3 Animator::rootPosition() const { return gameObject() ? transform()->position() : Vector3{}; }
Quaternion Animator::rootRotation() const { return gameObject() ? transform()->rotation() : Quaternion{}; }

void Animator::SetBoneTransform(HumanBodyBones bone, Transform* t) {
  const int i = static_cast<int>(bone);
  if (i >= 0 && i < kHumanBoneCount) bones_[static_cast<size_t>(i)] = t;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < kHumanBoneCount ? bones_[static_cast<size_t>(i)].get() : nullptr;
}

void Animator::ResetIK() {
  // Goals start each pass at the animated pose: the mapped bone, else the root.
  static constexpr HumanBodyBones kGoalBones[kAvatarIKGoalCount] = {HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot,
                                                                     HumanBodyBones::LeftHand, HumanBodyBones::RightHand};
  // The index g is also the goal's number, so kGoalBones must list the bones in the order of
  // AvatarIKGoal. Assigning {} drops the weights that handlers set in the last pass.
  for (int g = 0; g < kAvatarIKGoalCount; ++g) {
    const Transform* bone = GetBoneTransform(kGoalBones[g]);
    IKGoalState& goal = ik_[g];
    goal = {};
    goal.position = bone ? bone->position() : rootPosition();
    goal.rotation = bone ? bone->rotation() : rootRotation();
  }
  const Transform* hips = GetBoneTransform(HumanBodyBones::Hips);
  bodyPosition_ = hips ? hips->position() : rootPosition();
  lookAt_ = {};
}

// Handlers run once per layer with iKPass, after the layers have stepped. The goals are reset once
// for the pass, not per layer, so a later layer sees what an earlier one set.
void Animator::RunIKPass() {
  bool any = false;
  for (int li = 0; li < layerCount(); ++li) any = any || LayerDef(li)->iKPass;
  if (!any) return;
  ResetIK();
  for (int li = 0; li < layerCount(); ++li) {
    if (!LayerDef(li)->iKPass) continue;
    for (IAnimatorIKHandler* h : gameObject()->GetComponents<IAnimatorIKHandler>()) {
      auto* c = dynamic_cast<Component*>(h);
      if (!c || !c->isActiveAndEnabled()) continue;
      try {
        h->OnAnimatorIK(li);
      } catch (const std::exception& e) {
        log().Error(std::string("exception in OnAnimatorIK of ") + name() + ": " + e.what());
      }
    }
  }
}

// ------------------------------------------------------------ hashing

void Animator::HashInto(StateHasher& h) const {
  h.Add(GetInstanceID());
  for (const auto& p : params_) {
    h.Add(p.f);
    h.Add(p.i);
    h.Add(p.b);
  }
  for (const auto& l : layers_) {
    h.Add(l.current.state);
    h.Add(l.current.time);
    h.Add(l.inTransition);
    // Outside a fade `next` can hold leftovers of an earlier one, so it is left out of the hash.
    if (l.inTransition) {
      h.Add(l.next.state);
      h.Add(l.next.time);
    }
  }
}

}  // namespace hw
