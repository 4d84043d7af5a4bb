#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace hw {

/// How the window draws the object's MeshFilter: one colour, simple shading.
/// Game code changes `color` to show a state (headgear stage, frozen, dead).
class MeshRenderer final : public Component {
 public:
  Color color = Color::white();
  bool castShadows = true;
  /// Glows in its own colour, unshaded and casting no shadow: flashes, sparks, glows.
  bool unlit = false;
};

}  // namespace hw
