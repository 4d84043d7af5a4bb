#pragma once
// The PostgreSQL store, for several backend processes on one database. A pool
// of connections; a branch update locks its rows (created empty first, so a
// branch nobody has written yet is locked too) in key order, so two processes
// never interleave on one user's data.
#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>
#include <vector>

#include "backend/storage/Store.h"

namespace hw::backend {

class PostgresStore final : public Store {
 public:
  static net::Result<std::unique_ptr<Store>> Open(const std::string& connection, int connections);
  ~PostgresStore() override;

  std::string Describe() const override { return "PostgreSQL " + where_; }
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
  PostgresStore() = default;
  PGconn* Acquire();
  void Release(PGconn* conn);

  std::string where_;
  std::string connection_;
  std::mutex mutex_;
  std::condition_variable available_;
  std::vector<PGconn*> idle_;
  std::vector<PGconn*> all_;
};

}  // namespace hw::backend
