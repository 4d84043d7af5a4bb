/*
 * Passes zero and larger finite amounts; refuses negatives, infinities and NaN.
 */
#include "game/zombies/effects/DebuffState.h"

#include <cmath>

namespace hw {

bool IsUsableEffectAmount(float value) { return std::isfinite(value) && value >= 0.0f; }

}  // namespace hw
