#pragma once
// Interface icons drawn in code into small RGBA textures, so the window shows
// them without picture files: the hero's heart in its three states, the
// round touch controls.
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"

namespace hw {

/// A heart of `size` pixels filled `share` (0..1, from the bottom) with `fill`,
/// a dark outline, a highlight, and the unfilled part greyed.
std::shared_ptr<const Sprite> HeartIcon(const std::string& name, int size, Color fill, float share);
/// A white disc of `size` pixels with a soft edge and a slightly darker rim,
/// for round controls tinted by their image's colour.
std::shared_ptr<const Sprite> DiscIcon(const std::string& name, int size);

}  // namespace hw
