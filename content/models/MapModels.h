#pragma once
// Looks of the estate and the hills maps: the manor, the estate's walls,
// fountain, statues, topiary and greenhouse; trees, the barn, hay bales and
// the well of the hills; paths, flower beds and loose stones that lie on the
// ground; and the raised ground itself. Block looks are unit-sized (1 x 1 x 1,
// base at y = 0) and scaled to their block, as the garden's are.
#include <memory>
#include <string>

#include "content/models/ModelBuilder.h"

namespace hw {

class World;
struct MapLayout;

/// The unit look of a block or decor kind of a map file (MapBlockLooks,
/// MapDecorLooks), or null for a kind this file does not draw.
std::shared_ptr<const Mesh> MapLookMesh(World& w, const std::string& look);
/// The ground of a map with hills: a height field over the whole field in
/// grass that lightens on the tops, browns on the slopes and varies in patches,
/// with its corner at (-size/2, -size/2). It is the navigation mesh's ground and the collider too.
std::shared_ptr<const Mesh> TerrainMesh(const MapLayout& map);
/// Grass tufts and a few flowers standing on that ground, in the field's own coordinates.
std::shared_ptr<const Mesh> TerrainTuftsMesh(const MapLayout& map);

}  // namespace hw
