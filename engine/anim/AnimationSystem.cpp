#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

void AnimationSystem::OnAfterUpdate(float deltaTime) {
  // A snapshot: events may create or destroy animators; new ones start next frame.
  const auto snapshot = animators_.Snapshot();
  const float unscaled = world_.time().unscaledDeltaTime;
  indices_.clear();
  for (const auto& ref : snapshot) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    const auto& controller = a->runtimeAnimatorController();
    const AnimatorControllerIndex* index = controller ? &IndexOf(controller) : nullptr;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaTime, index);
  }
  indices_.clear();
  animators_.Compact();
}

const AnimatorControllerIndex& AnimationSystem::IndexOf(const std::shared_ptr<AnimatorController>& controller) {
  auto it = indices_.find(controller);
  if (it == indices_.end()) it = indices_.emplace(controller, AnimatorControllerIndex(*controller)).first;
  return it->second;
}

void AnimationSystem::HashState(StateHasher& h) const {
  for (const auto& ref : animators_.items()) {
    if (const Animator* a = ref.get()) a->HashInto(h);
  }
}

}  // namespace hw
