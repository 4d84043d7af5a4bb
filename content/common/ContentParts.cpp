#include "content/common/ContentParts.h"

#include "engine/core/World.h"
#include "engine/mesh/MeshFilter.h"
#include "engine/mesh/MeshRenderer.h"

namespace hw {

GameObject* PrimitivePart(GameObject& parent, const std::string& name, PrimitiveType shape, Vector3 localPosition,
                          Vector3 scale, Color color) {
  GameObject* g = parent.world().CreateGameObject(name, parent.transform());
  g->transform()->SetLocalPosition(localPosition);
  g->transform()->SetLocalScale(scale);
  g->AddComponent<MeshFilter>()->sharedMesh = Mesh::Primitive(shape);
  g->AddComponent<MeshRenderer>()->color = color;
  return g;
}

}  // namespace hw
