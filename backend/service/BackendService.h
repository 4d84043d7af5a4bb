#pragma once
// The backend's service logic behind one entry: an operation name, its JSON
// body, the caller's session token and address in; a status and JSON body
// out. The HTTP server and the embedded backend both call Handle, so the game
// meets the same rules either way. Thread-safe; Handle may block (argon2id,
// long polls), so callers give it a thread of its own.
//
// Operations (bodies are JSON objects; replies {"error": {"code", "name",
// "message"}} on failure):
//   auth/register, auth/signin {email, password} → {uid, email, token, expiresAt}
//   auth/signout, auth/user → {} / {uid, email}
//   db/get {path} → {exists, value}; db/set {path, value}; db/setRaw {path, json};
//   db/update {path, values: {relative path: value}}
//   config/fetch → {values: {key: text}}
//   push/register → {deviceToken}; push/poll {after, waitMillis} → {messages: [{id, title, body, sentAt}]}
//   relay/token → {token, userId, expiresAt}
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/service/Accounts.h"
#include "backend/service/CloudTree.h"
#include "backend/service/PushHub.h"
#include "backend/service/RemoteConfig.h"

namespace hw::backend {

struct Request {
  std::string op;
  Json body = Json::object();
  std::string token;    ///< Session token; never logged.
  std::string address;  ///< The peer's address, for the sign-in throttle.
};

struct Reply {
  int status = 200;
  Json body = Json::object();
  BackendError code() const;
};

Reply ErrorReply(const ServiceError& error);

struct UserSummary {
  std::string uid;
  std::string email;
  std::int64_t createdMillis = 0;
  bool banned = false;
};

class BackendService {
 public:
  BackendService(std::unique_ptr<Store> store, ServiceSettings settings,
                 std::function<std::int64_t()> nowMillis = nullptr);
  ~BackendService();

  Reply Handle(const Request& request);

  // Operator commands: they bypass the per-user rules, never the value checks.
  Failure SetBanned(const std::string& email, bool banned);
  Outcome<std::vector<UserSummary>> Users();
  Failure SetConfig(const std::string& key, const std::string& value);
  Outcome<std::int64_t> Push(const std::string& uid, const std::string& title, const std::string& body);
  Outcome<TreeValue> ReadAsOperator(const std::string& path);

  /// Ends waiting push polls; call before stopping the server.
  void Stop() { push_.Stop(); }
  int waitingPushPolls() { return push_.waitingPolls(); }
  const ServiceSettings& settings() const { return settings_; }
  Store& store() { return *store_; }

 private:
  Reply Dispatch(const Request& request);
  Outcome<Caller> SignedInCaller(const Request& request);

  std::unique_ptr<Store> store_;
  ServiceSettings settings_;
  std::function<std::int64_t()> now_;
  Accounts accounts_;
  CloudTree tree_;
  RemoteConfig config_;
  PushHub push_;
};

}  // namespace hw::backend
