/*
 * Owns the objects, routines, templates and scenes of one world and drives them frame by frame.
 * Step advances the clocks, runs input, fixed steps, updates, late updates and the routines
 * belonging to those phases, then ends with queued destruction and a pending scene load. Reparent,
 * OnActiveChanged and DestroyNow keep flags, version stamps and indexes in step with the
 * hierarchy. Destroyed objects are first marked dead and stay in memory until CollectGarbage has
 * taken them out of the lists that hold raw pointers.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <exception>

namespace hw {

namespace {
const std::string kUntagged = "Untagged";
}  // namespace

World::World(WorldConfig config) : config_(std::move(config)), random_(config_.seed) {
  clock_ = config_.clock ? config_.clock : std::make_shared<SteppedClock>();
  // Reads time_ when called, so the log gets the current frame and not the one at construction.
  log_.SetClock([this](int& frame, double& t) {
    frame = time_.frameCount;
    t = time_.timeAsDouble;
  });
  log_.EchoToStderr(config_.echoLog, config_.name + " ");
  const std::string prefsPath = config_.dataDir.empty() ? "" : config_.dataDir + "/prefs.json";
  prefs_ = std::make_unique<PreferenceStore>(prefsPath, &log_);
  // Gives real time a value before the first Step, so a real-time wait started during setup has a
  // proper base.
  time_.realtimeSinceStartup = clock_->RealtimeSeconds();
}

World::~World() {
  destroying_ = true;
  // DestroyNow erases from roots_, so the loop needs its own copy.
  auto roots = roots_;
  for (Transform* t : roots) {
    if (t->IsAlive()) DestroyNow(t->gameObject());
  }
  CollectGarbage();
  for (auto& e : routines_) {
    if (e.handle) e.handle.destroy();
  }
  routines_.clear();
  systems_.clear();
  while (!locals_.empty()) locals_.pop_back();
}

// ---------------------------------------------------------------- the frame

void World::Step(float deltaTime) {
  // Written as a negation so that NaN, which fails every comparison, also becomes 0.
  if (!(deltaTime >= 0.0f)) deltaTime = 0.0f;
  time_.frameCount += 1;
  time_.unscaledDeltaTime = deltaTime;
  // With a maximum of 0.1 and a time scale of 2, a step of 0.5 moves game time by 0.2, while
  // unscaled time moves by the full 0.5.
  time_.deltaTime = std::min(deltaTime, time_.maximumDeltaTime) * time_.timeScale;
  time_.timeAsDouble += time_.deltaTime;
  // The float is derived afresh from the double each frame, so its rounding error does not
  // accumulate.
  time_.time = static_cast<float>(time_.timeAsDouble);
  time_.unscaledTimeAsDouble += deltaTime;
  time_.unscaledTime = static_cast<float>(time_.unscaledTimeAsDouble);
  clock_->OnFrame(deltaTime);
  time_.realtimeSinceStartup = clock_->RealtimeSeconds();

  for (WorldSystem* s : SystemsSnapshot()) s->OnFrameStart(time_.deltaTime);
  input_.BeginFrame(deltaTime);
  for (WorldSystem* s : SystemsSnapshot()) s->OnAfterInput(time_.deltaTime);

  // Fixed steps catch up with game time; at most a few per frame so a slow
  // frame cannot snowball.
  fixedAccumulator_ += time_.deltaTime;
  const float frameDelta = time_.deltaTime;
  int steps = 0;
  // With a fixed step of 0.02, an owed 0.05 runs two steps and carries 0.01 to the next frame. The
  // small tolerance lets a step run when rounding left the sum a hair short.
  while (fixedAccumulator_ + 1e-7 >= time_.fixedDeltaTime && steps < 16) {
    fixedAccumulator_ -= time_.fixedDeltaTime;
    ++steps;
    time_.inFixedTimeStep = true;
    // FixedUpdate code reads deltaTime like any other, so it holds the fixed step here and gets
    // the frame's value back after the step.
    time_.deltaTime = time_.fixedDeltaTime;
    time_.fixedTime += time_.fixedDeltaTime;
    RunStarts();
    RunUpdates(fixedList_, &Component::FixedUpdate, "FixedUpdate");
    for (WorldSystem* s : SystemsSnapshot()) s->OnFixedStep(time_.fixedDeltaTime);
    RunRoutines(RoutinePhase::FixedStep);
    time_.inFixedTimeStep = false;
    time_.deltaTime = frameDelta;
  }
  // Reaching the cap drops the game time still owed instead of carrying it into the next frame.
  if (steps == 16) fixedAccumulator_ = 0.0;

  // Needed again after the fixed steps: a frame may have run none, and the steps may have created
  // components that still need Start before Update.
  RunStarts();
  RunUpdates(updateList_, &Component::Update, "Update");
  RunRoutines(RoutinePhase::Update);
  for (WorldSystem* s : SystemsSnapshot()) s->OnAfterUpdate(time_.deltaTime);
  RunUpdates(lateList_, &Component::LateUpdate, "LateUpdate");
  RunRoutines(RoutinePhase::EndOfFrame);
  for (WorldSystem* s : SystemsSnapshot()) s->OnEndOfFrame();
  // Destruction comes after all hooks and routines of the frame, so an object queued during the
  // frame stays usable until here.
  ProcessDestruction();
  if (!pendingScene_.empty()) {
    // Cleared before loading, so a LoadScene call made while the new scene is built is kept for
    // the end of the next frame.
    const std::string scene = std::exchange(pendingScene_, "");
    LoadSceneNow(scene);
  }
}

void World::StepFrames(int frames, float deltaTime) {
  for (int i = 0; i < frames; ++i) Step(deltaTime);
}

void World::StepSeconds(float seconds, float deltaTime) {
  // Counts game time, so at a time scale of 0.5 it takes twice as many frames. The margin keeps a
  // rounding shortfall from costing an extra step.
  const double end = time_.timeAsDouble + seconds - 1e-6;
  while (time_.timeAsDouble < end) Step(deltaTime);
}

// A callback that throws a std::exception is logged and the caller carries on with the next
// component. The component's name is read after the call, which relies on memory being released
// later, in CollectGarbage.
void World::Guarded(Component* c, const char* hook, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log_.Error(std::string("exception in ") + hook + " of " + c->name() + ": " + e.what());
  }
}

void World::RunStarts() {
  // Index loop: a Start may create objects whose Start then runs in this pass.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c || !c->IsAlive() || c->started_) {
      // Entries are nulled and not erased, so the index stays right while Start callbacks append
      // to the list.
      pendingStart_[i] = nullptr;
      continue;
    }
    // Still inactive or not yet awake: the entry stays queued and is looked at again in the next
    // pass.
    if (!c->isActiveAndEnabled() || !c->awoken_) continue;
    // Set before the call, so a Start that throws is not run a second time.
    c->started_ = true;
    pendingStart_[i] = nullptr;
    Guarded(c, "Start", [c] { c->Start(); });
  }
  pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::RunUpdates(std::vector<Component*>& list, void (Component::*hook)(), const char* hookName) {
  // Components added during this pass wait for the next frame.
  const size_t n = list.size();
  // Goes by index, since a hook that attaches components can make the list grow and move its
  // storage.
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // A component enabled during this pass has not had its Start yet, so it is skipped until
    // RunStarts has reached it.
    if (!c->IsAlive() || !c->started_ || !c->isActiveAndEnabled()) continue;
    try {
      (c->*hook)();
    } catch (const std::exception& e) {
      log_.Error(std::string("exception in ") + hookName + " of " + c->name() + ": " + e.what());
    }
  }
}

// ---------------------------------------------------------------- objects

GameObject* World::CreateGameObject(std::string name, Transform* parent) {
  auto owned = std::make_unique<GameObject>(this, std::move(name));
  GameObject* g = owned.get();
  // One counter numbers objects and components alike; the object takes a number here and its
  // Transform the next one.
  g->instanceId_ = nextSequence_;
  g->sequence_ = nextSequence_++;
  g->sceneHandle_ = sceneHandle_;
  objects_.push_back(std::move(owned));
  ++liveObjects_;

  auto t = std::make_unique<Transform>();
  Transform* tr = t.get();
  g->transform_ = tr;
  tr->gameObject_ = g;
  tr->world_ = this;
  tr->instanceId_ = nextSequence_++;
  // Marked as already awake and started, so the Transform gets no Awake and does not enter
  // pendingStart_.
  tr->awoken_ = tr->started_ = true;
  g->components_.push_back(std::move(t));

  // Begins as a root even when a parent is given, because Reparent takes it out of the list it
  // currently stands in.
  roots_.push_back(tr);
  ++hierarchyVersion_;
  if (parent) Reparent(tr, parent);
  else g->activeInHierarchy_ = true;
  TouchStructure(tr);
  GiveCastMemo(tr);
  // Indexed once it stands in its final place, since AddToTypeIndexes compares positions in the
  // hierarchy.
  AddToTypeIndexes(tr);
  return g;
}

// Stamps the root alone, so a cache of a whole hierarchy has one number to compare.
void World::TouchStructure(Transform* t) {
  while (t->parent_) t = t->parent_;
  t->structureStamp_ = ++structureVersion_;
}

void World::OnComponentAttached(GameObject* g, Component* c) {
  TouchStructure(g->transform_);
  c->instanceId_ = nextSequence_;
  c->order_ = nextSequence_++;
  GiveCastMemo(c);
  AddToTypeIndexes(c);
  // Joined even when the object is inactive; RunUpdates filters by state, so switching on and off
  // needs no change to these lists.
  if (c->hooks_ & detail::kUpdate) updateList_.push_back(c);
  if (c->hooks_ & detail::kFixedUpdate) fixedList_.push_back(c);
  if (c->hooks_ & detail::kLateUpdate) lateList_.push_back(c);
  if (!g->activeInHierarchy_) return;
  if (constructionDepth_ > 0) {
    // While a template or scene is being built, Awake is held back until EndConstruction, when the
    // whole object tree exists.
    pendingActivation_.push_back(g);
    return;
  }
  AwakeAndEnable(c);
}

void World::AwakeAndEnable(Component* c) {
  if (!c->IsAlive() || !c->gameObject_->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guarded(c, "Awake", [c] { c->Awake(); });
  }
  // Awake may have disabled the component or switched its object off, so the state is read again.
  if (c->IsAlive() && c->enabled_ && !c->enableNotified_ && c->gameObject_->activeInHierarchy_) {
    // Pairs OnEnable with OnDisable: SendDisable does nothing unless this is set. Setting it
    // before the callback also stops a nested call from sending OnEnable twice.
    c->enableNotified_ = true;
    if (!c->started_) pendingStart_.push_back(c);
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void World::SendDisable(Component* c) {
  if (!c->enableNotified_) return;
  c->enableNotified_ = false;
  Guarded(c, "OnDisable", [c] { c->OnDisable(); });
}

void World::OnComponentEnabledChanged(Component* c) {
  TouchStructure(c->gameObject_->transform_);
  if (!c->gameObject_->activeInHierarchy_) return;
  if (c->enabled_) {
    if (constructionDepth_ > 0) pendingActivation_.push_back(c->gameObject_);
    else AwakeAndEnable(c);
  } else {
    // Disabling a component leaves its routines running; they are stopped when its object is
    // deactivated or when it is destroyed.
    SendDisable(c);
  }
}

// Collects the objects whose effective state flips, parents before children. If a parent is
// switched on while one child has its own activeSelf_ off, the parent is listed but that child and
// everything below it are not.
void World::RefreshActive(GameObject* g, bool parentActive, std::vector<GameObject*>& changed) {
  const bool now = parentActive && g->activeSelf_;
  if (now != g->activeInHierarchy_) {
    g->activeInHierarchy_ = now;
    changed.push_back(g);
  }
  for (Transform* c : g->transform_->children_) RefreshActive(c->gameObject_, now, changed);
}

void World::NotifyActivated(GameObject* g) {
  if (constructionDepth_ > 0) {
    pendingActivation_.push_back(g);
    return;
  }
  // Snapshot: callbacks may add components.
  std::vector<Component*> comps;
  for (auto& c : g->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    // An earlier callback may have switched the object off; the remaining components then stay
    // unnotified.
    if (!g->activeInHierarchy_) return;
    AwakeAndEnable(c);
  }
}

void World::NotifyDeactivated(GameObject* g) {
  std::vector<Component*> comps;
  for (auto& c : g->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    if (!c->IsAlive()) continue;
    SendDisable(c);
    StopRoutinesOf(c);
  }
}

void World::OnActiveChanged(GameObject* g) {
  TouchStructure(g->transform_);
  std::vector<GameObject*> changed;
  const Transform* p = g->transform_->parent_;
  // The flags of the whole subtree are settled before any callback runs, so callbacks do not see
  // it half switched.
  RefreshActive(g, p ? p->gameObject_->activeInHierarchy_ : true, changed);
  for (GameObject* o : changed) {
    if (o->activeInHierarchy_) NotifyActivated(o);
    else NotifyDeactivated(o);
  }
}

void World::EndConstruction() {
  // Scopes nest, for instance when a scene builder instantiates templates; the work is done when
  // the outermost one ends.
  if (--constructionDepth_ > 0) return;
  // Awake every pending object before any of them is enabled, as a scene load does.
  while (!pendingActivation_.empty()) {
    // Taken out before the callbacks run: an Awake that builds a template opens and ends its own
    // scope, which drains the queue from inside this loop.
    auto batch = std::move(pendingActivation_);
    pendingActivation_.clear();
    std::vector<Component*> comps;
    for (GameObject* g : batch) {
      // An object queued several times, once per attached component, appears here repeatedly;
      // awoken_ and enableNotified_ make the repeats do nothing.
      for (auto& c : g->components_) comps.push_back(c.get());
    }
    for (Component* c : comps) {
      if (c->IsAlive() && !c->awoken_ && c->gameObject_->activeInHierarchy_) {
        c->awoken_ = true;
        Guarded(c, "Awake", [c] { c->Awake(); });
      }
    }
    for (Component* c : comps) AwakeAndEnable(c);
  }
}

// "Untagged" is left out of the index: nearly every object has it and nothing
// searches for it often.
void World::OnTagChanged(GameObject* g, const std::string& oldTag) {
  if (oldTag != kUntagged) {
    auto& oldList = tagIndex_[oldTag];
    oldList.erase(std::remove(oldList.begin(), oldList.end(), g), oldList.end());
  }
  if (g->tag_ != kUntagged) tagIndex_[g->tag_].push_back(g);
}

void World::Reparent(Transform* t, Transform* newParent) {
  TouchStructure(t);  // the hierarchy it leaves; OnActiveChanged below stamps the one it joins
  auto& from = t->parent_ ? t->parent_->children_ : roots_;
  from.erase(std::remove(from.begin(), from.end(), t), from.end());
  t->parent_ = newParent;
  (newParent ? newParent->children_ : roots_).push_back(t);
  if (newParent) t->gameObject_->persistent_ = newParent->gameObject_->persistent_;
  ++hierarchyVersion_;
  // The subtree's place in scene order has changed, so indexes holding its components must be
  // sorted before they are next read in order.
  MarkTypeIndexesOutOfOrder(t);
  t->MarkChanged();
  // The new parent may be inactive, or the old one may have been, so activity is worked out again
  // for the subtree.
  OnActiveChanged(t->gameObject_);
}

void World::MoveSibling(Transform* t, int index) {
  auto& sibs = t->parent_ ? t->parent_->children_ : roots_;
  sibs.erase(std::remove(sibs.begin(), sibs.end(), t), sibs.end());
  // The index counts places after the removal: moving A to 1 in [A, B, C] leaves [B, C] and then
  // gives [B, A, C]. Clamping lets callers pass a huge number for "last".
  index = std::clamp(index, 0, static_cast<int>(sibs.size()));
  sibs.insert(sibs.begin() + index, t);
  ++hierarchyVersion_;
  MarkTypeIndexesOutOfOrder(t);
  TouchStructure(t);
}

void World::DontDestroyOnLoad(GameObject* g) {
  if (!g) return;
  // Marks the whole hierarchy from its root, even when given a child, because UnloadSceneObjects
  // decides by the root's flag.
  Transform* root = g->transform_->root();
  std::function<void(Transform*)> mark = [&](Transform* t) {
    t->gameObject_->persistent_ = true;
    for (Transform* c : t->children_) mark(c);
  };
  mark(root);
}

// ---------------------------------------------------------------- destruction

void World::Destroy(GameObject* g, float delay) {
  if (!g || !g->IsAlive()) return;
  if (delay > 0.0f) {
    // Held through a Ref, so an object that dies earlier simply drops out. destroyRequested_ stays
    // false until the delay has passed, and an immediate Destroy still works meanwhile.
    delayedDestroy_.push_back({time_.timeAsDouble + delay, Ref<Object>(g), true});
    return;
  }
  if (g->destroyRequested_) return;
  // Makes a second request in the same frame do nothing, so an object is queued once.
  g->destroyRequested_ = true;
  destroyQueue_.emplace_back(g);
}

void World::Destroy(Component* c, float delay) {
  if (!c || !c->IsAlive()) return;
  // The object and its children reach each other through the Transform, so it has to live as long
  // as the object does.
  if (dynamic_cast<Transform*>(c)) {
    log_.Error("Destroy: a Transform cannot be destroyed on its own; destroy its object instead (" + c->name() + ")");
    return;
  }
  if (delay > 0.0f) {
    delayedDestroy_.push_back({time_.timeAsDouble + delay, Ref<Object>(c), false});
    return;
  }
  if (c->destroyRequested_) return;
  c->destroyRequested_ = true;
  destroyQueue_.emplace_back(c);
}

void World::ProcessDestruction() {
  for (auto& d : delayedDestroy_) {
    if (d.at > time_.timeAsDouble + 1e-9 || !d.target) continue;
    Object* o = d.target.get();
    // Called without a delay, it adds to destroyQueue_ and leaves the vector being looped over
    // unchanged.
    if (d.isGameObject) Destroy(static_cast<GameObject*>(o));
    else Destroy(static_cast<Component*>(o));
    // An emptied target marks the entry as handled for the erase below.
    d.target.reset();
  }
  delayedDestroy_.erase(std::remove_if(delayedDestroy_.begin(), delayedDestroy_.end(),
                                       [](const DelayedDestroy& d) { return !d.target; }),
                        delayedDestroy_.end());
  // OnDestroy may destroy more; keep going until the queue is empty.
  while (!destroyQueue_.empty()) {
    auto queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& ref : queue) {
      Object* o = ref.get();
      // Gone already, for example a child whose parent came earlier in the same batch.
      if (!o) continue;
      if (auto* g = dynamic_cast<GameObject*>(o)) DestroyNow(g);
      else DestroyComponentNow(static_cast<Component*>(o));
    }
  }
  CollectGarbage();
}

// Works in passes over the whole subtree: OnDisable for all, then OnDestroy for all, and then the
// marking as dead. Callbacks can therefore still reach the other objects of the subtree. The
// memory itself is kept until CollectGarbage.
void World::DestroyNow(GameObject* g) {
  if (!g->IsAlive()) return;
  std::vector<GameObject*> subtree;
  std::function<void(GameObject*)> walk = [&](GameObject* o) {
    subtree.push_back(o);
    for (Transform* c : o->transform_->children_) walk(c->gameObject_);
  };
  walk(g);
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) if (c->IsAlive()) SendDisable(c.get());
  }
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      Component* comp = c.get();
      if (comp->IsAlive() && comp->awoken_ && comp != o->transform_) Guarded(comp, "OnDestroy", [comp] { comp->OnDestroy(); });
    }
  }
  // Detach the subtree's root; its descendants go with it.
  Transform* t = g->transform_;
  // Stamped before detaching, while the walk upwards still reaches the root of the hierarchy being
  // left.
  TouchStructure(t);
  auto& sibs = t->parent_ ? t->parent_->children_ : roots_;
  sibs.erase(std::remove(sibs.begin(), sibs.end(), t), sibs.end());
  t->parent_ = nullptr;
  for (GameObject* o : subtree) {
    for (auto& c : o->components_) {
      StopRoutinesOf(c.get());
      c->MarkDead();
      MarkDeadInTypeIndexes(c.get());
    }
    if (o->tag_ != kUntagged) {
      auto& tagged = tagIndex_[o->tag_];
      tagged.erase(std::remove(tagged.begin(), tagged.end(), o), tagged.end());
    }
    o->MarkDead();
    --liveObjects_;
  }
  ++hierarchyVersion_;
  needsCompaction_ = true;
}

void World::DestroyComponentNow(Component* c) {
  if (!c->IsAlive()) return;
  TouchStructure(c->gameObject_->transform_);
  SendDisable(c);
  if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  StopRoutinesOf(c);
  c->MarkDead();
  MarkDeadInTypeIndexes(c);
  auto& comps = c->gameObject_->components_;
  for (auto it = comps.begin(); it != comps.end(); ++it) {
    if (it->get() == c) {
      // The update lists may still hold this pointer, so the component is parked here and freed by
      // CollectGarbage after they are cleaned.
      componentGraveyard_.push_back(std::move(*it));
      comps.erase(it);
      break;
    }
  }
  needsCompaction_ = true;
}

void World::CollectGarbage() {
  // Finished and stopped routines are swept on each call; the object lists below are gone through
  // only after something was destroyed.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [this](RoutineEntry& e) { ReapRoutine(e); return !e.handle; }),
                  routines_.end());
  if (!needsCompaction_) return;
  needsCompaction_ = false;
  // This and the filters below read the dead flag through the pointers, so they must run before
  // anything is freed.
  DropDeadFromTypeIndexes();
  auto dead = [](Component* c) { return !c || !c->IsAlive(); };
  for (auto* list : {&updateList_, &fixedList_, &lateList_, &pendingStart_}) {
    list->erase(std::remove_if(list->begin(), list->end(), dead), list->end());
  }
  pendingActivation_.erase(std::remove_if(pendingActivation_.begin(), pendingActivation_.end(),
                                          [](GameObject* g) { return !g->IsAlive(); }),
                           pendingActivation_.end());
  // A stable partition keeps the surviving objects in creation order.
  auto keep = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& g) { return g->IsAlive(); });
  for (auto it = keep; it != objects_.end(); ++it) objectGraveyard_.push_back(std::move(*it));
  objects_.erase(keep, objects_.end());
  // Freed last, after no list points at them any more.
  componentGraveyard_.clear();
  objectGraveyard_.clear();
}

// ---------------------------------------------------------------- templates and scenes

void World::RegisterTemplate(const std::string& name, TemplateBuilder builder) { templates_[name] = std::move(builder); }

std::vector<std::string> World::TemplateNames() const {
  std::vector<std::string> names;
  for (const auto& [n, b] : templates_) names.push_back(n);
  return names;
}

GameObject* World::Build(const std::string& templateName, Transform* parent, const Vector3* pos, const Quaternion* rot) {
  auto it = templates_.find(templateName);
  if (it == templates_.end()) {
    log_.Error("Instantiate: no template named \"" + templateName + "\"");
    return nullptr;
  }
  // Holds back Awake until the builder has run and the pose is set, so the new components wake up
  // in their final place.
  ConstructionScope scope(*this);
  GameObject* root = CreateGameObject(templateName, parent);
  it->second(*root);
  // The pose is in world space even when a parent is given.
  if (pos) root->transform()->SetPosition(*pos);
  if (rot) root->transform()->SetRotation(*rot);
  return root;
}

GameObject* World::Instantiate(const std::string& n) { return Build(n, nullptr, nullptr, nullptr); }
GameObject* World::Instantiate(const std::string& n, Vector3 p, Quaternion r) { return Build(n, nullptr, &p, &r); }
GameObject* World::Instantiate(const std::string& n, Transform* parent) { return Build(n, parent, nullptr, nullptr); }
GameObject* World::Instantiate(const std::string& n, Vector3 p, Quaternion r, Transform* parent) {
  return Build(n, parent, &p, &r);
}

void World::RegisterScene(const std::string& name, SceneBuilder builder) { scenes_[name] = std::move(builder); }

void World::LoadScene(const std::string& name) {
  if (!HasScene(name)) {
    log_.Error("LoadScene: no scene named \"" + name + "\"");
    return;
  }
  // A later call in the same frame replaces the name; the last one is loaded at the end of Step.
  pendingScene_ = name;
}

void World::UnloadSceneObjects() {
  auto roots = roots_;
  for (Transform* t : roots) {
    // A persistent root keeps its whole hierarchy.
    if (t->IsAlive() && !t->gameObject_->persistent_) DestroyNow(t->gameObject_);
  }
  CollectGarbage();
}

bool World::LoadSceneNow(const std::string& name) {
  auto it = scenes_.find(name);
  if (it == scenes_.end()) {
    log_.Error("LoadScene: no scene named \"" + name + "\"");
    return false;
  }
  // Comes after the lookup, so an unknown name leaves the current scene standing.
  UnloadSceneObjects();
  activeScene_ = name;
  // Raised before building, because CreateGameObject copies the handle into each new object.
  ++sceneHandle_;
  {
    ConstructionScope scope(*this);
    it->second(*this);
  }
  // Sent after the construction scope has closed, so listeners find the scene's objects already
  // awake.
  sceneLoaded.Invoke(name);
  return true;
}

// ---------------------------------------------------------------- finding

void World::EnsureSceneOrder() const {
  // Numbers are reused until the hierarchy changes. They run depth first, parent before children:
  // root A with child B, then root C, gives 0, 1, 2.
  if (orderedVersion_ == hierarchyVersion_) return;
  std::int64_t n = 0;
  std::function<void(Transform*)> walk = [&](Transform* t) {
    t->gameObject_->sceneOrder_ = n++;
    for (Transform* c : t->children_) walk(c);
  };
  for (Transform* r : roots_) walk(r);
  orderedVersion_ = hierarchyVersion_;
}

void World::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  std::function<void(Transform*)> walk = [&](Transform* t) {
    fn(t->gameObject_);
    for (Transform* c : t->children_) walk(c);
  };
  // Works on a copy, since the callback may create or remove roots.
  auto roots = roots_;
  for (Transform* r : roots) if (r->IsAlive()) walk(r);
}

GameObject* World::Find(const std::string& nameOrPath) const {
  if (nameOrPath.find('/') != std::string::npos) {
    // A path is matched from the roots: "/A/B" and "A/B" both mean child B of a root named A,
    // whereas a bare name is looked for at any depth.
    std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* r : roots_) {
      if (r->gameObject_->name_ != head || !r->IsAlive()) continue;
      Transform* t = slash == std::string::npos ? r : r->Find(path.substr(slash + 1));
      if (t && t->gameObject_->activeInHierarchy_) return t->gameObject_;
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  ForEachObject([&](GameObject* g) {
    // The walk does not stop early, so the first match in scene order is kept by testing found.
    if (!found && g->activeInHierarchy_ && g->name_ == nameOrPath) found = g;
  });
  return found;
}

GameObject* World::FindIncludingInactive(const std::string& name) const {
  GameObject* found = nullptr;
  ForEachObject([&](GameObject* g) {
    if (!found && g->name_ == name) found = g;
  });
  return found;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(const std::string& tag) const {
  std::vector<GameObject*> out;
  if (tag == kUntagged) {
    // Untagged objects are not in the index, so this case walks all objects.
    ForEachObject([&](GameObject* g) { if (g->activeInHierarchy_ && g->tag_ == kUntagged) out.push_back(g); });
    return out;
  }
  auto it = tagIndex_.find(tag);
  if (it == tagIndex_.end()) return out;
  for (GameObject* g : it->second) if (g->IsAlive() && g->activeInHierarchy_) out.push_back(g);
  EnsureSceneOrder();
  // The index lists objects in the order they were tagged; sorting makes the result, and so
  // FindWithTag's pick, follow the hierarchy.
  std::sort(out.begin(), out.end(), [](const GameObject* a, const GameObject* b) { return a->sceneOrder_ < b->sceneOrder_; });
  return out;
}

// ---------------------------------------------------------------- type indexes

World::TypeIndex& World::MakeTypeIndex(std::type_index type, void* (*cast)(Component*)) const {
  auto& slot = typeIndexes_[type];
  slot = std::make_unique<TypeIndex>();
  slot->cast = cast;
  // The walk is in scene order, so the new list starts out sorted.
  ForEachObject([&](GameObject* g) {
    for (auto& c : g->components_) {
      if (!c->IsAlive()) continue;
      // The cast pointer is stored beside the component, so readers need not cast again; null
      // means the component is not of this type.
      if (void* t = cast(c.get())) slot->members.emplace_back(c.get(), t);
    }
  });
  // Classes seen before may belong to the new index too.
  typeIndexesOfClass_.clear();
  return *slot;
}

const std::vector<World::TypeIndex*>& World::IndexesOf(const Component* c) const {
  // Keyed by the object's actual class, so the casts are tried once per class and the answer, even
  // an empty one, serves all later instances.
  auto [it, inserted] = typeIndexesOfClass_.try_emplace(std::type_index(typeid(*c)));
  if (inserted) {
    for (auto& [type, index] : typeIndexes_) {
      if (index->cast(const_cast<Component*>(c))) it->second.push_back(index.get());
    }
  }
  return it->second;
}

void World::GiveCastMemo(Component* c) {
  auto& memo = castMemos_[std::type_index(typeid(*c))];
  // One memo is shared by all components of a class. It is held by pointer, so its address stays
  // valid as the map grows.
  if (!memo) memo = std::make_unique<CastMemo>();
  c->castMemo_ = memo.get();
}

void World::AddToTypeIndexes(Component* c) {
  if (typeIndexes_.empty()) return;
  for (TypeIndex* index : IndexesOf(c)) {
    // New objects are mostly made last in scene order, so the list seldom needs sorting.
    if (!index->members.empty() && !index->outOfOrder) {
      const Component* last = index->members.back().first;
      // Comparing with the last member is enough while the list is sorted. A dead last member has
      // no meaningful place any more, so the list is then marked for sorting.
      const bool after = last->gameObject_ == c->gameObject_ || (last->IsAlive() && SceneBefore(last->gameObject_, c->gameObject_));
      if (!after) index->outOfOrder = true;
    }
    index->members.emplace_back(c, index->cast(c));
  }
}

void World::MarkTypeIndexesOutOfOrder(const Transform* subtree) {
  if (typeIndexes_.empty()) return;
  for (const auto& c : subtree->gameObject_->components_) {
    for (TypeIndex* index : IndexesOf(c.get())) index->outOfOrder = true;
  }
  for (const Transform* child : subtree->children_) MarkTypeIndexesOutOfOrder(child);
}

void World::MarkDeadInTypeIndexes(const Component* c) {
  if (typeIndexes_.empty()) return;
  // Members are only flagged here; DropDeadFromTypeIndexes removes them in one sweep before the
  // memory is freed.
  for (TypeIndex* index : IndexesOf(c)) index->hasDead = true;
}

void World::DropDeadFromTypeIndexes() {
  for (auto& [type, index] : typeIndexes_) {
    if (!index->hasDead) continue;
    std::erase_if(index->members, [](const auto& m) { return !m.first->IsAlive(); });
    index->hasDead = false;
  }
}

void World::SortIntoSceneOrder(TypeIndex& index) const {
  // Dead members go first, because EnsureSceneOrder numbers what the roots reach and would leave
  // theirs out of date.
  std::erase_if(index.members, [](const auto& m) { return !m.first->IsAlive(); });
  EnsureSceneOrder();
  // Within one object, components keep the order they were added in.
  std::stable_sort(index.members.begin(), index.members.end(), [](const auto& a, const auto& b) {
    const std::int64_t sa = a.first->gameObject_->sceneOrder_, sb = b.first->gameObject_->sceneOrder_;
    return sa != sb ? sa < sb : a.first->order_ < b.first->order_;
  });
  index.outOfOrder = false;
}

// Compares two places without renumbering the world. Both are raised to equal depth and then to a
// common parent: for R/X/Y against R/Z, Y climbs to X, and the order of X and Z among R's children
// decides.
bool World::SceneBefore(const GameObject* a, const GameObject* b) const {
  const Transform* ta = a->transform_;
  const Transform* tb = b->transform_;
  auto depth = [](const Transform* t) {
    int d = 0;
    for (; t->parent_; t = t->parent_) ++d;
    return d;
  };
  int da = depth(ta), db = depth(tb);
  for (; da > db; --da) ta = ta->parent_;
  if (ta == tb) return false;  // b holds a: a parent comes before its children
  for (; db > da; --db) tb = tb->parent_;
  if (ta == tb) return true;
  while (ta->parent_ != tb->parent_) {
    ta = ta->parent_;
    tb = tb->parent_;
  }
  const std::vector<Transform*>& siblings = ta->parent_ ? ta->parent_->children_ : roots_;
  // Testing the last sibling first answers the common case, a newly appended object, without
  // scanning a long list.
  if (siblings.back() == tb) return true;
  if (siblings.back() == ta) return false;
  for (const Transform* s : siblings) {
    if (s == ta) return true;
    if (s == tb) return false;
  }
  return false;
}

GameObject* World::FindWithTag(const std::string& tag) const {
  auto all = FindGameObjectsWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

// ---------------------------------------------------------------- routines

RoutineHandle World::StartRoutine(Component* owner, Routine r) {
  if (!r.valid()) return {};
  // The object must be active, but a disabled component may still start routines. On refusal r
  // keeps the coroutine and destroys it on return.
  if (!owner || !owner->IsAlive() || !owner->gameObject_->activeInHierarchy_) {
    log_.Warning("Coroutine couldn't be started because the game object '" + (owner ? owner->name() : std::string("?")) +
                 "' is inactive!");
    return {};
  }
  RoutineEntry e;
  e.id = nextRoutineId_++;
  e.owner = owner;
  e.handle = r.Release();
  // Set before the first resume, since a wait reads the clock through it.
  e.handle.promise().world = this;
  routines_.push_back(std::move(e));
  // Taken before advancing: the routine may start others, and back() would then be a different
  // entry.
  const RoutineHandle h{routines_.back().id};
  AdvanceRoutine(routines_.size() - 1);
  return h;
}

void World::ReapRoutine(RoutineEntry& e) {
  // A running coroutine must not be destroyed, so one that stops itself is marked dead and reaped
  // by AdvanceRoutine once it suspends. Destroying the outer frame also destroys the children it
  // is awaiting.
  if (e.handle && (e.dead || e.handle.done()) && !e.running) {
    e.handle.destroy();
    e.handle = {};
  }
}

void World::AdvanceRoutine(size_t index) {
  // Resume the innermost routine this entry waits on; a finished child hands
  // control back to its parent by itself.
  Routine::Handle leaf = routines_[index].handle;
  while (leaf.promise().child) leaf = leaf.promise().child;
  // Cleared before resuming, because the resumed code records its next wait here.
  leaf.promise().wait = {};
  routines_[index].running = true;
  leaf.resume();
  // The vector may have grown while the routine ran.
  RoutineEntry& e = routines_[index];
  e.running = false;
  Routine::Handle top = e.handle;
  if (top.done()) {
    // A child's exception is passed up through its parents, so what arrives here was caught by
    // none of them.
    if (top.promise().error) {
      try {
        std::rethrow_exception(top.promise().error);
      } catch (const std::exception& ex) {
        log_.Error(std::string("exception in a routine of ") + (e.owner->IsAlive() ? e.owner->name() : "?") + ": " + ex.what());
      } catch (...) {
        log_.Error("unknown exception in a routine");
      }
    }
    e.dead = true;
  }
  ReapRoutine(e);
}

// Waits that compare frame numbers end in a later frame than they began: NextFrame asked for in
// frame 5 ends in frame 6. End-of-frame and fixed-step waits have no such test, so one begun in
// Update can end in the same frame's EndOfFrame phase.
bool World::RoutineReady(const RoutineWait& w, RoutinePhase phase) const {
  using K = RoutineWait::Kind;
  switch (w.kind) {
    case K::None: return phase == RoutinePhase::Update;
    case K::NextFrame: return phase == RoutinePhase::Update && time_.frameCount > w.frame;
    case K::Seconds: return phase == RoutinePhase::Update && time_.frameCount > w.frame && time_.timeAsDouble + 1e-9 >= w.until;
    case K::Realtime:
      return phase == RoutinePhase::Update && time_.frameCount > w.frame && time_.realtimeSinceStartup + 1e-9 >= w.until;
    case K::EndOfFrame: return phase == RoutinePhase::EndOfFrame;
    case K::FixedStep: return phase == RoutinePhase::FixedStep;
    case K::Until: return phase == RoutinePhase::Update && time_.frameCount > w.frame && w.predicate && w.predicate();
    case K::Child: return false;
  }
  return false;
}

void World::RunRoutines(RoutinePhase phase) {
  // Routines started during this pass have already run to their first wait, so they are left for
  // the next pass.
  const size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = routines_[i];
    if (!e.handle || e.dead || e.handle.done()) continue;
    Routine::Handle leaf = e.handle;
    while (leaf.promise().child) leaf = leaf.promise().child;
    if (!RoutineReady(leaf.promise().wait, phase)) continue;
    AdvanceRoutine(i);
  }
}

void World::StopRoutine(RoutineHandle h) {
  if (!h) return;
  for (auto& e : routines_) {
    if (e.id == h.id && e.handle) {
      e.dead = true;
      ReapRoutine(e);
      return;
    }
  }
}

void World::StopRoutinesOf(const Component* owner) {
  for (auto& e : routines_) {
    if (e.owner == owner && e.handle) {
      // The entry is not erased, because RunRoutines may be going through the vector by index;
      // CollectGarbage removes it.
      e.dead = true;
      ReapRoutine(e);
    }
  }
}

bool World::IsRoutineRunning(RoutineHandle h) const {
  for (const auto& e : routines_) if (e.id == h.id) return e.handle && !e.dead && !e.handle.done();
  return false;
}

// ---------------------------------------------------------------- services and application

std::vector<WorldSystem*> World::SystemsSnapshot() const {
  // A system's hook may bring a new system into being (an object it creates
  // asks for its World's animation, say): that one joins from the next phase.
  return systems_;
}

void World::AddSystem(WorldSystem* s) {
  systems_.push_back(s);
  // Systems with equal order keep the order they were added in.
  std::stable_sort(systems_.begin(), systems_.end(),
                   [](const WorldSystem* a, const WorldSystem* b) { return a->systemOrder() < b->systemOrder(); });
}

void World::SetApplicationPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  ForEachObject([&](GameObject* g) {
    for (auto& c : g->components_) {
      Component* comp = c.get();
      // Sent to components that are awake, including those now disabled or inactive; the same
      // holds for Quit.
      if (comp->awoken_) Guarded(comp, "OnApplicationPause", [comp, paused] { comp->OnApplicationPause(paused); });
    }
  });
}

void World::Quit() {
  // Set once and not cleared here, so OnApplicationQuit is sent a single time, even if a handler
  // calls Quit again.
  if (quitRequested_) return;
  quitRequested_ = true;
  ForEachObject([&](GameObject* g) {
    for (auto& c : g->components_) {
      Component* comp = c.get();
      if (comp->awoken_) Guarded(comp, "OnApplicationQuit", [comp] { comp->OnApplicationQuit(); });
    }
  });
}

std::uint64_t World::StateHash() const {
  StateHasher h;
  h.Add(time_.frameCount);
  h.Add(time_.timeAsDouble);
  // The generator's state shows an extra or missing draw even when no object differs yet.
  for (int i = 0; i < 4; ++i) h.Add(random_.state()[i]);
  ForEachObject([&](GameObject* g) {
    h.Add(std::string_view(g->name_));
    h.Add(std::string_view(g->tag_));
    h.Add(g->layer_);
    h.Add(g->activeSelf_);
    const Transform* t = g->transform_;
    h.Add(t->localPosition_);
    h.Add(t->localRotation_);
    h.Add(t->localScale_);
    // Of the components, the count alone enters the hash; their fields do not, while systems add
    // their own state below.
    h.Add(static_cast<std::uint64_t>(g->components_.size()));
  });
  for (const WorldSystem* s : systems_) s->HashState(h);
  return h.value();
}

}  // namespace hw
