#pragma once
// What a client other than the master may ask of the master's damage entries.
// The master speaks for every zombie, plant and blast of its own; any other
// client speaks only for itself: a hit it asks for is credited to one of its
// own views (its hero, or what its hero placed or threw) or to nobody.
#include "engine/core/World.h"
#include "net/client/NetworkMessageInfo.h"

namespace hw {

/// Whether the sender of `info` may name `damageDealerID` as the dealer of a
/// hit; logs "<name> refused: ..." when it may not.
bool AcceptDamageDealer(World& world, const NetworkMessageInfo& info, int damageDealerID, const char* name);

}  // namespace hw
