#pragma once
// Small helpers shared by the ENet client and server ends.
#include <enet/enet.h>

#include <cstdint>
#include <span>
#include <string>

#include "net/transport/Delivery.h"

namespace hw::net::enet {

inline constexpr std::size_t kChannelCount = 2;
inline constexpr std::uint8_t kReliableChannel = 0;
inline constexpr std::uint8_t kStreamChannel = 1;
/// How much a peer may have waiting for reassembly or delivery; well above one message.
inline constexpr std::size_t kMaximumWaitingBytes = 4 * 1024 * 1024;

inline std::uint8_t ChannelFor(Delivery d) { return d == Delivery::Reliable ? kReliableChannel : kStreamChannel; }
inline Delivery DeliveryOf(std::uint8_t channel) {
  return channel == kReliableChannel ? Delivery::Reliable : Delivery::UnreliableSequenced;
}
/// ENet's unflagged packets are unreliable and sequenced per channel.
inline ENetPacket* MakePacket(std::span<const std::uint8_t> message, Delivery d) {
  return enet_packet_create(message.data(), message.size(), d == Delivery::Reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
}
std::string AddressText(const ENetAddress& address);

/// Why the server ended a connection without a message of its own (its queue
/// was too long to carry one, or it never got that far): the 32-bit data of
/// ENet's disconnect command.
enum class DisconnectCode : std::uint32_t {
  None = 0,
  TooManyFromAddress = 1,  ///< The address holds the most connections the server allows one address.
  SlowReader = 2,          ///< What the server had queued for the peer passed its limit.
};
/// Text for a disconnect the peer was told about, or for a plain one.
std::string DisconnectText(std::uint32_t code, bool wasConnected);
/// ENet shrinks a peer's window of reliable data in flight whenever a round
/// trip comes back slower than the last, down to one datagram's worth. For
/// the game's messages that only holds them back: they wait in the peer's
/// outgoing queue, which ENet walks whole for every datagram it builds, so a
/// moment of descheduling (every round trip slower at once) made each
/// datagram cost the whole backlog, and a relay fell further behind until
/// its clients timed out (70 % of its time at 1,600 players on a loaded
/// core). The window stays ENet's full one (64 KiB a peer); what may wait for
/// a peer is bounded by its own caps. Set on each end for its own sends.
inline void KeepWholeWindow(ENetPeer& peer) {
  peer.packetThrottleDeceleration = 0;
  peer.packetThrottle = peer.packetThrottleLimit;
}
/// Caps sizes so a peer cannot make the host buffer more than a few messages' worth.
void LimitHost(ENetHost* host);
/// Socket buffers of a server host: ENet's 256 KiB overflow within a few
/// milliseconds of a busy relay being descheduled, and every dropped datagram
/// costs a retransmission timeout. The kernel caps this at its own maximum.
inline constexpr int kServerSocketBufferBytes = 4 * 1024 * 1024;
void EnlargeSocketBuffers(ENetHost* host, int bytes);

}  // namespace hw::net::enet
