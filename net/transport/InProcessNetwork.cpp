/*
 * Simulates the links between client ends and one server with a single queue of packets ordered by
 * due time. Messages from either end pass through Core::Transmit, which settles loss and due time
 * at the moment of sending. Advance later takes out the due packets, moves the clock to each and
 * hands it to the server's handler or to the link's inbox, which the client empties with Poll.
 * Client ends share the Core with the network and look their link up on each use, so they can
 * outlive it.
 */
#include "net/transport/InProcessNetwork.h"

#include <map>
#include <utility>

#include "engine/core/Random.h"

namespace hw::net {
namespace {

enum class PacketType : std::uint8_t {
  Open,        ///< Client -> server: the handshake.
  Accept,      ///< Server -> client: the handshake's answer.
  Data,
  ClientClose, ///< Client -> server, after the client's queued reliable messages.
  ServerClose, ///< Server -> client, after the server's queued reliable messages.
  LossNotice,  ///< Server hears of a severed link.
};

struct Packet {
  ConnectionId link = 0;
  bool toServer = true;
  PacketType type = PacketType::Data;
  Delivery delivery = Delivery::Reliable;
  // Set by Transmit for unreliable data only; other packets keep 0 and are ordered by due time.
  std::uint32_t sequence = 0;
  std::vector<std::uint8_t> bytes;
  std::string reason;
};

// One direction of a link.
struct Direction {
  double lastReliableAt = 0.0;        ///< Reliable messages never overtake each other.
  std::uint32_t nextSequence = 0;
  std::uint32_t newestDelivered = 0;  ///< Of unreliable messages.
};

// Both ends of one link. Each side has its own closed flag because the side that closes stops at
// once, while the other learns of it only when the close packet arrives.
struct Link {
  ConnectionId id = 0;
  LinkConditions conditions;
  Random random;
  Direction toServer, toClient;
  bool clientOpen = false;      ///< The client has been accepted and not closed or severed.
  bool clientGone = false;      ///< Closed or severed on the client side: nothing more reaches it.
  bool serverClosed = false;    ///< The server closed it: nothing more reaches the server.
  bool severed = false;
  std::vector<TransportEvent> inbox;
  LinkStats stats;
};

}  // namespace

struct InProcessNetwork::Core {
  std::uint64_t seed = 1;
  SteppedClock* clock = nullptr;
  double now = 0.0;
  // Cleared when the network is destroyed; client ends check it before looking up a link.
  bool alive = true;
  ConnectionId nextLink = 1;
  std::map<ConnectionId, Link> links;
  // Keyed by due time, then by a running number, so packets due at the same instant leave in the
  // order they were scheduled.
  std::multimap<std::pair<double, std::uint64_t>, Packet> queue;
  std::uint64_t nextOrder = 0;

  Link* Find(ConnectionId id) {
    auto it = links.find(id);
    return it == links.end() ? nullptr : &it->second;
  }

  // Latency 0.05 with jitter 0.02 gives a delay between 0.05 and 0.07. Without jitter no random
  // number is drawn.
  double DelayFor(Link& link) {
    double d = link.conditions.latency;
    if (link.conditions.jitter > 0.0) d += link.random.Unit01Exclusive() * link.conditions.jitter;
    return d;
  }

  void Schedule(double at, Packet p) { queue.emplace(std::make_pair(at, nextOrder++), std::move(p)); }

  /// Queues a message (or control packet) in one direction of `link`, with its delay, loss and order rules.
  void Transmit(Link& link, Packet p) {
    Direction& dir = p.toServer ? link.toServer : link.toClient;
    ++link.stats.sent;
    const bool unreliable = p.type == PacketType::Data && p.delivery == Delivery::UnreliableSequenced;
    double at = now + DelayFor(link);
    if (unreliable) {
      // A lost message returns before it takes a sequence number or a place in the queue.
      if (link.conditions.loss > 0.0 && link.random.Unit01Exclusive() < link.conditions.loss) {
        ++link.stats.lost;
        return;
      }
      p.sequence = ++dir.nextSequence;
    } else {
      // If the previous reliable packet is due at 1.08 and this one drew 1.05, it is moved to 1.08
      // and follows by queue order. Control packets take this path too, so a close cannot overtake
      // reliable messages sent before it.
      at = std::max(at, dir.lastReliableAt);
      dir.lastReliableAt = at;
    }
    Schedule(at, std::move(p));
  }

