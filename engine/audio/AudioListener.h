#pragma once
#include "engine/core/Component.h"

namespace hw {

class World;

/// Where the World hears from: distance fall-off of sources is measured to it.
class AudioListener : public Component {
 public:
  /// The first enabled listener on an active object, in scene order; null when none.
  static AudioListener* main(World& world);
};

}  // namespace hw
