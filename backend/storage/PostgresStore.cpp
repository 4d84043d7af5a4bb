/*
 * Implements the store on PostgreSQL with a fixed pool of connections. Each operation borrows one
 * through a Lease, runs its SQL with Query, and turns the Rows into records or an error before the
 * connection goes back. Single statements commit by themselves, while UpdateDocuments holds one
 * connection through an explicit transaction with row locks. The pool is shared under a mutex, and
 * an operation waits when no connection is idle.
 */
#include "backend/storage/PostgresStore.h"

#include <algorithm>

namespace hw::backend {
namespace {

// One multi-statement text runs as one transaction: the lock, taken for that
// transaction, keeps two processes starting at once from creating a table twice.
constexpr const char* kPostgresSchema = R"sql(
SELECT pg_advisory_xact_lock(72190413);
CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL, created_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires_ms BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS documents(key TEXT PRIMARY KEY, body TEXT);
CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push(id BIGSERIAL PRIMARY KEY, uid TEXT NOT NULL, title TEXT NOT NULL,
  body TEXT NOT NULL, sent_ms BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS push_by_user ON push(uid, id);
CREATE TABLE IF NOT EXISTS devices(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, created_ms BIGINT NOT NULL);
)sql";

/// A query result, cleared on scope exit.
class Rows {
 public:
  explicit Rows(PGresult* r) : r_(r) {}
  ~Rows() { PQclear(r_); }
  // A copy would clear the same PGresult twice. Functions can still return Rows by value, because
  // the object is built in place.
  Rows(const Rows&) = delete;
  Rows& operator=(const Rows&) = delete;
  // Commands without rows report COMMAND_OK, SELECT and RETURNING report TUPLES_OK. A null result
  // counts as a fatal error, so it is not ok either.
  bool ok() const {
    const auto s = PQresultStatus(r_);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  }
  int count() const { return PQntuples(r_); }
  // Needed where a column may be NULL, since Text gives an empty string for both NULL and "".
  bool IsNull(int row, int col) const { return PQgetisnull(r_, row, col) != 0; }
  std::string Text(int row, int col) const {
    return std::string(PQgetvalue(r_, row, col), static_cast<std::size_t>(PQgetlength(r_, row, col)));
  }
  // For integer columns declared NOT NULL: std::stoll throws on empty text.
  std::int64_t Int(int row, int col) const { return std::stoll(Text(row, col)); }
  // Rows touched by the command. libpq gives an empty string for commands without a count, which
  // becomes 0.
  int Changed() const { return std::atoi(PQcmdTuples(r_)); }
  std::string SqlState() const {
    const char* s = PQresultErrorField(r_, PG_DIAG_SQLSTATE);
    return s ? s : "";
  }
  std::string Message() const { return PQresultErrorMessage(r_); }

