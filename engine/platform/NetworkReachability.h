#pragma once
// Whether the device has a route to a network, for one World
// (world.Local<NetworkReachability>()). No request is made: the answer is what
// the device reports about its interfaces, as a phone reports carrier data or
// a local network. On a desktop any interface that is up and running, other
// than loopback, counts as the local network.
//
// A test or a program can fix the answer (SetOverride), so a run does not
// depend on the machine it happens to be on.
#include <optional>

namespace hw {

class World;

enum class NetworkReachabilityState { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class NetworkReachability {
 public:
  /// What the device reports now, or the fixed answer.
  NetworkReachabilityState internetReachability() const;
  bool HasRoute() const { return internetReachability() != NetworkReachabilityState::NotReachable; }

  void SetOverride(NetworkReachabilityState state) { override_ = state; }
  void ClearOverride() { override_.reset(); }

  /// Asks the operating system: an interface that is up, running and not loopback.
  static NetworkReachabilityState FromInterfaces();

 private:
  std::optional<NetworkReachabilityState> override_;
};

/// Whether `world`'s device has a route, for code that only waits on one (the
/// wallet, the profile). A World that never set up its reachability is taken to
/// have a route, as a desktop has, and the machine is not asked.
bool HasNetworkRoute(const World& world);

}  // namespace hw
