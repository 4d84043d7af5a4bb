#pragma once
// A behaviour attached to a GameObject. Game classes derive from it and override
// the lifecycle hooks they need; the World calls them in the frame order of the
// architecture notes.
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/CastMemo.h"
#include "engine/core/Message.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace hw {

class GameObject;
class Transform;
class Collider;
struct Collision;
class Log;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  Transform* transform() const;
  Log& log() const;
  const std::string& name() const;
  bool CompareTag(const std::string& tag) const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled and on an object that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;

  // ---- Lifecycle hooks ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  // ---- Contacts, raised after each physics step ----
  virtual void OnCollisionEnter(const Collision& /*c*/) {}
  virtual void OnCollisionStay(const Collision& /*c*/) {}
  virtual void OnCollisionExit(const Collision& /*c*/) {}
  virtual void OnTriggerEnter(Collider* /*other*/) {}
  virtual void OnTriggerStay(Collider* /*other*/) {}
  virtual void OnTriggerExit(Collider* /*other*/) {}

  // ---- Timed routines ----
  /// Runs `r` at once up to its first wait. Not started (warning) when the object is inactive.
  RoutineHandle StartCoroutine(Routine r);
  void StopCoroutine(RoutineHandle h);
  void StopAllCoroutines();
  bool IsCoroutineRunning(RoutineHandle h) const;
  /// Calls `fn` after `delay` game seconds, as a routine of this component.
  RoutineHandle Invoke(std::function<void()> fn, float delay);
  /// Calls `fn` after `delay`, then every `interval` game seconds.
  RoutineHandle InvokeRepeating(std::function<void()> fn, float delay, float interval);

  // ---- Named messages (animation events, SendMessage) ----
  using MessageHandler = std::function<void(const MessageArgument&)>;
  /// Receives the message `name` sent to this object; a second registration under the same name replaces the first.
  void RegisterMessage(const std::string& name, MessageHandler handler);
  void UnregisterMessage(const std::string& name);
  /// An animation event handler: the clip's function name, with no argument, the whole argument,
  /// or (as RegisterAnimationEvent<int>, <float>, <std::string>) the one parameter it takes.
  void RegisterAnimationEvent(const std::string& functionName, std::function<void()> handler);
  void RegisterAnimationEvent(const std::string& functionName, MessageHandler handler);
  template <class Arg>
  void RegisterAnimationEvent(const std::string& functionName, std::function<void(Arg)> handler);
  bool ReceivesMessage(const std::string& name) const;
  /// Runs the handler registered under `name`; false when there is none. Disabled components
  /// receive messages too, so a switched-off copy still plays its animation events.
  bool ReceiveMessage(const std::string& name, const MessageArgument& arg);

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

  /// This component as a T (what dynamic_cast gives), remembered for its class in its World.
  template <class T> T* As();

 private:
  friend class World;
  friend class GameObject;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;  ///< OnEnable sent and OnDisable not yet.
  unsigned hooks_ = 0;           ///< Which of Update, FixedUpdate, LateUpdate the class overrides.
  std::int64_t order_ = 0;       ///< Creation order, for stable update order.
  CastMemo* castMemo_ = nullptr; ///< Shared by every component of the same class in the World.
  std::vector<std::pair<std::string, MessageHandler>> messageHandlers_;
};

template <class T>
T* Component::As() {
  if (!castMemo_) return dynamic_cast<T*>(this);
  std::ptrdiff_t offset = 0;
  char* self = reinterpret_cast<char*>(this);
  if (castMemo_->Find(&typeid(T), offset)) {
    return offset == CastMemo::kNoCast ? nullptr : reinterpret_cast<T*>(self + offset);
  }
  T* cast = dynamic_cast<T*>(this);
  castMemo_->Remember(&typeid(T), cast ? reinterpret_cast<char*>(cast) - self : CastMemo::kNoCast);
  return cast;
}

template <class Arg>
void Component::RegisterAnimationEvent(const std::string& functionName, std::function<void(Arg)> handler) {
  static_assert(std::is_same_v<Arg, int> || std::is_same_v<Arg, float> || std::is_same_v<Arg, std::string> ||
                    std::is_same_v<Arg, const std::string&>,
                "an animation event takes an int, a float or a string");
  RegisterMessage(functionName, [h = std::move(handler)](const MessageArgument& a) {
    if constexpr (std::is_same_v<Arg, int>) h(a.intParameter);
    else if constexpr (std::is_same_v<Arg, float>) h(a.floatParameter);
    else h(a.stringParameter);
  });
}

}  // namespace hw
