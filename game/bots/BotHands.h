#pragma once
// Everything a bot does to the game goes through here: the keys, the mouse
// and one finger of a person at the desktop controls, written to the World's
// raw input before the frame latches it. Nothing else of the bot writes to
// the game, so a bot can do no more than a player could.
#include "engine/input/Input.h"
#include "engine/math/Vector2.h"

namespace hw {

class World;

class BotHands {
 public:
  explicit BotHands(Input& input) : input_(input) {}

  /// The movement axes, as a stick would give them (each -1..1).
  void Move(Vector2 axes);
  /// Mouse motion for this frame, in pixels.
  void Look(Vector2 pixels);
  /// The left button, held for as long as `held` is passed.
  void HoldFire(bool held);
  /// One press of the right button (the aim toggle) this frame.
  void TapAim() { tapAim_ = true; }
  /// One press of R this frame.
  void TapReload() { tapReload_ = true; }
  /// One press of Space this frame.
  void TapJump() { tapJump_ = true; }
  /// One press of `key` this frame (an ability's desktop key).
  void TapKey(KeyCode key) { tapKey_ = key; }
  /// A finger held at `screenPoint` (moved there if already down), or lifted.
  void HoldTouch(bool down, Vector2 screenPoint = {});
  /// Where the locked cursor rests: the middle of the screen.
  void RestCursor(Vector2 screenCentre) { input_.SetMousePosition(screenCentre); }

  /// Writes this frame's taps; last frame's taps come up again first.
  void Commit();
  /// Lets go of everything, e.g. while there is no hero to play.
  void ReleaseAll();

  bool fingerDown() const { return fingerDown_; }
  bool fireHeld() const { return fireHeld_; }

  static constexpr int kFinger = 0;

 private:
  Input& input_;
  bool tapAim_ = false, tapReload_ = false, tapJump_ = false;
  KeyCode tapKey_ = KeyCode::None, lastTapKey_ = KeyCode::None;
  bool fingerDown_ = false;
  bool fireHeld_ = false;
};

}  // namespace hw
