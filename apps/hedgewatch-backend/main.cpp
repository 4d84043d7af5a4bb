// hedgewatch-backend: accounts, the cloud data tree, remote configuration,
// push and relay tokens over HTTP+JSON; `admin` subcommands for the operator.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

#include "apps/common/SettingsStartup.h"
#include "backend/server/HttpServer.h"
#include "backend/server/ServerSettings.h"
#include "net/server/RelaySettings.h"

namespace {

using namespace hw::backend;

/// Log lines go to stderr with a UTC time and a level; no line ever carries a password or a token.
class ServerLog {
 public:
  void Info(const std::string& text) { Write("info", text); }
  void Warning(const std::string& text) { Write("warning", text); }
  void Error(const std::string& text) { Write("error", text); }

 private:
  // Formats the time into local buffers with gmtime_r, so only the output needs the lock. Logging
  // can come from two threads at once: Serve's watcher reports the signal while the main thread is
  // inside Run.
  void Write(const char* level, const std::string& text) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // The stamp is 20 characters, as in 2024-01-02T03:04:05Z, plus the terminating null, so 32
    // bytes leave room.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::lock_guard lock(mutex_);
    std::fprintf(stderr, "%s hedgewatch-backend %s: %s\n", stamp, level, text.c_str());
    std::fflush(stderr);
  }
  // Held over both the print and the flush, so one line is out completely before the next begins.
  std::mutex mutex_;
};

constexpr const char* kProgram = "hedgewatch-backend";

// The default code 2 is for bad settings; callers that fail later, at the database or the port,
// pass 1.
int Fail(const std::string& message, int code = hw::app::kBadSettingsExit) { return hw::app::Fail(kProgram, message, code); }

// An empty optional means the flag was not given, so the config file's value stays. That keeps
// "--port 0", a real request for a free port, apart from no --port at all.
struct Flags {
  std::string config;
  std::optional<std::string> bind, database, tlsCert, tlsKey, relaySecretFile, passwordHashing, sqliteSync;
  std::optional<int> port, threads;
  std::vector<std::string> configValues;
};

// CLI11 keeps references to the fields of `f` and fills them during the parse, so `f` must outlive
// it; main holds both in the same scope.
void AddServerFlags(CLI::App& app, Flags& f) {
  app.add_option("-c,--config", f.config, "JSON config file (flags override it)")->check(CLI::ExistingFile);
  app.add_option("--bind", f.bind, "address to listen on (default 127.0.0.1)");
  app.add_option("--port", f.port, "TCP port (default 8787; 0 picks a free one)");
  app.add_option("--database", f.database,
                 "SQLite file, or a PostgreSQL connection string (default $XDG_DATA_HOME/hedgewatch/backend-server.sqlite)");
  app.add_option("--sqlite-sync", f.sqliteSync, "SQLite synchronous setting: full (default) or normal");
  app.add_option("--tls-cert", f.tlsCert, "PEM certificate for HTTPS");
  app.add_option("--tls-key", f.tlsKey, "PEM private key for HTTPS");
  app.add_option("--relay-token-secret-file", f.relaySecretFile, "the relay's token secret file (mode 600)");
  app.add_option("--password-hashing", f.passwordHashing, "argon2id cost: interactive (default), moderate, sensitive");
  app.add_option("--threads", f.threads, "request threads (default 64)");
  app.add_option("--config-value", f.configValues, "remote configuration KEY=VALUE (repeatable)");
}

