// The real hedgewatch-backend on loopback: a player's session, the refused
// attacks, the operator's commands, settings, signals, and that acknowledged
// writes survive kill -9 on SQLite and on PostgreSQL.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <thread>

#include "backend/client/BackendClient.h"
#include "tests/apps/hedgewatch-backend/BackendProcess.h"
#include "tests/backend/PostgresCluster.h"
#include "tests/support/StepUntil.h"
#include "tests/support/WorldFixture.h"

namespace hw::test {
namespace {

// Port 0 lets the system pick a free port, which WaitForPort then reads from the server's output.
// The extra arguments go after the common ones.
std::vector<std::string> ServerArgs(const std::string& database, std::vector<std::string> extra = {}) {
  std::vector<std::string> args{"--port", "0", "--database", database, "--password-hashing", "minimal-for-tests"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// GoogleTest builds a new fixture for each test, so every test has its own dir_. The database,
// settings files and certificates all go there, and a second process given Database() opens the
// same data as the server.
class BackendProcessTest : public ::testing::Test {
 protected:
  std::string Database() const { return dir_.path() + "/backend.sqlite"; }
  TempDir dir_;
};

TEST_F(BackendProcessTest, APlayersSessionAndASecondUser) {
  BackendProcess server(ServerArgs(Database()));
  const int port = server.WaitForPort();
  ASSERT_NE(port, 0) << server.Output();
  Caller alice(port), bob(port);
  // Registered with outer spaces and capitals, then signed in trimmed and in lower case: both
  // spellings must lead to the same account.
  ASSERT_EQ(alice.SignUp(" Alice@Example.com ", "pass word").status, 200);
  ASSERT_EQ(alice.SignUp("alice@example.com", "pass word", false).status, 200) << "sign in after registering";
  const std::string home = "users/" + alice.uid;
  EXPECT_EQ(alice.Call("db/set", {{"path", home + "/coins"}, {"value", 75}}).status, 200);
  // The keys in `values` are paths below `path`, so one update reaches two fields under
  // mainPlayerSettings. The {".sv": "timestamp"} object is a placeholder that the server replaces
  // with a number; the read of createdAt below checks for an integer.
  EXPECT_EQ(alice.Call("db/update", {{"path", home}, {"values", {{"mainPlayerSettings/isBanned", false},
                                                                  {"mainPlayerSettings/createdAt", {{".sv", "timestamp"}}}}}})
                .status,
            200);
  EXPECT_EQ(alice.Read(home + "/coins"), 75);
  EXPECT_TRUE(alice.Read(home + "/mainPlayerSettings/createdAt").is_number_integer());

  ASSERT_EQ(bob.SignUp("bob@example.com").status, 200);
  // Bob is signed in, so this is a refusal of access (101) and not of the session (17). His own
  // coins were never written and read as null.
  EXPECT_EQ(bob.Call("db/get", {{"path", home + "/coins"}}).code(), 101);
  EXPECT_TRUE(bob.Read("users/" + bob.uid + "/coins").is_null());

  // Sign-out ends the session on the server, while the Caller goes on sending the same token. The
  // next call therefore gets 17, the code that a missing or made-up token also gets.
  const std::string aliceToken = alice.token;
  EXPECT_EQ(alice.Call("auth/signout").status, 200);
  EXPECT_EQ(alice.Call("db/get", {{"path", home + "/coins"}}).code(), 17);
  EXPECT_EQ(Caller(port).Raw("health", "", "").status, 404);

  // An exit code of 0 means the server handled the signal and ended by itself; a process killed by
  // the signal would give -1. The log is read after this, when it is complete.
  EXPECT_EQ(server.Signal(SIGTERM), 0);
  const std::string log = server.Output();
  EXPECT_NE(log.find("stopping on SIGTERM"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /v1/db/set 200"), std::string::npos) << log;
  // The log must name the request and its status, but hold neither the password nor the token that
  // came with the requests.
  EXPECT_EQ(log.find("pass word"), std::string::npos) << "a password in the log";
  EXPECT_EQ(log.find(aliceToken), std::string::npos) << "a token in the log";
}

// Sends a table of requests that must be refused, each with an exact HTTP status and error code,
// then reads the stored values back to show that none of them had an effect.
TEST_F(BackendProcessTest, AttacksAreRefusedAndChangeNothing) {
  BackendProcess server(ServerArgs(Database(), {"--config-value", "coin_multiplier=1"}));
  const int port = server.WaitForPort();
  ASSERT_NE(port, 0) << server.Output();
  Caller alice(port), bob(port);
  ASSERT_EQ(alice.SignUp("alice@example.com").status, 200);
  ASSERT_EQ(bob.SignUp("bob@example.com").status, 200);
  const std::string a = "users/" + alice.uid, b = "users/" + bob.uid;
  ASSERT_EQ(bob.Call("db/set", {{"path", b + "/coins"}, {"value", 40}}).status, 200);
  // The owner may write isBanned as false here, before the ban. After the ban, the same write is
  // expected to fail with 403 in the table below.
  ASSERT_EQ(alice.Call("db/update", {{"path", a}, {"values", {{"coins", 5}, {"mainPlayerSettings/isBanned", false}}}}).status, 200);
  // Runs as a second process on the same database while the server is up, so the server has to
  // notice a change it did not make itself.
  ASSERT_EQ(RunBackend({"--database", Database(), "admin", "ban", "alice@example.com"}).first, 0);

  // 10,000 times "/x" adds 20,000 characters. That is far below the bodies refused with 413, so
  // the answer must come from the path check: 400 with code 102.
  std::string deepPath = a;
  for (int i = 0; i < 10000; ++i) deepPath += "/x";
  // The body is kept as text, not as Json, so that a case can send something that does not parse.
  // Status and code are checked apart, because one status covers several codes: 400 comes with 11,
  // 102 or 103.
  struct Case {
    const char* what;
    std::string op;
    std::string body;
    std::string token;
    int status;
    int code;
  };
  auto body = [](const Json& j) { return j.dump(); };
  const std::string at = alice.token;
  // Size is judged apart from content. The key of 1,048,576 bytes and the value of 307,200 bytes
  // get 413, while the 200,000 brackets fit the limit and must fail as a bad body with 400. The
  // SQL-looking path is merely a branch that is not Alice's, hence 403.
  const Case cases[] = {
      {"read another user's branch", "db/get", body({{"path", b}}), at, 403, 101},
      {"write another user's coins", "db/set", body({{"path", b + "/coins"}, {"value", 0}}), at, 403, 101},
      {"clear one's own ban", "db/set", body({{"path", a + "/mainPlayerSettings/isBanned"}, {"value", false}}), at, 403, 101},
      {"set createdAt", "db/set", body({{"path", a + "/mainPlayerSettings/createdAt"}, {"value", 0}}), at, 403, 101},
      {"negative coins", "db/set", body({{"path", a + "/coins"}, {"value", -100}}), at, 400, 103},
      {"path with ..", "db/get", body({{"path", a + "/../" + bob.uid}}), at, 400, 102},
      {"empty segment", "db/set", body({{"path", "users//coins"}, {"value", 1}}), at, 400, 102},
      {"10,000 levels", "db/set", body({{"path", deepPath}, {"value", 1}}), at, 400, 102},
      {"a megabyte key", "db/set", body({{"path", a + "/" + std::string(1 << 20, 'k')}, {"value", 1}}), at, 413, 104},
      {"a body past the limit", "db/set", body({{"path", a + "/x"}, {"value", std::string(300 * 1024, 'v')}}), at, 413, 104},
      {"a body that is not JSON", "db/set", "{\"path\": \"" + a + "/x\", \"value\": ", at, 400, 103},
      {"a body that is JSON but no object", "db/set", "[1,2,3]", at, 400, 103},
      {"a body nested 100,000 deep", "db/set", std::string(100000, '[') + std::string(100000, ']'), at, 400, 103},
      {"raw JSON that is not JSON", "db/setRaw", body({{"path", a + "/x"}, {"json", "{oops"}}), at, 400, 103},
      {"SQL in a key", "db/set", body({{"path", b + "' OR '1'='1/coins"}, {"value", 1}}), at, 403, 101},
      {"SQL as the e-mail", "auth/signin", body({{"email", "' OR 1=1 --"}, {"password", "x"}}), "", 400, 11},
      {"no token", "db/get", body({{"path", a}}), "", 401, 17},
      {"a forged token", "db/get", body({{"path", a}}), std::string(64, 'f'), 401, 17},
      {"another user's token", "db/set", body({{"path", a + "/coins"}, {"value", 1}}), bob.token, 403, 101},
      {"an unknown operation", "db/dropAll", body({{"path", a}}), at, 404, 106},
  };
  // This caller never signs in. Each case brings its own token, and an empty one sends no
  // Authorization header.
  Caller raw(port);
  for (const auto& c : cases) {
    auto answer = raw.Raw(c.op, c.body, c.token);
    // Cut to 200 characters, so that a long answer does not flood the test output.
    EXPECT_EQ(answer.status, c.status) << c.what << " → " << answer.body.dump().substr(0, 200);
    EXPECT_EQ(answer.code(), c.code) << c.what;
  }
  // SQL-looking values are stored as they are.
  EXPECT_EQ(alice.Call("db/set", {{"path", a + "/note"}, {"value", "'; DROP TABLE documents; --"}}).status, 200);
  EXPECT_EQ(alice.Read(a + "/note"), "'; DROP TABLE documents; --");
  // Still 5: neither the -100 nor the 1 sent with Bob's token was stored.
  EXPECT_EQ(alice.Read(a + "/coins"), 5);
  // Set by the operator's ban; the refused write of false left it in place.
  EXPECT_EQ(alice.Read(a + "/mainPlayerSettings/isBanned"), true);
  EXPECT_EQ(bob.Read(b + "/coins"), 40);
}

// Covers two refusals: a session past its lifetime, and password guesses that come too fast for
// one account.
TEST_F(BackendProcessTest, ExpiredSessionsAndSignInFloodsAreRefused) {
  // About five seconds: long enough that a descheduled test still makes its second call in time.
  std::ofstream(dir_.path() + "/short.json") << R"({"sessionDays": 0.00006})";
  BackendProcess server(ServerArgs(Database(), {"--config", dir_.path() + "/short.json"}));
  const int port = server.WaitForPort();
  ASSERT_NE(port, 0) << server.Output();
  Caller alice(port);
  ASSERT_EQ(alice.SignUp("alice@example.com").status, 200);
  EXPECT_EQ(alice.Call("auth/user").status, 200);
  // 0.00006 days are 0.00006 × 86,400 = 5.184 seconds, so a wait of 5.3 seconds ends just after
  // the session does. An expired token gets 18, unlike an unknown one, which gets 17.
  std::this_thread::sleep_for(std::chrono::milliseconds(5300));
  EXPECT_EQ(alice.Call("auth/user").code(), 18);

  Caller flood(port);
  int throttled = 0, wrong = 0;
  // The first 5 guesses are answered as wrong passwords (12) and the other 35 as held off (13).
  // Both counts are exact, so an answer with any other code fails the test.
  for (int i = 0; i < 40; ++i) {
    auto a = flood.Call("auth/signin", {{"email", "alice@example.com"}, {"password", "guess" + std::to_string(i)}});
    if (a.code() == 13) ++throttled;
    if (a.code() == 12) ++wrong;
  }
  EXPECT_EQ(wrong, 5) << "five guesses, then the account is held off";
  EXPECT_EQ(throttled, 35);
  // Even the right password is refused while the account is held off; otherwise a guesser could
  // tell when a guess was right.
  EXPECT_EQ(flood.Call("auth/signin", {{"email", "alice@example.com"}, {"password", "secret1"}}).status, 429);
}

// Operator commands run as separate processes that share only the database with the server. The
// test checks that a push, a setting and a ban made that way show up without a restart.
TEST_F(BackendProcessTest, OperatorCommandsReachTheRunningServer) {
  std::ofstream(dir_.path() + "/long-polls.json") << R"({"limits": {"longPollSeconds": 60}})";
  BackendProcess server(ServerArgs(Database(), {"--config-value", "coin_multiplier=1", "--config", dir_.path() + "/long-polls.json"}));
  const int port = server.WaitForPort();
  ASSERT_NE(port, 0) << server.Output();

  // Polls wait 60 s, the most the server allows, longer than the 45 s the push is given below (a bound on a
  // broken server, not a measure): a push sent by another process must end the waiting poll.
  auto world = MakeWorld(1, "player", dir_.path() + "/player");
  auto& client = world->Local<backend::BackendClient>();
  backend::BackendOptions options;
  options.serverUrl = "http://127.0.0.1:" + std::to_string(port);
  options.pushPollMillis = 60000;
  ASSERT_TRUE(client.Configure(options));
  // The callbacks below write to these locals by reference, and they fire while the world is being
  // stepped, so the locals must stay in scope until the last step.
  std::optional<backend::AuthResult> signedUp;
  client.CreateUserWithEmailAndPassword("player@example.com", "secret1", [&](const backend::AuthResult& r) { signedUp = r; });
  std::vector<backend::PushMessage> pushes;
  bool registered = false;
  client.pushTokenReceived.Add([&](const std::string&) { registered = true; });
  client.pushMessageReceived.Add([&](const backend::PushMessage& m) { pushes.push_back(m); });
  client.StartPush();
  // The push needs both a user id to address and a registered push token, and the two callbacks
  // may come in either order.
  ASSERT_TRUE(StepUntil(*world, [&] { return signedUp.has_value() && registered; }));
  const std::string uid = signedUp->user.uid;

  auto [pushCode, pushOut] = RunBackend({"--database", Database(), "admin", "push", uid, "Новый ивент!"});
  EXPECT_EQ(pushCode, 0) << pushOut;
  const auto pushPatience = std::chrono::steady_clock::now() + std::chrono::seconds(45);
  // The message crosses real processes and sockets, so simulated frames alone are not enough: the
  // short sleep gives them real time, and each step lets the client deliver what has arrived.
  while (pushes.empty() && std::chrono::steady_clock::now() < pushPatience) {
    world->Step(kFrame);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Fatal, because the next line reads the first element.
  ASSERT_FALSE(pushes.empty());
  EXPECT_EQ(pushes[0].title, "Новый ивент!");

  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "set-config", "coin_multiplier", "2.5"}).first, 0);
  Caller anyone(port);
  // The server was started with a value of 1, so "2.5" can only come from the command. Settings
  // are handed out as strings.
  EXPECT_EQ(anyone.Call("config/fetch").body["values"]["coin_multiplier"], "2.5");

  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "ban", "player@example.com"}).first, 0);
  auto [usersCode, users] = RunBackend({"--database", Database(), "admin", "users"});
  EXPECT_EQ(usersCode, 0);
  // The listing puts the user id and the e-mail side by side, separated by a tab.
  EXPECT_NE(users.find(uid + "\tplayer@example.com"), std::string::npos) << users;
  EXPECT_NE(users.find("banned"), std::string::npos) << users;
  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "unban", "player@example.com"}).first, 0);
  // This is the only user in the database, so the word must be gone from the whole listing.
  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "users"}).second.find("banned"), std::string::npos);
  // A well-formed command with an unknown target exits with 1; bad settings exit with 2, as the
  // next test checks.
  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "ban", "nobody@example.com"}).first, 1);
  EXPECT_EQ(RunBackend({"--database", Database(), "admin", "push", "no-such-uid", "x"}).first, 1);
}

