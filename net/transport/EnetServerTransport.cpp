#include "net/transport/EnetServerTransport.h"

#include <unordered_map>

#include "net/transport/EnetSupport.h"

namespace hw::net {

struct EnetServerTransport::Impl {
  EnetServerOptions options;
  ENetHost* host = nullptr;
  std::unordered_map<ConnectionId, ENetPeer*> peers;
  ConnectionId nextId = 1;

  ~Impl() {
    if (host) enet_host_destroy(host);
    enet_deinitialize();
  }

  static ConnectionId IdOf(const ENetPeer* peer) {
    return static_cast<ConnectionId>(reinterpret_cast<std::uintptr_t>(peer->data));
  }

  void Handle(ENetEvent& e, ServerEventHandler& handler) {
    switch (e.type) {
      case ENET_EVENT_TYPE_CONNECT: {
        const ConnectionId id = nextId++;
        e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
        enet_peer_timeout(e.peer, 0, options.peerTimeoutMs, options.peerTimeoutMs);
        peers[id] = e.peer;
        handler.OnConnected(id, enet::AddressText(e.peer->address));
        break;
      }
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
};

Result<std::unique_ptr<EnetServerTransport>> EnetServerTransport::Listen(EnetServerOptions options) {
  if (options.maxPeers < 1 || options.maxPeers > ENET_PROTOCOL_MAXIMUM_PEER_ID) {
    return Error{"max peers must be 1 to " + std::to_string(ENET_PROTOCOL_MAXIMUM_PEER_ID)};
  }
  if (enet_initialize() != 0) return Error{"ENet could not be initialised"};
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  ENetAddress address{};
  if (enet_address_set_host_ip(&address, options.bindAddress.c_str()) != 0) {
    return Error{"\"" + options.bindAddress + "\" is not an IPv4 address"};
  }
  address.port = options.port;
  impl->host = enet_host_create(&address, options.maxPeers, enet::kChannelCount, 0, 0);
  if (!impl->host) {
    return Error{"cannot listen on udp " + options.bindAddress + ":" + std::to_string(options.port) +
                 " (address in use or not available)"};
  }
  enet::LimitHost(impl->host);
  enet::EnlargeSocketBuffers(impl->host, enet::kServerSocketBufferBytes);
  return std::unique_ptr<EnetServerTransport>(new EnetServerTransport(std::move(impl)));
}

EnetServerTransport::EnetServerTransport(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
EnetServerTransport::~EnetServerTransport() = default;

std::size_t EnetServerTransport::Service(ServerEventHandler& handler, std::uint32_t timeoutMs) {
  ENetEvent e;
  if (enet_host_service(impl_->host, &e, timeoutMs) <= 0) return 0;
  std::size_t handled = 1;
  impl_->Handle(e, handler);
  while (enet_host_check_events(impl_->host, &e) > 0) {
    impl_->Handle(e, handler);
    ++handled;
  }
  return handled;
}

void EnetServerTransport::Flush() { enet_host_flush(impl_->host); }

std::uint16_t EnetServerTransport::port() const { return impl_->host->address.port; }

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
    if (it != impl_->peers.end()) enet_peer_send(it->second, enet::ChannelFor(delivery), packet);
  }
  // Peers hold references to the packet; with none it is ours to free.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
}

void EnetServerTransport::Close(ConnectionId connection, std::string_view) {
  auto it = impl_->peers.find(connection);
  if (it == impl_->peers.end()) return;
  it->second->data = nullptr;
  enet_peer_disconnect_later(it->second, 0);
  impl_->peers.erase(it);
}

}  // namespace hw::net
