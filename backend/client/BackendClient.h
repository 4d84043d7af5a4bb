#pragma once
// The backend client of one World, reached as world.Local<BackendClient>():
// accounts, the data tree, remote configuration, push and relay tokens. Every
// operation runs in the background and its completion is called on the
// World's main thread, in OnFrameStart of a later frame, never inside the call.
//
// Configure() picks the backend: a hedgewatch-backend address, or (no
// address) the embedded backend, the same service core in-process on a SQLite
// file. The signed-in user is kept in the client's state folder between runs
// (the World's data folder unless told otherwise), and so is every write not
// yet answered: writes go out in the order they were made; while the server
// cannot be reached they wait on disk and are retried, also after a restart.
// Reads, sign-in and fetches made while unreachable fail with
// NetworkRequestFailed; calls before Configure complete with Unavailable.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "backend/client/BackendTypes.h"
#include "backend/service/ServiceSettings.h"
#include "engine/core/Event.h"
#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"

namespace hw::backend {

struct BackendOptions {
  std::string serverUrl;          ///< Empty: the embedded backend.
  std::string caCertificate;      ///< For an https:// server with its own certificate.
  std::string embeddedDatabase;   ///< Empty: $XDG_DATA_HOME/hedgewatch/backend.sqlite.
  ServiceSettings embeddedSettings;
  std::string stateDir;           ///< Empty: the World's data folder; both empty: memory only.
  int pushPollMillis = 20000;     ///< How long one push poll may wait at the server.
};

class BackendClient final : public WorldSystem {
 public:
  explicit BackendClient(World& world);
  ~BackendClient() override;
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  /// Stops what runs and starts on `options`. False (with a log line) when the
  /// embedded store cannot be opened or the address is not http(s).
  bool Configure(BackendOptions options);
  bool configured() const { return core_ != nullptr; }
  /// Available once configured; completes on a later frame.
  void CheckAndFixDependencies(std::function<void(DependencyStatus)> done);

  // ---- Accounts ----
  const std::optional<BackendUser>& CurrentUser() const { return user_; }
  void SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                  std::function<void(const AuthResult&)> done);
  void CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                      std::function<void(const AuthResult&)> done);
  /// Signs out at once here; the server revokes the session after the user's queued writes.
  void SignOut();

  // ---- The data tree ----
  void GetValue(const std::string& path, std::function<void(const DataSnapshot&)> done);
  void SetValue(const std::string& path, Json value, std::function<void(const BackendResult&)> done = nullptr);
  void SetRawJsonValue(const std::string& path, const std::string& json, std::function<void(const BackendResult&)> done = nullptr);
  /// `values` maps paths relative to `path` to their values, written all or none.
  void UpdateChildren(const std::string& path, Json values, std::function<void(const BackendResult&)> done = nullptr);
  /// The placeholder the server replaces by its clock (milliseconds since the epoch).
  static Json ServerTimestamp() { return ServerTimestampPlaceholder(); }
  /// Writes made but not yet answered by the server.
  std::size_t pendingWrites() const;

  // ---- Remote configuration ----
  void SetConfigDefaults(const std::map<std::string, Json>& defaults);
  /// Fetches unless the last fetch is younger than `maxAgeSeconds` (World real time).
  void FetchConfig(double maxAgeSeconds, std::function<void(const BackendResult&)> done);
  /// Makes the fetched values the active ones; `changed` tells whether any differ.
  void ActivateConfig(std::function<void(bool changed)> done);
  ConfigValue GetConfigValue(const std::string& key) const;

  // ---- Push ----
  /// Registers this device and listens for the signed-in user's messages.
  void StartPush();
  Event<const std::string&> pushTokenReceived;
  Event<const PushMessage&> pushMessageReceived;

  // ---- Relay ----
  /// A relay token for the signed-in user's uid, from a backend with a relay secret.
  void GetRelayToken(std::function<void(const RelayTokenResult&)> done);

  void OnFrameStart(float deltaTime) override;
  int systemOrder() const override { return -50; }

  class Core;

 private:
  /// Runs `completion` on a later frame.
  void Later(std::function<void()> completion);
  void QueueWrite(const std::string& op, Json body, std::function<void(const BackendResult&)> done);
  void Authenticate(const char* op, const std::string& email, const std::string& password,
                    std::function<void(const AuthResult&)> done);

  World& world_;
  std::shared_ptr<Core> core_;
  std::optional<BackendUser> user_;
  std::map<std::string, std::string> defaults_;
  std::optional<std::map<std::string, std::string>> fetched_;
  std::map<std::string, std::string> active_;
  double lastFetchSeconds_ = -1.0;
  std::vector<std::function<void()>> unconfigured_;  ///< Completions of calls made before Configure.
};

}  // namespace hw::backend
