/*
 * Finds the World's listener by a fresh search on each call, skipping disabled ones.
 */
#include "engine/audio/AudioListener.h"

#include "engine/core/World.h"

namespace hw {

AudioListener* AudioListener::main(World& world) {
  for (AudioListener* l : world.FindObjectsOfType<AudioListener>()) {
    if (l->isActiveAndEnabled()) return l;
  }
  return nullptr;
}

}  // namespace hw
