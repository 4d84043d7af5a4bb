#pragma once
// The coin summary on the win panel: 0.7 s after the panel shows, the match's
// total appears (the coins with the event multiplier, halves to even: the
// amount the wallet is credited with), and 5 s later the game goes back to
// the menu scene.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace hw {

class OfflineCoinsInGameplay;
class Text;

class CoinsInLeaveHedgewatchEnd : public Component {
 public:
  static constexpr float kRevealSeconds = 0.7f;
  static constexpr float kMenuSeconds = 5.0f;
  static constexpr const char* kMenuScene = "MenuScene";

  Ref<GameObject> totalCoinsObj;   ///< The summary line, hidden until the count.
  Ref<Text> tmproTotalCoins;
  Ref<OfflineCoinsInGameplay> offlineCoinsInGameplay;  ///< Found when the summary starts.

  Routine PodschetMonet();

  void Start() override;
};

}  // namespace hw
