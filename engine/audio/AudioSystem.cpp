/*
 * Walks the registered sources to advance and hash them, passing over references that yield null,
 * and compacts the registry only once the advancing loop is done with it.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace hw {

void AudioSystem::OnFrameStart(float deltaTime) {
  const int frame = world_.time().frameCount;
  for (const auto& ref : sources_.items()) {
    AudioSource* s = ref.get();
    if (s && s->startedFrame() != frame) s->Advance(deltaTime);
  }
  sources_.Compact();
}

void AudioSystem::HashState(StateHasher& h) const {
  for (const auto& ref : sources_.items()) {
    if (const AudioSource* s = ref.get()) s->HashInto(h);
  }
}

}  // namespace hw
