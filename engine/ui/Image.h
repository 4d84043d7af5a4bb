#pragma once
// A picture, a plain colour block, or a bar that fills part of itself.
#include <memory>

#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace hw {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  std::shared_ptr<const Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  /// How much of a Filled image shows, 0..1.
  float fillAmount() const { return fillAmount_; }
  /// [Limit: 0..1] clamped; a value that is not a number reads as 0.
  void SetFillAmount(float amount);
  /// The sprite's name, or empty without one.
  std::string spriteName() const;
  /// Sizes the rectangle to the sprite's pixels.
  void SetNativeSize();

 private:
  float fillAmount_ = 1.0f;
};

}  // namespace hw
