#pragma once
// The server end: many connections, each known by a ConnectionId that is never
// reused while the transport lives. The room logic sends through ServerLink
// and is told what arrives through ServerEventHandler.
#include <cstdint>
#include <span>
#include <string_view>

#include "net/transport/Delivery.h"

namespace hw::net {

using ConnectionId = std::uint32_t;

class ServerLink {
 public:
  virtual ~ServerLink() = default;
  virtual void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) = 0;
  /// The same bytes to several connections (one packet shared where the transport can).
  virtual void SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message,
                          Delivery delivery) {
    for (ConnectionId c : to) Send(c, message, delivery);
  }
  /// Closes after what is queued for it has gone. No OnDisconnected follows for it.
  virtual void Close(ConnectionId connection, std::string_view reason) = 0;
  /// The room logic seated the connection in room `room` (a number not reused
  /// while the server lives), or took it out of its room (0). A link serving
  /// connections on several threads keeps a room's connections on one.
  virtual void Placed(ConnectionId /*connection*/, std::uint64_t /*room*/) {}
  /// The room logic is done with the connection (closed or gone).
  virtual void Forgotten(ConnectionId /*connection*/) {}
};

class ServerEventHandler {
 public:
  virtual ~ServerEventHandler() = default;
  /// `peer` is for logs: an address, or "inproc#n".
  virtual void OnConnected(ConnectionId connection, std::string_view peer) = 0;
  /// One whole message as the peer sent it; not yet decoded or checked.
  virtual void OnReceived(ConnectionId connection, std::span<const std::uint8_t> message, Delivery delivery) = 0;
  /// The peer closed, timed out or was severed. Not told for our own Close.
  virtual void OnDisconnected(ConnectionId connection, std::string_view reason) = 0;
};

}  // namespace hw::net
