#pragma once
// A behaviour attached to a GameObject. Game classes derive from it and override
// the lifecycle hooks they need; the World calls them in the frame order of the
// architecture notes.
#include <functional>
#include <string>
#include <vector>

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

  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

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
};

}  // namespace hw
