#pragma once
// Where the backend keeps its data. One interface, two stores: SQLite (WAL) in
// one file for one process or the embedded backend, PostgreSQL for several
// backend processes. Every method is safe from any thread and every write is
// durable when it returns ok (the store's sync setting decides against what:
// SQLite FULL and PostgreSQL's synchronous_commit survive power loss, SQLite
// NORMAL survives a killed process).
//
// The data tree is kept as branches: the value under the first two path
// segments ("users/<uid>") is one JSON document, so that one user's
// multi-path update is one row change under one lock.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/protocol/Result.h"

namespace hw::backend {

struct AccountRecord {
  std::string uid;
  std::string email;         ///< Trimmed and lower-cased.
  std::string passwordHash;  ///< argon2id string with its own salt and cost.
  std::int64_t createdMillis = 0;
};

struct SessionRecord {
  std::string tokenHash;  ///< Hex of a keyless hash of the token; the token itself is never stored.
  std::string uid;
  std::int64_t expiresMillis = 0;
};

struct PushRecord {
  std::int64_t id = 0;  ///< Assigned by the store, growing.
  std::string uid;
  std::string title;
  std::string body;
  std::int64_t sentMillis = 0;
};

/// Branch key → its JSON text, or nothing when the branch is empty.
using Documents = std::map<std::string, std::optional<std::string>>;

class Store {
 public:
  virtual ~Store() = default;
  virtual std::string Describe() const = 0;  ///< For the log: kind and place, never a password.

  // Accounts and sessions.
  /// False when the e-mail is taken.
  virtual net::Result<bool> InsertAccount(const AccountRecord& account) = 0;
  virtual net::Result<std::optional<AccountRecord>> FindAccountByEmail(const std::string& email) = 0;
  virtual net::Result<std::optional<AccountRecord>> FindAccountByUid(const std::string& uid) = 0;
  virtual net::Result<std::vector<AccountRecord>> ListAccounts() = 0;
  virtual net::Status InsertSession(const SessionRecord& session) = 0;
  virtual net::Result<std::optional<SessionRecord>> FindSession(const std::string& tokenHash) = 0;
  virtual net::Status DeleteSession(const std::string& tokenHash) = 0;
  virtual net::Status DeleteExpiredSessions(std::int64_t nowMillis) = 0;

  // The data tree.
  virtual net::Result<std::optional<std::string>> ReadDocument(const std::string& key) = 0;
  /// Loads `keys` under a write lock, lets `change` edit them and writes those it
  /// changed, all in one transaction; nothing is written when `change` fails.
  virtual net::Status UpdateDocuments(const std::vector<std::string>& keys,
                                      const std::function<net::Status(Documents&)>& change) = 0;

  // Remote configuration set by the operator (over the config file's values).
  virtual net::Result<std::map<std::string, std::string>> ReadConfig() = 0;
  virtual net::Status WriteConfig(const std::string& key, const std::string& value) = 0;

  // Push messages and device registrations.
  virtual net::Result<std::int64_t> InsertPush(const PushRecord& message) = 0;
  virtual net::Result<std::vector<PushRecord>> PushAfter(const std::string& uid, std::int64_t afterId, int limit) = 0;
  virtual net::Result<std::int64_t> LatestPushId() = 0;
  virtual net::Status InsertDevice(const std::string& uid, const std::string& tokenHash, std::int64_t nowMillis) = 0;
};

/// "sqlite:PATH", a plain file path, or a PostgreSQL connection string
/// ("postgresql://…", "postgres://…" or "host=… dbname=…").
bool IsPostgresConnection(const std::string& database);

struct StoreOptions {
  std::string database;
  bool sqliteFullSync = true;  ///< SQLite synchronous=FULL (else NORMAL).
  int connections = 8;         ///< Pool size.
};

net::Result<std::unique_ptr<Store>> OpenStore(const StoreOptions& options);

}  // namespace hw::backend
