#pragma once
// How a bot works a charge weapon (hold to charge, release to fire) with the
// fire button, by what a player sees: the charge glow at the muzzle swells
// while the button is held and stops swelling when the charge is full, and the
// ammo counter on the hero's interface says when the magazine is empty. It
// presses on a target, holds while the glow still grows, and lets go when the
// charge is full or the target is about to be lost; an empty magazine is
// reloaded with R, since letting go of an empty charge weapon does nothing.
#include "engine/core/GameObject.h"

namespace hw {

class BotHands;

class BotChargeShot {
 public:
  explicit BotChargeShot(BotHands& hands) : hands_(hands) {}

  /// A new hero: its charge glow and ammo counter are looked up again.
  void MeetHero(GameObject& hero);
  /// True for a hero whose weapon charges (it has a charge glow).
  bool charges() const { return static_cast<bool>(glow_); }

  /// One frame with a target in sight. `onTarget`: the crosshair is on it;
  /// `losing`: it is about to be lost (it has come close enough to strike).
  /// True while the button is held or was let go this frame (a shot spent).
  bool AtTarget(bool onTarget, bool losing, double now);
  /// One frame without a target: a held charge goes off at where it was last seen.
  void NoTarget(double now);

 private:
  void Press();
  void Release();
  /// The charge has stopped growing (or never started: no glow shows).
  bool Full() const;
  /// The number on the ammo counter; -1 while it cannot be read.
  int Ammo() const;
  void ReloadWhenEmpty(double now);

  BotHands& hands_;
  Ref<GameObject> glow_;
  Ref<GameObject> ammoText_;
  bool held_ = false;
  int heldFrames_ = 0;
  float glowScale_ = 0.0f;      ///< The glow's size at the last look.
  bool glowGrew_ = false;       ///< It was bigger at the last look than at the one before.
  bool releasedLastFrame_ = false;
  double lastReloadTapAt_ = -1e9;
};

}  // namespace hw
