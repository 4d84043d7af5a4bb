#pragma once
// A World is one running client: its scenes and objects, clock, random
// generator, input, log, preference store and per-World services. There is no
// global mutable state: several Worlds can live and step in one process.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PreferenceStore.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/StateHasher.h"
#include "engine/core/WorldSystem.h"
#include "engine/input/Input.h"

#ifndef HW_VERSION
#define HW_VERSION "0.0.0"
#endif

namespace hw {

struct TimeState {
  float deltaTime = 0.0f;          ///< Scaled frame time; the fixed step inside FixedUpdate.
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = 0.02f;    ///< [Limit: > 0]
  float timeScale = 1.0f;          ///< [Limit: >= 0]
  float maximumDeltaTime = 1.0f / 3.0f;  ///< Longest scaled frame the game is told about.
  float time = 0.0f;               ///< Game seconds since start.
  float unscaledTime = 0.0f;
  double timeAsDouble = 0.0;
  double unscaledTimeAsDouble = 0.0;
  double realtimeSinceStartup = 0.0;
  double fixedTime = 0.0;
  int frameCount = 0;
  bool inFixedTimeStep = false;
};

struct WorldConfig {
  std::uint64_t seed = 1;
  std::string name = "world";  ///< For log prefixes and traces.
  /// The persistent data folder; the preference store lives in it. Empty: memory only.
  std::string dataDir;
  std::string version = HW_VERSION;
  /// Null: a SteppedClock, so real time moves only with the frames.
  std::shared_ptr<Clock> clock;
  bool echoLog = false;
};

using TemplateBuilder = std::function<void(GameObject& root)>;
using SceneBuilder = std::function<void(World& world)>;

/// Holds the per-World instance of a single-instance class (a C# `static Instance`).
template <class T>
struct InstanceSlot {
  Ref<T> value;
};

class World {
 public:
  explicit World(WorldConfig config = {});
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // ---- The frame ----
  /// Runs one frame of `deltaTime` unscaled seconds.
  void Step(float deltaTime);
  /// Steps `frames` frames of `deltaTime` each.
  void StepFrames(int frames, float deltaTime);
  /// Steps frames of `deltaTime` until at least `seconds` of game time have passed.
  void StepSeconds(float seconds, float deltaTime);

  const TimeState& time() const { return time_; }
  void SetTimeScale(float s) { time_.timeScale = s < 0.0f ? 0.0f : s; }
  void SetFixedDeltaTime(float s) { if (s > 0.0f) time_.fixedDeltaTime = s; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Input& input() { return input_; }
  PreferenceStore& prefs() { return *prefs_; }
  Clock& clock() { return *clock_; }
  const std::string& name() const { return config_.name; }
  const std::string& persistentDataPath() const { return config_.dataDir; }
  const std::string& version() const { return config_.version; }
  std::uint64_t seed() const { return config_.seed; }
  int targetFrameRate = 60;  ///< Frames a second the window paces to; -1 for as fast as possible.

  // ---- Objects ----
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr);
  /// Destroys at the end of this frame, or `delay` game seconds later. Safe to repeat.
  void Destroy(GameObject* g, float delay = 0.0f);
  void Destroy(Component* c, float delay = 0.0f);
  /// Marks a root object (or the root of `g`) to be kept across scene loads.
  void DontDestroyOnLoad(GameObject* g);
  const std::vector<Transform*>& RootTransforms() const { return roots_; }
  int objectCount() const { return liveObjects_; }

