#pragma once
// Tints the crosshair red while an enemy, not a wall, is the first thing under
// its centre.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace hw {

class Camera;
class Image;

class EnemyCrosshairController : public Component {
 public:
  Ref<Camera> playerCamera;
  std::vector<Ref<Image>> crosshairsColorImages;
  unsigned enemyLayer = 0u;
  unsigned obstacleLayer = 0u;
  float rayDistance = 1000.0f;  ///< [Limit: > 0]
  Color32 redColor{255, 45, 83, 255};
  Color32 whiteColor{255, 255, 255, 255};

  void Update() override;

  /// The first thing under the centre is an enemy.
  bool onEnemy() const { return onEnemy_; }

 private:
  bool onEnemy_ = false;
};

}  // namespace hw
