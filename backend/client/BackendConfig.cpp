/*
 * Reads the backend setting from parsed JSON, either a plain address or an object, and checks it
 * before it reaches the options. On an error the options stay as they were.
 */
#include "backend/client/BackendConfig.h"

#include <nlohmann/json.hpp>

namespace hw::backend {

bool IsBackendAddress(const std::string& url) {
  for (const char* scheme : {"http://", "https://"}) {
    const std::string s(scheme);
    if (url.size() > s.size() && url.compare(0, s.size(), s) == 0 && url[s.size()] != '/') return true;
  }
  return false;
}

namespace {

// An empty string is accepted and clears the address, which selects the embedded backend.
net::Status ReadUrl(const nlohmann::json& value, const std::string& name, std::string& out) {
  if (!value.is_string()) return net::Error{"setting \"" + name + "\" must be an http:// or https:// address"};
  const std::string url = value.get<std::string>();
  if (!url.empty() && !IsBackendAddress(url)) {
    return net::Error{"setting \"" + name + "\" must be an http:// or https:// address, got \"" + url + "\""};
  }
  out = url;
  return net::Status::Ok();
}

}  // namespace

net::Status ReadBackendConfig(const nlohmann::json& config, BackendOptions& options) {
  if (!config.is_object()) return net::Error{"the config must be a JSON object"};
  const auto it = config.find("backend");
  if (it == config.end()) return net::Status::Ok();
  if (it->is_string()) return ReadUrl(*it, "backend", options.serverUrl);
  if (!it->is_object()) {
    return net::Error{"setting \"backend\" must be an address or an object {\"url\", \"caCertificate\"}"};
  }
  // Filled as a copy so that a bad key after a good one leaves no half-applied settings.
  BackendOptions read = options;
  for (const auto& [key, value] : it->items()) {
    if (key == "url") {
      if (auto status = ReadUrl(value, "backend.url", read.serverUrl); !status) return status;
    } else if (key == "caCertificate") {
      if (!value.is_string() || value.get<std::string>().empty()) {
        return net::Error{"setting \"backend.caCertificate\" must be the path of a PEM file"};
      }
      read.caCertificate = value.get<std::string>();
    } else {
      // Rejected, so a misspelt key is noticed instead of silently having no effect.
      return net::Error{"unknown setting \"backend." + key + "\" (known: url, caCertificate)"};
    }
  }
  options = std::move(read);
  return net::Status::Ok();
}

}  // namespace hw::backend
