#pragma once
// The backend's part of the game client's config file:
//   {"backend": "https://accounts.example.org"}   or
//   {"backend": {"url": "https://…", "caCertificate": "/path/ca.pem"}}
// An empty url (or no "backend" at all) keeps the embedded backend. Other keys
// of the config belong to other settings and are left alone.
#include <nlohmann/json_fwd.hpp>

#include "backend/client/BackendClient.h"
#include "net/protocol/Result.h"

namespace hw::backend {

/// True for an http:// or https:// address with a host after the scheme.
bool IsBackendAddress(const std::string& url);

/// Reads the "backend" setting of `config` into `options` (serverUrl, caCertificate); an error names what is wrong.
net::Status ReadBackendConfig(const nlohmann::json& config, BackendOptions& options);

}  // namespace hw::backend
