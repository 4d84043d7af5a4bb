/*
 * Turns calls made on the main thread into requests for a background Core and brings the answers
 * back as completions. A call builds a ClientJob or a queued write; the Core's worker sends it and
 * posts the onMain callback, which OnFrameStart runs, so callbacks may touch user_ and fetched_
 * without a lock. Without a Core, calls that take a completion answer through unconfigured_
 * instead. Configure must succeed before requests can go out, and calling it again replaces the
 * Core.
 */
#include "backend/client/BackendClient.h"

#include "backend/client/BackendClientCore.h"
#include "backend/client/EmbeddedTransport.h"
#include "backend/client/HttpTransport.h"
#include "backend/server/ServerSettings.h"

namespace hw::backend {
namespace {

// Copies the reply's code and, for a failure, the text at error.message. On a body that is not an
// object find gives end(), so such a failure is reported by its code alone.
BackendResult ResultOf(const Reply& reply) {
  BackendResult r;
  r.error = reply.code();
  if (!r.ok()) {
    auto error = reply.body.find("error");
    if (error != reply.body.end() && error->is_object()) r.message = error->value("message", "");
  }
  return r;
}

/// The text a remote configuration value is kept as.
BackendResult NotConfigured() { return BackendResult{BackendError::Unavailable, "the backend is not configured"}; }

// A string is kept without its quotes, so "on" is stored as on; other values are kept as JSON
// text. Defaults and fetched values both pass through here, so a key reads alike from either
// source.
std::string ConfigText(const Json& value) { return value.is_string() ? value.get<std::string>() : DumpJson(value); }

}  // namespace

BackendClient::BackendClient(World& world) : world_(world) {}

// Joins the threads before core_ is released. A callback on the worker may briefly hold its own
// shared reference, and if that were the last one, the Core would be destroyed on the very thread
// it has to join.
BackendClient::~BackendClient() {
  if (core_) core_->Stop();
}

bool BackendClient::Configure(BackendOptions options) {
  // The old Core goes first, so a false return further down leaves the client unconfigured and
  // signed out, not running on the previous backend.
  if (core_) core_->Stop();
  core_.reset();
  user_.reset();
  std::string stateDir = options.stateDir.empty() ? world_.persistentDataPath() : options.stateDir;
  TransportFactory factory;
  std::string identity;
  if (!options.serverUrl.empty()) {
    if (!IsBackendUrl(options.serverUrl)) {
      world_.log().Error("backend: the address " + options.serverUrl + " is not http:// or https://");
      return false;
    }
    HttpTransportOptions http{options.serverUrl, options.caCertificate};
    // The read timeout must outlast a long poll, or a quiet poll would look like a lost server.
    // The default poll of 20000 ms gives 30000 ms.
    http.readTimeoutMillis = options.pushPollMillis + 10000;
    factory = [http] { return std::make_unique<HttpTransport>(http); };
    identity = options.serverUrl;
  } else {
    const std::string database = options.embeddedDatabase.empty() ? DefaultDataPath("backend.sqlite") : options.embeddedDatabase;
    auto store = OpenStore({database, true, 2});
    if (!store) {
      world_.log().Error("backend: the embedded backend cannot start: " + store.error());
      return false;
    }
    // One service is shared by the transports the factory makes, so the worker and the push thread
    // work on the same store. The copy captured in the factory keeps it alive.
    auto service = std::make_shared<BackendService>(std::move(*store), options.embeddedSettings);
    factory = [service] { return std::make_unique<EmbeddedTransport>(service); };
    // Stored beside the saved sign-in; Load restores a session only when this text matches, so a
    // sign-in kept for one backend is not taken up for another.
    identity = "embedded:" + database;
  }
  const std::string statePath = stateDir.empty() ? "" : stateDir + "/backend-session.json";
  const std::string queuePath = stateDir.empty() ? "" : stateDir + "/backend-writes.json";
  core_ = std::make_shared<Core>(std::move(factory), statePath, queuePath, identity, options.pushPollMillis);
  std::vector<std::string> problems;
  // Must run before Start: it fills the queue and the session without taking the mutex, which is
  // sound only while no thread runs.
  core_->Load(problems);
  for (const auto& p : problems) world_.log().Warning("backend: " + p);
  if (auto s = core_->session()) user_ = BackendUser{s->uid, s->email};
  core_->Start();
  return true;
}

void BackendClient::OnFrameStart(float) {
  // Swapped out before running, because a completion may call Later again and grow the vector
  // being walked. What it adds then waits for the next frame.
  std::vector<std::function<void()>> local;
  local.swap(unconfigured_);
  for (auto& completion : local) completion();
  if (!core_) return;
  for (auto& completion : core_->TakeCompletions()) completion();
  // A session the server rejected is gone on the worker; follow it here.
  if (user_ && !core_->session()) user_.reset();
}

void BackendClient::Later(std::function<void()> completion) {
  if (core_) core_->Post(std::move(completion));
  else unconfigured_.push_back(std::move(completion));
}

void BackendClient::CheckAndFixDependencies(std::function<void(DependencyStatus)> done) {
  if (!done) return;
  const DependencyStatus status = core_ ? DependencyStatus::Available : DependencyStatus::UnavailableOther;
  Later([done, status] { done(status); });
}

// The shared path of sign-in and registration. onWorker stores the session in the Core before
// onMain is queued, so the next job already carries the new token, and OnFrameStart finds a
// session once user_ is set.
void BackendClient::Authenticate(const char* op, const std::string& email, const std::string& password,
                                 std::function<void(const AuthResult&)> done) {
  if (!core_) {
    if (done) Later([done] { done(AuthResult{NotConfigured(), {}}); });
    return;
  }
  // The job is stored inside the Core, so a shared pointer here would form a cycle that keeps an
  // unfinished job and its Core alive.
  std::weak_ptr<Core> weak = core_;
  ClientJob job;
  job.request = Request{op, {{"email", email}, {"password", password}}, "", ""};
  job.needsSession = false;
  job.onWorker = [weak](const Reply& reply) {
    auto core = weak.lock();
    if (!core || reply.status != 200) return;
    ClientSession s;
    s.uid = reply.body.value("uid", "");
    s.email = reply.body.value("email", "");
    s.token = reply.body.value("token", "");
    s.expiresMillis = reply.body.value("expiresAt", std::int64_t{0});
    if (!s.uid.empty() && !s.token.empty()) core->SetSession(std::move(s));
  };
  job.onMain = [this, done](const Reply& reply) {
    AuthResult result;
    // Assigns only the base part (code and message) and leaves result.user for the success branch.
    static_cast<BackendResult&>(result) = ResultOf(reply);
    if (result.ok()) {
      result.user = BackendUser{reply.body.value("uid", ""), reply.body.value("email", "")};
      user_ = result.user;
    }
    if (done) done(result);
  };
  core_->Submit(std::move(job));
}

void BackendClient::SignInWithEmailAndPassword(const std::string& email, const std::string& password,
                                               std::function<void(const AuthResult&)> done) {
  Authenticate("auth/signin", email, password, std::move(done));
}

void BackendClient::CreateUserWithEmailAndPassword(const std::string& email, const std::string& password,
                                                   std::function<void(const AuthResult&)> done) {
  Authenticate("auth/register", email, password, std::move(done));
}

void BackendClient::SignOut() {
  user_.reset();
  if (core_) core_->SubmitSignOut();
}

// The worker sends due writes before jobs, so a read normally follows the writes made before it.
// While those writes wait for a retry, the read can overtake them.
void BackendClient::GetValue(const std::string& path, std::function<void(const DataSnapshot&)> done) {
  if (!core_) {
    if (done) Later([done] { done(DataSnapshot{NotConfigured()}); });
    return;
  }
  ClientJob job;
  job.request = Request{"db/get", {{"path", path}}, "", ""};
  job.onMain = [done](const Reply& reply) {
    DataSnapshot snapshot;
    static_cast<BackendResult&>(snapshot) = ResultOf(reply);
    if (snapshot.ok()) {
      snapshot.exists = reply.body.value("exists", false);
      if (auto it = reply.body.find("value"); it != reply.body.end()) snapshot.value = *it;
    }
    if (done) done(snapshot);
  };
  core_->Submit(std::move(job));
}

void BackendClient::QueueWrite(const std::string& op, Json body, std::function<void(const BackendResult&)> done) {
  if (!core_) {
    if (done) Later([done] { done(NotConfigured()); });
    return;
  }
  std::function<void(const Reply&)> onMain;
  // Wrapped only when there is a callback: a wrapper around an empty done would itself count as
  // non-empty, be stored, and throw when called.
  if (done) onMain = [done](const Reply& reply) { done(ResultOf(reply)); };
  core_->SubmitWrite(op, std::move(body), std::move(onMain));
}

void BackendClient::SetValue(const std::string& path, Json value, std::function<void(const BackendResult&)> done) {
  QueueWrite("db/set", {{"path", path}, {"value", std::move(value)}}, std::move(done));
}

// The text travels as a plain string and is not parsed here, so a syntax error does not show at
// the call.
void BackendClient::SetRawJsonValue(const std::string& path, const std::string& json, std::function<void(const BackendResult&)> done) {
  QueueWrite("db/setRaw", {{"path", path}, {"json", json}}, std::move(done));
}

void BackendClient::UpdateChildren(const std::string& path, Json values, std::function<void(const BackendResult&)> done) {
  QueueWrite("db/update", {{"path", path}, {"values", std::move(values)}}, std::move(done));
}

std::size_t BackendClient::pendingWrites() const { return core_ ? core_->pendingWrites() : 0; }

// Merges into the earlier defaults: a repeated key is overwritten, keys not named here stay.
void BackendClient::SetConfigDefaults(const std::map<std::string, Json>& defaults) {
  for (const auto& [key, value] : defaults) defaults_[key] = ConfigText(value);
}

void BackendClient::FetchConfig(double maxAgeSeconds, std::function<void(const BackendResult&)> done) {
  if (!core_) {
    if (done) Later([done] { done(NotConfigured()); });
    return;
  }
  const double now = world_.clock().RealtimeSeconds();
  // With a fetch at 100 s and maxAgeSeconds 60, a call at 130 s succeeds without a request, while
  // one at 160 s fetches again because 60 < 60 is false. Failed fetches do not move
  // lastFetchSeconds_, so they never delay the next try.
  if (fetched_ && lastFetchSeconds_ >= 0.0 && now - lastFetchSeconds_ < maxAgeSeconds) {
    if (done) Later([done] { done(BackendResult{}); });
    return;
  }
  ClientJob job;
  job.request = Request{"config/fetch", Json::object(), "", ""};
  job.needsSession = false;
  job.onMain = [this, done](const Reply& reply) {
    BackendResult result = ResultOf(reply);
    auto values = reply.body.find("values");
    if (result.ok() && (values == reply.body.end() || !values->is_object())) {
      result = BackendResult{BackendError::Failure, "the fetched configuration is not an object"};
    }
    if (result.ok()) {
      // Built in full and then swapped in, so a key the server dropped disappears. Callers of
      // GetConfigValue see none of it until ActivateConfig.
      std::map<std::string, std::string> fetched;
      for (const auto& [key, value] : values->items()) fetched[key] = ConfigText(value);
      fetched_ = std::move(fetched);
      lastFetchSeconds_ = world_.clock().RealtimeSeconds();
    }
    if (done) done(result);
  };
  core_->Submit(std::move(job));
}

void BackendClient::ActivateConfig(std::function<void(bool changed)> done) {
  // Compared before the assignment below, which makes both sides equal. Since fetched_ is kept, a
  // second activation without a new fetch reports false.
  const bool changed = fetched_ && *fetched_ != active_;
  if (fetched_) active_ = *fetched_;
  if (done) Later([done, changed] { done(changed); });
}

// An activated value wins over a default; a key found in neither gives a default-constructed
// ConfigValue.
ConfigValue BackendClient::GetConfigValue(const std::string& key) const {
  if (auto it = active_.find(key); it != active_.end()) return ConfigValue{it->second, ConfigValue::Source::Remote};
  if (auto it = defaults_.find(key); it != defaults_.end()) return ConfigValue{it->second, ConfigValue::Source::Default};
  return ConfigValue{};
}

void BackendClient::StartPush() {
  if (!core_) {
    world_.log().Error("backend: push started before the backend was configured");
    return;
  }
  // The push thread does not call these handlers itself; it wraps them in completions, so the
  // events fire on the main thread from OnFrameStart.
  core_->StartPush([this](const std::string& token) { pushTokenReceived.Invoke(token); },
                   [this](const PushMessage& message) { pushMessageReceived.Invoke(message); });
}

void BackendClient::GetRelayToken(std::function<void(const RelayTokenResult&)> done) {
  if (!core_) {
    if (done) Later([done] { done(RelayTokenResult{NotConfigured()}); });
    return;
  }
  ClientJob job;
  job.request = Request{"relay/token", Json::object(), "", ""};
  job.onMain = [done](const Reply& reply) {
    RelayTokenResult result;
    static_cast<BackendResult&>(result) = ResultOf(reply);
    if (result.ok()) {
      result.token = reply.body.value("token", "");
      result.userId = reply.body.value("userId", "");
      result.expiresUnixSeconds = reply.body.value("expiresAt", std::int64_t{0});
    }
    if (done) done(result);
  };
  core_->Submit(std::move(job));
}

}  // namespace hw::backend
