/*
 * Runs one client connection on an ENet host with a single peer and turns what happens to it into
 * TransportEvents. Open, Close, Abandon and ENet's own events all append to `pending`, and the
 * caller sees them only when Poll moves that queue out. Incoming traffic is read only in Poll, so
 * the handshake cannot finish without it. No lock guards the state, so calls must not overlap.
 */
#include "net/transport/EnetClientTransport.h"

#include "net/transport/EnetSupport.h"

namespace hw::net {

struct EnetClientTransport::Impl {
  EnetClientOptions options;
  ENetHost* host = nullptr;
  // Points into the host's peer array, so it must not be used once the host is destroyed; null
  // before connecting and after a loss.
  ENetPeer* peer = nullptr;
  bool connected = false;
  bool closing = false;
  std::vector<TransportEvent> pending;

  ~Impl() {
    if (peer && connected) {
      enet_peer_disconnect_now(peer, 0);  // tells the server without waiting
    }
    if (host) enet_host_destroy(host);
    enet_deinitialize();
  }

  void Lost(std::string reason) {
    // Close has already queued its own Disconnected event, so a loss that follows it is not
    // reported again.
    const bool wasClosing = closing;
    connected = false;
    peer = nullptr;
    if (!wasClosing) pending.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, std::move(reason)});
  }

  void Handle(ENetEvent& e) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT:
        // Only now: the handshake checks that both ends still hold the throttle settings it began with.
        enet::KeepWholeWindow(*e.peer);
        connected = true;
        pending.push_back({TransportEvent::Type::Connected, {}, Delivery::Reliable, {}});
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        if (!closing) {
          pending.push_back({TransportEvent::Type::Received, {e.packet->data, e.packet->data + e.packet->dataLength},
                             enet::DeliveryOf(e.channelID), {}});
        }
        enet_packet_destroy(e.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        // The text is built before Lost runs, while `connected` still tells a failed handshake
        // from a lost connection.
        Lost(enet::DisconnectText(e.data, connected));
        break;
      case ENET_EVENT_TYPE_NONE: break;
    }
  }
};

EnetClientTransport::EnetClientTransport(EnetClientOptions options) : impl_(std::make_unique<Impl>()) {
  impl_->options = std::move(options);
  enet_initialize();
}

EnetClientTransport::~EnetClientTransport() = default;

ClientTransportFactory EnetClientTransport::Factory(EnetClientOptions options) {
  return [options] { return std::make_unique<EnetClientTransport>(options); };
}

void EnetClientTransport::Open() {
  Impl& s = *impl_;
  // Repeated calls do nothing once a host exists; after a failed name lookup there is none, so
  // Open can be tried again.
  if (s.host) return;
  ENetAddress address{};
  if (enet_address_set_host(&address, s.options.host.c_str()) != 0) {
    s.pending.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "unknown host " + s.options.host});
    return;
  }
  address.port = s.options.port;
  s.host = enet_host_create(nullptr, 1, enet::kChannelCount, 0, 0);
  if (s.host) {
    enet::LimitHost(s.host);
    s.peer = enet_host_connect(s.host, &address, enet::kChannelCount, 0);
  }
  if (!s.peer) {
    s.pending.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "cannot open a UDP socket"});
    return;
  }
  // Equal minimum and maximum make timeoutMs the limit whatever the round-trip time; the 0 keeps
  // ENet's default for the first parameter.
  enet_peer_timeout(s.peer, 0, s.options.timeoutMs, s.options.timeoutMs);
  enet_host_flush(s.host);
}

bool EnetClientTransport::Send(std::span<const std::uint8_t> message, Delivery delivery) {
  Impl& s = *impl_;
  if (!s.connected || s.closing) return false;
  ENetPacket* packet = enet::MakePacket(message, delivery);
  if (!packet) return false;
  if (enet_peer_send(s.peer, enet::ChannelFor(delivery), packet) != 0) {
    // ENet takes over the packet only when the send succeeds; after a failure it is still ours to
    // free.
    enet_packet_destroy(packet);
    return false;
  }
  // Out now rather than at the next poll: a frame's calls should not wait a frame.
  enet_host_flush(s.host);
  return true;
}

void EnetClientTransport::Close() {
  Impl& s = *impl_;
  if (s.closing) return;
  s.closing = true;
  if (s.peer && s.connected) {
    // Lets messages already queued go out before the disconnect. The peer stays set, so later
    // Polls keep servicing the host until ENet reports the end.
    enet_peer_disconnect_later(s.peer, 0);
    enet_host_flush(s.host);
  }
  s.pending.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "closed"});
}

void EnetClientTransport::Abandon() {
  Impl& s = *impl_;
  if (s.peer) enet_peer_reset(s.peer);
  s.peer = nullptr;
  s.connected = false;
  if (!s.closing) s.pending.push_back({TransportEvent::Type::Disconnected, {}, Delivery::Reliable, "abandoned"});
  s.closing = true;
}

void EnetClientTransport::Poll(std::vector<TransportEvent>& events) {
  Impl& s = *impl_;
  if (s.host && s.peer) {
    // Handling a disconnect clears `peer`, so it is checked again before each service call.
    ENetEvent e;
    while (s.peer && enet_host_service(s.host, &e, 0) > 0) s.Handle(e);
  }
  for (auto& e : s.pending) events.push_back(std::move(e));
  s.pending.clear();
}

bool EnetClientTransport::isConnected() const { return impl_->connected && !impl_->closing; }

std::string EnetClientTransport::description() const {
  return "udp " + impl_->options.host + ":" + std::to_string(impl_->options.port);
}

}  // namespace hw::net