// Help must succeed, and each bad setting must stop the program with exit code 2 and a message
// that points at the setting. RunBackend waits for the program to end, so a setting accepted by
// mistake would start a server and keep the test waiting.
TEST_F(BackendProcessTest, HelpAndBadSettings) {
  auto [helpCode, help] = RunBackend({"--help"});
  EXPECT_EQ(helpCode, 0);
  EXPECT_NE(help.find("--database"), std::string::npos);
  EXPECT_NE(help.find("admin"), std::string::npos);

  // Each stream is a temporary that closes at the end of its statement, so the files are fully
  // written before the program reads them.
  std::ofstream(dir_.path() + "/unknown.json") << R"({"prot": 1})";
  std::ofstream(dir_.path() + "/broken.json") << R"({"port": )";
  std::ofstream(dir_.path() + "/secret") << "a-secret-that-others-can-read";
  // Set explicitly, so that the umask of the machine cannot change the outcome. 0644 lets everyone
  // read the file, which the program must refuse with advice to use 600.
  chmod((dir_.path() + "/secret").c_str(), 0644);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const Case cases[] = {
      {{"--port", "70000"}, "port must be 0 to 65535"},
      {{"--config", dir_.path() + "/unknown.json"}, "unknown setting \"prot\""},
      {{"--config", dir_.path() + "/broken.json"}, "not valid JSON"},
      {{"--password-hashing", "none"}, "not a known cost"},
      {{"--tls-cert", "/x.pem"}, "TLS needs both"},
      {{"--sqlite-sync", "off"}, "--sqlite-sync"},
      {{"--config-value", "novalue"}, "KEY=VALUE"},
      {{"--relay-token-secret-file", dir_.path() + "/secret"}, "chmod 600"},
      {{"--no-such-flag"}, "no-such-flag"},
  };
  for (const auto& c : cases) {
    auto [code, out] = RunBackend(c.args);
    EXPECT_EQ(code, 2) << c.says << ": " << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    // A refusal may name the secret file, but must not print what is in it.
    EXPECT_EQ(out.find("a-secret-that-others-can-read"), std::string::npos);
  }
}

