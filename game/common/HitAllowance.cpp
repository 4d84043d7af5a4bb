/*
 * Sums up a hero's hit sources: 40 damage at 2 a second and 25 at 5 give a largest hit of 40 at 7
 * a second.
 */
#include "game/common/HitAllowance.h"

#include <algorithm>
#include <cmath>

namespace hw {

void HitAllowance::Allow(float largest, float perSecond, float atOnce) {
  if (std::isfinite(largest)) largestHit = std::max(largestHit, largest);
  if (std::isfinite(perSecond) && perSecond > 0.0f) hitsPerSecond += perSecond;
  if (std::isfinite(atOnce) && atOnce > 0.0f) bunch += atOnce;
}

}  // namespace hw
