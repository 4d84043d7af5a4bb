#include "content/sounds/WorldSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"

namespace hw {

AudioSource* AddWorldSound(GameObject& g) {
  auto* source = g.AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 1.0f;
  source->rolloffMode = AudioRolloffMode::Logarithmic;
  source->minDistance = kWorldSoundNear;
  source->maxDistance = kWorldSoundFar;
  return source;
}

}  // namespace hw
