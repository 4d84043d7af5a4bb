#pragma once
// On each dealt card: plays one of its slide sounds, chosen with the World's
// generator, when the card appears.
#include <vector>

#include "engine/core/Component.h"

namespace hw {

class AudioClip;
class AudioSource;

class RandomSoundCardSlideScript : public Component {
 public:
  std::vector<const AudioClip*> slideSounds;
  Ref<AudioSource> audioSource;

  void Start() override;
};

}  // namespace hw
