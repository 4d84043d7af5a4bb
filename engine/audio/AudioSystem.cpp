#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace hw {

void AudioSystem::Register(AudioSource* s) {
  const auto at = std::lower_bound(sources_.begin(), sources_.end(), s->GetInstanceID(),
                                   [](const Ref<AudioSource>& r, std::int64_t id) { return r && r->GetInstanceID() < id; });
  if (at != sources_.end() && at->get() == s) return;
  sources_.insert(at, Ref<AudioSource>(s));
}

void AudioSystem::Unregister(AudioSource* s) {
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(),
                                [s](const Ref<AudioSource>& r) { return !r || r.get() == s; }),
                 sources_.end());
}

int AudioSystem::sourceCount() const {
  return static_cast<int>(std::count_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return r; }));
}

void AudioSystem::OnFrameStart(float deltaTime) {
  const int frame = world_.time().frameCount;
  for (const auto& ref : sources_) {
    AudioSource* s = ref.get();
    if (s && s->startedFrame() != frame) s->Advance(deltaTime);
  }
  sources_.erase(std::remove_if(sources_.begin(), sources_.end(), [](const Ref<AudioSource>& r) { return !r; }),
                 sources_.end());
}

void AudioSystem::HashState(StateHasher& h) const {
  for (const auto& ref : sources_) {
    if (const AudioSource* s = ref.get()) s->HashInto(h);
  }
}

}  // namespace hw