  // ---- Templates and scenes ----
  void RegisterTemplate(const std::string& name, TemplateBuilder builder);
  bool HasTemplate(const std::string& name) const { return templates_.count(name) != 0; }
  std::vector<std::string> TemplateNames() const;
  GameObject* Instantiate(const std::string& templateName);
  GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation);
  /// Under `parent`, keeping the template's local pose.
  GameObject* Instantiate(const std::string& templateName, Transform* parent);
  GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation, Transform* parent);

  void RegisterScene(const std::string& name, SceneBuilder builder);
  bool HasScene(const std::string& name) const { return scenes_.count(name) != 0; }
  /// Loads at the end of this frame: every object not kept across loads is destroyed.
  void LoadScene(const std::string& name);
  /// Loads at once. Only for callers outside any component callback (programs, tests).
  bool LoadSceneNow(const std::string& name);
  const std::string& activeSceneName() const { return activeScene_; }
  int sceneHandle() const { return sceneHandle_; }
  Event<const std::string&> sceneLoaded;

  // ---- Finding ----
  /// Active object by name, or by a root path "A/B/C".
  GameObject* Find(const std::string& nameOrPath) const;
  GameObject* FindIncludingInactive(const std::string& name) const;
  GameObject* FindWithTag(const std::string& tag) const;
  /// Active objects with `tag`, in scene order (roots in creation order, children depth first).
  std::vector<GameObject*> FindGameObjectsWithTag(const std::string& tag) const;
  template <class T> T* FindObjectOfType(bool includeInactive = false) const;
  template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  /// Calls `fn` on every live object in scene order.
  void ForEachObject(const std::function<void(GameObject*)>& fn) const;

  // ---- Per-World services and single instances ----
  /// The World's instance of T, made on first use from `T(World&)` or `T()`.
  /// A T that derives from WorldSystem takes part in the frame.
  template <class T> T& Local();
  template <class T> T* TryLocal() const;
  /// The scene-independent single instance of T: the first live one wins. Returns
  /// false when another is already there (the caller should destroy itself); true
  /// marks `self`'s object to be kept across scene loads.
  template <class T> bool ClaimSingleton(T* self);
  template <class T> T* Instance() const {
    auto* slot = TryLocal<InstanceSlot<T>>();
    return slot ? slot->value.get() : nullptr;
  }
  template <class T> void SetInstance(T* value) { Local<InstanceSlot<T>>().value = value; }

  // ---- Application ----
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  /// Sends OnApplicationQuit to every component and asks the program to stop.
  void Quit();
  bool quitRequested() const { return quitRequested_; }

  /// Hash of the time, the random state, every object's pose and flags and every system's state.
  std::uint64_t StateHash() const;

  /// Grows with every transform change; caches of world poses compare against it.
  std::uint64_t transformVersion() const { return transformVersion_; }
  std::uint64_t NextTransformStamp() { return ++transformVersion_; }
  /// Grows with every change to which objects and components exist, the hierarchy's order and the
  /// active and enabled states; the root it happened under takes the stamp (Transform::structureStamp).
  std::uint64_t structureVersion() const { return structureVersion_; }
  /// Grows with every change of an object's layer (the physics filters pairs by layer).
  std::uint64_t layerVersion() const { return layerVersion_; }
  void OnLayerChanged() { ++layerVersion_; }
  /// True while the World's destructor tears its objects down.
  bool shuttingDown() const { return destroying_; }

  // ---- Routine scheduling (used by Component) ----
  RoutineHandle StartRoutine(Component* owner, Routine r);
  void StopRoutine(RoutineHandle h);
  void StopRoutinesOf(const Component* owner);
  bool IsRoutineRunning(RoutineHandle h) const;

  // ---- Hierarchy bookkeeping (used by GameObject and Transform) ----
  void Reparent(Transform* t, Transform* newParent);
  void MoveSibling(Transform* t, int index);
  void OnComponentAttached(GameObject* g, Component* c);
  void OnActiveChanged(GameObject* g);
  void OnComponentEnabledChanged(Component* c);
  void OnTagChanged(GameObject* g, const std::string& oldTag);

  /// While a scope lives, Awake/OnEnable of new and newly active objects waits
  /// until the scope ends, so builders can set every field first.
  class ConstructionScope {
   public:
    explicit ConstructionScope(World& w) : w_(w) { ++w_.constructionDepth_; }
    ~ConstructionScope() { w_.EndConstruction(); }
    ConstructionScope(const ConstructionScope&) = delete;
    ConstructionScope& operator=(const ConstructionScope&) = delete;
   private:
    World& w_;
  };

 private:
  struct RoutineEntry {
    std::uint64_t id = 0;
    Component* owner = nullptr;
    Routine::Handle handle;
    bool dead = false;
    bool running = false;
  };
  enum class RoutinePhase { Update, EndOfFrame, FixedStep };
  struct LocalBase {
    virtual ~LocalBase() = default;
  };
  template <class T>
  struct LocalHolder : LocalBase {
    template <class... A> explicit LocalHolder(A&&... a) : value(std::forward<A>(a)...) {}
    T value;
  };
  struct DelayedDestroy {
    double at;
    Ref<Object> target;
    bool isGameObject;
  };

  void EndConstruction();
  /// Stamps the root of `t`'s hierarchy with a new structure version.
  void TouchStructure(Transform* t);
  void RefreshActive(GameObject* g, bool parentActive, std::vector<GameObject*>& changed);
  void NotifyActivated(GameObject* g);
  void NotifyDeactivated(GameObject* g);
  void AwakeAndEnable(Component* c);
  void SendDisable(Component* c);
  void RunStarts();
  void RunUpdates(std::vector<Component*>& list, void (Component::*hook)(), const char* hookName);
  void RunRoutines(RoutinePhase phase);
  bool RoutineReady(const RoutineWait& w, RoutinePhase phase) const;
  void AdvanceRoutine(size_t index);
  void ReapRoutine(RoutineEntry& e);
  void ProcessDestruction();
  void DestroyNow(GameObject* g);
  void DestroyComponentNow(Component* c);
  void CollectGarbage();
  void UnloadSceneObjects();
  void EnsureSceneOrder() const;
  void Guarded(Component* c, const char* hook, const std::function<void()>& fn);
  void AddSystem(WorldSystem* s);
  std::vector<WorldSystem*> SystemsSnapshot() const;
  GameObject* Build(const std::string& templateName, Transform* parent, const Vector3* pos, const Quaternion* rot);

  WorldConfig config_;
  std::shared_ptr<Clock> clock_;
  TimeState time_;
  double fixedAccumulator_ = 0.0;
  Random random_;
  Log log_;
  Input input_;
  std::unique_ptr<PreferenceStore> prefs_;

  /// One per component class; declared before the objects so that it outlives them.
  std::unordered_map<std::type_index, std::unique_ptr<CastMemo>> castMemos_;
  std::vector<std::unique_ptr<GameObject>> objects_;  ///< Creation order.
  std::vector<Transform*> roots_;
  std::vector<Component*> updateList_, fixedList_, lateList_, pendingStart_;
  std::unordered_map<std::string, std::vector<GameObject*>> tagIndex_;
  /// Every live component of a searched type, active or not, kept up to date as components come
  /// and go (pools and markers switch objects on and off every frame, so activation is read at
  /// each search). Made by a full walk at the type's first search; a search that walked and cast
  /// every component each time was most of a headless frame.
  struct TypeIndex {
    void* (*cast)(Component*) = nullptr;  ///< The component as the index's type, or null.
    std::vector<std::pair<Component*, void*>> members;  ///< Each second the first as the index's type.
    bool outOfOrder = false;  ///< Members may not be in scene order (sorted at the next search).
    bool hasDead = false;     ///< Some members died (dropped before their memory is freed).
  };
  template <class T> const TypeIndex& IndexOfType() const;
  TypeIndex& MakeTypeIndex(std::type_index type, void* (*cast)(Component*)) const;
  void SortIntoSceneOrder(TypeIndex& index) const;
  /// The indexes a component of `c`'s class belongs to (worked out once per class).
  const std::vector<TypeIndex*>& IndexesOf(const Component* c) const;
  void AddToTypeIndexes(Component* c);
  void GiveCastMemo(Component* c);
  void MarkTypeIndexesOutOfOrder(const Transform* subtree);
  void MarkDeadInTypeIndexes(const Component* c);
  void DropDeadFromTypeIndexes();
  /// Whether `a` comes before `b` in a depth-first walk of the hierarchy.
  bool SceneBefore(const GameObject* a, const GameObject* b) const;
  mutable std::unordered_map<std::type_index, std::unique_ptr<TypeIndex>> typeIndexes_;
  mutable std::unordered_map<std::type_index, std::vector<TypeIndex*>> typeIndexesOfClass_;
  std::vector<GameObject*> pendingActivation_;
  int constructionDepth_ = 0;
  int liveObjects_ = 0;
  std::int64_t nextSequence_ = 1;
  mutable std::uint64_t hierarchyVersion_ = 1;
  mutable std::uint64_t orderedVersion_ = 0;
  std::uint64_t transformVersion_ = 0;
  std::uint64_t structureVersion_ = 0;
  std::uint64_t layerVersion_ = 0;

  std::vector<RoutineEntry> routines_;
  std::uint64_t nextRoutineId_ = 1;

  std::vector<Ref<Object>> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroy_;
  std::vector<std::unique_ptr<GameObject>> objectGraveyard_;
  std::vector<std::unique_ptr<Component>> componentGraveyard_;
  bool needsCompaction_ = false;

  std::map<std::string, TemplateBuilder> templates_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  int sceneHandle_ = 0;

  std::unordered_map<std::type_index, LocalBase*> localIndex_;
  std::vector<std::unique_ptr<LocalBase>> locals_;  ///< Creation order; destroyed in reverse.
  std::vector<WorldSystem*> systems_;

  bool paused_ = false;
  bool quitRequested_ = false;
  bool destroying_ = false;
};

