/*
 * Picks the storage backend from the database string and opens it. PostgreSQL is recognised by its
 * URL scheme or by "host=" or "dbname=" in the text, and anything else is taken as an SQLite path.
 */
#include <filesystem>

#include "backend/storage/PostgresStore.h"
#include "backend/storage/SqliteStore.h"

namespace hw::backend {

bool IsPostgresConnection(const std::string& database) {
  return database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0 ||
         database.find("host=") != std::string::npos || database.find("dbname=") != std::string::npos;
}

net::Result<std::unique_ptr<Store>> OpenStore(const StoreOptions& options) {
  if (options.database.empty()) return net::Error{"no database given"};
  if (IsPostgresConnection(options.database)) return PostgresStore::Open(options.database, options.connections);
  // "sqlite:data/game.db" and "data/game.db" both open data/game.db.
  std::string path = options.database.rfind("sqlite:", 0) == 0 ? options.database.substr(7) : options.database;
  if (path.empty()) return net::Error{"no SQLite file given"};
  std::error_code ec;
  const auto parent = std::filesystem::path(path).parent_path();
  // With `ec` a file system error does not throw, and the open below is tried either way.
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  return SqliteStore::Open(path, options.sqliteFullSync, options.connections);
}

}  // namespace hw::backend
