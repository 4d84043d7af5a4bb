#pragma once
// A map's picture for the loading screen and the menu, drawn in code from the
// catalog's colours: sky, the map's skyline (the shed of the garden, the manor
// of the estate, the terraced hills) and its ground.
#include <memory>

#include "content/maps/MapCatalog.h"
#include "engine/ui/Sprite.h"

namespace hw {

/// `width` x `height` pixels (each at least 8; smaller sizes are raised to 8).
/// The same map and size give the same pixels.
std::shared_ptr<const Sprite> MapPicture(const MapInfo& map, int width, int height);

}  // namespace hw
