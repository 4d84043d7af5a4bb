#pragma once
// The client end of a relay connection, whatever carries it (in-process link
// or UDP). The client API owns one, opens it, sends encoded messages and polls
// for events once a frame on its own thread; nothing happens behind its back
// except in-process delivery, which moves only when the relay's clock does.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "net/transport/Delivery.h"

namespace hw::net {

struct TransportEvent {
  enum class Type : std::uint8_t { Connected, Received, Disconnected };
  Type type = Type::Received;
  std::vector<std::uint8_t> bytes;  ///< Received: one whole encoded message.
  Delivery delivery = Delivery::Reliable;
  std::string reason;               ///< Disconnected: why, for logs and status lines.
};

class ClientTransport {
 public:
  virtual ~ClientTransport() = default;
  /// Starts connecting. Connected or Disconnected follows through Poll.
  virtual void Open() = 0;
  /// Queues one encoded message. False when not connected (nothing is queued).
  virtual bool Send(std::span<const std::uint8_t> message, Delivery delivery) = 0;
  /// Graceful close: queued reliable messages go first, then Disconnected("closed") is reported.
  virtual void Close() = 0;
  /// Appends what happened since the last poll.
  virtual void Poll(std::vector<TransportEvent>& events) = 0;
  virtual bool isConnected() const = 0;
  /// For logs: "inproc#3", "udp 127.0.0.1:5055".
  virtual std::string description() const = 0;
};

/// Makes a fresh, unopened transport for each connection attempt (a reconnect makes another).
using ClientTransportFactory = std::function<std::unique_ptr<ClientTransport>()>;

}  // namespace hw::net
