#pragma once
// What a client other than the master may ask of the master's damage entries.
// The master speaks for every zombie, plant and blast of its own; any other
// client speaks only for itself: a hit it asks for is credited to one of its
// own views (its hero, or what its hero placed or threw) or to nobody, it
// carries no more than that hero can deal in one hit, and it comes no faster
// on one target than that hero's weapon, bite and abilities together can strike
// (common/HitAllowance.h; bunched requests are allowed up to a magazine's worth).
#include "engine/core/World.h"
#include "net/client/NetworkMessageInfo.h"

namespace hw {

class NetworkView;

/// Whether the sender of `info` may name `damageDealerID` as the dealer of a
/// hit; logs "<name> refused: ..." when it may not.
bool AcceptDamageDealer(World& world, const NetworkMessageInfo& info, int damageDealerID, const char* name);

/// AcceptDamageDealer, then whether the hit's `amount` is one the dealer's
/// hero can deal and `target` may take another hit from the sender now.
/// Hits of this client and of the master always pass; so does any hit while
/// no hero in the match declares what it can deal.
bool AcceptDamageRequest(World& world, const NetworkMessageInfo& info, int damageDealerID, float amount,
                         const NetworkView& target, const char* name);

}  // namespace hw
