/*
 * Turns relay addresses from text and JSON into a table of transport factories by region code.
 * ReadRelayAddresses parses each entry into an address book, SetAddresses makes a factory of each
 * address, and For and Regions look them up. Codes are lowered both when stored and when searched,
 * so case does not matter.
 */
#include "net/client/RelayRegions.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

#include "net/transport/EnetClientTransport.h"

namespace hw {

std::string LowerRegionCode(std::string_view code) {
  std::string out(code);
  // Taken as unsigned char because std::tolower is undefined for negative values.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

net::Result<RelayAddress> ParseRelayAddress(std::string_view text) {
  // Splits at the last colon; one left in the host part is then refused as IPv6.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) {
    return net::Error{"relay address \"" + std::string(text) + "\" must be HOST:PORT"};
  }
  const std::string_view host = text.substr(0, colon);
  const std::string_view port = text.substr(colon + 1);
  if (host.find(':') != std::string_view::npos) {
    return net::Error{"relay address \"" + std::string(text) + "\": IPv6 is not served, give an IPv4 address or a host name"};
  }
  const bool hostOk = std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
  if (!hostOk) return net::Error{"relay address \"" + std::string(text) + "\" has a bad host name"};
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The end check refuses trailing text: "50x" parses as 50 but stops before the x. 70000 fits in
  // unsigned and fails the range test.
  if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535) {
    return net::Error{"relay address \"" + std::string(text) + "\" needs a port from 1 to 65535"};
  }
  return RelayAddress{std::string(host), static_cast<std::uint16_t>(value)};
}

net::Status ReadRelayAddresses(const nlohmann::json& config, RelayAddressBook& book) {
  if (!config.is_object()) return net::Error{"the config must be a JSON object"};
  const auto it = config.find("relays");
  if (it == config.end()) return net::Status::Ok();
  if (!it->is_object()) return net::Error{"setting \"relays\" must be an object of region code to \"HOST:PORT\""};
  // Collected apart, so one bad entry leaves `book` untouched. Codes differing only in case share
  // a key, and the last one visited wins.
  RelayAddressBook read;
  for (const auto& [code, value] : it->items()) {
    if (!value.is_string()) return net::Error{"relays." + code + " must be a \"HOST:PORT\" string"};
    auto address = ParseRelayAddress(value.get<std::string>());
    if (!address) return net::Error{"relays." + code + ": " + address.error()};
    read[LowerRegionCode(code)] = *address;
  }
  for (auto& [code, address] : read) book[code] = address;
  return net::Status::Ok();
}

void RelayRegions::Set(std::string code, net::ClientTransportFactory factory) {
  code = LowerRegionCode(code);
  for (Entry& e : entries_) {
    if (e.code == code) {
      e.factory = std::move(factory);
      return;
    }
  }
  // Adding may move the entries, so pointers from For or Regions must not be kept across it.
  entries_.push_back({std::move(code), std::move(factory)});
}

void RelayRegions::SetAddresses(const RelayAddressBook& book) {
  for (const auto& [code, address] : book) Set(code, net::EnetClientTransport::Factory({address.host, address.port}));
}

const RelayRegions::Entry* RelayRegions::For(std::string_view code) const {
  const std::string lower = LowerRegionCode(code);
  const Entry* fallback = nullptr;
  for (const Entry& e : entries_) {
    if (!lower.empty() && e.code == lower) return &e;
    // Only remembered, since an exact match may still follow. An empty code can end up only here.
    if (e.code == kDefaultRelayKey) fallback = &e;
  }
  return fallback;
}

std::vector<const RelayRegions::Entry*> RelayRegions::Regions() const {
  std::vector<const Entry*> out;
  for (const Entry& e : entries_) {
    if (e.code != kDefaultRelayKey) out.push_back(&e);
  }
  return out;
}

}  // namespace hw
