/*
 * Implements the store over SQLite. Single-statement methods borrow a connection from the pool
 * through a Lease, bind a Statement and step it, turning a failed step into an error with SQLite's
 * own text. Document updates go another way: UpdateDocuments queues the request, one waiting
 * caller becomes the leader, and RunGroup applies the whole batch on one leased connection through
 * ApplyUpdate. Two locks stay separate: one guards the pool, the other the update queue. In each
 * method the Lease is declared before the Statement, so the statement is finalized before its
 * connection goes back to the pool.
 */
#include "backend/storage/SqliteStore.h"

#include <algorithm>

namespace hw::backend {
namespace {

// Run at each open; IF NOT EXISTS leaves a present table as it is, so a column added here does not
// reach an existing database file. AUTOINCREMENT keeps push ids from being reused after deletes,
// and push_by_user serves both the filter and the order of PushAfter.
constexpr const char* kSqliteSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(uid TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sessions(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS documents(key TEXT PRIMARY KEY, body TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS config(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS push(id INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT NOT NULL, title TEXT NOT NULL,
  body TEXT NOT NULL, sent_ms INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS push_by_user ON push(uid, id);
CREATE TABLE IF NOT EXISTS devices(token_hash TEXT PRIMARY KEY, uid TEXT NOT NULL, created_ms INTEGER NOT NULL);
)sql";

// sqlite3_errmsg describes the latest call on the connection, so build the error before using it
// again and while it is still leased.
net::Error SqlError(sqlite3* db, const char* what) { return net::Error{std::string(what) + ": " + sqlite3_errmsg(db)}; }

/// A prepared statement with bound text and integer parameters, finalized on scope exit.
class Statement {
 public:
  // A failed prepare is not reported here: Step then returns SQLITE_ERROR, and the caller's normal
  // error path handles it.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return ok_; }
  Statement& Bind(const std::string& text) {
    // SQLite numbers parameters from 1, hence the increment first; chained Bind calls fill the
    // question marks from left to right. SQLITE_TRANSIENT makes SQLite copy the text, so the
    // argument need not outlive the call.
    sqlite3_bind_text(stmt_, ++bound_, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Bind(std::int64_t number) {
    sqlite3_bind_int64(stmt_, ++bound_, number);
    return *this;
  }
  /// SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return ok_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::string Text(int column) const {
    // The pointer is valid only until the next step or finalize, so the text is copied out. The
    // byte count is asked for after the text, when it is the UTF-8 length, and it keeps embedded
    // zero bytes. A NULL column becomes an empty string.
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
  }
  std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int bound_ = 0;
  bool ok_ = false;
};

net::Status Exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    // The message is allocated by SQLite: copy it first, then give it back with sqlite3_free.
    std::string text = message ? message : "unknown";
    sqlite3_free(message);
    return net::Error{text};
  }
  return {};
}

/// Runs a statement that returns no rows.
net::Status Run(sqlite3* db, Statement& s, const char* what) {
  const int rc = s.Step();
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) return SqlError(db, what);
  return {};
}

}  // namespace

// Holds one pooled connection for a scope and returns it on every exit path, early error returns
// included.
class SqliteStore::Lease {
 public:
  explicit Lease(SqliteStore& store) : store_(store), db_(store.Acquire()) {}
  ~Lease() { store_.Release(db_); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  sqlite3* get() const { return db_; }

 private:
  SqliteStore& store_;
  sqlite3* db_;
};

net::Result<std::unique_ptr<Store>> SqliteStore::Open(const std::string& path, bool fullSync, int connections) {
  std::unique_ptr<SqliteStore> store(new SqliteStore(path));
  const std::string pragmas = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (fullSync ? "FULL" : "NORMAL") +
                              "; PRAGMA busy_timeout=10000;";
  // At least one connection is opened, since Acquire would wait forever on an empty pool.
  for (int i = 0; i < std::max(1, connections); ++i) {
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's per-connection lock; this relies on a Lease giving a connection to
    // one thread at a time.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string message = db ? sqlite3_errmsg(db) : "out of memory";
      // A failed open can still hand back a handle that has to be closed; closing null does
      // nothing.
      sqlite3_close(db);
      return net::Error{"cannot open the SQLite database " + path + ": " + message};
    }
    store->all_.push_back(db);
    store->idle_.push_back(db);
    sqlite3_busy_timeout(db, 10000);
    if (auto s = Exec(db, pragmas.c_str()); !s) return net::Error{"cannot set up " + path + ": " + s.error()};
    if (i == 0) {
      if (auto s = Exec(db, kSqliteSchema); !s) return net::Error{"cannot create the tables in " + path + ": " + s.error()};
    }
  }
  return std::unique_ptr<Store>(std::move(store));
}

SqliteStore::~SqliteStore() {
  for (sqlite3* db : all_) sqlite3_close(db);
}

sqlite3* SqliteStore::Acquire() {
  std::unique_lock lock(mutex_);
  // Waits without a time limit. A thread that already holds a lease and asks for another can block
  // itself when the pool is used up.
  available_.wait(lock, [&] { return !idle_.empty(); });
  sqlite3* db = idle_.back();
  idle_.pop_back();
  return db;
}

void SqliteStore::Release(sqlite3* db) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(db);
  }
  available_.notify_one();
}

net::Result<bool> SqliteStore::InsertAccount(const AccountRecord& a) {
  Lease db(*this);
  Statement s(db.get(), "INSERT INTO accounts(uid, email, password_hash, created_ms) VALUES(?,?,?,?) ON CONFLICT DO NOTHING");
  s.Bind(a.uid).Bind(a.email).Bind(a.passwordHash).Bind(a.createdMillis);
  if (auto st = Run(db.get(), s, "insert account"); !st) return net::Error{st.error()};
  // A conflict on either uid or email inserts nothing and leaves the count at 0, giving false
  // rather than an error. The count belongs to the connection, so it is read while still leased.
  return sqlite3_changes(db.get()) == 1;
}

// Columns are read by position, so each query passed in must select uid, email, password_hash,
// created_ms in that order. No match is an empty optional, not an error.
net::Result<std::optional<AccountRecord>> SqliteStore::FindAccount(const char* sql, const std::string& value) {
  Lease db(*this);
  Statement s(db.get(), sql);
  s.Bind(value);
  const int rc = s.Step();
  if (rc == SQLITE_DONE) return std::optional<AccountRecord>();
  if (rc != SQLITE_ROW) return SqlError(db.get(), "find account");
  return std::optional<AccountRecord>(AccountRecord{s.Text(0), s.Text(1), s.Text(2), s.Int(3)});
}

net::Result<std::optional<AccountRecord>> SqliteStore::FindAccountByEmail(const std::string& email) {
  return FindAccount("SELECT uid, email, password_hash, created_ms FROM accounts WHERE email = ?", email);
}

net::Result<std::optional<AccountRecord>> SqliteStore::FindAccountByUid(const std::string& uid) {
  return FindAccount("SELECT uid, email, password_hash, created_ms FROM accounts WHERE uid = ?", uid);
}

net::Result<std::vector<AccountRecord>> SqliteStore::ListAccounts() {
  Lease db(*this);
  // The password hash is not selected and stays empty in these records, which moves created_ms to
  // column 2.
  Statement s(db.get(), "SELECT uid, email, created_ms FROM accounts ORDER BY created_ms, email");
  std::vector<AccountRecord> out;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) out.push_back(AccountRecord{s.Text(0), s.Text(1), "", s.Int(2)});
  if (rc != SQLITE_DONE) return SqlError(db.get(), "list accounts");
  return out;
}

