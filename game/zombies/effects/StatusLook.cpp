/*
 * Turns the state of each effect into one SetTint call with a fixed colour and a strength. Each
 * effect has its own tint slot, and strength 0 is sent when it is off, so the last strength does
 * not linger.
 */
#include "game/zombies/effects/StatusLook.h"

#include <algorithm>

#include "engine/fx/LookEffect.h"

namespace hw {

namespace {
// Above 1: burning parts glow brighter than the sun lights them.
constexpr Color kEmbers{1.7f, 0.62f, 0.14f};
constexpr float kBurnStrength = 0.7f;
constexpr float kBurnFlickerHz = 6.5f;
constexpr float kBurnFlickerDepth = 0.55f;
constexpr Color kIce{0.6f, 0.92f, 1.5f};
constexpr float kChillStrength = 0.55f;  ///< Just short of frozen.
constexpr float kFrozenStrength = 0.8f;
constexpr Color kGoop{0.45f, 1.05f, 0.18f};
constexpr float kGoopStrength = 0.6f;
}  // namespace

void ShowBurning(LookEffect* look, bool burning) {
  if (!look) return;
  look->SetTint(LookEffect::kFireTint, kEmbers, burning ? kBurnStrength : 0.0f, kBurnFlickerHz, kBurnFlickerDepth);
}

void ShowChill(LookEffect* look, float chillShare, bool frozen) {
  if (!look) return;
  // Half the chill gives 0.275. A chill past the maximum, such as 105 of 100, is held at 0.55, and
  // frozen gives 0.8 whatever the share.
  const float strength = frozen ? kFrozenStrength : kChillStrength * std::clamp(chillShare, 0.0f, 1.0f);
  look->SetTint(LookEffect::kFrostTint, kIce, strength);
}

void ShowGooped(LookEffect* look, bool gooped) {
  if (!look) return;
  look->SetTint(LookEffect::kGoopTint, kGoop, gooped ? kGoopStrength : 0.0f);
}

}  // namespace hw
