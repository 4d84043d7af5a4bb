#pragma once
// The scene's control scheme: keyboard and mouse (desktop) or the on-screen
// stick and buttons (touch). Every hero component that reads input copies the
// flag once when it starts.
#include "engine/core/Component.h"

namespace hw {

class World;

class IsPCControls : public Component {
 public:
  bool isPcControls = false;  ///< Set for the build: true on the desktop scheme.

  /// The flag of the scene's instance; the touch scheme when the scene has none.
  static bool ReadFrom(World& world);
};

}  // namespace hw