net::Status SqliteStore::InsertSession(const SessionRecord& session) {
  Lease db(*this);
  Statement s(db.get(), "INSERT INTO sessions(token_hash, uid, expires_ms) VALUES(?,?,?)");
  s.Bind(session.tokenHash).Bind(session.uid).Bind(session.expiresMillis);
  return Run(db.get(), s, "insert session");
}

// Expiry is not checked here: a row past its time is still returned until DeleteExpiredSessions
// removes it.
net::Result<std::optional<SessionRecord>> SqliteStore::FindSession(const std::string& tokenHash) {
  Lease db(*this);
  Statement s(db.get(), "SELECT token_hash, uid, expires_ms FROM sessions WHERE token_hash = ?");
  s.Bind(tokenHash);
  const int rc = s.Step();
  if (rc == SQLITE_DONE) return std::optional<SessionRecord>();
  if (rc != SQLITE_ROW) return SqlError(db.get(), "find session");
  return std::optional<SessionRecord>(SessionRecord{s.Text(0), s.Text(1), s.Int(2)});
}

net::Status SqliteStore::DeleteSession(const std::string& tokenHash) {
  Lease db(*this);
  Statement s(db.get(), "DELETE FROM sessions WHERE token_hash = ?");
  s.Bind(tokenHash);
  return Run(db.get(), s, "delete session");
}

