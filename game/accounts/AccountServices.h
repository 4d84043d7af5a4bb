#pragma once
// The account side of a running game: the World's backend client on a
// hedgewatch-backend address or (no address) the embedded backend, and the
// scene-independent wallet, coin multiplier, player profile (and its publishing
// to rooms), push messaging, the permission requests and the daily reminder,
// created once at start-up and kept across scenes. The seed inventory finds
// the same client by itself.
#include "backend/client/BackendClient.h"

namespace hw {

/// Configures the backend client with `options` and creates the wallet and the
/// multiplier. False (logged) when the backend cannot be used; then nothing is created.
bool StartAccountServices(World& world, backend::BackendOptions options);

}  // namespace hw
