/*
 * Answers whether there is a network route from a fixed override when one is set, otherwise by
 * scanning the interfaces afresh on each call. The scan ends at the first match, and a failed
 * getifaddrs counts as not reachable.
 */
#include "engine/platform/NetworkReachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include "engine/core/World.h"

namespace hw {

NetworkReachabilityState NetworkReachability::internetReachability() const {
  if (override_) return *override_;
  return FromInterfaces();
}

NetworkReachabilityState NetworkReachability::FromInterfaces() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachabilityState::NotReachable;
  bool found = false;
  for (const ifaddrs* a = list; a && !found; a = a->ifa_next) {
    // getifaddrs may list an interface without an address, so this test must precede reading the
    // family.
    if (!a->ifa_addr) continue;
    const int family = a->ifa_addr->sa_family;
    if (family != AF_INET && family != AF_INET6) continue;
    const unsigned flags = a->ifa_flags;
    found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  freeifaddrs(list);
  return found ? NetworkReachabilityState::ReachableViaLocalAreaNetwork : NetworkReachabilityState::NotReachable;
}

bool HasNetworkRoute(const World& world) {
  // TryLocal gives null for a World without this system, which is the case answered with true.
  const auto* reachability = world.TryLocal<NetworkReachability>();
  return !reachability || reachability->HasRoute();
}

}  // namespace hw
