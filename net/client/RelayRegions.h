#pragma once
// Where the relay of each region is. The client's config file and flags name a
// relay address per region code ("eu", "us", "ru"); a code without an address
// of its own goes to the default relay. With no fixed region the client pings
// every listed relay and connects to the one with the lowest round trip.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "net/protocol/Result.h"
#include "net/transport/ClientTransport.h"

namespace hw {

/// A relay's UDP address.
struct RelayAddress {
  std::string host;
  std::uint16_t port = 0;
  std::string ToString() const { return host + ":" + std::to_string(port); }
  bool operator==(const RelayAddress&) const = default;
};

/// "HOST:PORT" with an IPv4 address or host name and a port of 1..65535.
net::Result<RelayAddress> ParseRelayAddress(std::string_view text);

/// Relay addresses by region code (lower case); the key "default" is the relay
/// for every code without its own.
using RelayAddressBook = std::map<std::string, RelayAddress>;
inline constexpr const char* kDefaultRelayKey = "default";

/// Reads {"relays": {"eu": "HOST:PORT", ..., "default": "HOST:PORT"}} of the
/// client's config into `book` (entries it names replace those there). Other
/// keys of the config belong to other settings and are left alone.
net::Status ReadRelayAddresses(const nlohmann::json& config, RelayAddressBook& book);

/// One World's relays by region: code -> how to reach it. Kept by the World
/// (world.Local<RelayRegions>()), set by the program or a test.
class RelayRegions {
 public:
  struct Entry {
    std::string code;  ///< Lower case; kDefaultRelayKey for the default relay.
    net::ClientTransportFactory factory;
  };
  /// Adds or replaces the relay of `code` (compared in lower case).
  void Set(std::string code, net::ClientTransportFactory factory);
  /// UDP relays for every address of `book`.
  void SetAddresses(const RelayAddressBook& book);
  /// The relay of `code`, else the default one; null when neither is set.
  const Entry* For(std::string_view code) const;
  /// The relays of the region codes, the default one left out.
  std::vector<const Entry*> Regions() const;
  bool empty() const { return entries_.empty(); }

 private:
  std::vector<Entry> entries_;
};

/// Lower case of an ASCII region code.
std::string LowerRegionCode(std::string_view code);

}  // namespace hw
