#pragma once
// What one hero (with everything its weapon, abilities and bite make) can deal
// in a single hit and how often it can strike one target. The hero's builder
// declares it from the hero's tunables; the master holds another client's
// damage requests against it (common/DamageRequest.h), so a client that lies
// about an amount or floods a target is refused.
#include "engine/core/Component.h"

namespace hw {

class HitAllowance : public Component {
 public:
  float largestHit = 0.0f;     ///< The largest amount a single request may carry.
  float hitsPerSecond = 0.0f;  ///< Requests one target may take from this hero, sustained.
  float bunch = 0.0f;          ///< Requests that may arrive together (a magazine's worth, bunched on the way).

  /// Adds one source of hits: its largest hit, how many requests it makes a
  /// second on one target at the most, and how many it can make at once.
  void Allow(float largest, float perSecond, float atOnce);
};

}  // namespace hw