// Runs after the config file was read and overwrites only what was given. The first problem is
// returned at once, with the flags before it already in `s`; that does no harm because
// LoadSettings then ends the program.
std::string ApplyFlags(const Flags& f, ServerSettings& s) {
  if (f.bind) s.bindAddress = *f.bind;
  if (f.port) s.port = *f.port;
  if (f.database) s.database = *f.database;
  if (f.sqliteSync) {
    if (*f.sqliteSync != "full" && *f.sqliteSync != "normal") return "--sqlite-sync must be full or normal";
    s.sqliteFullSync = *f.sqliteSync == "full";
  }
  if (f.tlsCert) s.tlsCertificate = *f.tlsCert;
  if (f.tlsKey) s.tlsKey = *f.tlsKey;
  if (f.relaySecretFile) s.relayTokenSecretFile = *f.relaySecretFile;
  // ParsePasswordCost puts its result straight into the settings. The test for the flag comes
  // first, so without --password-hashing the cost from the config file is untouched.
  if (f.passwordHashing && !ParsePasswordCost(*f.passwordHashing, s.service.passwordCost)) {
    return "--password-hashing " + *f.passwordHashing + " is not a known cost";
  }
  if (f.threads) s.threads = *f.threads;
  for (const auto& v : f.configValues) {
    if (auto st = ApplyRemoteConfigFlag(v, s); !st) return st.error();
  }
  // Comes last so that a path from the file or the flag wins. An explicit empty --database also
  // ends up here, and the validation that follows sees the path filled in.
  if (s.database.empty()) s.database = DefaultDataPath("backend-server.sqlite");
  return {};
}

// Shared by Serve and RunAdmin, so both work on the same configured database. Returns null with
// `error` set when the store cannot be opened; otherwise the service takes ownership of the store.
std::unique_ptr<BackendService> OpenService(ServerSettings& settings, ServerLog& log, std::string& error) {
  auto store = OpenStore({settings.database, settings.sqliteFullSync, settings.connections});
  if (!store) {
    error = store.error();
    return nullptr;
  }
  // Has to come before the move below, after which `store` no longer holds a usable object.
  log.Info("database: " + (*store)->Describe());
  return std::make_unique<BackendService>(std::move(*store), settings.service);
}

int Serve(ServerSettings& settings, ServerLog& log) {
  if (settings.service.passwordCost == PasswordCost::Minimal) {
    log.Warning("password hashing is at the test-only minimal cost; never serve real players like this");
  }
  // SIGTERM and SIGINT are taken from a blocked set by a watcher thread, which stops the server.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  // New threads inherit this mask, so it must be set before any are started. A thread with the
  // signals unblocked could be given SIGTERM with its default action, which ends the process
  // without the orderly stop. A signal arriving while the database opens stays pending until the
  // watcher takes it.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  std::string error;
  auto service = OpenService(settings, log, error);
  if (!service) return Fail(error, 1);
  HttpServerOptions options{settings.bindAddress, settings.port, settings.tlsCertificate, settings.tlsKey, settings.threads};
  options.requestLog = [&log](const std::string& line) { log.Info(line); };
  HttpServer server(*service, options);
  const int port = server.Bind(error);
  // Zero here is the failure result, not the "pick a free one" of --port 0: Bind returns the port
  // really in use, which is why the log line prints `port` and not settings.port.
  if (port == 0) return Fail(error, 1);
  log.Info(std::string("listening on ") + (server.tls() ? "https://" : "http://") + settings.bindAddress + ":" +
           std::to_string(port));
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    // A wait of 200 ms that ends without a signal returns -1, and the loop looks at `done` again.
    // If Run returns by itself, the join below therefore waits about one tick at most.
    const timespec tick{0, 200 * 1000 * 1000};
    while (!done) {
      const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
      if (sig == SIGTERM || sig == SIGINT) {
        log.Info(std::string("stopping on ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT"));
        server.Stop();
        return;
      }
    }
  });
  server.Run();
  done = true;
  // The watcher uses `server`, `done` and `stopSignals` by reference, so it must have ended before
  // they are destroyed. Destroying a thread that is still joinable would also terminate the
  // program.
  watcher.join();
  log.Info("stopped");
  return 0;
}

std::string FormatTime(std::int64_t millis) {
  // Whole seconds only: 1500 ms becomes 1 and prints as 1970-01-01 00:00:01.
  const std::time_t t = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%d %H:%M:%S", &utc);
  return out;
}

// One set of fields for all the admin verbs; a verb fills only its own and the rest stay empty, as
// does `body` when push is given no --body.
struct AdminArgs {
  std::string email, key, value, uid, text, body;
};

