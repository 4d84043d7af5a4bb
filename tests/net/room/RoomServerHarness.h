#pragma once
// Drives a RoomServer directly: fake connections, encoded messages in, decoded
// messages out per connection, a stepped clock. No transport, no Worlds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <vector>

#include "net/protocol/MessageCodec.h"
#include "net/room/RoomServer.h"

namespace hw::net::test {

class RecordingLink final : public ServerLink {
 public:
  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close(ConnectionId connection, std::string_view reason) override;

  std::map<ConnectionId, std::vector<Message>> inbox;
  std::map<ConnectionId, std::vector<Delivery>> deliveries;
  std::set<ConnectionId> closed;
};

/// A connected client as the tests see it.
struct Client {
  ConnectionId id = 0;
  std::string userId;
  std::int32_t actor = 0;
};

class RoomServerHarness : public ::testing::Test {
 public:
  static RoomServerConfig DefaultConfig();
  void SetUp() override { Start(DefaultConfig()); }
  /// Whatever a test did, the server's state must still hold together.
  void TearDown() override;
  void Start(RoomServerConfig config);

  /// Opens a connection and completes the handshake (asserting success).
  Client Connect(const std::string& userId);
  void Send(const Client& c, const Message& m, Delivery d = Delivery::Reliable);
  void SendRaw(ConnectionId id, std::vector<std::uint8_t> bytes);
  /// Everything received since the last take, and forgets it.
  std::vector<Message> Take(const Client& c);
  /// The messages of kind T received since the last take (others are dropped too).
  template <class T>
  std::vector<T> TakeOf(const Client& c) {
    std::vector<T> out;
    for (Message& m : Take(c)) {
      if (auto* t = std::get_if<T>(&m)) out.push_back(std::move(*t));
    }
    return out;
  }
  /// Creates a room (asserting success); the client becomes its actor.
  JoinRoomResultMsg Create(Client& c, const std::string& room, RoomOptions options = {});
  /// Joins a room by name; the client's actor is set on success.
  JoinRoomResultMsg Join(Client& c, const std::string& room, bool rejoin = false);
  /// A room of `n` clients named "p1".."pn", created by p1; every inbox emptied.
  std::vector<Client> RoomOf(int n, RoomOptions options = {}, const std::string& room = "r");
  void Advance(double seconds);
  void Disconnect(const Client& c) { server->OnDisconnected(c.id, "timed out"); }

  SteppedClock clock;
  RecordingLink link;
  std::unique_ptr<RoomServer> server;
  ConnectionId nextId = 1;
};

}  // namespace hw::net::test
