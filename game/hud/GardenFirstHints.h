#pragma once
// The first-match hints of the garden-defence maps, in the order a new player
// meets them: walk onto a garden point, hold PLANT there, then defend the
// garden (done with the player's first kill); and what the garden's bar, the
// countdown, the heart and the magazine's count show, each once in sight.
// Only the local player's own hero counts.
#include "game/garden/PlantAGarden.h"
#include "game/hud/FirstMatchHints.h"

namespace hw {

class GardenFirstHints : public FirstMatchHints {
 public:
  /// Keys of the hints, in their order.
  static constexpr const char* kWalkToGarden = "WalkToGarden";
  static constexpr const char* kHoldPlant = "HoldPlant";
  static constexpr const char* kDefend = "Defend";
  static constexpr const char* kGardenBar = "GardenBar";
  static constexpr const char* kCountdown = "Countdown";
  static constexpr const char* kHeart = "Heart";
  static constexpr const char* kAmmo = "Ammo";
  /// Seconds a hint about a figure stays in sight.
  static constexpr float kReadSeconds = 6.0f;

  void Awake() override;
  void OnDestroy() override;

 private:
  PlantAGarden* OwnPlanter() const;
  bool GardenPlanted() const;

  // The own hero's planter, looked up once a frame: every hint asks for it.
  mutable Ref<PlantAGarden> planter_;
  mutable int planterFrame_ = -1;
  int killListener_ = -1;
  bool hasKilled_ = false;
};

}  // namespace hw
