#pragma once
// What a room server accepts and how much it lets each client do.
#include <cstddef>
#include <string>
#include <vector>

#include "net/protocol/ProtocolLimits.h"

namespace hw::net {

struct ApplicationSettings {
  std::string appId;                      ///< "*" accepts any application id.
  std::vector<std::string> gameVersions;  ///< Accepted game versions; empty: any.
  std::vector<std::string> templates;     ///< Template names that may be instantiated; empty: any.
};

struct RoomServerLimits {
  int maxRooms = 1000;                 ///< Per server. [Limit: >= 1]
  int maxPlayersPerRoom = 16;          ///< Also the size of a room created with maxPlayers 0. [Limit: 1..kMaxPlayersPerRoom]
  int maxConnections = 4000;           ///< [Limit: >= 1]
  std::size_t maxMessageBytes = kDefaultClientMessageBytes;  ///< [Limit: 16..kMaxMessageBytes]
  double messagesPerSecond = 200.0;    ///< Token-bucket refill per client. [Limit: > 0]
  double messageBurst = 400.0;         ///< Token-bucket size per client. [Limit: >= 1]
  int strikesBeforeKick = 50;          ///< Refused messages (malformed, oversized, over rate) before the client is disconnected. [Limit: >= 1]
  double strikeWindowSeconds = 10.0;   ///< Strikes older than this are forgotten. [Limit: > 0]
  int maxCachedEventsPerRoom = 20000;  ///< Buffered calls and instantiations kept for later joiners. [Limit: >= 1]
  int maxObjectsPerRoom = 20000;       ///< Live instantiated objects. [Limit: >= 1]
};

struct RoomServerConfig {
  /// Region codes served; the first is used when a client asks for none. [Limit: not empty]
  std::vector<std::string> regions = {"eu"};
  /// Accepted applications. [Limit: not empty]
  std::vector<ApplicationSettings> applications;
  /// When set, clients must present a valid, unexpired relay token for their user id.
  std::string tokenSecret;
  RoomServerLimits limits;
  double lobbyUpdateInterval = 1.0;    ///< Seconds between room-list and statistics pushes. [Limit: > 0]
  double connectTimeoutSeconds = 10.0; ///< A connection that has not sent Connect by then is closed. [Limit: > 0]
};

}  // namespace hw::net
