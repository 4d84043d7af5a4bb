#pragma once
// The server end over UDP (ENet, IPv4), same channels as EnetClientTransport.
#include <cstdint>
#include <memory>
#include <string>

#include "net/protocol/Result.h"
#include "net/transport/ServerTransport.h"

namespace hw::net {

struct EnetServerOptions {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 5055;              ///< 0: any free port (see port()).
  std::size_t maxPeers = 4000;            ///< [Limit: 1..4095]
  std::uint32_t peerTimeoutMs = 10000;    ///< A silent client is dropped after this. [Limit: >= 100]
};

class EnetServerTransport final : public ServerLink {
 public:
  /// Binds, or explains why it could not (address in use, bad address).
  static Result<std::unique_ptr<EnetServerTransport>> Listen(EnetServerOptions options);
  ~EnetServerTransport() override;
  EnetServerTransport(const EnetServerTransport&) = delete;
  EnetServerTransport& operator=(const EnetServerTransport&) = delete;

  /// Waits up to `timeoutMs` for traffic, then hands every pending event to
  /// `handler`; returns how many there were.
  std::size_t Service(ServerEventHandler& handler, std::uint32_t timeoutMs);
  /// Sends what is queued without waiting for traffic.
  void Flush();
  std::uint16_t port() const;

  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close(ConnectionId connection, std::string_view reason) override;

 private:
  struct Impl;
  explicit EnetServerTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::net
