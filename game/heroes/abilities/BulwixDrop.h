#pragma once
// The fall of a newly placed wall: straight down at a set speed until a ray
// meets the ground, then it stands there, upright along the ground's normal
// with the heading it was given.
#include "engine/core/Component.h"

namespace hw {

class BulwixDrop : public Component {
 public:
  float fallSpeed = 2.0f;
  float headingDegrees = 0.0f;   ///< Euler y the wall keeps once it stands.
  unsigned groundMask = 1u;      ///< The "Default" layer.
  bool landed = false;
  /// Every client drops its own copy from the same place, so the heading is
  /// taken from the rotation the wall was made with unless the spawner set it.
  bool hasHeading = false;

  void Start() override;
  void Update() override;
};

}  // namespace hw