net::Status SqliteStore::DeleteExpiredSessions(std::int64_t nowMillis) {
  Lease db(*this);
  // The bound is inclusive: a session expiring at 1000 is deleted when nowMillis is 1000.
  Statement s(db.get(), "DELETE FROM sessions WHERE expires_ms <= ?");
  s.Bind(nowMillis);
  return Run(db.get(), s, "delete expired sessions");
}

net::Result<std::optional<std::string>> SqliteStore::ReadDocument(const std::string& key) {
  Lease db(*this);
  Statement s(db.get(), "SELECT body FROM documents WHERE key = ?");
  s.Bind(key);
  const int rc = s.Step();
  if (rc == SQLITE_DONE) return std::optional<std::string>();
  if (rc != SQLITE_ROW) return SqlError(db.get(), "read document");
  return std::optional<std::string>(s.Text(0));
}

// One caller's update inside the open transaction: load, change, write back.
net::Status SqliteStore::ApplyUpdate(sqlite3* db, const PendingUpdate& update) {
  // Each requested key gets an entry, nullopt when it has no row, so the callback can tell a
  // missing document from an empty one.
  Documents before;
  for (const auto& key : update.keys) {
    Statement s(db, "SELECT body FROM documents WHERE key = ?");
    s.Bind(key);
    const int rc = s.Step();
    if (rc == SQLITE_ROW) before[key] = s.Text(0);
    else if (rc == SQLITE_DONE) before[key] = std::nullopt;
    else return SqlError(db, "read document");
  }
  Documents after = before;
  if (auto s = update.change(after); !s) return s;
  // Only differences are written: with a = "1" and b missing, a change that sets b to "2" writes b
  // alone. To delete a row the callback must set its entry to nullopt; erasing the entry leaves
  // the row untouched, as this loop never visits it.
  for (const auto& [key, body] : after) {
    auto old = before.find(key);
    if (old != before.end() && old->second == body) continue;
    if (body) {
      Statement s(db, "INSERT INTO documents(key, body) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET body = excluded.body");
      s.Bind(key).Bind(*body);
      if (auto st = Run(db, s, "write document"); !st) return st;
    } else {
      Statement s(db, "DELETE FROM documents WHERE key = ?");
      s.Bind(key);
      if (auto st = Run(db, s, "delete document"); !st) return st;
    }
  }
  return {};
}

// Group commit: the updates waiting when a transaction starts share it, each
// inside its own savepoint (a refused one is rolled back alone), so that one
// sync to disk acknowledges them all. Each caller returns only after the
// commit that holds its update.
void SqliteStore::RunGroup(const std::vector<PendingUpdate*>& group) {
  Lease lease(*this);
  sqlite3* db = lease.get();
  // IMMEDIATE takes the write lock before the first read, so no other connection can change a
  // document between its load and its write.
  if (auto s = Exec(db, "BEGIN IMMEDIATE"); !s) {
    for (auto* u : group) u->result = net::Error{"begin: " + s.error()};
    return;
  }
  bool anyWritten = false;
  for (auto* u : group) {
    Exec(db, "SAVEPOINT one_update");
    // Later updates see the writes of earlier ones in the group: two that each add 1 to a stored 1
    // produce 2, then 3.
    u->result = ApplyUpdate(db, *u);
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so the RELEASE below runs on
    // both paths.
    if (!u->result) Exec(db, "ROLLBACK TO one_update");
    else anyWritten = true;
    Exec(db, "RELEASE one_update");
  }
  if (!anyWritten) {
    Exec(db, "ROLLBACK");
    return;
  }
  if (auto s = Exec(db, "COMMIT"); !s) {
    Exec(db, "ROLLBACK");
    for (auto* u : group) {
      // Only updates that had succeeded take the commit error; a refused one keeps its own.
      if (u->result) u->result = net::Error{"commit: " + s.error()};
    }
  }
}

