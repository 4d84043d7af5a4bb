#pragma once
// Settings of hedgewatch-backend, from its JSON config file and flags.
//
// Config file (every key optional; unknown keys are an error so typos show):
// {
//   "bind": "127.0.0.1", "port": 8787,
//   "database": "/var/lib/hedgewatch/backend.sqlite"   (or "postgresql://user@host/db"),
//   "sqliteSync": "full",                 ("full" or "normal")
//   "tlsCertificate": "/etc/hedgewatch/cert.pem", "tlsKey": "/etc/hedgewatch/key.pem",
//   "relayTokenSecretFile": "/etc/hedgewatch/relay.secret", "relayTokenSeconds": 3600,
//   "passwordHashing": "interactive",     ("interactive", "moderate", "sensitive"; tests: "minimal-for-tests")
//   "hashThreads": 0,                     (argon2id hashes at once, each with its memory limit; 0: one per core)
//   "sessionDays": 30, "threads": 64, "connections": 8,
//   "remoteConfig": {"coin_multiplier": 1, "game_notifications": "[]"},
//   "limits": {"maxBodyBytes": 262144, "maxDocumentBytes": 1048576, "maxDepth": 32, "maxPathBytes": 768,
//              "maxKeyBytes": 128, "signInFailuresPerAccount": 5, "signInAccountWindowSeconds": 300,
//              "signInAttemptsPerAddress": 30, "signInAddressWindowSeconds": 60,
//              "longPollSeconds": 20, "maxLongPolls": 32}
// }
// Remote configuration values are kept as text: numbers and flags as their
// JSON text, strings as they are, lists and objects as their JSON text.
// Secrets never go into this file: the relay token secret has its own file
// that only its owner may read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/service/ServiceSettings.h"
#include "net/protocol/Result.h"

namespace hw::backend {

struct ServerSettings {
  std::string bindAddress = "127.0.0.1";
  int port = 8787;             ///< 0: any free port (logged when listening).
  std::string database;        ///< Empty: DefaultDatabasePath().
  bool sqliteFullSync = true;
  std::string tlsCertificate;  ///< Both set: HTTPS.
  std::string tlsKey;
  std::string relayTokenSecretFile;
  int threads = 64;            ///< Request threads; a waiting push poll holds one. [Limit: 4..1024]
  int connections = 8;         ///< Database connections. [Limit: 1..256]
  ServiceSettings service;
};

/// `$XDG_DATA_HOME/hedgewatch/<file>`, or `~/.local/share/hedgewatch/<file>`.
std::string DefaultDataPath(const std::string& file);

net::Status ApplyServerConfig(std::string_view jsonText, ServerSettings& settings);
net::Status ApplyServerConfigFile(const std::string& path, ServerSettings& settings);
/// Sets one remote configuration value from KEY=VALUE text.
net::Status ApplyRemoteConfigFlag(const std::string& assignment, ServerSettings& settings);
/// Every problem with the settings, one line each; empty when they can be served.
std::vector<std::string> ValidateServerSettings(const ServerSettings& settings);

}  // namespace hw::backend
