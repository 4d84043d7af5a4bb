#include "net/transport/EnetServerTransport.h"

#include <arpa/inet.h>
#include <enet/time.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "net/transport/EnetBatching.h"
#include "net/transport/EnetSupport.h"

namespace hw::net {
namespace {

// ENet's bookkeeping per queued command, counted with the bytes so a flood of tiny messages is not free.
constexpr std::size_t kCommandOverheadBytes = 96;
// Handshakes are swept this often: a slot held past its time costs at most this much longer.
constexpr enet_uint32 kHandshakeSweepMs = 50;

bool IsHandshaking(ENetPeerState state) {
  return state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT || state == ENET_PEER_STATE_CONNECTION_PENDING ||
         state == ENET_PEER_STATE_CONNECTION_SUCCEEDED;
}

std::size_t ListBytes(ENetList& list) {
  std::size_t n = 0;
  for (ENetListIterator it = enet_list_begin(&list); it != enet_list_end(&list); it = enet_list_next(it)) {
    n += reinterpret_cast<ENetOutgoingCommand*>(it)->fragmentLength + kCommandOverheadBytes;
  }
  return n;
}

/// Bytes waiting to go out or to be acknowledged.
std::size_t QueuedBytes(ENetPeer* peer) { return ListBytes(peer->outgoingCommands) + ListBytes(peer->sentReliableCommands); }

/// A datagram that opens a handshake: addressed to no peer yet, its first command a CONNECT.
bool IsConnectDatagram(const enet_uint8* data, std::size_t size) {
  if (size < sizeof(enet_uint16)) return false;
  const enet_uint16 header = static_cast<enet_uint16>((data[0] << 8) | data[1]);
  if ((header & ENET_PROTOCOL_MAXIMUM_PEER_ID) != ENET_PROTOCOL_MAXIMUM_PEER_ID) return false;
  const std::size_t commandAt = (header & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  return size > commandAt && (data[commandAt] & ENET_PROTOCOL_COMMAND_MASK) == ENET_PROTOCOL_COMMAND_CONNECT;
}

/// A host whose socket shares its port with the others of a group.
ENetHost* SharedPortHost(const ENetAddress& address, std::size_t peers) {
  ENetHost* host = enet_host_create(nullptr, peers, enet::kChannelCount, 0, 0);
  if (!host) return nullptr;
  const int on = 1;
  if (setsockopt(host->socket, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
      enet_socket_bind(host->socket, &address) != 0 || enet_socket_get_address(host->socket, &host->address) != 0) {
    enet_host_destroy(host);
    return nullptr;
  }
  return host;
}

/// A port nothing at all holds (`port` itself, or any free one for 0): a
/// socket sharing it would split its traffic with ours. A port picked for
/// SO_REUSEPORT sockets alone may be one another group of the same user holds.
Result<std::uint16_t> FreePort(const std::string& bindAddress, std::uint16_t port) {
  const int probe = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  inet_pton(AF_INET, bindAddress.c_str(), &a.sin_addr);
  socklen_t length = sizeof a;
  const bool free = probe >= 0 && bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                    getsockname(probe, reinterpret_cast<sockaddr*>(&a), &length) == 0;
  if (probe >= 0) close(probe);
  if (free) return static_cast<std::uint16_t>(ntohs(a.sin_port));
  return Error{"cannot listen on udp " + bindAddress + ":" + std::to_string(port) + " (address in use or not available)"};
}

// The transport being serviced on this thread, for ENet's intercept callback (which carries no user data).
thread_local void* tServicing = nullptr;

/// A slot of a host whose peer id another member of the group serves: ENet
/// neither hands it to a new connection nor sends for it.
void MakePlaceholder(ENetPeer& p) {
  p.state = ENET_PEER_STATE_ZOMBIE;
  p.address.host = 0;
  p.address.port = 0;
  p.data = nullptr;
}

/// Moves the entries of an intrusive list to another head (ENet's lists keep their head inside the peer).
void TakeList(ENetList& from, ENetList& to) {
  if (enet_list_empty(&from)) {
    enet_list_clear(&to);
    return;
  }
  to.sentinel.next = from.sentinel.next;
  to.sentinel.previous = from.sentinel.previous;
  to.sentinel.next->previous = &to.sentinel;
  to.sentinel.previous->next = &to.sentinel;
  enet_list_clear(&from);
}

void TakeLists(ENetPeer& from, ENetPeer& to) {
  TakeList(from.acknowledgements, to.acknowledgements);
  TakeList(from.sentReliableCommands, to.sentReliableCommands);
  TakeList(from.sentUnreliableCommands, to.sentUnreliableCommands);
  TakeList(from.outgoingCommands, to.outgoingCommands);
  TakeList(from.dispatchedCommands, to.dispatchedCommands);
}

/// Gives the peer's queued commands packets of their own: a packet sent to
/// several peers is shared (ENet counts its references without atomics), and
/// a peer moving to another thread must not share one with those staying.
void OwnPackets(ENetPeer& peer) {
  std::unordered_map<ENetPacket*, ENetPacket*> copies;
  for (ENetList* list : {&peer.outgoingCommands, &peer.sentReliableCommands, &peer.sentUnreliableCommands}) {
    for (ENetListIterator it = enet_list_begin(list); it != enet_list_end(list); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      ENetPacket* shared = command->packet;
      if (!shared) continue;
      ENetPacket*& own = copies[shared];
      if (!own) {
        const enet_uint32 flags = shared->flags & ~ENET_PACKET_FLAG_NO_ALLOCATE;
        own = enet_packet_create(shared->data, shared->dataLength, flags);
        own->flags = flags;
      }
      ++own->referenceCount;
      command->packet = own;
      if (--shared->referenceCount == 0) enet_packet_destroy(shared);  // every reference was this peer's
    }
  }
}

}  // namespace

struct MovingPeer {
  ENetPeer peer{};  ///< Its lists' heads live here while it moves.
  ConnectionId id = 0;
  std::size_t queuedEstimate = 0;
  bool needsDispatch = false;
};

void MovingPeerDeleter::operator()(MovingPeer* moving) const {
  // Only one that never arrived still holds commands and channels.
  enet_peer_reset_queues(&moving->peer);
  delete moving;
}

/// What the members of a group share: one space of ENet peer ids (a slot
/// index is the same peer on every member's host, live on exactly one) and
/// whose each slot is, which routes every datagram to the member serving it.
struct EnetServerTransport::Group {
  std::size_t slots = 0;
  std::unique_ptr<std::atomic<std::uint16_t>[]> owner;
  /// Per member: its slots free for a new connection, as its last handshake sweep counted them.
  std::unique_ptr<std::atomic<std::int32_t>[]> freeSlots;
  std::vector<DatagramBatch*> batches;

  /// Where a CONNECT read by `self` is served. The kernel picks a member by
  /// the client's address, and moves take slots from their first member to
  /// their room's, so a member may have none left while others have many:
  /// then the handshake goes to the member with the most (ENet would drop it).
  DatagramBatch* HandshakeMember(std::uint16_t self) const {
    constexpr std::int32_t kSpare = 8;  // handshakes a member may take between two sweeps
    const std::int32_t mine = freeSlots[self].load(std::memory_order_relaxed);
    if (mine > kSpare) return nullptr;
    std::size_t best = self;
    std::int32_t most = mine;
    for (std::size_t m = 0; m < batches.size(); ++m) {
      const std::int32_t free = freeSlots[m].load(std::memory_order_relaxed);
      if (free > most) best = m, most = free;
    }
    return best == self ? nullptr : batches[best];
  }
};

struct EnetServerTransport::Impl {
  struct PeerEntry {
    ENetPeer* peer = nullptr;
    std::size_t queuedEstimate = 0;  ///< Never below the real queue; resynchronised when it passes the cap.
  };

  EnetServerOptions options;
  ENetHost* host = nullptr;
  std::unordered_map<ConnectionId, PeerEntry> peers;
  ConnectionId nextId = 1;
  EnetServerCounters counters;
  std::vector<enet_uint32> handshakeSince;  ///< Per peer slot: when its handshake was first seen (0: none).
  enet_uint32 nextSweepAt = 0;  ///< 0: not yet swept.
  std::vector<std::pair<ConnectionId, std::string>> dropped;  ///< Told to the handler at the next Service.
  std::unique_ptr<DatagramBatch> batch;  ///< The host's socket, many datagrams a system call.
  std::shared_ptr<Group> group;  ///< Null for a transport of its own.
  std::uint16_t member = 0;      ///< This transport's index in its group.
  std::mutex arrivalsMutex;
  std::vector<MovingPeerPtr> arrivals;  ///< Moved here by other members, not yet taken over.
  std::atomic<bool> arrivalsPending{false};

  ~Impl() {
    if (batch) batch->Flush();
    if (host) enet_host_destroy(host);
    enet_deinitialize();
  }

  static ConnectionId IdOf(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }

  std::size_t PeersFrom(enet_uint32 address, bool handshakesOnly) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      const ENetPeer& p = host->peers[i];
      if (p.state == ENET_PEER_STATE_DISCONNECTED || p.address.host != address) continue;
      if (!handshakesOnly || IsHandshaking(p.state)) ++n;
    }
    return n;
  }

