#include "engine/anim/AnimationSystem.h"

#include <atomic>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

namespace {
/// Unique across the process's Worlds, so a controller shared by two of them checks its index in each one's pass.
std::uint64_t NextPassId() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}
}  // namespace

void AnimationSystem::OnAfterUpdate(float deltaTime) {
  // A snapshot: events may create or destroy animators; new ones start next frame.
  const auto snapshot = animators_.Snapshot();
  const float unscaled = world_.time().unscaledDeltaTime;
  const std::uint64_t pass = NextPassId();
  for (const auto& ref : snapshot) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    const auto& controller = a->runtimeAnimatorController();
    // Held through the animator's pass: a handler that edits the controller makes a new one for later readers.
    const std::shared_ptr<const AnimatorControllerIndex> index = controller ? controller->index(pass) : nullptr;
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
