#pragma once
// A throwaway PostgreSQL cluster for tests: initdb and pg_ctl into a temporary
// folder, listening on a free loopback port with trust authentication. As
// root, the server runs as the "postgres" user (initdb refuses root). Tests
// skip with a message when the PostgreSQL binaries are not installed.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>

namespace hw::test {

class PostgresCluster {
 public:
  static constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";

  static bool Available() { return std::filesystem::exists(std::string(kBinDir) + "/initdb"); }

  /// Starts a cluster; nullptr (with `why`) when it cannot.
  static std::unique_ptr<PostgresCluster> Start(std::string& why) {
    std::unique_ptr<PostgresCluster> c(new PostgresCluster());
    char pattern[] = "/tmp/hw-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
      why = "no temporary folder";
      return nullptr;
    }
    c->dir_ = pattern;
    c->port_ = FreePort();
    c->asUser_ = getuid() == 0 ? "runuser -u postgres -- " : "";
    if (getuid() == 0) {
      if (std::system(("chown postgres " + c->dir_).c_str()) != 0) {
        why = "cannot hand the folder to the postgres user";
        return nullptr;
      }
    }
    const std::string bin = kBinDir;
    const std::string init = c->asUser_ + bin + "/initdb -D " + c->dir_ + "/data --auth=trust -U postgres -E UTF8 >" +
                             c->dir_ + "/initdb.log 2>&1";
    if (std::system(init.c_str()) != 0) {
      why = "initdb failed (see " + c->dir_ + "/initdb.log)";
      return nullptr;
    }
    if (!c->Ctl("start")) {
      why = "pg_ctl start failed (see " + c->dir_ + "/pg.log)";
      return nullptr;
    }
    c->running_ = true;
    return c;
  }

  ~PostgresCluster() {
    if (running_) Ctl("stop -m immediate");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string ConnectionString() const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=postgres connect_timeout=5";
  }
  /// A fresh database in the cluster, for tests that must not see each other's rows.
  std::string NewDatabase(const std::string& name) const {
    const std::string cmd = asUser_ + std::string(kBinDir) + "/createdb -h 127.0.0.1 -p " + std::to_string(port_) +
                            " -U postgres " + name;
    if (std::system(cmd.c_str()) != 0) return {};
    return "host=127.0.0.1 port=" + std::to_string(port_) + " user=postgres dbname=" + name + " connect_timeout=5";
  }

 private:
  PostgresCluster() = default;

  bool Ctl(const std::string& action) const {
    const std::string cmd = asUser_ + std::string(kBinDir) + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/pg.log -o '-p " +
                            std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c fsync=on' -w " +
                            action + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  static int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int port = ntohs(addr.sin_port);
    close(fd);
    return port;
  }

  std::string dir_;
  std::string asUser_;
  int port_ = 0;
  bool running_ = false;
};

/// One cluster for a whole test program, started on first use.
inline PostgresCluster* SharedPostgres(std::string& why) {
  static std::string startProblem;
  static std::unique_ptr<PostgresCluster> cluster = [] {
    std::string w;
    auto c = PostgresCluster::Available() ? PostgresCluster::Start(w) : nullptr;
    if (!PostgresCluster::Available()) w = "PostgreSQL binaries not installed (/usr/lib/postgresql/15/bin)";
    startProblem = w;
    return c;
  }();
  why = startProblem;
  return cluster.get();
}

/// In a test body: skips when PostgreSQL is not installed, fails when it is but
/// cannot start, else leaves the shared cluster in `pg`.
#define HW_REQUIRE_POSTGRES(pg)                                                                    \
  std::string pg##Why;                                                                             \
  ::hw::test::PostgresCluster* pg = ::hw::test::SharedPostgres(pg##Why);                           \
  if (!::hw::test::PostgresCluster::Available()) GTEST_SKIP() << "PostgreSQL cases skipped: " << pg##Why; \
  if (!pg) FAIL() << "PostgreSQL is installed but the test cluster did not start: " << pg##Why

}  // namespace hw::test