  void Refused(std::int64_t& counter, const ENetAddress& address) {
    ++counter;
    char ip[64] = {};
    enet_address_get_host_ip(&address, ip, sizeof ip);
    counters.lastRefusedAddress = ip;
  }

  static int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    auto* self = static_cast<Impl*>(tServicing);
    if (!self || !IsConnectDatagram(host->receivedData, host->receivedDataLength)) return 0;
    // Not answered: a CONNECT is cheap to forge and an answer would amplify it.
    const enet_uint32 from = host->receivedAddress.host;
    if (self->PeersFrom(from, true) >= self->options.maxHandshakesPerAddress ||
        self->PeersFrom(from, false) >= self->options.maxConnectionsPerAddress + self->options.maxHandshakesPerAddress) {
      self->Refused(self->counters.handshakesRefused, host->receivedAddress);
      return 1;
    }
    return 0;
  }

  void SweepHandshakes() {
    const enet_uint32 now = enet_time_get() | 1;  // 0 means "none"
    if (nextSweepAt != 0 && ENET_TIME_LESS(now, nextSweepAt)) return;
    nextSweepAt = now + kHandshakeSweepMs;
    std::int32_t free = 0;
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      ENetPeer& p = host->peers[i];
      free += p.state == ENET_PEER_STATE_DISCONNECTED;
      if (!IsHandshaking(p.state)) {
        handshakeSince[i] = 0;
      } else if (handshakeSince[i] == 0) {
        handshakeSince[i] = now;
      } else if (ENET_TIME_DIFFERENCE(now, handshakeSince[i]) >= options.handshakeTimeoutMs) {
        handshakeSince[i] = 0;
        ++counters.handshakesExpired;
        enet_peer_reset(&p);
      }
    }
    if (group) group->freeSlots[member].store(free, std::memory_order_relaxed);
  }

  void Drop(ConnectionId id, enet::DisconnectCode code, std::string why) {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    ENetPeer* peer = it->second.peer;
    peer->data = nullptr;
    // Unlike a graceful close this discards what is queued: that queue is the problem.
    enet_peer_disconnect(peer, static_cast<enet_uint32>(code));
    peers.erase(it);
    dropped.emplace_back(id, std::move(why));
  }

  void Enqueue(ConnectionId id, PeerEntry& entry, ENetPacket* packet, enet_uint8 channel) {
    const std::size_t cap = options.maxQueuedBytesPerPeer;
    entry.queuedEstimate += packet->dataLength + kCommandOverheadBytes;
    if (entry.queuedEstimate > cap) {
      entry.queuedEstimate = QueuedBytes(entry.peer) + packet->dataLength + kCommandOverheadBytes;
      if (entry.queuedEstimate > cap) {
        ++counters.slowReadersDropped;
        Drop(id, enet::DisconnectCode::SlowReader,
             "not reading: more than " + std::to_string(cap) + " bytes queued for it");
        return;
      }
    }
    if (enet_peer_send(entry.peer, channel, packet) < 0) {
      Drop(id, enet::DisconnectCode::None, "a message could not be queued for it");
    }
  }

  void Connected(ENetEvent& e, ServerEventHandler& handler) {
    if (PeersFrom(e.peer->address.host, false) - PeersFrom(e.peer->address.host, true) >
        options.maxConnectionsPerAddress) {
      Refused(counters.connectionsRefused, e.peer->address);
      enet_peer_disconnect(e.peer, static_cast<enet_uint32>(enet::DisconnectCode::TooManyFromAddress));
      return;
    }
    const ConnectionId id = nextId;
    nextId += options.connectionIdStep;
    e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    enet_peer_timeout(e.peer, 0, options.peerTimeoutMs, options.peerTimeoutMs);
    enet::KeepWholeWindow(*e.peer);
    peers[id] = PeerEntry{e.peer, 0};
    handler.OnConnected(id, enet::AddressText(e.peer->address));
  }

  void Handle(ENetEvent& e, ServerEventHandler& handler) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: Connected(e, handler); break;
      case ENET_EVENT_TYPE_RECEIVE: {
        const ConnectionId id = IdOf(e.peer);
        if (peers.count(id)) {
          handler.OnReceived(id, {e.packet->data, e.packet->dataLength}, enet::DeliveryOf(e.channelID));
        }
        enet_packet_destroy(e.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        const ConnectionId id = IdOf(e.peer);
        e.peer->data = nullptr;
        if (peers.erase(id)) handler.OnDisconnected(id, "disconnected or timed out");
        break;
      }
      case ENET_EVENT_TYPE_NONE: break;
    }
  }

  /// A connection another member moved here: its peer takes its own id's slot, a placeholder until now.
  void Adopt(MovingPeer& m) {
    const std::uint16_t slot = m.peer.incomingPeerID;
    ENetPeer& q = host->peers[slot];
    if (slot >= host->peerCount || q.state != ENET_PEER_STATE_ZOMBIE) return;  // not ours to take: the deleter frees it
    std::memcpy(static_cast<void*>(&q), &m.peer, sizeof q);
    TakeLists(m.peer, q);
    m.peer.channels = nullptr;
    m.peer.channelCount = 0;
    q.host = host;
    q.flags &= static_cast<enet_uint16>(~ENET_PEER_FLAG_NEEDS_DISPATCH);
    if (m.needsDispatch) {
      enet_list_insert(enet_list_end(&host->dispatchQueue), &q.dispatchList);
      q.flags |= ENET_PEER_FLAG_NEEDS_DISPATCH;
    }
    if (q.state == ENET_PEER_STATE_CONNECTED || q.state == ENET_PEER_STATE_DISCONNECT_LATER) {
      ++host->connectedPeers;
      if (q.incomingBandwidth != 0) ++host->bandwidthLimitedPeers;
    }
    handshakeSince[slot] = 0;
    peers[m.id] = PeerEntry{&q, m.queuedEstimate};
  }

  void TakeOverArrivals() {
    if (!arrivalsPending.load(std::memory_order_acquire)) return;
    std::vector<MovingPeerPtr> taken;
    {
      const std::lock_guard lock(arrivalsMutex);
      taken.swap(arrivals);
      arrivalsPending.store(false, std::memory_order_relaxed);
    }
    for (MovingPeerPtr& m : taken) Adopt(*m);
  }

  void Arrive(MovingPeerPtr m) {
    {
      const std::lock_guard lock(arrivalsMutex);
      arrivals.push_back(std::move(m));
      arrivalsPending.store(true, std::memory_order_release);
    }
    batch->Wake();
  }

  /// Takes a connected peer out of this host, leaving a placeholder in its slot.
  MovingPeerPtr Detach(ConnectionId id) {
    auto it = peers.find(id);
    if (it == peers.end() || it->second.peer->state != ENET_PEER_STATE_CONNECTED) return nullptr;
    ENetPeer& p = *it->second.peer;
    MovingPeerPtr m(new MovingPeer);
    m->id = id;
    m->queuedEstimate = it->second.queuedEstimate;
    if (p.flags & ENET_PEER_FLAG_NEEDS_DISPATCH) {
      enet_list_remove(&p.dispatchList);
      p.flags &= static_cast<enet_uint16>(~ENET_PEER_FLAG_NEEDS_DISPATCH);
      m->needsDispatch = true;
    }
    OwnPackets(p);
    std::memcpy(static_cast<void*>(&m->peer), &p, sizeof p);
    TakeLists(p, m->peer);
    m->peer.host = nullptr;
    p.channels = nullptr;
    p.channelCount = 0;
    enet_peer_reset(&p);  // with nothing left to free: counts the host's connected peers down
    MakePlaceholder(p);
    handshakeSince[m->peer.incomingPeerID] = 0;
    peers.erase(it);
    return m;
  }

  void TellDropped(ServerEventHandler& handler) {
    while (!dropped.empty()) {
      auto batch = std::move(dropped);
      dropped.clear();
      for (auto& [id, why] : batch) handler.OnDisconnected(id, "dropped: " + why);
    }
  }
};

