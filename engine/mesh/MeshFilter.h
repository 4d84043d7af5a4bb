#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/mesh/Mesh.h"

namespace hw {

/// The mesh an object shows. On an object marked static it is also part of the
/// level geometry the navigation mesh is built from.
class MeshFilter final : public Component {
 public:
  std::shared_ptr<const Mesh> sharedMesh;
};

}  // namespace hw
