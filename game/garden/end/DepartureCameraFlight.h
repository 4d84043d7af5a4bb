#pragma once
// The departure shot: once the animator's bool "End" is set, the camera it
// sits on climbs away from the evacuation zone in a slow half circle, always
// looking back at the zone.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Vector3.h"

namespace hw {

class Animator;

class DepartureCameraFlight : public Component {
 public:
  Ref<Animator> animator;          ///< Bool "End" starts the flight.
  Vector3 focus;                   ///< The point looked at: the zone's centre.
  float startRadius = 9.0f;
  float endRadius = 16.0f;
  float startHeight = 3.0f;
  float endHeight = 14.0f;
  float duration = 7.0f;           ///< [Limit: > 0]
  float sweepDegrees = 180.0f;

  void LateUpdate() override;

  /// Where the camera is `elapsed` seconds into the flight.
  Vector3 PositionAt(float elapsed) const;

 private:
  float elapsed_ = 0.0f;
};

}  // namespace hw
