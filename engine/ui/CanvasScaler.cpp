/*
 * Turns the screen's size or dpi into a canvas scale, according to uiScaleMode. Settings that
 * would divide by zero are replaced or answered with 1.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Screen.h"
#include "engine/core/World.h"

namespace hw {

float CanvasScaler::ComputeScaleFactor() const {
  const Screen& screen = world().Local<Screen>();
  switch (uiScaleMode) {
    case ScaleMode::ConstantPixelSize:
      return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    case ScaleMode::ConstantPhysicalSize:
      return screen.dpi > 0.0f && defaultSpriteDPI > 0.0f ? screen.dpi / defaultSpriteDPI : 1.0f;
    case ScaleMode::ScaleWithScreenSize:
      break;
  }
  // A reference side below 1 is raised to 1, which keeps both ratios finite.
  const float refW = std::max(referenceResolution.x, 1.0f), refH = std::max(referenceResolution.y, 1.0f);
  const float wRatio = static_cast<float>(screen.width) / refW, hRatio = static_cast<float>(screen.height) / refH;
  switch (screenMatchMode) {
    // On a 3840x1080 screen with a 1920x1080 reference the ratios are 2 and 1: Expand gives 1,
    // Shrink gives 2.
    case ScreenMatchMode::Expand: return std::min(wRatio, hRatio);
    case ScreenMatchMode::Shrink: return std::max(wRatio, hRatio);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  // Blended in log space, so that matching halfway between a wide and a tall screen is symmetric.
  const float logWeighted = Mathf::Lerp(std::log2(wRatio), std::log2(hRatio), Mathf::Clamp01(matchWidthOrHeight));
  // Ratios 2 and 0.5 matched at 0.5 have logs 1 and -1, which average to 0 and give scale 1; a
  // plain average would give 1.25.
  return std::pow(2.0f, logWeighted);
}

}  // namespace hw