Result<std::unique_ptr<EnetServerTransport>> EnetServerTransport::Listen(EnetServerOptions options) {
  return ListenMember(std::move(options), nullptr, 0);
}

Result<std::unique_ptr<EnetServerTransport>> EnetServerTransport::ListenMember(EnetServerOptions options,
                                                                               std::shared_ptr<Group> group,
                                                                               std::uint16_t member) {
  if (options.maxPeers < 1 || options.maxPeers > kMaxEnetConnections) {
    return Error{"max peers must be 1 to " + std::to_string(kMaxEnetConnections)};
  }
  if (enet_initialize() != 0) return Error{"ENet could not be initialised"};
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0) {
    return Error{"\"" + options.bindAddress + "\" is not an IPv4 address"};
  }
  address.port = options.port;
  impl->nextId = options.firstConnectionId;
  const std::size_t slots = group ? group->slots : options.maxPeers + kFullAnswerPeers;
  impl->host = options.reusePort ? SharedPortHost(address, slots)
                                 : enet_host_create(&address, slots, enet::kChannelCount, 0, 0);
  if (!impl->host) {
    return Error{"cannot listen on udp " + options.bindAddress + ":" + std::to_string(options.port) +
                 " (address in use or not available)"};
  }
  enet::LimitHost(impl->host);
  enet::EnlargeSocketBuffers(impl->host, enet::kServerSocketBufferBytes);
  impl->host->intercept = &Impl::Intercept;
  impl->host->duplicatePeers = options.maxConnectionsPerAddress + options.maxHandshakesPerAddress;
  impl->handshakeSince.assign(impl->host->peerCount, 0);
  impl->batch = std::make_unique<DatagramBatch>(impl->host->socket);
  if (group) {
    for (std::size_t i = 0; i < slots; ++i) {
      if (group->owner[i].load(std::memory_order_relaxed) != member) MakePlaceholder(impl->host->peers[i]);
    }
    impl->group = std::move(group);
    impl->member = member;
  }
  return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(std::move(impl)));
}

