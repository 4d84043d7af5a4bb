/*
 * Sets up a positional AudioSource routed to the Effects group; the clip and the moment to play it
 * are left to the caller.
 */
#include "content/sounds/WorldSound.h"

#include "content/sounds/GameMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace hw {

AudioSource* AddWorldSound(GameObject& g) {
  auto* source = g.AddComponent<AudioSource>();
  source->playOnAwake = false;
  source->spatialBlend = 1.0f;
  source->rolloffMode = AudioRolloffMode::Logarithmic;
  source->minDistance = kWorldSoundNear;
  source->maxDistance = kWorldSoundFar;
  // Goes through GameMixer, which builds the mixer if nothing has used it yet.
  source->outputAudioMixerGroup = GameMixer::Effects(g.world());
  return source;
}

}  // namespace hw