// ---- Templates ----

template <class T>
T& World::Local() {
  auto it = localIndex_.find(std::type_index(typeid(T)));
  if (it != localIndex_.end()) return static_cast<LocalHolder<T>*>(it->second)->value;
  std::unique_ptr<LocalHolder<T>> holder;
  if constexpr (std::is_constructible_v<T, World&>) holder = std::make_unique<LocalHolder<T>>(*this);
  else holder = std::make_unique<LocalHolder<T>>();
  T& ref = holder->value;
  localIndex_[std::type_index(typeid(T))] = holder.get();
  locals_.push_back(std::move(holder));
  if constexpr (std::is_base_of_v<WorldSystem, T>) AddSystem(&ref);
  return ref;
}

template <class T>
T* World::TryLocal() const {
  auto it = localIndex_.find(std::type_index(typeid(T)));
  return it == localIndex_.end() ? nullptr : &static_cast<LocalHolder<T>*>(it->second)->value;
}

template <class T>
bool World::ClaimSingleton(T* self) {
  auto& slot = Local<InstanceSlot<T>>();
  if (slot.value && slot.value.get() != self) return false;
  slot.value = self;
  if (auto* c = dynamic_cast<Component*>(self)) DontDestroyOnLoad(c->gameObject());
  return true;
}

template <class T>
const World::TypeIndex& World::IndexOfType() const {
  auto it = typeIndexes_.find(std::type_index(typeid(T)));
  TypeIndex& index = it != typeIndexes_.end()
                         ? *it->second
                         : MakeTypeIndex(std::type_index(typeid(T)),
                                         [](Component* c) -> void* { return c->As<T>(); });
  if (index.outOfOrder) SortIntoSceneOrder(index);
  return index;
}

// The first active object's first T is the front of the full search.
template <class T>
T* World::FindObjectOfType(bool includeInactive) const {
  for (const auto& [c, t] : IndexOfType<T>().members) {
    if (c->IsAlive() && (includeInactive || c->gameObject()->activeInHierarchy())) return static_cast<T*>(t);
  }
  return nullptr;
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (const auto& [c, t] : IndexOfType<T>().members) {
    if (c->IsAlive() && (includeInactive || c->gameObject()->activeInHierarchy())) out.push_back(static_cast<T*>(t));
  }
  return out;
}

}  // namespace hw
