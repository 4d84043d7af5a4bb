#pragma once
// Building blocks the templates share: the games' stand-in looks are made of
// coloured primitives hung below a root.
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/mesh/Mesh.h"

namespace hw {

class GameObject;

/// A child of `parent` at `localPosition` showing `shape` at `scale` in `color`.
GameObject* PrimitivePart(GameObject& parent, const std::string& name, PrimitiveType shape, Vector3 localPosition,
                          Vector3 scale, Color color);

class ParticleSystem;
/// A one-off burst of `count` particles of `color` on `g`, lasting `seconds` (blasts, debris).
ParticleSystem* ParticleBurst(GameObject& g, Color color, float seconds, int count, float speed, float size);

}  // namespace hw
