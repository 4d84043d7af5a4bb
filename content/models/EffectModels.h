#pragma once
// Meshes of the short-lived effects, glowing in their own colours (unlit):
// the muzzle flash and the fireball of a blast. White-hot cores with softer,
// see-through shells, shaped so they read as a burst from any side.
#include <memory>

#include "content/models/ModelBuilder.h"

namespace hw {

/// A star of flame about 0.5 m across bursting forward (+z) from the origin,
/// pale yellow so the renderer's colour gives it the weapon's hue.
std::shared_ptr<const Mesh> MuzzleFlashMesh(World& w);
/// A fireball 1 m across centred on the origin: a bright core in a ragged orange shell.
std::shared_ptr<const Mesh> FireballMesh(World& w);

}  // namespace hw
