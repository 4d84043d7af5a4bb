#include "net/transport/EnetSupport.h"

#include "net/protocol/ProtocolLimits.h"

namespace hw::net::enet {

std::string AddressText(const ENetAddress& address) {
  char ip[64] = {};
  if (enet_address_get_host_ip(&address, ip, sizeof ip) != 0) return "?:" + std::to_string(address.port);
  return std::string(ip) + ":" + std::to_string(address.port);
}

void LimitHost(ENetHost* host) {
  host->maximumPacketSize = kMaxMessageBytes;
  host->maximumWaitingData = kMaximumWaitingBytes;
}

}  // namespace hw::net::enet
