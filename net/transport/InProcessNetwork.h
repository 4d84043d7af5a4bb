#pragma once
// A deterministic virtual wire between in-process clients and one server.
// Nothing moves until Advance is called: the test or the sim owns the clock.
// Each link has its latency, jitter and loss; jitter and loss are drawn from a
// generator seeded from the network's seed and the link id, so the same seed
// and the same sends give the same deliveries. Reliable messages are delayed
// but never lost or reordered; unreliable ones may be lost (loss) and are
// dropped when older than one already delivered.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "net/transport/ClientTransport.h"
#include "net/transport/ServerTransport.h"

namespace hw::net {

struct LinkConditions {
  double latency = 0.0;  ///< One-way delay in seconds. [Limit: >= 0]
  double jitter = 0.0;   ///< Extra one-way delay drawn uniformly from [0, jitter] per message. [Limit: >= 0]
  double loss = 0.0;     ///< Chance that an unreliable message is lost. [Limit: 0..1]
};

struct LinkStats {
  std::int64_t sent = 0;       ///< Both directions.
  std::int64_t delivered = 0;
  std::int64_t lost = 0;       ///< Unreliable messages lost to `loss`.
  std::int64_t superseded = 0; ///< Unreliable messages dropped for arriving after a newer one.
};

class InProcessNetwork final : public ServerLink {
 public:
  /// With `clock`, the network's time is that clock's real time and Advance moves it along.
  explicit InProcessNetwork(std::uint64_t seed = 1, SteppedClock* clock = nullptr);
  ~InProcessNetwork() override;
  InProcessNetwork(const InProcessNetwork&) = delete;
  InProcessNetwork& operator=(const InProcessNetwork&) = delete;

  /// A new client end. Its link id is the ConnectionId the server sees. The
  /// transport may outlive the network; it then reports itself disconnected.
  std::unique_ptr<ClientTransport> CreateClient(LinkConditions conditions = {});
  /// Makes one client end per call, all with `conditions`.
  ClientTransportFactory ClientFactory(LinkConditions conditions = {});
  void SetConditions(ConnectionId link, LinkConditions conditions);
  /// Cuts the link as a vanished peer would: the client hears at once, the
  /// server after `serverNoticeDelay` seconds (as after a UDP timeout); what is
  /// in flight on it is lost.
  void Sever(ConnectionId link, double serverNoticeDelay = 0.0);
  /// Moves the clock forward by `seconds`, delivering everything due on the way
  /// in time order (ties in send order); server-bound events go to `server`.
  void Advance(double seconds, ServerEventHandler& server);
  double now() const;
  LinkStats stats(ConnectionId link) const;
  /// The link id of the newest client end, 0 before any.
  ConnectionId lastLink() const;

  void Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) override;
  void Close(ConnectionId connection, std::string_view reason) override;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace hw::net
