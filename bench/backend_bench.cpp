// Backend scale run, two figures each against its own limit in the same run:
//  - durable writes per second: db/set through the HTTP server on SQLite (WAL)
//    against raw SQLite upserts, one transaction each, at the same sync setting;
//  - sign-ins per second through the server at the production argon2id cost
//    against what the cores can hash at that cost with nothing else around.
//
//   backend_bench [--seconds 3] [--clients 1,8] [--sync full|normal] [--rounds 3] [--dir /tmp]
#include <sodium.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <httplib.h>
#include <string>
#include <thread>
#include <vector>

#include "backend/server/HttpServer.h"

namespace {

using namespace hw::backend;
using Steady = std::chrono::steady_clock;

// Defaults stand for whatever flags are not given. Each entry of clients is a concurrent client
// count that gets its own measurement in every round.
struct Options {
  double seconds = 3.0;
  std::vector<int> clients = {1, 8};
  int rounds = 3;
  bool fullSync = true;
  std::string dir = std::filesystem::temp_directory_path().string();
};

// Works on its own copy, so the caller's order is kept. An even count gives the upper of the two
// middle values: {1, 2, 3, 4} picks index 2, which is 3. The vector must not be empty, and Parse
// keeps rounds at 1 or more for that.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Elapsed(Steady::time_point since) { return std::chrono::duration<double>(Steady::now() - since).count(); }

/// Raw SQLite: one upsert of a small JSON row per transaction, from one thread.
double RawSqliteWritesPerSecond(const std::string& path, bool fullSync, double seconds) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The same file is opened again in each round, so the table may already exist and its rows then
  // take the update path.
  const std::string pragmas = std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + (fullSync ? "FULL" : "NORMAL") +
                              "; CREATE TABLE IF NOT EXISTS documents(key TEXT PRIMARY KEY, body TEXT NOT NULL);";
  sqlite3_exec(db, pragmas.c_str(), nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO documents(key, body) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET body = excluded.body",
                     -1, &upsert, nullptr);
  long writes = 0;
  const auto start = Steady::now();
  while (Elapsed(start) < seconds) {
    // Keys cycle through 64 rows: write 63 goes to users/u63 and write 64 returns to users/u0, so
    // the table stops growing however long the run lasts.
    const std::string key = "users/u" + std::to_string(writes % 64);
    const std::string body = "{\"coins\":" + std::to_string(writes) + "}";
    // The explicit transaction makes every upsert pay for its own commit. IMMEDIATE takes the
    // write lock at the start rather than at the first write.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    // TRANSIENT makes SQLite copy the text. The bindings outlive the strings, which die at the end
    // of each pass.
    sqlite3_bind_text(upsert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(upsert, 2, body.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(upsert);
    sqlite3_reset(upsert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    ++writes;
  }
  // Divides by the time really taken, since the last transaction may end past the limit: 3000
  // writes in 3.01 s count as 997 per second, not 1000.
  const double rate = static_cast<double>(writes) / Elapsed(start);
  // The statement has to go first, because sqlite3_close refuses a connection that still has
  // unfinalized statements.
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  return rate;
}

/// The HTTP server on a thread of this process, over a fresh SQLite file.
class Server {
 public:
  // Returns only once the server reports that it is running, so a caller can send requests
  // straight away. A store that cannot be opened ends the process.
  Server(const std::string& database, bool fullSync, ServiceSettings settings) {
    auto store = OpenStore({database, fullSync, 16});
    if (!store) {
      std::fprintf(stderr, "backend_bench: %s\n", store.error().c_str());
      std::exit(1);
    }
    service_ = std::make_unique<BackendService>(std::move(*store), std::move(settings));
    HttpServerOptions options;
    options.threads = 64;
    http_ = std::make_unique<HttpServer>(*service_, options);
    std::string error;
    // Binding happens on the constructing thread, before Run starts on the other one, so port_ is
    // settled before anyone can ask for it.
    port_ = http_->Bind(error);
    thread_ = std::thread([this] { http_->Run(); });
    while (!http_->isRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    // Stop has to come before the join, which waits for Run to return. Only then are the members
    // destroyed.
    http_->Stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  // Declared before http_, which is built over a reference to it: members are destroyed in reverse
  // order, so the service outlives the server.
  std::unique_ptr<BackendService> service_;
  std::unique_ptr<HttpServer> http_;
  std::thread thread_;
  int port_ = 0;
};

struct Session {
  std::string uid, token;
};

// The email is pasted into the JSON unescaped, so it must hold no quotes or backslashes. A failed
// registration ends the process, as the runs need the account.
Session SignUp(httplib::Client& http, const std::string& email) {
  auto r = http.Post("/v1/auth/register", "{\"email\":\"" + email + "\",\"password\":\"secret-pass\"}", "application/json");
  if (!r || r->status != 200) {
    std::fprintf(stderr, "backend_bench: cannot register %s\n", email.c_str());
    std::exit(1);
  }
  auto body = nlohmann::json::parse(r->body);
  return {body["uid"], body["token"]};
}

/// `clients` threads, each its own user, each setting its coins as fast as acknowledged.
double ServerWritesPerSecond(int port, int clients, double seconds, int round) {
  // Accounts are registered before the clock starts, which keeps password hashing out of the write
  // rate.
  std::vector<Session> sessions;
  {
    httplib::Client http("127.0.0.1", port);
    for (int i = 0; i < clients; ++i) {
      // The database lives through all rounds, so the name carries round, client count and index:
      // writer0-8-3 is the fourth of eight clients in round 0.
      sessions.push_back(SignUp(http, "writer" + std::to_string(round) + "-" + std::to_string(clients) + "-" +
                                          std::to_string(i) + "@example.com"));
    }
  }
  std::atomic<long> acked{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Steady::now();
  for (const auto& s : sessions) {
    // The session is copied, while the counters are captured by reference and rely on the joins
    // below happening before this function returns.
    threads.emplace_back([&, s] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);  // as the game's client does
      http.set_tcp_nodelay(true);
      httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
      for (long i = 0; !stop; ++i) {
        const std::string body = "{\"path\":\"users/" + s.uid + "/coins\",\"value\":" + std::to_string(i) + "}";
        // Post blocks until the answer arrives, so each client has at most one write in flight and
        // the rate depends on latency as well as throughput.
        auto r = http.Post("/v1/db/set", headers, body, "application/json");
        if (r && r->status == 200) ++acked;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  // Elapsed is read after the joins, so requests still in flight at the stop add both their count
  // and their time.
  return static_cast<double>(acked) / Elapsed(start);
}

/// argon2id verifications per second on every core at once, nothing else running.
double HashLimitPerSecond(int threads, double seconds) {
  char hash[crypto_pwhash_STRBYTES];
  const std::string password = "secret-pass";
  if (crypto_pwhash_str_alg(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return 0.0;
  }
  std::atomic<long> done{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  const auto start = Steady::now();
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      while (!stop) {
        // Verifying runs the full argon2id hash again with the cost stored in the hash string. The
        // workers only read that string, so they can share it.
        if (crypto_pwhash_str_verify(hash, password.data(), password.size()) == 0) ++done;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& w : workers) w.join();
  return static_cast<double>(done) / Elapsed(start);
}

// All clients sign in to one account, registered before the clock starts. Only answers with status
// 200 count.
double ServerSignInsPerSecond(int port, int clients, double seconds, int round) {
  const std::string email = "signer" + std::to_string(round) + "@example.com";
  {
    httplib::Client http("127.0.0.1", port);
    SignUp(http, email);
  }
  std::atomic<long> ok{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  const auto start = Steady::now();
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);
      while (!stop) {
        auto r = http.Post("/v1/auth/signin", "{\"email\":\"" + email + "\",\"password\":\"secret-pass\"}", "application/json");
        if (r && r->status == 200) ++ok;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  return static_cast<double>(ok) / Elapsed(start);
}

Options Parse(int argc, char** argv) {
  Options o;
  // Arguments are read in pairs. An unknown flag is skipped with its value, and a last flag
  // without a value is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--seconds") o.seconds = std::stod(value);
    else if (flag == "--sync") o.fullSync = value != "normal";
    else if (flag == "--rounds") o.rounds = std::max(1, std::stoi(value));
    else if (flag == "--dir") o.dir = value;
    else if (flag == "--clients") {
      o.clients.clear();
      for (std::size_t at = 0; at < value.size();) {
        const std::size_t comma = value.find(',', at);
        // For "1,8" the first pass takes "1" and moves to index 2. The second finds no comma, and
        // substr cuts the oversized length at the end of the string, giving "8".
        o.clients.push_back(std::stoi(value.substr(at, comma - at)));
        at = comma == std::string::npos ? value.size() : comma + 1;
      }
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering shows each figure as soon as it is printed, even when the output goes to a pipe
  // or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // A result of 1 means the library was already initialised, so only negative values are failures.
  if (sodium_init() < 0) return 1;
  const Options o = Parse(argc, argv);
  const std::string dir = o.dir + "/hw-backend-bench-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const char* sync = o.fullSync ? "FULL" : "NORMAL";
  const int cores = static_cast<int>(std::thread::hardware_concurrency());

  std::printf("durable writes, SQLite WAL synchronous=%s, %d rounds of %.1f s each, medians\n", sync, o.rounds, o.seconds);
  ServiceSettings writeSettings;
  writeSettings.passwordCost = PasswordCost::Minimal;  // registration of the writers only
  writeSettings.signIn.attemptsPerAddress = 1 << 30;
  std::vector<double> raws;
  std::vector<std::vector<double>> through(o.clients.size());
  {
    // The enclosing block ends this server before the sign-in runs begin, so it takes no time from
    // them.
    Server server(dir + "/server.sqlite", o.fullSync, writeSettings);
    for (int round = 0; round < o.rounds; ++round) {
      raws.push_back(RawSqliteWritesPerSecond(dir + "/raw.sqlite", o.fullSync, o.seconds));
      for (std::size_t i = 0; i < o.clients.size(); ++i) {
        through[i].push_back(ServerWritesPerSecond(server.port(), o.clients[i], o.seconds, round));
      }
    }
  }
  const double raw = Median(raws);
  std::printf("  raw SQLite, one upsert per transaction:   %9.0f writes/s\n", raw);
  for (std::size_t i = 0; i < o.clients.size(); ++i) {
    const double rate = Median(through[i]);
    std::printf("  through the server, %2d client(s):         %9.0f writes/s  (%.2fx raw)\n", o.clients[i], rate, rate / raw);
  }

  // The machine's other load moves both figures, so the two are measured in
  // turns and the medians compared.
  std::printf("sign-ins, argon2id interactive, %d cores, %d rounds of %.1f s each\n", cores, o.rounds, o.seconds);
  ServiceSettings signInSettings;  // production cost
  signInSettings.signIn.attemptsPerAddress = 1 << 30;
  std::vector<double> limits, rates;
  {
    Server server(dir + "/signin.sqlite", o.fullSync, signInSettings);
    for (int round = 0; round < o.rounds; ++round) {
      limits.push_back(HashLimitPerSecond(cores, o.seconds));
      rates.push_back(ServerSignInsPerSecond(server.port(), cores * 2, o.seconds, round));
    }
  }
  const double limit = Median(limits), rate = Median(rates);
  std::printf("  hashing limit of the cores (median):      %9.1f verifications/s\n", limit);
  std::printf("  through the server, %2d clients (median):  %9.1f sign-ins/s  (%.2fx the limit)\n", cores * 2, rate, rate / limit);
  // With an error code, a failed cleanup does not throw and the run still exits with 0. Both
  // servers are already gone here.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
