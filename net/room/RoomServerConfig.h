#pragma once
// What a room server accepts and how much it lets each client do.
#include <cstddef>
#include <cstdint>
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
  /// Per application id, game version and region, so one game cannot take every room of the server. [Limit: >= 1]
  int maxRoomsPerApplication = 500;
  int maxPlayersPerRoom = 16;          ///< Also the size of a room created with maxPlayers 0. [Limit: 1..kMaxPlayersPerRoom]
  int maxConnections = 4000;           ///< [Limit: >= 1]
  std::size_t maxMessageBytes = kDefaultClientMessageBytes;  ///< [Limit: 16..kMaxMessageBytes]
  double messagesPerSecond = 200.0;    ///< Token-bucket refill per client. [Limit: > 0]
  double messageBurst = 400.0;         ///< Token-bucket size per client. [Limit: >= 1]
  int strikesBeforeKick = 50;          ///< Refused messages (malformed, oversized, over rate) before the client is disconnected. [Limit: >= 1]
  double strikeWindowSeconds = 10.0;   ///< Strikes older than this are forgotten. [Limit: > 0]
  int maxCachedEventsPerRoom = 20000;  ///< Buffered calls and instantiations kept for later joiners. [Limit: >= 1]
  int maxObjectsPerRoom = 20000;       ///< Live instantiated objects. [Limit: >= 1]
  /// Memory of a room's cached calls and stored instantiations. [Limit: >= 1024]
  std::size_t maxCachedBytesPerRoom = 8 * 1024 * 1024;
  /// The same over every room of the server. [Limit: >= maxCachedBytesPerRoom]
  std::size_t maxCachedBytesTotal = 256 * 1024 * 1024;
  /// Refused operations (not allowed, unknown view, ...) within strikeWindowSeconds before the client is disconnected. [Limit: >= 1]
  int refusalsBeforeKick = 100;
  /// Lines a client's refused or dropped messages may add to the log per strike window; the rest are counted. [Limit: >= 1]
  int loggedRefusalsPerWindow = 5;
  /// Longest client-chosen time a room outlives its last player, in ms; longer asks are cut to it. [Limit: >= 0]
  std::int32_t maxEmptyRoomTtlMs = 5 * 60 * 1000;
  /// Longest time a dropped player's seat is kept, in ms; longer or "forever" asks are cut to it. [Limit: >= 0]
  std::int32_t maxPlayerTtlMs = 5 * 60 * 1000;
  /// Rooms a random join looks at before answering that none matches. [Limit: >= 1]
  int randomJoinCandidates = 256;
  /// Room-list bytes pushed to one application's lobby per second (all its members together). [Limit: >= 1024]
  std::size_t lobbyBytesPerSecond = 2 * 1024 * 1024;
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
  /// A signed-in connection that sends nothing (clients ping every few seconds) for this long is closed. [Limit: > 0]
  double idleTimeoutSeconds = 60.0;
};

}  // namespace hw::net