  void DeliverToClient(Link& link, Packet& p) {
    // Also drops an Accept still in flight when the client has already closed, so it cannot reopen
    // the link.
    if (link.clientGone) return;
    switch (p.type) {
      case PacketType::Accept:
        link.clientOpen = true;
        link.inbox.push_back({TransportEvent::Type::Connected, {}, Delivery::Reliable, {}});
        break;
      case PacketType::ServerClose:
        link.clientOpen = false;
        link.clientGone = true;
        link.inbox.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, p.reason});
        break;
      default:
        if (!Accept(link.toClient, link, p)) return;
        link.inbox.push_back({TransportEvent::Type::Received, std::move(p.bytes), p.delivery, {}});
        break;
    }
    ++link.stats.delivered;
  }

  void DeliverToServer(Link& link, Packet& p, ServerEventHandler& server) {
    if (link.serverClosed) return;
    switch (p.type) {
      case PacketType::Open:
        // The answer is queued before the server reacts, so anything it sends comes after it.
        Transmit(link, Packet{link.id, false, PacketType::Accept});
        server.OnConnected(link.id, "inproc#" + std::to_string(link.id));
        break;
      case PacketType::ClientClose:
      case PacketType::LossNotice:
        // Set before the handler runs: a Send or Close it makes for this link then does nothing,
        // and a second close or loss notice is ignored.
        link.serverClosed = true;
        server.OnDisconnected(link.id, p.reason);
        break;
      default:
        // Data still in flight on a severed link is dropped here, while the LossNotice case above
        // still gets through.
        if (link.severed || !Accept(link.toServer, link, p)) return;
        server.OnReceived(link.id, p.bytes, p.delivery);
        break;
    }
    ++link.stats.delivered;
  }

  // Unreliable sequenced: an older message than one already delivered is dropped.
  static bool Accept(Direction& dir, Link& link, const Packet& p) {
    if (p.delivery != Delivery::UnreliableSequenced) return true;
    // Numbers start at 1, so the first message passes. If 3 arrives before 2, then 2 is dropped
    // and counted as superseded.
    if (p.sequence <= dir.newestDelivered) {
      ++link.stats.superseded;
      return false;
    }
    dir.newestDelivered = p.sequence;
    return true;
  }

  // Never goes backwards. The outside clock advances by the same difference, which keeps the two
  // in step.
  void MoveClockTo(double t) {
    if (t <= now) return;
    if (clock) clock->Advance(t - now);
    now = t;
  }
};

namespace {

class InProcessClientTransport final : public ClientTransport {
 public:
  InProcessClientTransport(std::shared_ptr<InProcessNetwork::Core> core, ConnectionId link)
      : core_(std::move(core)), link_(link) {}
  ~InProcessClientTransport() override { Close(); }

  void Open() override {
    if (opened_) return;
    opened_ = true;
    if (Link* l = link()) core_->Transmit(*l, Packet{link_, true, PacketType::Open});
  }

  bool Send(std::span<const std::uint8_t> message, Delivery delivery) override {
    Link* l = link();
    // Stays false after Open until the Accept has been delivered by Advance.
    if (!l || !l->clientOpen) return false;
    core_->Transmit(*l, Packet{link_, true, PacketType::Data, delivery, 0, {message.begin(), message.end()}, {}});
    return true;
  }

  void Close() override {
    Link* l = link();
    if (!l || l->clientGone) return;
    // A client that never called Open sends no ClientClose, since the server has not heard of the
    // link. It still gets its own Disconnected event, and only once, because clientGone stops a
    // second Close.
    const bool wasOpen = opened_;
    l->clientOpen = false;
    l->clientGone = true;
    if (wasOpen) core_->Transmit(*l, Packet{link_, true, PacketType::ClientClose, Delivery::Reliable, 0, {}, "client closed"});
    l->inbox.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "closed"});
  }

  void Poll(std::vector<TransportEvent>& events) override {
    Link* l = link();
    if (!l) {
      // The inbox went with the network, so the loss is reported from here, once, and only if Open
      // had been called.
      if (opened_ && !reportedGone_) {
        reportedGone_ = true;
        events.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "the relay is gone"});
      }
      return;
    }
    for (auto& e : l->inbox) events.push_back(std::move(e));
    l->inbox.clear();
  }

  bool isConnected() const override {
    const Link* l = const_cast<InProcessClientTransport*>(this)->link();
    return l && l->clientOpen;
  }

  std::string description() const override { return "inproc#" + std::to_string(link_); }

 private:
  Link* link() { return core_->alive ? core_->Find(link_) : nullptr; }

  std::shared_ptr<InProcessNetwork::Core> core_;
  ConnectionId link_;
  bool opened_ = false;
  bool reportedGone_ = false;
};

}  // namespace

