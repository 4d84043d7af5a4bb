#pragma once
// The sound of a blast's effect object: on each of its four sources a clip
// drawn from the matching list, as soon as the effect is made.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace hw {

class AudioClip;
class AudioSource;

class RandomExplodeSound : public Component {
 public:
  Ref<AudioSource> far;
  Ref<AudioSource> distant;
  Ref<AudioSource> reflectedFar;
  Ref<AudioSource> reflectedDistant;
  std::vector<const AudioClip*> explosionSoundsFar;
  std::vector<const AudioClip*> explosionSoundsDistant;
  std::vector<const AudioClip*> afterExplodeSoundsFar;
  std::vector<const AudioClip*> afterExplodeSoundsDistant;

  void Awake() override;
};

}  // namespace hw
