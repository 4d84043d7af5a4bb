#pragma once
// Turns name plates, overhead bars and the like towards a camera after the
// animation of every frame.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace hw {

class Camera;

class PlayerBillboardController : public Component {
 public:
  enum class BillboardType { FullBillboard = 0, VerticalBillboard = 1, LookAtCamera = 2 };

  std::vector<Ref<Transform>> billboardObjects;
  BillboardType billboardType = BillboardType::FullBillboard;
  bool useMainCamera = true;   ///< An empty camera is filled with the player's view camera at start.
  Ref<Camera> targetCamera;
  bool invertDirection = false;

  void Start() override;
  void LateUpdate() override;

 private:
  void Face(Transform& object, const Transform& eye) const;
};

}  // namespace hw