 private:
  PGresult* r_;
};

/// Runs `sql` with text parameters; the parameters never become part of the SQL text.
Rows Query(PGconn* conn, const char* sql, const std::vector<std::string>& params = {}) {
  std::vector<const char*> values;
  // These pointers refer into `params`, which lives until the call below has returned.
  for (const auto& p : params) values.push_back(p.c_str());
  // No parameter types are given, so the server infers them from the statement. That is why
  // numbers can be sent as decimal text. The last 0 asks for results as text, which Text and Int
  // rely on.
  return Rows(PQexecParams(conn, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

net::Error QueryError(const Rows& r, const char* what) {
  // libpq ends its messages with a newline, which would break up a log line.
  std::string message = r.Message();
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return net::Error{std::string(what) + ": " + message};
}

/// Host, port and database name of a connection, for the log (never the password).
std::string Where(PGconn* conn) {
  return std::string(PQhost(conn) ? PQhost(conn) : "?") + ":" + (PQport(conn) ? PQport(conn) : "?") + "/" +
         (PQdb(conn) ? PQdb(conn) : "?");
}

}  // namespace

// Borrows a connection for one scope and returns it on each way out, including early error
// returns. Building one blocks until a connection is idle, so a thread that already holds a lease
// should not take another: with a pool of one it would wait for itself.
class PostgresStore::Lease {
 public:
  explicit Lease(PostgresStore& store) : store_(store), conn_(store.Acquire()) {}
  ~Lease() { store_.Release(conn_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  PGconn* get() const { return conn_; }

 private:
  PostgresStore& store_;
  PGconn* conn_;
};

net::Result<std::unique_ptr<Store>> PostgresStore::Open(const std::string& connection, int connections) {
  std::unique_ptr<PostgresStore> store(new PostgresStore());
  store->connection_ = connection;
  // At least one connection is opened, since Acquire would otherwise never return.
  for (int i = 0; i < std::max(1, connections); ++i) {
    PGconn* conn = PQconnectdb(connection.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
      std::string message = conn ? PQerrorMessage(conn) : "out of memory";
      while (!message.empty() && message.back() == '\n') message.pop_back();
      // The failed connection is not in all_ yet, so it is closed here; PQfinish accepts null.
      // Those opened earlier are closed by the store's destructor when `store` goes out of scope.
      PQfinish(conn);
      return net::Error{"cannot connect to PostgreSQL: " + message};
    }
    store->all_.push_back(conn);
    store->idle_.push_back(conn);
    // The tables belong to the database and not to a connection, so creating them once is enough.
    if (i == 0) {
      store->where_ = Where(conn);
      Rows r(PQexec(conn, kPostgresSchema));
      if (!r.ok()) return QueryError(r, "cannot create the tables");
    }
  }
  return std::unique_ptr<Store>(std::move(store));
}

PostgresStore::~PostgresStore() {
  // all_ also lists connections that are lent out, so no operation may still be running at this
  // point.
  for (PGconn* c : all_) PQfinish(c);
}

PGconn* PostgresStore::Acquire() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [&] { return !idle_.empty(); });
  // Takes the connection returned last. If the reset below does not succeed, the connection is
  // handed out all the same and the caller's query reports the error.
  PGconn* conn = idle_.back();
  idle_.pop_back();
  // A connection the database dropped (restart, idle timeout) is opened again.
  if (PQstatus(conn) != CONNECTION_OK) PQreset(conn);
  return conn;
}

void PostgresStore::Release(PGconn* conn) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(conn);
  }
  // Notified after the mutex is released, so the woken thread can take it straight away.
  available_.notify_one();
}

net::Result<bool> PostgresStore::InsertAccount(const AccountRecord& a) {
  Lease c(*this);
  Rows r = Query(c.get(), "INSERT INTO accounts(uid, email, password_hash, created_ms) VALUES($1,$2,$3,$4) ON CONFLICT DO NOTHING",
                 {a.uid, a.email, a.passwordHash, std::to_string(a.createdMillis)});
  if (!r.ok()) return QueryError(r, "insert account");
  // ON CONFLICT DO NOTHING covers both the uid and the unique email. A duplicate of either changes
  // 0 rows and gives false, which is distinct from a database error.
  return r.Changed() == 1;
}

namespace {
// Expects the columns in the order uid, email, password_hash, created_ms. An empty optional means
// no such account, while a failed query is an error. Both lookups go by a unique column, so there
// is at most one row.
net::Result<std::optional<AccountRecord>> AccountFrom(const Rows& r) {
  if (!r.ok()) return QueryError(r, "find account");
  if (r.count() == 0) return std::optional<AccountRecord>();
  return std::optional<AccountRecord>(AccountRecord{r.Text(0, 0), r.Text(0, 1), r.Text(0, 2), r.Int(0, 3)});
}
}  // namespace

net::Result<std::optional<AccountRecord>> PostgresStore::FindAccountByEmail(const std::string& email) {
  Lease c(*this);
  return AccountFrom(Query(c.get(), "SELECT uid, email, password_hash, created_ms FROM accounts WHERE email = $1", {email}));
}

net::Result<std::optional<AccountRecord>> PostgresStore::FindAccountByUid(const std::string& uid) {
  Lease c(*this);
  return AccountFrom(Query(c.get(), "SELECT uid, email, password_hash, created_ms FROM accounts WHERE uid = $1", {uid}));
}

net::Result<std::vector<AccountRecord>> PostgresStore::ListAccounts() {
  Lease c(*this);
  Rows r = Query(c.get(), "SELECT uid, email, created_ms FROM accounts ORDER BY created_ms, email");
  if (!r.ok()) return QueryError(r, "list accounts");
  std::vector<AccountRecord> out;
  // The password hash is not selected, and its field stays empty in these records.
  for (int i = 0; i < r.count(); ++i) out.push_back(AccountRecord{r.Text(i, 0), r.Text(i, 1), "", r.Int(i, 2)});
  return out;
}

net::Status PostgresStore::InsertSession(const SessionRecord& s) {
  Lease c(*this);
  Rows r = Query(c.get(), "INSERT INTO sessions(token_hash, uid, expires_ms) VALUES($1,$2,$3)",
                 {s.tokenHash, s.uid, std::to_string(s.expiresMillis)});
  if (!r.ok()) return QueryError(r, "insert session");
  return {};
}

net::Result<std::optional<SessionRecord>> PostgresStore::FindSession(const std::string& tokenHash) {
  Lease c(*this);
  Rows r = Query(c.get(), "SELECT token_hash, uid, expires_ms FROM sessions WHERE token_hash = $1", {tokenHash});
  if (!r.ok()) return QueryError(r, "find session");
  if (r.count() == 0) return std::optional<SessionRecord>();
  // Expiry is not checked here: a session past its time is found until it is deleted, so the
  // caller has to compare the expiry itself.
  return std::optional<SessionRecord>(SessionRecord{r.Text(0, 0), r.Text(0, 1), r.Int(0, 2)});
}

net::Status PostgresStore::DeleteSession(const std::string& tokenHash) {
  Lease c(*this);
  Rows r = Query(c.get(), "DELETE FROM sessions WHERE token_hash = $1", {tokenHash});
  if (!r.ok()) return QueryError(r, "delete session");
  return {};
}

net::Status PostgresStore::DeleteExpiredSessions(std::int64_t nowMillis) {
  Lease c(*this);
  // The end is exclusive: a session with expires_ms 1000 is already deleted when nowMillis is
  // 1000.
  Rows r = Query(c.get(), "DELETE FROM sessions WHERE expires_ms <= $1", {std::to_string(nowMillis)});
  if (!r.ok()) return QueryError(r, "delete expired sessions");
  return {};
}

net::Result<std::optional<std::string>> PostgresStore::ReadDocument(const std::string& key) {
  Lease c(*this);
  Rows r = Query(c.get(), "SELECT body FROM documents WHERE key = $1", {key});
  if (!r.ok()) return QueryError(r, "read document");
  // A row with a NULL body means the same as no row. UpdateDocuments leaves such rows behind when
  // a document is removed.
  if (r.count() == 0 || r.IsNull(0, 0)) return std::optional<std::string>();
  return std::optional<std::string>(r.Text(0, 0));
}

// Reads the documents under `keys` with their rows locked, lets `change` edit a copy, and writes
// the differences in one transaction. `change` should touch only the given keys: another key has
// no lock, and the UPDATE below creates no row for it. It must not call back into this store
// either, since a pool of one connection has none left.
net::Status PostgresStore::UpdateDocuments(const std::vector<std::string>& keys,
                                           const std::function<net::Status(Documents&)>& change) {
  Lease lease(*this);
  PGconn* conn = lease.get();
  std::vector<std::string> sorted = keys;
  // A fixed locking order prevents deadlocks: if one update names A, B and another B, A, both lock
  // A first and the second simply waits.
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // The failure is built before the call, so its message is already copied when ROLLBACK runs.
  auto rollback = [&](net::Status failure) {
    Rows(PQexec(conn, "ROLLBACK"));
    return failure;
  };
  if (Rows r(PQexec(conn, "BEGIN")); !r.ok()) return QueryError(r, "begin");
  Documents before;
  for (const auto& key : sorted) {
    // FOR UPDATE can only lock a row that exists. The placeholder with a NULL body gives a new key
    // a row, so two writers creating the same document also take turns.
    Rows made = Query(conn, "INSERT INTO documents(key, body) VALUES($1, NULL) ON CONFLICT DO NOTHING", {key});
    if (!made.ok()) return rollback(QueryError(made, "lock document"));
    Rows r = Query(conn, "SELECT body FROM documents WHERE key = $1 FOR UPDATE", {key});
    if (!r.ok()) return rollback(QueryError(r, "read document"));
    if (r.count() == 0 || r.IsNull(0, 0)) before[key] = std::nullopt;
    else before[key] = r.Text(0, 0);
  }
  // `before` stays as read, to tell below what was changed.
  Documents after = before;
  // Rolling back also removes the placeholder rows inserted above.
  if (auto s = change(after); !s) return rollback(s);
  for (const auto& [key, body] : after) {
    auto old = before.find(key);
    // Unchanged documents are not written. A key erased from the map is not visited and keeps its
    // body; to remove a document, `change` sets its value to nullopt.
    if (old != before.end() && old->second == body) continue;
    // Removal sets the body to NULL and keeps the row, so a later update finds a row to lock.
    Rows r = body ? Query(conn, "UPDATE documents SET body = $2 WHERE key = $1", {key, *body})
                  : Query(conn, "UPDATE documents SET body = NULL WHERE key = $1", {key});
    if (!r.ok()) return rollback(QueryError(r, "write document"));
  }
  if (Rows r(PQexec(conn, "COMMIT")); !r.ok()) return rollback(QueryError(r, "commit"));
  return {};
}

net::Result<std::map<std::string, std::string>> PostgresStore::ReadConfig() {
  Lease c(*this);
  Rows r = Query(c.get(), "SELECT key, value FROM config");
  if (!r.ok()) return QueryError(r, "read config");
  std::map<std::string, std::string> out;
  // `key` is the table's primary key, so no entry overwrites another.
  for (int i = 0; i < r.count(); ++i) out[r.Text(i, 0)] = r.Text(i, 1);
  return out;
}

net::Status PostgresStore::WriteConfig(const std::string& key, const std::string& value) {
  Lease c(*this);
  // Inserts or replaces in one statement, so two processes setting the same key do not fail on the
  // duplicate; the later write stays.
  Rows r = Query(c.get(), "INSERT INTO config(key, value) VALUES($1, $2) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                 {key, value});
  if (!r.ok()) return QueryError(r, "write config");
  return {};
}

net::Result<std::int64_t> PostgresStore::InsertPush(const PushRecord& m) {
  Lease c(*this);
  // The record's own id is ignored. The database assigns one from its sequence, and RETURNING
  // hands it back without a second query.
  Rows r = Query(c.get(), "INSERT INTO push(uid, title, body, sent_ms) VALUES($1,$2,$3,$4) RETURNING id",
                 {m.uid, m.title, m.body, std::to_string(m.sentMillis)});
  if (!r.ok() || r.count() != 1) return QueryError(r, "insert push");
  return r.Int(0, 0);
}

net::Result<std::vector<PushRecord>> PostgresStore::PushAfter(const std::string& uid, std::int64_t afterId, int limit) {
  Lease c(*this);
  // Ascending ids let a client pass the last id it received as the next afterId. When more than
  // `limit` messages are waiting, the oldest come first and the rest follow in later calls.
  Rows r = Query(c.get(), "SELECT id, uid, title, body, sent_ms FROM push WHERE uid = $1 AND id > $2 ORDER BY id LIMIT $3",
                 {uid, std::to_string(afterId), std::to_string(limit)});
  if (!r.ok()) return QueryError(r, "read push");
  std::vector<PushRecord> out;
  for (int i = 0; i < r.count(); ++i) out.push_back(PushRecord{r.Int(i, 0), r.Text(i, 1), r.Text(i, 2), r.Text(i, 3), r.Int(i, 4)});
  return out;
}

net::Result<std::int64_t> PostgresStore::LatestPushId() {
  Lease c(*this);
  // MAX over an empty table is NULL, so COALESCE makes it 0, and polling after id 0 then starts
  // from the first message.
  Rows r = Query(c.get(), "SELECT COALESCE(MAX(id), 0) FROM push");
  if (!r.ok() || r.count() != 1) return QueryError(r, "latest push");
  return r.Int(0, 0);
}

net::Status PostgresStore::InsertDevice(const std::string& uid, const std::string& tokenHash, std::int64_t nowMillis) {
  Lease c(*this);
  // There is no conflict clause, so a token hash that is already stored is reported as an error
  // and its row keeps its owner.
  Rows r = Query(c.get(), "INSERT INTO devices(token_hash, uid, created_ms) VALUES($1,$2,$3)",
                 {tokenHash, uid, std::to_string(nowMillis)});
  if (!r.ok()) return QueryError(r, "insert device");
  return {};
}

}  // namespace hw::backend