// Makes a throwaway certificate and signs up over TLS with the real client. Without an openssl
// program the test is skipped and does not fail.
TEST_F(BackendProcessTest, ServesHttpsWithACertificateAndKey) {
  const std::string cert = dir_.path() + "/cert.pem", key = dir_.path() + "/key.pem";
  // The certificate is self-signed and names the IP address in subjectAltName, because the client
  // connects to an address and not to a host name.
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -keyout " + key + " -out " + cert +
                           " -days 1 -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "no openssl program to make a test certificate";
  BackendProcess server(ServerArgs(Database(), {"--tls-cert", cert, "--tls-key", key}));
  const int port = server.WaitForPort();
  ASSERT_NE(port, 0) << server.Output();
  EXPECT_NE(server.seen().find("listening on https://"), std::string::npos);

  auto world = MakeWorld(1, "tls", dir_.path() + "/tls");
  auto& client = world->Local<backend::BackendClient>();
  backend::BackendOptions options;
  options.serverUrl = "https://127.0.0.1:" + std::to_string(port);
  // A self-signed certificate is its own issuer, so the same file serves as the authority the
  // client checks against.
  options.caCertificate = cert;
  ASSERT_TRUE(client.Configure(options));
  std::optional<backend::AuthResult> result;
  client.CreateUserWithEmailAndPassword("tls@example.com", "secret1", [&](const backend::AuthResult& r) { result = r; });
  ASSERT_TRUE(StepUntil(*world, [&] { return result.has_value(); }));
  EXPECT_TRUE(result->ok()) << result->message;
  // Plain HTTP to the TLS port gets nowhere.
  EXPECT_EQ(Caller(port).Call("config/fetch").status, 0);
}

