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

}  // namespace hw
