/*
 * Routes each named operation to accounts, the data tree, remote configuration or push, and turns
 * the outcome into a status and JSON. Handle wraps Dispatch, which answers registration, sign-in
 * and configuration first, then demands a session for all the rest and passes its uid on as the
 * Caller. Operator methods skip Handle and act with a Caller whose second field is true, so
 * exceptions thrown there reach their caller. All parts share one store, one settings object and
 * the same clock.
 */
#include "backend/service/BackendService.h"

#include <algorithm>
#include <chrono>

#include "net/protocol/RelayToken.h"

namespace hw::backend {
namespace {

// Wall-clock time is needed because session expiries are kept in the store and compared again
// after a restart, when a steady clock could have a new origin.
std::int64_t SystemMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// Reads a required string member of a request body.
Failure Field(const Json& body, const char* name, std::string& out) {
  auto it = body.find(name);
  if (it == body.end() || !it->is_string()) return Fail(BackendError::BadRequest, std::string("\"") + name + "\" must be a string");
  out = it->get<std::string>();
  return std::nullopt;
}

// An absent member keeps the caller's default. A number written as 3.0 is a float to the JSON
// library and is refused.
Failure OptionalInt(const Json& body, const char* name, std::int64_t& out) {
  auto it = body.find(name);
  if (it == body.end()) return std::nullopt;
  if (!it->is_number_integer()) return Fail(BackendError::BadRequest, std::string("\"") + name + "\" must be an integer");
  out = it->get<std::int64_t>();
  return std::nullopt;
}

Reply Ok(Json body = Json::object()) { return Reply{200, std::move(body)}; }

Json SignedInJson(const SignedIn& s) {
  return {{"uid", s.uid}, {"email", s.email}, {"token", s.token}, {"expiresAt", s.expiresMillis}};
}

}  // namespace

// Reads back the code that ErrorReply wrote. A failing reply without a well-formed code counts as
// a plain Failure.
BackendError Reply::code() const {
  if (status == 200) return BackendError::None;
  auto error = body.find("error");
  // The contains test must come before the brackets: on a constant JSON object, looking up a
  // missing key that way is undefined.
  if (error == body.end() || !error->is_object() || !error->contains("code") || !(*error)["code"].is_number_integer()) {
    return BackendError::Failure;
  }
  return static_cast<BackendError>((*error)["code"].get<int>());
}

Reply ErrorReply(const ServiceError& error) {
  return Reply{HttpStatusFor(error.code),
               {{"error", {{"code", static_cast<int>(error.code)}, {"name", ErrorName(error.code)}, {"message", error.message}}}}};
}

// Members are built in the order the header declares them, and accounts_, tree_, config_ and push_
// take store_, settings_ or now_ in their constructors. Those three must therefore stay declared
// first. A null clock selects SystemMillis.
BackendService::BackendService(std::unique_ptr<Store> store, ServiceSettings settings, std::function<std::int64_t()> nowMillis)
    : store_(std::move(store)),
      settings_(std::move(settings)),
      now_(nowMillis ? std::move(nowMillis) : std::function<std::int64_t()>(SystemMillis)),
      accounts_(*store_, settings_, now_),
      tree_(*store_, settings_.data, now_),
      config_(*store_, settings_.remoteConfig),
      push_(*store_, settings_.maxLongPolls, now_) {
  // Housekeeping only: Authenticate tests the expiry itself, so rows that run out later are still
  // refused.
  store_->DeleteExpiredSessions(now_());
}

// The body runs before any member is destroyed, so waiting polls are told to end while the store
// and the clock still exist.
BackendService::~BackendService() { push_.Stop(); }

Reply BackendService::Handle(const Request& request) {
  try {
    return Dispatch(request);
  } catch (const std::exception& e) {
    // Nothing from outside should get here; the store rolls back whatever was under way.
    return ErrorReply(Fail(BackendError::Failure, std::string("internal error: ") + e.what()));
  }
}

// The false marks an ordinary user, whom the data rules limit by uid.
Outcome<Caller> BackendService::SignedInCaller(const Request& request) {
  auto uid = accounts_.Authenticate(request.token);
  if (!uid) return uid.error();
  return Caller{*uid, false};
}

// The position of a branch decides who may use it: anything above the SignedInCaller check runs
// without a session. An unknown operation sent without a session gets the token error, since the
// check comes before the final fallback.
Reply BackendService::Dispatch(const Request& r) {
  const std::string& op = r.op;
  if (op == "auth/register" || op == "auth/signin") {
    std::string email, password;
    // A missing member reads as empty, so that it gets the account error code the game shows.
    if (auto it = r.body.find("email"); it != r.body.end() && it->is_string()) email = it->get<std::string>();
    if (auto it = r.body.find("password"); it != r.body.end() && it->is_string()) password = it->get<std::string>();
    auto result = op == "auth/register" ? accounts_.Register(email, password, r.address)
                                        : accounts_.SignIn(email, password, r.address);
    if (!result) return ErrorReply(result.error());
    return Ok(SignedInJson(*result));
  }
  if (op == "config/fetch") {
    auto values = config_.Values();
    if (!values) return ErrorReply(values.error());
    return Ok({{"values", *values}});
  }

  auto caller = SignedInCaller(r);
  if (!caller) return ErrorReply(caller.error());

  if (op == "auth/signout") {
    if (auto f = accounts_.SignOut(r.token)) return ErrorReply(*f);
    return Ok();
  }
  if (op == "auth/user") {
    auto account = accounts_.Find(caller->uid);
    if (!account) return ErrorReply(account.error());
    return Ok({{"uid", account->uid}, {"email", account->email}});
  }
  std::string path;
  // Tests for the prefix, so all db/ operations have their path read in one place. An unknown db/
  // name without a path is reported as a bad request.
  if (op.rfind("db/", 0) == 0) {
    if (auto f = Field(r.body, "path", path)) return ErrorReply(*f);
  }
  if (op == "db/get") {
    auto read = tree_.Get(*caller, path);
    if (!read) return ErrorReply(read.error());
    // A path with nothing stored is a normal answer with status 200 and exists false, not an
    // error.
    return Ok({{"exists", read->exists}, {"value", read->value}});
  }
  if (op == "db/set") {
    auto it = r.body.find("value");
    // Only an absent member is refused; an explicit null is a value and goes on to Set.
    if (it == r.body.end()) return ErrorReply(Fail(BackendError::BadRequest, "\"value\" is missing"));
    if (auto f = tree_.Set(*caller, path, *it)) return ErrorReply(*f);
    return Ok();
  }
  if (op == "db/setRaw") {
    std::string json;
    if (auto f = Field(r.body, "json", json)) return ErrorReply(*f);
    if (auto f = tree_.SetRaw(*caller, path, json)) return ErrorReply(*f);
    return Ok();
  }
  if (op == "db/update") {
    auto it = r.body.find("values");
    if (it == r.body.end()) return ErrorReply(Fail(BackendError::BadRequest, "\"values\" is missing"));
    if (auto f = tree_.Update(*caller, path, *it)) return ErrorReply(*f);
    return Ok();
  }
  if (op == "push/register") {
    auto token = push_.RegisterDevice(caller->uid);
    if (!token) return ErrorReply(token.error());
    return Ok({{"deviceToken", *token}});
  }
  if (op == "push/poll") {
    // Without these members the poll starts from 0 and does not wait.
    std::int64_t after = 0, wait = 0;
    if (auto f = OptionalInt(r.body, "after", after)) return ErrorReply(*f);
    if (auto f = OptionalInt(r.body, "waitMillis", wait)) return ErrorReply(*f);
    // With a limit of 20000, a request for 60000 waits 20000 and -5 waits 0. The limit must not be
    // negative, since clamp needs its bounds in order; ValidateServerSettings refuses such a
    // setting.
    wait = std::clamp<std::int64_t>(wait, 0, settings_.longPollMillis);
    auto found = push_.Poll(caller->uid, after, static_cast<int>(wait));
    if (!found) return ErrorReply(found.error());
    Json messages = Json::array();
    for (const auto& m : *found) {
      messages.push_back({{"id", m.id}, {"title", m.title}, {"body", m.body}, {"sentAt", m.sentMillis}});
    }
    return Ok({{"messages", messages}});
  }
  if (op == "relay/token") {
    if (settings_.relayTokenSecret.empty()) return ErrorReply(Fail(BackendError::Unavailable, "this backend issues no relay tokens"));
    // Relay expiry is in seconds, unlike the session's expiresAt in milliseconds. At 1700000000500
    // ms with 3600 seconds it is 1700003600.
    const std::int64_t expires = now_() / 1000 + settings_.relayTokenSeconds;
    return Ok({{"token", net::IssueRelayToken(settings_.relayTokenSecret, caller->uid, expires)},
               {"userId", caller->uid},
               {"expiresAt", expires}});
  }
  return ErrorReply(Fail(BackendError::UnknownOperation, "unknown operation"));
}

// Writes through the tree like any other change, so the value and branch checks still run. An
// e-mail without an account gives UserNotFound and writes nothing.
Failure BackendService::SetBanned(const std::string& email, bool banned) {
  auto account = accounts_.FindByEmail(email);
  if (!account) return account.error();
  return tree_.Set(Caller{"", true}, "users/" + account->uid + "/mainPlayerSettings/isBanned", banned);
}

// Does one tree read per account, so the cost grows with the number of users.
Outcome<std::vector<UserSummary>> BackendService::Users() {
  auto accounts = store_->ListAccounts();
  if (!accounts) return Fail(BackendError::Failure, accounts.error());
  std::vector<UserSummary> out;
  for (const auto& a : *accounts) {
    auto flag = tree_.Get(Caller{"", true}, "users/" + a.uid + "/mainPlayerSettings/isBanned");
    // A missing flag, a failed read and a value that is not a boolean all list the user as not
    // banned. The type test comes before get, which would throw on another type.
    const bool banned = flag && flag->exists && flag->value.is_boolean() && flag->value.get<bool>();
    out.push_back({a.uid, a.email, a.createdMillis, banned});
  }
  return out;
}

Failure BackendService::SetConfig(const std::string& key, const std::string& value) { return config_.Set(key, value); }

Outcome<std::int64_t> BackendService::Push(const std::string& uid, const std::string& title, const std::string& body) {
  // Looks the account up first, so an unknown uid gives an error instead of a message sent to
  // nobody.
  auto account = accounts_.Find(uid);
  if (!account) return account.error();
  return push_.Send(uid, title, body);
}

// Operator rights do not lift the rule in CloudTree::Get that a path needs at least two segments.
Outcome<TreeValue> BackendService::ReadAsOperator(const std::string& path) { return tree_.Get(Caller{"", true}, path); }

}  // namespace hw::backend