/// Writes from several threads until stopped, each to its own key; records what was acknowledged.
class WriteLoad {
 public:
  // Starts one thread for each user, a pair of uid and token. Every thread has its own Caller and
  // writes the numbers 0, 1, 2… to the keys k0, k1, k2… of its own branch, so no write replaces
  // another and each can be checked alone.
  WriteLoad(int port, std::vector<std::pair<std::string, std::string>> users) {
    for (std::size_t t = 0; t < users.size(); ++t) {
      threads_.emplace_back([this, port, t, user = users[t]] {
        Caller c(port);
        c.uid = user.first;
        c.token = user.second;
        for (int i = 0; !stop_; ++i) {
          const std::string path = "users/" + c.uid + "/load/k" + std::to_string(i);
          auto a = c.Call("db/set", {{"path", path}, {"value", i}});
          if (a.status == 0) break;  // the server is gone
          if (a.status == 200) {
            // Recorded only after a 200 has arrived. A write that was stored but whose answer got
            // lost is not counted, since nothing was promised for it.
            std::lock_guard lock(mutex_);
            acked_.emplace_back(c.token, path, i);
          }
        }
      });
    }
  }
  // Must run before the object is destroyed, because destroying a std::thread that has not been
  // joined ends the program. It must also come before Missing, which reads the list without the
  // lock.
  void Stop() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  std::size_t acked() {
    std::lock_guard lock(mutex_);
    return acked_.size();
  }
  /// Every acknowledged write read back through `port`; returns how many were missing.
  int Missing(int port) {
    int missing = 0;
    Caller c(port);
    for (auto& [token, path, value] : acked_) {
      c.token = token;
      // Read gives null for a refused, failed or absent value alike, and null never equals a
      // number, so each of these counts as missing.
      if (c.Read(path) != value) ++missing;
    }
    return missing;
  }

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::vector<std::tuple<std::string, std::string, int>> acked_;
};

