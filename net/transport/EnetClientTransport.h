#pragma once
// A relay connection over UDP (ENet, IPv4). Channel 0 is reliable and ordered
// (operations and calls), channel 1 unreliable sequenced (view streams).
#include <cstdint>
#include <memory>
#include <string>

#include "net/transport/ClientTransport.h"

namespace hw::net {

struct EnetClientOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 5055;
  std::uint32_t timeoutMs = 10000;  ///< A silent server is given up after this. [Limit: >= 100]
};

class EnetClientTransport final : public ClientTransport {
 public:
  explicit EnetClientTransport(EnetClientOptions options);
  ~EnetClientTransport() override;
  EnetClientTransport(const EnetClientTransport&) = delete;
  EnetClientTransport& operator=(const EnetClientTransport&) = delete;

  static ClientTransportFactory Factory(EnetClientOptions options);

  void Open() override;
  bool Send(std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close() override;
  void Poll(std::vector<TransportEvent>& events) override;
  bool isConnected() const override;
  std::string description() const override;

  /// Drops the connection without telling the server, as a crashed client
  /// would; the server notices only by its timeout. For tests.
  void Abandon();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::net