net::Status SqliteStore::UpdateDocuments(const std::vector<std::string>& keys,
                                         const std::function<net::Status(Documents&)>& change) {
  // Lives on this stack while the queue points to it, so this call must not return before done is
  // set. The callback may run on another caller's thread, and must not call UpdateDocuments
  // itself: it would wait for the group it is part of.
  PendingUpdate me{keys, change, {}, false};
  std::unique_lock lock(groupMutex_);
  waiting_.push_back(&me);
  while (!me.done) {
    if (groupRunning_) {
      groupDone_.wait(lock);
      continue;
    }
    groupRunning_ = true;
    std::vector<PendingUpdate*> group;
    // Oldest first. With 70 waiting, a leader takes 64 and leaves 6; if its own update is among
    // those, it loops again.
    while (!waiting_.empty() && group.size() < kMaxGroup) {
      group.push_back(waiting_.front());
      waiting_.pop_front();
    }
    // Unlocked during the disk work so that new callers can queue up and form the next group.
    lock.unlock();
    RunGroup(group);
    lock.lock();
    // Set under the lock, after the results are written. Once the lock is released an owner may
    // return and its entry is gone, so the group must not be touched after that.
    for (auto* u : group) u->done = true;
    groupRunning_ = false;
    // Wakes everyone: finished owners return, and one of those left becomes the next leader.
    groupDone_.notify_all();
  }
  return me.result;
}

net::Result<std::map<std::string, std::string>> SqliteStore::ReadConfig() {
  Lease db(*this);
  Statement s(db.get(), "SELECT key, value FROM config");
  std::map<std::string, std::string> out;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) out[s.Text(0)] = s.Text(1);
  if (rc != SQLITE_DONE) return SqlError(db.get(), "read config");
  return out;
}

net::Status SqliteStore::WriteConfig(const std::string& key, const std::string& value) {
  Lease db(*this);
  Statement s(db.get(), "INSERT INTO config(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  s.Bind(key).Bind(value);
  return Run(db.get(), s, "write config");
}

net::Result<std::int64_t> SqliteStore::InsertPush(const PushRecord& m) {
  Lease db(*this);
  Statement s(db.get(), "INSERT INTO push(uid, title, body, sent_ms) VALUES(?,?,?,?)");
  s.Bind(m.uid).Bind(m.title).Bind(m.body).Bind(m.sentMillis);
  if (auto st = Run(db.get(), s, "insert push"); !st) return net::Error{st.error()};
  // The row id is kept per connection, so it is read before the lease ends; the id in the passed
  // record is ignored.
  return static_cast<std::int64_t>(sqlite3_last_insert_rowid(db.get()));
}

net::Result<std::vector<PushRecord>> SqliteStore::PushAfter(const std::string& uid, std::int64_t afterId, int limit) {
  Lease db(*this);
  // afterId is exclusive: with ids 3, 5 and 9, afterId 3 and limit 1 give 5. SQLite treats a
  // negative limit as no limit.
  Statement s(db.get(), "SELECT id, uid, title, body, sent_ms FROM push WHERE uid = ? AND id > ? ORDER BY id LIMIT ?");
  s.Bind(uid).Bind(afterId).Bind(static_cast<std::int64_t>(limit));
  std::vector<PushRecord> out;
  int rc;
  while ((rc = s.Step()) == SQLITE_ROW) out.push_back(PushRecord{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4)});
  if (rc != SQLITE_DONE) return SqlError(db.get(), "read push");
  return out;
}

net::Result<std::int64_t> SqliteStore::LatestPushId() {
  Lease db(*this);
  // An aggregate returns one row even on an empty table, where COALESCE turns NULL into 0, so a
  // step without a row is an error.
  Statement s(db.get(), "SELECT COALESCE(MAX(id), 0) FROM push");
  if (s.Step() != SQLITE_ROW) return SqlError(db.get(), "latest push");
  return s.Int(0);
}

net::Status SqliteStore::InsertDevice(const std::string& uid, const std::string& tokenHash, std::int64_t nowMillis) {
  Lease db(*this);
  Statement s(db.get(), "INSERT INTO devices(token_hash, uid, created_ms) VALUES(?,?,?)");
  // Bound in column order, token hash first, the reverse of the parameter order. A token hash
  // already present is an error.
  s.Bind(tokenHash).Bind(uid).Bind(nowMillis);
  return Run(db.get(), s, "insert device");
}

}  // namespace hw::backend
