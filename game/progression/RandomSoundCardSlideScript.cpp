/*
 * Plays one random clip from the list when the component starts; an empty list or no audio source
 * means silence.
 */
#include "game/progression/RandomSoundCardSlideScript.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"

namespace hw {

void RandomSoundCardSlideScript::Start() {
  if (slideSounds.empty() || !audioSource) return;
  const int pick = world().random().Index(static_cast<int>(slideSounds.size()));
  audioSource->PlayOneShot(slideSounds[static_cast<size_t>(pick)]);
}

}  // namespace hw
