#pragma once
// The on-screen side of a charged ability: its button, the charge counter and
// the radial cooldown fill, kept as the charges change. The ability that owns
// it decides what a press does.
#include <functional>

#include "engine/core/Object.h"
#include "game/heroes/abilities/AbilityRules.h"

namespace hw {

/// The master runs its copy of another hero's charges this far ahead of its
/// own clock, so a charge the owner has just regained is not refused for the
/// request's travel time.
inline constexpr float kRequestTravelGrace = 0.3f;

class Button;
class Image;
class Text;

class AbilityButton {
 public:
  Ref<Button> button;
  Ref<Text> countText;      ///< Shown only when more than one charge can be held.
  Ref<Image> cooldownImage; ///< Radial fill shown while no charge is left.
  AbilityCharges charges;

  /// Full charges, the counter shown, the fill hidden, the button usable, and
  /// `onPress` bound to the button.
  void Start(std::function<void()> onPress);
  /// The same for the given interface parts and charges.
  void Start(Ref<Button> pressed, Ref<Text> counter, Ref<Image> fill, int maxCharges, float cooldown,
             std::function<void()> onPress);
  /// One frame of the charge timer with the display kept up; true when a charge came back.
  bool Tick(float dt);
  /// Takes a charge and shows the count; false when none was left.
  bool Spend();
  /// Sets the charges as the master counts them, and shows them.
  void SetCount(int count);
  void ShowCount();
  /// For a copy that does not update (the master's copy of another player's
  /// hero): runs the charges from the last call up to game time `now`.
  void RunChargesUpTo(double now);

 private:
  void ShowCooldown(bool shown);
  void SetUsable(bool usable);
  double chargesClockAt_ = -1.0;
};

}  // namespace hw
