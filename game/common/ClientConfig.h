#pragma once
// The game client's config file: one JSON object for every setting the client
// takes from a file, today where the relays of each region are ("relays", see
// net/client/RelayRegions.h) and which backend holds the accounts ("backend",
// see backend/client/BackendConfig.h). A file that cannot be read, is not a
// JSON object, names a setting the client does not know, or holds a value it
// cannot use is refused whole, with a message that says which.
#include <string>

#include "backend/client/BackendClient.h"
#include "net/client/RelayRegions.h"
#include "net/protocol/Result.h"

namespace hw {

struct ClientConfig {
  RelayAddressBook relays;
  /// serverUrl and caCertificate as the file gives them (empty: the embedded backend).
  backend::BackendOptions backend;
};

/// Larger files are refused: a config is a few lines.
inline constexpr std::size_t kClientConfigMaxBytes = 64 * 1024;

net::Result<ClientConfig> ParseClientConfig(const std::string& text);
/// Reads the file at `path`; errors start with the path.
net::Result<ClientConfig> LoadClientConfig(const std::string& path);

}  // namespace hw
