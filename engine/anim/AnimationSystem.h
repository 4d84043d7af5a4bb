#pragma once
// Advances every enabled Animator of a World once a frame, after Update and the
// timed routines and before LateUpdate, in the order the animators were created.
#include <map>
#include <memory>

#include "engine/anim/AnimatorControllerIndex.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/WorldSystem.h"

namespace hw {

class Animator;
class AnimatorController;
class World;

class AnimationSystem final : public WorldSystem {
 public:
  /// After navigation (order 100, it moves the agents whose speed animators read) in the after-update phase.
  static constexpr int kOrder = 200;

  explicit AnimationSystem(World& world) : world_(world) {}

  void Register(Animator* a) { animators_.Add(a); }
  void Unregister(Animator* a) { animators_.Remove(a); }
  int animatorCount() const { return animators_.count(); }

  void OnAfterUpdate(float deltaTime) override;
  void HashState(StateHasher& h) const override;
  int systemOrder() const override { return kOrder; }

 private:
  World& world_;
  ComponentRegistry<Animator> animators_;
};

}  // namespace hw
