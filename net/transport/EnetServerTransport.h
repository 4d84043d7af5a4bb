#pragma once
// The server end over UDP (ENet, IPv4), same channels as EnetClientTransport.
//
// Beyond ENet's own checks it bounds what one address and one slow peer can
// hold: handshakes (CONNECTs not yet completed) per address, connections per
// address, the time a handshake may take from its first datagram, and the
// bytes queued for one peer (past it the peer is dropped and told why). It
// keeps a few peer slots above the connection limit so a full server still
// completes a handshake and answers ServerFull instead of staying silent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/protocol/Result.h"
#include "net/transport/DatagramBatch.h"
#include "net/transport/ServerTransport.h"

namespace hw::net {

struct EnetServerOptions {
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 5055;              ///< 0: any free port (see port()).
  std::size_t maxPeers = 4000;            ///< Connections. [Limit: 1..kMaxEnetConnections]
  std::uint32_t peerTimeoutMs = 10000;    ///< A silent client is dropped after this. [Limit: >= 100]
  /// A handshake not completed this long after its first datagram gives up its slot. [Limit: >= 100]
  std::uint32_t handshakeTimeoutMs = 3000;
  std::size_t maxHandshakesPerAddress = 8;    ///< [Limit: >= 1]
  std::size_t maxConnectionsPerAddress = 64;  ///< [Limit: >= 1]
  /// Bytes waiting to be sent or acknowledged for one peer. [Limit: >= 64 KiB]
  std::size_t maxQueuedBytesPerPeer = 16 * 1024 * 1024;
  /// Set by ListenGroup: the socket shares its port (SO_REUSEPORT) and ids are
  /// firstConnectionId, firstConnectionId + connectionIdStep, ...
  bool reusePort = false;
  std::uint32_t firstConnectionId = 1;
  std::uint32_t connectionIdStep = 1;
};

/// Peer slots beyond the connection limit, for answering ServerFull.
inline constexpr std::size_t kFullAnswerPeers = 64;
/// Transports sharing one port at most (relay workers).
inline constexpr std::size_t kMaxGroupTransports = 256;
/// ENet's peer ids are 12 bits; the slots for ServerFull answers come off the top.
inline constexpr std::size_t kMaxEnetConnections = 4095 - kFullAnswerPeers;

/// What the transport refused or dropped so far (for the server's log and metrics).
struct EnetServerCounters {
  std::int64_t handshakesRefused = 0;       ///< CONNECTs past the per-address handshake limit (not answered).
  std::int64_t handshakesExpired = 0;       ///< Handshakes that did not complete in time.
  std::int64_t connectionsRefused = 0;      ///< Completed handshakes past the per-address connection limit.
  std::int64_t slowReadersDropped = 0;
  std::string lastRefusedAddress;
};

class EnetServerTransport final : public ServerLink {
 public:
  /// Binds, or explains why it could not (address in use, bad address).
  static Result<std::unique_ptr<EnetServerTransport>> Listen(EnetServerOptions options);
  /// `count` transports on one port: the kernel hands all datagrams of one
  /// client address to the same one (SO_REUSEPORT). The port must be free of
  /// any other socket first, so a second relay on it fails as with one
  /// transport instead of sharing its traffic. Connection ids are unique over
  /// the group; GroupMemberOf tells whose an id is. Each serviced from one thread.
  static Result<std::vector<std::unique_ptr<EnetServerTransport>>> ListenGroup(EnetServerOptions options,
                                                                                 std::size_t count);
  static std::size_t GroupMemberOf(ConnectionId id, std::size_t count) { return (id - 1) % count; }
  ~EnetServerTransport() override;
  EnetServerTransport(const EnetServerTransport&) = delete;
  EnetServerTransport& operator=(const EnetServerTransport&) = delete;

  /// Waits up to `timeoutMs` for traffic (or Wake()), then hands every pending
  /// event to `handler`; returns how many there were. Datagrams are received
  /// and sent many to a system call (DatagramBatch).
  std::size_t Service(ServerEventHandler& handler, std::uint32_t timeoutMs);
  /// Sends what is queued without waiting for traffic.
  void Flush();
  /// Ends the wait of a Service() running on another thread now (or the next one at once).
  void Wake();
  const DatagramBatchCounters& datagramCounters() const;
  std::uint16_t port() const;
  const EnetServerCounters& counters() const;

  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close(ConnectionId connection, std::string_view reason) override;

 private:
  struct Impl;
  explicit EnetServerTransport(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::net
