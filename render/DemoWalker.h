#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace hw::render {

/// A stand-in zombie for the demo scene and the benchmark: shuffles towards
/// `goal`, and on reaching it starts again from a random point on the ring of
/// `spawnRadius` around it. Every random draw is the World's.
class DemoWalker final : public Component {
 public:
  Vector3 goal;
  float speed = 1.5f;         ///< Metres a second. [Limit: >= 0]
  float spawnRadius = 18.0f;  ///< [Limit: > 0]
  float arriveDistance = 1.5f;

  void Start() override;
  void Update() override;

 private:
  void Respawn();
  float wobblePhase_ = 0.0f;
};

}  // namespace hw::render
