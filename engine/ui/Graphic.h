#pragma once
// Anything the interface draws: a colour and whether pointers stop on it.
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace hw {

class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color = Color::white();
  /// Pointers stop on it (and its handlers or its parents' get the events), transparent or not.
  bool raycastTarget = true;

  /// Its rectangle; one is added when the graphic wakes without it.
  RectTransform* rectTransform() const;
  Canvas* canvas() const;
  /// Its colour's alpha times every canvas group above it.
  float inheritedAlpha() const;

  void Awake() override;
};

}  // namespace hw