Result<std::vector<std::unique_ptr<EnetServerTransport>>> EnetServerTransport::ListenGroup(EnetServerOptions options,
                                                                                            std::size_t count) {
  if (count < 1 || count > kMaxGroupTransports) return Error{"a group has 1 to " + std::to_string(kMaxGroupTransports) + " transports"};
  auto port = FreePort(options.bindAddress, options.port);
  if (!port.ok()) return Error{port.error()};
  options.port = *port;
  options.reusePort = true;
  options.connectionIdStep = static_cast<std::uint32_t>(count);
  if (options.maxPeers < 1 || options.maxPeers > kMaxEnetConnections) {
    return Error{"max peers must be 1 to " + std::to_string(kMaxEnetConnections)};
  }
  // One id space over the group, its slots dealt out in turn; a moved connection takes its slot along.
  // Twice the connections (at most all of ENet's ids): the kernel's spread of clients over the
  // members is uneven, and a handshake a member hands on costs a hop for every later datagram of its
  // client. The connection limit is the room server's; a walk over unused slots checks each one's state.
  auto shared = std::make_shared<Group>();
  shared->slots = std::min(2 * (options.maxPeers + kFullAnswerPeers), kMaxEnetConnections + kFullAnswerPeers);
  shared->owner = std::make_unique<std::atomic<std::uint16_t>[]>(shared->slots);
  shared->freeSlots = std::make_unique<std::atomic<std::int32_t>[]>(count);
  for (std::size_t i = 0; i < shared->slots; ++i) shared->owner[i].store(static_cast<std::uint16_t>(i % count));
  for (std::size_t m = 0; m < count; ++m) {
    shared->freeSlots[m].store(static_cast<std::int32_t>((shared->slots + count - 1 - m) / count));
  }
  std::vector<std::unique_ptr<EnetServerTransport>> group;
  for (std::size_t i = 0; i < count; ++i) {
    options.firstConnectionId = static_cast<std::uint32_t>(i + 1);
    auto member = ListenMember(options, shared, static_cast<std::uint16_t>(i));
    if (!member.ok()) return Error{member.error()};
    group.push_back(std::move(*member));
  }
  for (auto& member : group) shared->batches.push_back(member->impl_->batch.get());
  for (auto& member : group) {
    const std::uint16_t self = member->impl_->member;
    Group* g = shared.get();  // the members keep the group alive
    member->impl_->batch->SetRouter([g, self](std::span<const std::uint8_t> d) -> DatagramBatch* {
      if (d.size() < sizeof(enet_uint16)) return nullptr;
      const std::size_t slot = static_cast<std::size_t>((d[0] << 8) | d[1]) & ENET_PROTOCOL_MAXIMUM_PEER_ID;
      if (slot == ENET_PROTOCOL_MAXIMUM_PEER_ID) return g->HandshakeMember(self);  // no peer id yet
      if (slot >= g->slots) return nullptr;
      const std::uint16_t owner = g->owner[slot].load(std::memory_order_acquire);
      return owner == self ? nullptr : g->batches[owner];
    });
  }
  return group;
}