// Calls the service directly on the database, without HTTP. Results go to stdout while the log
// goes to stderr, so the output can be piped. Returns 0, or 1 when the database or the command
// fails.
int RunAdmin(const std::string& command, const AdminArgs& a, ServerSettings& settings, ServerLog& log) {
  std::string error;
  auto service = OpenService(settings, log, error);
  if (!service) return Fail(error, 1);
  // A Failure that holds a value is an error, and an empty one is success; the success text is
  // printed only in the second case.
  auto report = [&](const Failure& f, const std::string& success) {
    if (f) return Fail(std::string(ErrorName(f->code)) + ": " + f->message, 1);
    std::printf("%s\n", success.c_str());
    return 0;
  };
  if (command == "ban" || command == "unban") {
    return report(service->SetBanned(a.email, command == "ban"), (command == "ban" ? "banned " : "unbanned ") + a.email);
  }
  if (command == "set-config") return report(service->SetConfig(a.key, a.value), "set " + a.key);
  if (command == "push") {
    auto id = service->Push(a.uid, a.text, a.body);
    if (!id) return report(id.error(), "");
    return report(std::nullopt, "pushed message " + std::to_string(*id) + " to " + a.uid);
  }
  // Only "users" is left at this point, since main sets no other command than the five verbs.
  auto users = service->Users();
  if (!users) return report(users.error(), "");
  for (const auto& u : *users) {
    // The last tab is printed even when the account is not banned, so each row has four columns.
    std::printf("%s\t%s\t%s\t%s\n", u.uid.c_str(), u.email.c_str(), FormatTime(u.createdMillis).c_str(),
                u.banned ? "banned" : "");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"hedgewatch-backend: accounts, cloud data, remote configuration and push over HTTP+JSON"};
  Flags flags;
  AddServerFlags(app, flags);
  AdminArgs adminArgs;
  std::string adminCommand;
  CLI::App* admin = app.add_subcommand("admin", "operator commands on the configured database");
  // A bare `admin` is a parse error and exits with 2, so it can never fall through to starting the
  // server.
  admin->require_subcommand(1);
  for (const char* verb : {"ban", "unban"}) {
    auto* c = admin->add_subcommand(verb, std::string(verb) + " the account with this e-mail");
    c->add_option("EMAIL", adminArgs.email)->required();
    // `verb` is captured by value because the loop variable is gone when the callback runs, during
    // the parse; the string literal it points to lives on.
    c->callback([&adminCommand, verb] { adminCommand = verb; });
  }
  auto* setConfig = admin->add_subcommand("set-config", "set a remote configuration value (served at once, no restart)");
  setConfig->add_option("KEY", adminArgs.key)->required();
  setConfig->add_option("VALUE", adminArgs.value)->required();
  setConfig->callback([&] { adminCommand = "set-config"; });
  auto* push = admin->add_subcommand("push", "send a push message to a user");
  push->add_option("UID", adminArgs.uid)->required();
  push->add_option("TEXT", adminArgs.text, "the notification's title")->required();
  push->add_option("--body", adminArgs.body, "the notification's text");
  push->callback([&] { adminCommand = "push"; });
  admin->add_subcommand("users", "list the accounts")->callback([&] { adminCommand = "users"; });
  if (auto code = hw::app::ParseCommandLine(app, argc, argv)) return *code;

  ServerSettings settings;
  const hw::app::SettingsSteps<ServerSettings> steps{
      [](const std::string& path, ServerSettings& s) {
        auto read = ApplyServerConfigFile(path, s);
        return read ? std::string() : read.error();
      },
      [&flags](ServerSettings& s) { return ApplyFlags(flags, s); },
      [](const ServerSettings& s) { return ValidateServerSettings(s); }};
  if (auto code = hw::app::LoadSettings(kProgram, flags.config, settings, steps)) return *code;
  // Read after validation and before either path below, so admin commands need a readable secret
  // file too when one is configured. A failure counts as a bad setting and exits with 2.
  if (!settings.relayTokenSecretFile.empty()) {
    auto secret = hw::net::ReadTokenSecret(settings.relayTokenSecretFile);
    if (!secret) return Fail(secret.error());
    settings.service.relayTokenSecret = *secret;
  }
  ServerLog log;
  // The subcommand callbacks ran inside the parse, so an empty name means that `admin` was not
  // used.
  if (!adminCommand.empty()) return RunAdmin(adminCommand, adminArgs, settings, log);
  return Serve(settings, log);
}
