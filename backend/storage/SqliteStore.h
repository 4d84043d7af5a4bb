/*
 * Declares the store with two independent pieces of shared state: the connection pool under
 * mutex_, and the queue of document updates under groupMutex_. The thread running a group leases
 * its connection after letting go of groupMutex_, so the two locks are not held together.
 */
#pragma once
// The SQLite store: one file in WAL mode, a small pool of connections (readers
// run beside the one writer), writes in BEGIN IMMEDIATE transactions, with the
// updates that arrive together committed together (one sync for the group).
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "backend/storage/Store.h"

namespace hw::backend {

class SqliteStore final : public Store {
 public:
  static net::Result<std::unique_ptr<Store>> Open(const std::string& path, bool fullSync, int connections);
  ~SqliteStore() override;

  std::string Describe() const override { return "SQLite " + path_; }
  net::Result<bool> InsertAccount(const AccountRecord& account) override;
  net::Result<std::optional<AccountRecord>> FindAccountByEmail(const std::string& email) override;
  net::Result<std::optional<AccountRecord>> FindAccountByUid(const std::string& uid) override;
  net::Result<std::vector<AccountRecord>> ListAccounts() override;
  net::Status InsertSession(const SessionRecord& session) override;
  net::Result<std::optional<SessionRecord>> FindSession(const std::string& tokenHash) override;
  net::Status DeleteSession(const std::string& tokenHash) override;
  net::Status DeleteExpiredSessions(std::int64_t nowMillis) override;
  net::Result<std::optional<std::string>> ReadDocument(const std::string& key) override;
  net::Status UpdateDocuments(const std::vector<std::string>& keys,
                              const std::function<net::Status(Documents&)>& change) override;
  net::Result<std::map<std::string, std::string>> ReadConfig() override;
  net::Status WriteConfig(const std::string& key, const std::string& value) override;
  net::Result<std::int64_t> InsertPush(const PushRecord& message) override;
  net::Result<std::vector<PushRecord>> PushAfter(const std::string& uid, std::int64_t afterId, int limit) override;
  net::Result<std::int64_t> LatestPushId() override;
  net::Status InsertDevice(const std::string& uid, const std::string& tokenHash, std::int64_t nowMillis) override;

 private:
  class Lease;
  // One UpdateDocuments call in the queue. The references point at the caller's arguments, which
  // stay alive because the caller blocks until done.
  struct PendingUpdate {
    const std::vector<std::string>& keys;
    const std::function<net::Status(Documents&)>& change;
    net::Status result;
    // Read and written under groupMutex_; result is filled in before it turns true.
    bool done = false;
  };
  // Bounds how many updates share one transaction, and so how long the write lock is held.
  static constexpr std::size_t kMaxGroup = 64;
  net::Status ApplyUpdate(sqlite3* db, const PendingUpdate& update);
  void RunGroup(const std::vector<PendingUpdate*>& group);
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  sqlite3* Acquire();
  void Release(sqlite3* db);
  net::Result<std::optional<AccountRecord>> FindAccount(const char* sql, const std::string& value);

  std::string path_;
  std::mutex mutex_;
  std::condition_variable available_;
  // Connections free to lease, guarded by mutex_ and reused last in, first out.
  std::vector<sqlite3*> idle_;
  // Owns every opened connection, leased or not; the destructor closes from here, so no lease may
  // outlive the store.
  std::vector<sqlite3*> all_;
  std::mutex groupMutex_;
  std::condition_variable groupDone_;
  std::deque<PendingUpdate*> waiting_;
  // True while one caller runs a group, which keeps a second leader from starting.
  bool groupRunning_ = false;
};

}  // namespace hw::backend
