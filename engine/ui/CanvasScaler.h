#pragma once
// Sets its Canvas's scale factor from the screen: constant pixels, or scaled to
// a reference resolution matched by width, height or a blend of the two.
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"

namespace hw {

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vector2 referenceResolution{1920.0f, 1080.0f};  ///< [Limit: > 0 each]
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0.0f;  ///< 0: match width, 1: match height. [Limit: 0..1]
  float scaleFactor = 1.0f;         ///< For ConstantPixelSize. [Limit: > 0]
  float defaultSpriteDPI = 96.0f;   ///< For ConstantPhysicalSize: the dpi the layout was made for.

  /// The scale for the World's current screen.
  float ComputeScaleFactor() const;
};

}  // namespace hw
