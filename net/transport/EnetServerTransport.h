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

/// A connection on its way from one transport of a group to another (see MoveTo).
struct MovingPeer;
struct MovingPeerDeleter {
  void operator()(MovingPeer* moving) const;
};
using MovingPeerPtr = std::unique_ptr<MovingPeer, MovingPeerDeleter>;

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
  /// The member a connection was made on (it may have moved since, see MoveTo).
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

  /// Moves a connected peer, with everything queued for it, to `to`, another
  /// member of this one's group; from this member's thread. Its datagrams
  /// still reach whichever member the kernel picks for its address, which
  /// hands them to `to` (ENet's peer id in each datagram says whose it is),
  /// and `to` sends through its own socket on the shared port, so the client
  /// sees nothing. `to` takes it over on its own thread at its next Service or
  /// TakeOverArrivals; what is sent to the connection meanwhile must be sent
  /// by `to` after that (WorkerLink keeps the order). False when the peer is
  /// not connected here (unknown, closing or mid-handshake): it stays.
  bool MoveTo(ConnectionId connection, EnetServerTransport& to);
  /// Takes over the peers moved to this member so far; from its own thread.
  void TakeOverArrivals();
  /// Connections served here now.
  std::size_t connectionCount() const;

 private:
  struct Group;
  struct Impl;
  explicit EnetServerTransport(std::unique_ptr<Impl> impl);
  static Result<std::unique_ptr<EnetServerTransport>> ListenMember(EnetServerOptions options,
                                                                   std::shared_ptr<Group> group, std::uint16_t member);
  std::unique_ptr<Impl> impl_;
};

}  // namespace hw::net
