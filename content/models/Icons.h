#pragma once
// Interface icons drawn in code into small RGBA textures, so the window shows
// them without picture files: the hero's heart in its three states.
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"

namespace hw {

/// A heart of `size` pixels filled `share` (0..1, from the bottom) with `fill`,
/// a dark outline, a highlight, and the unfilled part greyed.
std::shared_ptr<const Sprite> HeartIcon(const std::string& name, int size, Color fill, float share);

}  // namespace hw