EnetServerTransport::EnetServerTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EnetServerTransport::~EnetServerTransport() = default;

std::size_t EnetServerTransport::Service(ServerEventHandler& handler, std::uint32_t timeoutMs) {
  impl_->TakeOverArrivals();
  impl_->TellDropped(handler);
  impl_->SweepHandshakes();
  ENetEvent e;
  const enet::BatchScope batched(*impl_->batch);
  tServicing = impl_.get();
  const int got = enet_host_service(impl_->host, &e, timeoutMs);
  tServicing = nullptr;
  // What this round's acknowledgements and sends queued goes now, not after the next wait.
  impl_->batch->Flush();
  if (got <= 0) return 0;
  std::size_t handled = 1;
  impl_->Handle(e, handler);
  while (enet_host_check_events(impl_->host, &e) > 0) {
    impl_->Handle(e, handler);
    ++handled;
  }
  impl_->TellDropped(handler);
  return handled;
}

void EnetServerTransport::Flush() {
  const enet::BatchScope batched(*impl_->batch);
  enet_host_flush(impl_->host);
  impl_->batch->Flush();
}

void EnetServerTransport::Wake() { impl_->batch->Wake(); }

const DatagramBatchCounters& EnetServerTransport::datagramCounters() const { return impl_->batch->counters(); }

