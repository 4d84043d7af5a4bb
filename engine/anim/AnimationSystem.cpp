#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

void AnimationSystem::OnAfterUpdate(float deltaTime) {
  // A snapshot: events may create or destroy animators; new ones start next frame.
  const auto snapshot = animators_.Snapshot();
  const float unscaled = world_.time().unscaledDeltaTime;
  for (const auto& ref : snapshot) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    const auto& controller = a->runtimeAnimatorController();
    // Held through the animator's pass: a handler that edits the controller makes a new one for later readers.
    const std::shared_ptr<const AnimatorControllerIndex> index = controller ? controller->index() : nullptr;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaTime, index.get());
  }
  animators_.Compact();
}

void AnimationSystem::HashState(StateHasher& h) const {
  for (const auto& ref : animators_.items()) {
    if (const Animator* a = ref.get()) a->HashInto(h);
  }
}

}  // namespace hw
