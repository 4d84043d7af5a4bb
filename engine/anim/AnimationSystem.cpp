#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace hw {

void AnimationSystem::Register(Animator* a) {
  const auto at = std::lower_bound(animators_.begin(), animators_.end(), a->GetInstanceID(),
                                   [](const Ref<Animator>& r, std::int64_t id) { return r && r->GetInstanceID() < id; });
  if (at != animators_.end() && at->get() == a) return;
  animators_.insert(at, Ref<Animator>(a));
}

void AnimationSystem::Unregister(Animator* a) {
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(),
                                  [a](const Ref<Animator>& r) { return !r || r.get() == a; }),
                   animators_.end());
}

int AnimationSystem::animatorCount() const {
  return static_cast<int>(std::count_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return r; }));
}

void AnimationSystem::OnAfterUpdate(float deltaTime) {
  // A snapshot: events may create or destroy animators; new ones start next frame.
  const std::vector<Ref<Animator>> snapshot = animators_;
  const float unscaled = world_.time().unscaledDeltaTime;
  for (const auto& ref : snapshot) {
    Animator* a = ref.get();
    if (!a || !a->isActiveAndEnabled()) continue;
    a->Advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? unscaled : deltaTime);
  }
  animators_.erase(std::remove_if(animators_.begin(), animators_.end(), [](const Ref<Animator>& r) { return !r; }),
                   animators_.end());
}

void AnimationSystem::HashState(StateHasher& h) const {
  for (const auto& ref : animators_) {
    if (const Animator* a = ref.get()) a->HashInto(h);
  }
}

}  // namespace hw
