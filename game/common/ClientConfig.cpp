/*
 * Turns the client's config file into a ClientConfig or an error. LoadClientConfig reads the bytes
 * and puts the path before any message from ParseClientConfig, which checks the shape and the key
 * names before handing the object to the relay and backend readers; the first failure ends it.
 */
#include "game/common/ClientConfig.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "backend/client/BackendConfig.h"

namespace hw {

net::Result<ClientConfig> ParseClientConfig(const std::string& text) {
  // The false turns exceptions off, so bad text comes back as a discarded value.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) return net::Error{"not valid JSON"};
  if (!j.is_object()) return net::Error{"the config must be a JSON object"};
  for (const auto& [key, value] : j.items()) {
    if (key != "relays" && key != "backend") return net::Error{"unknown setting \"" + key + "\" (known: relays, backend)"};
  }
  ClientConfig config;
  if (auto status = ReadRelayAddresses(j, config.relays); !status) return net::Error{status.error()};
  if (auto status = backend::ReadBackendConfig(j, config.backend); !status) return net::Error{status.error()};
  return config;
}

net::Result<ClientConfig> LoadClientConfig(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return net::Error{path + ": cannot read the config file"};
  std::string text;
  char buffer[4096];
  // The last read usually fails for being short yet still delivers bytes, hence gcount: 5000 bytes
  // arrive as 4096 and then 904.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (text.size() > kClientConfigMaxBytes) {
      return net::Error{path + ": the config file is larger than " + std::to_string(kClientConfigMaxBytes) + " bytes"};
    }
  }
  auto config = ParseClientConfig(text);
  if (!config) return net::Error{path + ": " + config.error()};
  return config;
}

}  // namespace hw
