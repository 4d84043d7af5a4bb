#include "game/bots/BotHands.h"

#include "engine/math/Mathf.h"

namespace hw {

void BotHands::Move(Vector2 axes) {
  input_.SetVirtualAxis("Horizontal", Mathf::Clamp(axes.x, -1.0f, 1.0f));
  input_.SetVirtualAxis("Vertical", Mathf::Clamp(axes.y, -1.0f, 1.0f));
}

void BotHands::Look(Vector2 pixels) { input_.AddMouseDelta(pixels); }

void BotHands::HoldFire(bool held) {
  fireHeld_ = held;
  input_.SetMouseButton(0, held);
}

void BotHands::HoldTouch(bool down, Vector2 screenPoint) {
  if (down) input_.TouchDown(kFinger, screenPoint);
  else if (fingerDown_) input_.TouchUp(kFinger);
  fingerDown_ = down;
}

void BotHands::Commit() {
  // A tap is down for exactly one latched frame: the key comes up again at the
  // next commit, so the game sees one press and one release.
  input_.SetMouseButton(1, tapAim_);
  input_.SetKey(KeyCode::R, tapReload_);
  input_.SetKey(KeyCode::Space, tapJump_);
  if (lastTapKey_ != KeyCode::None) input_.SetKey(lastTapKey_, false);
  if (tapKey_ != KeyCode::None) input_.SetKey(tapKey_, true);
  lastTapKey_ = tapKey_;
  tapKey_ = KeyCode::None;
  tapAim_ = tapReload_ = tapJump_ = false;
}

void BotHands::ReleaseAll() {
  Move({});
  HoldFire(false);
  HoldTouch(false);
  tapAim_ = tapReload_ = tapJump_ = false;
  Commit();
}

}  // namespace hw
