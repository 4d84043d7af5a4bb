#pragma once
// Settings of the UDP relay server, from its JSON config file and flags.
//
// Config file (every key optional; unknown keys are an error so typos show):
// {
//   "bind": "127.0.0.1", "port": 5055, "region": "eu",
//   "applications": [{"id": "hw-eu", "versions": ["0.1.0"], "templates": ["ShambletZombie"]}],
//   "tokenSecretFile": "/etc/hedgewatch/relay.secret",
//   "limits": {"maxRooms": 1000, "maxRoomsPerApplication": 500, "maxPlayersPerRoom": 16, "maxConnections": 4000,
//              "maxMessageBytes": 16384, "messagesPerSecond": 200, "messageBurst": 400,
//              "strikesBeforeKick": 50, "strikeWindowSeconds": 10, "refusalsBeforeKick": 100,
//              "loggedRefusalsPerWindow": 5, "maxCachedEventsPerRoom": 20000, "maxObjectsPerRoom": 20000,
//              "maxCachedBytesPerRoom": 8388608, "maxCachedBytesTotal": 268435456,
//              "maxEmptyRoomTtlMs": 300000, "maxPlayerTtlMs": 300000, "randomJoinCandidates": 256,
//              "lobbyBytesPerSecond": 2097152},
//   "metricsIntervalSeconds": 5, "lobbyUpdateInterval": 1, "connectTimeoutSeconds": 10, "idleTimeoutSeconds": 60,
//   "peerTimeoutMs": 10000, "handshakeTimeoutMs": 3000, "maxHandshakesPerAddress": 8,
//   "maxConnectionsPerAddress": 64, "maxQueuedBytesPerPeer": 16777216, "batchMicros": 0,
//   "workers": 1
// }
// Numbers must be JSON numbers of the right kind and range (no `true` for 1,
// no 5055.9 for a port). Without applications the game's own are served:
// kGameAppIds at kGameVersion.
// The token secret is never written into the config itself: it is read from
// its own file, which must not be readable by group or others.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol/GameApplications.h"
#include "net/protocol/Result.h"
#include "net/room/RoomServerConfig.h"
#include "net/transport/EnetServerTransport.h"

namespace hw::net {

inline constexpr double kMinMetricsIntervalSeconds = 0.1;

/// The applications a relay serves when it is given none.
std::vector<ApplicationSettings> GameApplications();

struct RelaySettings {
  RelaySettings() { room.applications = GameApplications(); }
  std::string bindAddress = "127.0.0.1";  ///< IPv4, or "localhost".
  std::uint16_t port = 5055;           ///< 0: any free port (logged when listening).
  std::string region = "eu";
  RoomServerConfig room;               ///< Regions are set from `region` when the server starts.
  std::string tokenSecretFile;         ///< Empty: user ids are taken as given.
  double metricsIntervalSeconds = 5.0; ///< [Limit: > 0]
  std::uint32_t peerTimeoutMs = 10000; ///< [Limit: 100..600000]
  std::uint32_t handshakeTimeoutMs = 3000;         ///< From a handshake's first datagram. [Limit: >= 100]
  std::size_t maxHandshakesPerAddress = 8;         ///< [Limit: >= 1]
  std::size_t maxConnectionsPerAddress = 64;       ///< [Limit: >= 1]
  /// Past this a peer is dropped as a slow reader. [Limit: >= maxCachedBytesPerRoom + kMaxMessageBytes]
  std::size_t maxQueuedBytesPerPeer = 16 * 1024 * 1024;
  /// Pause after a round that handled traffic, so the next finds more: fewer
  /// ENet rounds (each walks every peer) for this much added latency. Off by
  /// default: the socket already reads and sends many datagrams a system call,
  /// and a round's cost falls with the traffic it finds. 0: no pause. [Limit: 0..5000]
  std::uint32_t batchMicros = 0;
  /// Threads serving clients, each with its own socket on the port. 1 by
  /// default: a relay alone on a machine gains from one per core, but on a
  /// shared one it would take cores from the rest, and per-address caps count
  /// per worker. 0: one per core the process may run on. [Limit: 0..256]
  std::size_t workers = 1;
};

/// How many workers the settings ask for (0 read as the usable cores).
std::size_t WorkerCountFor(const RelaySettings& settings);

/// Applies a config file's JSON text on top of `settings`.
Status ApplyRelayConfig(std::string_view jsonText, RelaySettings& settings);
Status ApplyRelayConfigFile(const std::string& path, RelaySettings& settings);
/// Reads the secret file; refuses one that group or others may read.
Result<std::string> ReadTokenSecret(const std::string& path);
/// The IPv4 address to listen on for a bind setting ("localhost" is 127.0.0.1), or why it cannot be used.
Result<std::string> ListenAddressFor(const std::string& bind);
/// Every problem with the settings, one line each; empty when they can be served.
std::vector<std::string> ValidateRelaySettings(const RelaySettings& settings);
/// The room server's configuration for these settings (region and secret filled in).
RoomServerConfig RoomConfigFor(const RelaySettings& settings, std::string tokenSecret);

}  // namespace hw::net
