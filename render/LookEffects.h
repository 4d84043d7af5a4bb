#pragma once
// Applies the objects' LookEffects to a frame's draw list: tints, fades,
// pulses and falls worked out from game time, on every drawn part under each
// effect's object. Parts that turn see-through move to blended batches of
// their own; hidden ones are left out. A frame without effects pays one
// look at an empty list.
#include <vector>

#include "render/DrawList.h"

namespace hw {
class LookEffect;
}

namespace hw::render {

void ApplyLookEffects(DrawList& list, const std::vector<const LookEffect*>& effects, double now);

}  // namespace hw::render
