#pragma once
// The garden map's own looks: grass that is not one flat colour, hedges,
// rocks, the fence and the shed, the planted garden bed with its scarecrow,
// the tombstone a lost garden leaves, soil plots at the garden points, and the
// terracotta pot potted plants stand in.
#include <memory>

#include "content/models/ModelBuilder.h"

namespace hw {

class World;

/// A 10 x 10 square facing +y (the plane primitive's size) of grass in patches of
/// lighter and darker green (brightness only, so the tint keeps its hue), with tufts.
std::shared_ptr<const Mesh> GrassMesh(World& w);
/// Unit-sized looks for boxes of the level, scaled to the block (1 x 1 x 1, base at y = 0).
std::shared_ptr<const Mesh> HedgeMesh(World& w);
std::shared_ptr<const Mesh> RockMesh(World& w);
std::shared_ptr<const Mesh> FenceMesh(World& w);
std::shared_ptr<const Mesh> ShedMesh(World& w);
/// The planted bed, 3 x 0.3 x 3 with its base at y = 0: soil rows of cabbages, carrots and sprouts.
std::shared_ptr<const Mesh> GardenBedMesh(World& w);
/// A scarecrow 2.4 m high standing at y = 0.
std::shared_ptr<const Mesh> ScarecrowMesh(World& w);
/// A tombstone 1.3 m high standing at y = 0.
std::shared_ptr<const Mesh> TombstoneMesh(World& w);
/// A round patch of tilled soil of diameter 1 at y = 0 (scaled to the point).
std::shared_ptr<const Mesh> SoilPlotMesh(World& w);
/// A terracotta pot 0.6 m across and 0.5 m high standing at y = 0, soil on top.
std::shared_ptr<const Mesh> PotMesh(World& w);

}  // namespace hw
