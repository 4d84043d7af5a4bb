/*
 * Draws the four clips independently from the world's shared generator, so the far, distant and
 * reflected sounds of one blast need not match.
 */
#include "game/heroes/abilities/RandomExplodeSound.h"

#include "engine/core/World.h"
#include "game/zombies/ZombieBody.h"

namespace hw {

void RandomExplodeSound::Awake() {
  Random& random = world().random();
  PlayRandomClip(far.get(), explosionSoundsFar, random);
  PlayRandomClip(distant.get(), explosionSoundsDistant, random);
  PlayRandomClip(reflectedFar.get(), afterExplodeSoundsFar, random);
  PlayRandomClip(reflectedDistant.get(), afterExplodeSoundsDistant, random);
}

}  // namespace hw
