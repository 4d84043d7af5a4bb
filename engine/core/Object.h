#pragma once
// Base of everything that lives in a World, and the reference type that reads
// as gone once its object has been destroyed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace hw {

class World;

/// Shared by an object and every reference to it; cleared when the object is destroyed.
struct Liveness {
  bool alive = true;
};

class Object {
 public:
  explicit Object(World* world);
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  World& world() const { return *world_; }
  std::int64_t GetInstanceID() const { return instanceId_; }
  const std::shared_ptr<Liveness>& liveness() const { return life_; }
  bool IsAlive() const { return !dead_; }
  /// True once Destroy was asked for, even while the object still lives to the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

 protected:
  World* world_;

 private:
  friend class World;
  void MarkDead() {
    dead_ = true;
    life_->alive = false;
  }
  std::shared_ptr<Liveness> life_ = std::make_shared<Liveness>();
  std::int64_t instanceId_;
  bool destroyRequested_ = false;
  bool dead_ = false;  ///< Mirrors !life_->alive without the pointer chase, for hot loops.
};

/// A reference to an Object that turns null when the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : ptr_(p), life_(p ? p->liveness() : nullptr) {}
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) : ptr_(o.get()), life_(o.get() ? o.get()->liveness() : nullptr) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return Checked(); }
  T& operator*() const { return *Checked(); }
  explicit operator bool() const { return get() != nullptr; }
  operator T*() const { return get(); }
  void reset() { ptr_ = nullptr; life_.reset(); }

  template <class U>
  bool operator==(const Ref<U>& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  T* Checked() const {
    T* p = get();
    if (!p) {
      std::fprintf(stderr, "hw: dereferenced a destroyed or empty object reference\n");
      std::abort();
    }
    return p;
  }
  T* ptr_ = nullptr;
  std::shared_ptr<Liveness> life_;
};

}  // namespace hw