std::uint16_t EnetServerTransport::port() const { return impl_->host->address.port; }

const EnetServerCounters& EnetServerTransport::counters() const { return impl_->counters; }

void EnetServerTransport::Send(ConnectionId to, std::span<const std::uint8_t> message, Delivery delivery) {
  const ConnectionId one[] = {to};
  SendToMany(one, message, delivery);
}

void EnetServerTransport::SendToMany(std::span<const ConnectionId> to, std::span<const std::uint8_t> message,
                                     Delivery delivery) {
  ENetPacket* packet = enet::MakePacket(message, delivery);
  if (!packet) return;
  for (ConnectionId id : to) {
    auto it = impl_->peers.find(id);
    if (it != impl_->peers.end()) impl_->Enqueue(id, it->second, packet, enet::ChannelFor(delivery));
  }
  // Peers hold references to the packet; with none it is ours to free.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

bool EnetServerTransport::MoveTo(ConnectionId connection, EnetServerTransport& to) {
  if (&to == this || !impl_->group || to.impl_->group != impl_->group) return false;
  MovingPeerPtr moving = impl_->Detach(connection);
  if (!moving) return false;
  const std::uint16_t slot = moving->peer.incomingPeerID;
  to.impl_->Arrive(std::move(moving));
  // After the arrival is queued: a datagram handed to `to` from now finds it there at `to`'s next round.
  impl_->group->owner[slot].store(to.impl_->member, std::memory_order_release);
  return true;
}

void EnetServerTransport::TakeOverArrivals() { impl_->TakeOverArrivals(); }

std::size_t EnetServerTransport::connectionCount() const { return impl_->peers.size(); }

void EnetServerTransport::Close(ConnectionId connection, std::string_view) {
  auto it = impl_->peers.find(connection);
  if (it == impl_->peers.end()) return;
  it->second.peer->data = nullptr;
  enet_peer_disconnect_later(it->second.peer, 0);
  impl_->peers.erase(it);
}

}  // namespace hw::net
