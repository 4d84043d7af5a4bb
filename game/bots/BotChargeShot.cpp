#include "game/bots/BotChargeShot.h"

#include <cstdlib>

#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "game/bots/BotHands.h"
#include "game/bots/FindUnder.h"

namespace hw {

namespace {

/// A tap of R comes up again a frame later; a second tap this soon would merge with it.
constexpr double kReloadTapInterval = 0.5;
/// Looks of a held button before a glow that does not grow counts as full.
constexpr int kFramesToSeeGrowth = 2;

}  // namespace

void BotChargeShot::MeetHero(GameObject& hero) {
  glow_ = FindUnder(hero, "ChargeGlow");
  ammoText_ = FindUnder(hero, "AmmoText");
  held_ = false;
  heldFrames_ = 0;
  releasedLastFrame_ = false;
  lastReloadTapAt_ = -1e9;
}

int BotChargeShot::Ammo() const {
  const auto* label = ammoText_ ? ammoText_->GetComponent<Text>() : nullptr;
  if (!label || label->text.empty()) return -1;
  char* end = nullptr;
  const long n = std::strtol(label->text.c_str(), &end, 10);
  return end == label->text.c_str() ? -1 : static_cast<int>(n);
}

bool BotChargeShot::Full() const {
  if (heldFrames_ < kFramesToSeeGrowth) return false;
  return !glow_ || !glow_->activeInHierarchy() || !glowGrew_;
}

void BotChargeShot::Press() {
  hands_.HoldFire(true);
  held_ = true;
  heldFrames_ = 0;
  glowScale_ = 0.0f;
  glowGrew_ = true;
}

void BotChargeShot::Release() {
  hands_.HoldFire(false);
  held_ = false;
  releasedLastFrame_ = true;
}

void BotChargeShot::ReloadWhenEmpty(double now) {
  if (Ammo() != 0 || now - lastReloadTapAt_ < kReloadTapInterval) return;
  hands_.TapReload();
  lastReloadTapAt_ = now;
}

bool BotChargeShot::AtTarget(bool onTarget, bool losing, double now) {
  const bool justReleased = releasedLastFrame_;
  releasedLastFrame_ = false;
  if (held_) {
    ++heldFrames_;
    const float scale = glow_ ? glow_->transform()->localScale().x : 0.0f;
    glowGrew_ = scale > glowScale_;
    glowScale_ = scale;
    if (onTarget && (Full() || losing)) {
      Release();
      return true;
    }
    hands_.HoldFire(true);
    return true;
  }
  hands_.HoldFire(false);
  ReloadWhenEmpty(now);
  // The button has to be up for a frame between two shots, or the game sees no new press.
  if (onTarget && !justReleased && Ammo() != 0) Press();
  return held_;
}

void BotChargeShot::NoTarget(double now) {
  releasedLastFrame_ = false;
  if (held_) Release();
  else hands_.HoldFire(false);
  ReloadWhenEmpty(now);
}

}  // namespace hw
