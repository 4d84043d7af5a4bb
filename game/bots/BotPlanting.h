#pragma once
// A bot's planting between waves, through the same interface a player uses:
// while the director counts down to the next wave and the hero has seeds, the
// bot walks to the nearest free pot, taps the marker button that appears over
// it, taps the button of a plant kind it has seeds for and then confirm. It
// reads only what a player sees (pots, the marker, the panel's buttons and
// labels) and touches the game only through the bot's hands.
#include <string>

#include "engine/core/Object.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace hw {

class BotHands;
class Button;
class GameObject;
class World;

class BotPlanting {
 public:
  explicit BotPlanting(World& world) : world_(world) {}

  /// Seconds a bot keeps trying one pot before it gives that planting up until the next countdown.
  float giveUpAfter = 12.0f;
  /// The bot stops walking this near a pot (the marker shows within 2 m).
  float stopDistance = 1.2f;

  /// One frame. True while planting has the bot: `walkTo` is where to walk
  /// (the hero's own spot once it stands at the pot) and the hands may tap.
  bool Step(const GameObject& hero, BotHands& hands, double now, Vector3& walkTo);
  int plantingsTried() const { return tried_; }

 private:
  bool BetweenWaves() const;
  bool HasSeeds() const;
  GameObject* NearestFreePot(Vector3 from) const;
  /// Presses or releases the finger on `button`; a press one frame and the release the next is a tap.
  void Tap(BotHands& hands, const Button& button);
  Button* KindWithSeeds() const;

  World& world_;
  Ref<GameObject> pot_;
  double startedAt_ = 0.0;
  bool pressed_ = false;
  int panelStage_ = 0;  ///< 0, 1: the kind's press and release; 2, 3: confirm's.
  bool doneThisCountdown_ = false;
  int tried_ = 0;
};

}  // namespace hw
