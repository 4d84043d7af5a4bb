#pragma once
// The room logic of the relay: one instance serves every connection of one
// server (UDP or in-process). It is fed transport events, decodes and checks
// each message, applies it to the lobby and rooms, and sends the results
// through a ServerLink. Time comes only from the Clock it is given, so an
// in-process relay driven by a virtual clock is fully deterministic.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "net/room/RoomServerConfig.h"
#include "net/transport/ServerTransport.h"

namespace hw::net {

struct RoomServerStats {
  std::int64_t messagesIn = 0;
  std::int64_t messagesOut = 0;   ///< Counted per recipient.
  std::int64_t bytesIn = 0;
  std::int64_t bytesOut = 0;
  std::int64_t malformed = 0;     ///< Undecodable or oversized messages dropped.
  std::int64_t rateLimited = 0;   ///< Messages dropped past a client's rate.
  std::int64_t refused = 0;       ///< Well-formed operations that were not allowed.
  std::int64_t kicked = 0;        ///< Connections closed for abuse or failed connects.
};

/// A summary of one room, for tests, metrics and logs.
struct RoomSummary {
  std::string appId, gameVersion, region, name;
  int activePlayers = 0;
  int inactivePlayers = 0;
  int masterActor = 0;
  int views = 0;          ///< Live instantiated views.
  int cachedEvents = 0;   ///< Replayed to a later joiner.
  std::size_t cachedBytes = 0;  ///< Memory of those entries and of the stored instantiations.
  std::string levelName;
};

class RoomServer final : public ServerEventHandler {
 public:
  /// `config` must have passed ValidateConfig; `link` and `clock` must outlive the server.
  RoomServer(RoomServerConfig config, ServerLink& link, Clock& clock);
  ~RoomServer() override;
  RoomServer(const RoomServer&) = delete;
  RoomServer& operator=(const RoomServer&) = delete;

  void OnConnected(ConnectionId connection, std::string_view peer) override;
  void OnReceived(ConnectionId connection, std::span<const std::uint8_t> message, Delivery delivery) override;
  void OnDisconnected(ConnectionId connection, std::string_view reason) override;

  /// Runs the timers: connect timeouts, expired player ttls, empty-room ttls, lobby pushes.
  void Tick();

  const RoomServerStats& stats() const;
  int connectionCount() const;
  /// Connected and past the handshake.
  int playerCount() const;
  int playersInRooms() const;
  int roomCount() const;
  /// (Application, game version, region) spaces in use: each has players or rooms.
  int partitionCount() const;
  /// Memory of every room's cache, as counted against the server-wide cap.
  std::size_t cachedBytes() const;
  std::vector<RoomSummary> Rooms() const;
  /// The connection of a connected user, e.g. to sever it in a test.
  std::optional<ConnectionId> FindConnection(std::string_view userId) const;
  /// The server's own log: refusals, kicks, joins and leaves. Never holds tokens or the secret.
  Log& log();

  /// What is inconsistent in the server's state (rooms, seats, objects, counts,
  /// caps); empty when all holds. For fuzzing and tests: it walks everything.
  std::vector<std::string> CheckConsistency() const;

  /// Empty when the settings can be served; otherwise what is wrong, one reason per entry.
  static std::vector<std::string> ValidateConfig(const RoomServerConfig& config);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::net