InProcessNetwork::InProcessNetwork(std::uint64_t seed, SteppedClock* clock) : core_(std::make_shared<Core>()) {
  core_->seed = seed;
  core_->clock = clock;
  // Starting at the clock's present time puts due times and the clock on one timeline.
  core_->now = clock ? clock->RealtimeSeconds() : 0.0;
}

InProcessNetwork::~InProcessNetwork() {
  core_->alive = false;
  core_->queue.clear();
  core_->links.clear();
}

namespace {

// A factory may outlive its network (a World reconnecting after the relay went):
// the transport it then makes only reports that the relay is gone.
std::unique_ptr<ClientTransport> CreateClientOn(const std::shared_ptr<InProcessNetwork::Core>& core,
                                                LinkConditions conditions) {
  const ConnectionId id = core->nextLink++;
  if (core->alive) {
    Link& link = core->links[id];
    link.id = id;
    link.conditions = conditions;
    // Each link has its own generator, so traffic on one link does not shift the draws of another.
    link.random.Seed(core->seed * 0x9E3779B97F4A7C15ULL + id);
  }
  return std::make_unique<InProcessClientTransport>(core, id);
}

}  // namespace

std::unique_ptr<ClientTransport> InProcessNetwork::CreateClient(LinkConditions conditions) {
  return CreateClientOn(core_, conditions);
}

ClientTransportFactory InProcessNetwork::ClientFactory(LinkConditions conditions) {
  // Captures the shared Core instead of the network, which lets the factory be called after the
  // network is destroyed.
  return [core = core_, conditions] { return CreateClientOn(core, conditions); };
}

void InProcessNetwork::SetConditions(ConnectionId link, LinkConditions conditions) {
  // Applies to later sends; packets already queued keep their due time.
  if (Link* l = core_->Find(link)) l->conditions = conditions;
}

void InProcessNetwork::Sever(ConnectionId link, double serverNoticeDelay) {
  Link* l = core_->Find(link);
  if (!l || l->severed) return;
  l->severed = true;
  if (!l->clientGone) {
    l->clientOpen = false;
    l->clientGone = true;
    l->inbox.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "connection lost"});
  }
  if (!l->serverClosed) {
    // Scheduled directly, so neither latency and jitter nor the reliable order delay the notice.
    // With a delay of 0 it is due now and arrives in the next Advance.
    core_->Schedule(core_->now + std::max(0.0, serverNoticeDelay),
                    Packet{link, true, PacketType::LossNotice, Delivery::Reliable, 0, {}, "timed out"});
  }
}

void InProcessNetwork::Advance(double seconds, ServerEventHandler& server) {
  const double target = core_->now + std::max(0.0, seconds);
  // The front is read anew each round, so replies sent during a delivery go out in the same call
  // if they are due. With latency 0.04, Advance(0.1) carries an Open to the server at 0.04 and its
  // Accept to the client at 0.08.
  while (!core_->queue.empty() && core_->queue.begin()->first.first <= target) {
    auto node = core_->queue.extract(core_->queue.begin());
    // The clock moves before delivery, so a reply's delay counts from the packet's arrival and not
    // from the start of the step.
    core_->MoveClockTo(node.key().first);
    Packet& p = node.mapped();
    Link* l = core_->Find(p.link);
    if (!l) continue;
    if (p.toServer) {
      core_->DeliverToServer(*l, p, server);
    } else {
      core_->DeliverToClient(*l, p);
    }
  }
  core_->MoveClockTo(target);
}

double InProcessNetwork::now() const { return core_->now; }

LinkStats InProcessNetwork::stats(ConnectionId link) const {
  const Link* l = core_->Find(link);
  return l ? l->stats : LinkStats{};
}

ConnectionId InProcessNetwork::lastLink() const { return core_->nextLink - 1; }

void InProcessNetwork::Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) {
  Link* l = core_->Find(to);
  if (!l || l->serverClosed || l->severed) return;
  core_->Transmit(*l, Packet{to, false, PacketType::Data, delivery, 0, {message.begin(), message.end()}, {}});
}

void InProcessNetwork::Close(ConnectionId connection, std::string_view reason) {
  Link* l = core_->Find(connection);
  if (!l || l->serverClosed) return;
  // Marked at once, so a ClientClose or loss notice arriving later causes no OnDisconnected for a
  // link the server closed itself.
  l->serverClosed = true;
  if (!l->severed) {
    core_->Transmit(*l, Packet{connection, false, PacketType::ServerClose, Delivery::Reliable, 0, {}, std::string(reason)});
  }
}

}  // namespace hw::net
