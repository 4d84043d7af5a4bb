/*
 * Turns ENet addresses and disconnect codes into readable text and applies size limits and socket
 * buffer sizes to a host.
 */
#include "net/transport/EnetSupport.h"

#include "net/protocol/ProtocolLimits.h"

namespace hw::net::enet {

std::string AddressText(const ENetAddress& address) {
  char ip[64] = {};
  // An address that cannot be printed still keeps its port, as in "?:5055".
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return "?:" + std::to_string(address.port);
  return std::string(ip) + ":" + std::to_string(address.port);
}

std::string DisconnectText(std::uint32_t code, bool wasConnected) {
  switch (static_cast<DisconnectCode>(code)) {
    case DisconnectCode::TooManyFromAddress: return "the server refused: too many connections from this address";
    case DisconnectCode::SlowReader: return "the server dropped the connection: it was not reading fast enough";
    case DisconnectCode::None: break;
  }
  // None and values outside the enum both end here, so an unknown code from the peer still gives a
  // text, chosen by wasConnected alone.
  return wasConnected ? "the server closed the connection or timed out" : "could not reach the server";
}

void EnlargeSocketBuffers(ENetHost* host, int bytes) {
  enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, bytes);
  enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, bytes);
}

void LimitHost(ENetHost* host) {
  host->maximumPacketSize = kMaxMessageBytes;
  host->maximumWaitingData = kMaximumWaitingBytes;
}

}  // namespace hw::net::enet