// Kills the server in the middle of a write load, starts another on the same database and reads
// back each acknowledged write. The ASSERT macros leave only this function, which has to return
// void for them to compile.
void KillDuringWritesAndCheck(const std::string& database) {
  std::vector<std::pair<std::string, std::string>> users;
  {
    BackendProcess server(ServerArgs(database));
    const int port = server.WaitForPort();
    ASSERT_NE(port, 0) << server.Output();
    for (int i = 0; i < 4; ++i) {
      Caller c(port);
      ASSERT_EQ(c.SignUp("load" + std::to_string(i) + "@example.com").status, 200);
      users.emplace_back(c.uid, c.token);
    }
    WriteLoad load(port, users);
    // A bound on a stuck server, not a measure: a loaded machine may take far longer than a quiet one.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (load.acked() < 200 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // SIGKILL cannot be caught, so the server gets no chance to flush or close anything. -1 is how
    // Signal reports a process killed by the signal.
    EXPECT_EQ(server.Signal(SIGKILL), -1);
    // With the server gone, the threads leave their loops on status 0; joining them here fixes the
    // list before it is counted and read.
    load.Stop();
    // With no acknowledged writes, the check for missing ones would pass without proving anything.
    ASSERT_GT(load.acked(), 0u);
    BackendProcess restarted(ServerArgs(database));
    // Port 0 is asked for again, so the new port may differ and is the one passed to Missing. The
    // reads use tokens issued before the kill, so the sessions must have survived too.
    const int again = restarted.WaitForPort();
    ASSERT_NE(again, 0) << restarted.Output();
    EXPECT_EQ(load.Missing(again), 0) << "of " << load.acked() << " acknowledged writes";
  }
}

TEST_F(BackendProcessTest, AcknowledgedWritesSurviveKillNineOnSqlite) { KillDuringWritesAndCheck(Database()); }

TEST_F(BackendProcessTest, AcknowledgedWritesSurviveKillNineOnPostgres) {
  HW_REQUIRE_POSTGRES(pg);
  // The process id in the name keeps test runs at the same time on one PostgreSQL server apart.
  const std::string database = pg->NewDatabase("kill_test_" + std::to_string(getpid()));
  ASSERT_FALSE(database.empty());
  KillDuringWritesAndCheck(database);
}

// Two server processes share one database and must act as one: an account made through the first
// is known to the second, and a value written through one is read through the other.
TEST_F(BackendProcessTest, TwoBackendsOnOnePostgresServeOneSetOfUsers) {
  HW_REQUIRE_POSTGRES(pg);
  const std::string database = pg->NewDatabase("two_test_" + std::to_string(getpid()));
  ASSERT_FALSE(database.empty());
  BackendProcess first(ServerArgs(database)), second(ServerArgs(database));
  const int p1 = first.WaitForPort(), p2 = second.WaitForPort();
  ASSERT_NE(p1, 0) << first.Output();
  ASSERT_NE(p2, 0) << second.Output();
  Caller onFirst(p1), onSecond(p2);
  ASSERT_EQ(onFirst.SignUp("shared@example.com").status, 200);
  EXPECT_EQ(Caller(p2).SignUp("shared@example.com").code(), 8) << "the e-mail is taken on both";
  // Signs in instead of registering, so the second server must find the account created through
  // the first.
  ASSERT_EQ(onSecond.SignUp("shared@example.com", "secret1", false).status, 200);
  const std::string home = "users/" + onFirst.uid;
  EXPECT_EQ(onFirst.Call("db/set", {{"path", home + "/coins"}, {"value", 7}}).status, 200);
  EXPECT_EQ(onSecond.Read(home + "/coins"), 7);
  // Writes through both at once to one branch: none lost.
  std::thread a([&] {
    // Answers are not checked inside the threads; a refused or lost write shows up as a missing
    // key in the counts below.
    for (int i = 0; i < 20; ++i) onFirst.Call("db/set", {{"path", home + "/a/k" + std::to_string(i)}, {"value", i}});
  });
  std::thread b([&] {
    for (int i = 0; i < 20; ++i) onSecond.Call("db/set", {{"path", home + "/b/k" + std::to_string(i)}, {"value", i}});
  });
  a.join();
  b.join();
  // One read through the first server must also return the keys written through the second. Each
  // thread wrote k0 to k19, so both sub-branches must hold 20 entries.
  const Json all = onFirst.Read(home);
  EXPECT_EQ(all["a"].size(), 20u);
  EXPECT_EQ(all["b"].size(), 20u);
}

}  // namespace
}  // namespace hw::test
