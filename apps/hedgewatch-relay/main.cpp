// hedgewatch-relay: the room relay server over UDP.
#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <ctime>
#include <limits>

#include "apps/common/SettingsStartup.h"
#include "net/server/RelayServer.h"
#include "net/transport/EnetMemory.h"

namespace {

constexpr const char* kProgram = "hedgewatch-relay";

// Code 2 stands for bad settings; main passes 1 when ENet or the server cannot start.
int Fail(const std::string& message, int code = hw::app::kBadSettingsExit) { return hw::app::Fail(kProgram, message, code); }

// Termination requests are read from a blocked signal set, so no handler and no global flag are needed.
struct StopSignals {
  sigset_t set;
  // The mask applies to the calling thread and is inherited by threads it creates afterwards, so
  // the object must be made before the server starts any.
  StopSignals() {
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
  }
  // With a zero timeout sigtimedwait returns at once: the signal's number when one is pending, -1
  // when none is. A signal it returns is also taken off the pending set, so the same request is
  // not reported twice.
  bool Pending() const {
    timespec zero{0, 0};
    return sigtimedwait(&set, nullptr, &zero) > 0;
  }
};

// Empty optionals and empty lists both mean "not given" and leave the config file's values in
// place.
struct Flags {
  std::string config;
  std::optional<std::string> bind;
  // Whole numbers are read wide and narrowed with a reason, so a value out of
  // range is named ("too large") instead of wrapping or failing to convert.
  std::optional<std::int64_t> port;
  std::optional<std::string> region;
  std::vector<std::string> appIds;
  std::vector<std::string> gameVersions;
  std::optional<std::string> tokenSecretFile;
  std::optional<std::int64_t> maxRooms, maxPlayers, maxConnections;
  std::optional<std::int64_t> maxMessageBytes;
  // Fractions are allowed here, so these skip Narrow and reach the settings' validation as given.
  std::optional<double> messageRate, metricsInterval;
  std::optional<std::int64_t> peerTimeoutMs, batchMicros, handshakeTimeoutMs;
  std::optional<std::int64_t> maxHandshakesPerAddress, maxConnectionsPerAddress, maxQueuedBytes, workers;
  std::optional<double> idleTimeout;
};

void AddFlags(CLI::App& app, Flags& f) {
  app.add_option("-c,--config", f.config, "JSON config file (flags override it)")->check(CLI::ExistingFile);
  app.add_option("--bind", f.bind, "IPv4 address or localhost to listen on (default 127.0.0.1)");
  app.add_option("--port", f.port, "UDP port (default 5055; 0 picks a free one)");
  app.add_option("--region", f.region, "region code served (default eu)");
  app.add_option("--app-id", f.appIds,
                 "accepted application id (repeatable; replaces the config's list; default: the game's own)");
  app.add_option("--game-version", f.gameVersions, "accepted game version for the --app-id applications (repeatable)");
  app.add_option("--token-secret-file", f.tokenSecretFile, "file holding the relay token secret (mode 600)");
  app.add_option("--max-rooms", f.maxRooms, "most rooms at once");
  app.add_option("--max-players", f.maxPlayers, "most players per room");
  app.add_option("--max-connections", f.maxConnections, "most connections at once");
  app.add_option("--max-message-bytes", f.maxMessageBytes, "largest message a client may send");
  app.add_option("--message-rate", f.messageRate, "messages per second a client may send");
  app.add_option("--metrics-interval", f.metricsInterval, "seconds between metrics lines");
  app.add_option("--peer-timeout-ms", f.peerTimeoutMs, "silence after which a client counts as gone");
  app.add_option("--batch-us", f.batchMicros, "pause after a round with traffic, trading latency for fewer rounds (default 0: none)");
  app.add_option("--handshake-timeout-ms", f.handshakeTimeoutMs, "time a handshake may take from its first datagram");
  app.add_option("--max-handshakes-per-address", f.maxHandshakesPerAddress, "handshakes in progress per address");
  app.add_option("--max-connections-per-address", f.maxConnectionsPerAddress, "connections per address");
  app.add_option("--max-queued-bytes", f.maxQueuedBytes, "bytes queued for one client before it is dropped");
  app.add_option("--workers", f.workers, "threads serving clients on the one port (default 1; 0: one per core)");
  app.add_option("--idle-timeout", f.idleTimeout, "seconds of silence after which a signed-in client is closed");
}

/// Stores `value` into `out` when given and in range; otherwise says why not.
template <class T>
std::string Narrow(const char* flag, const std::optional<std::int64_t>& value, T& out) {
  // A missing flag counts as success and leaves `out` with the value it had from the config file
  // or the defaults.
  if (!value) return {};
  constexpr auto lo = static_cast<std::int64_t>(std::numeric_limits<T>::min());
  // Kept unsigned because T may be a 64-bit unsigned type, whose maximum does not fit in an int64.
  // For a 16-bit unsigned T the limits are 0 and 65535, so 70000 is refused with "is too large (at
  // most 65535)".
  constexpr auto hi = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  // A lower limit of 0 means T is unsigned, where the only values too small are the negative ones.
  if (*value < lo) return std::string(flag) + (lo == 0 ? " must not be negative" : " is too small");
  // The sign is tested before the cast: for a signed T, -5 passes the check above, but cast to
  // unsigned it would be a huge number and be refused as too large.
  if (*value > 0 && static_cast<std::uint64_t>(*value) > hi) {
    return std::string(flag) + " " + std::to_string(*value) + " is too large (at most " + std::to_string(hi) + ")";
  }
  out = static_cast<T>(*value);
  return {};
}

// Runs after the config file and returns the first problem, or an empty string. Settings changed
// before the problem was found stay changed, which does not matter because the program then ends.
std::string ApplyFlags(const Flags& f, hw::net::RelaySettings& s) {
  if (f.bind) s.bindAddress = *f.bind;
  if (f.region) s.region = *f.region;
  if (!f.appIds.empty()) {
    s.room.applications.clear();
    // Each application gets the whole list of versions: "--app-id a --app-id b --game-version 1"
    // accepts version 1 for both a and b. The flags cannot give different versions to different
    // applications.
    for (const auto& id : f.appIds) s.room.applications.push_back({id, f.gameVersions, {}});
  } else if (!f.gameVersions.empty()) {
    // Versions belong to an application entry, and without --app-id there is no new entry to put
    // them in; the config's list is not amended.
    return "--game-version needs --app-id";
  }
  if (f.tokenSecretFile) s.tokenSecretFile = *f.tokenSecretFile;
  auto& l = s.room.limits;
  // The braced list is built completely, in the order written, before the loop starts. All the
  // values in range are therefore stored even if an earlier flag was bad, and only the first
  // problem in this order is reported.
  for (const std::string& problem :
       {Narrow("--port", f.port, s.port), Narrow("--max-rooms", f.maxRooms, l.maxRooms),
        Narrow("--max-players", f.maxPlayers, l.maxPlayersPerRoom),
        Narrow("--max-connections", f.maxConnections, l.maxConnections),
        Narrow("--max-message-bytes", f.maxMessageBytes, l.maxMessageBytes),
        Narrow("--peer-timeout-ms", f.peerTimeoutMs, s.peerTimeoutMs), Narrow("--batch-us", f.batchMicros, s.batchMicros),
        Narrow("--handshake-timeout-ms", f.handshakeTimeoutMs, s.handshakeTimeoutMs),
        Narrow("--max-handshakes-per-address", f.maxHandshakesPerAddress, s.maxHandshakesPerAddress),
        Narrow("--max-connections-per-address", f.maxConnectionsPerAddress, s.maxConnectionsPerAddress),
        Narrow("--max-queued-bytes", f.maxQueuedBytes, s.maxQueuedBytesPerPeer),
        Narrow("--workers", f.workers, s.workers)}) {
    if (!problem.empty()) return problem;
  }
  if (f.messageRate) {
    l.messagesPerSecond = *f.messageRate;
    // The burst follows the rate, replacing the config file's value: 30 messages a second allow a
    // burst of 60. The floor of 1 matters for slow rates, where 0.2 would otherwise give a burst
    // of 0.4, less than one message.
    l.messageBurst = std::max(1.0, *f.messageRate * 2);
  }
  if (f.metricsInterval) s.metricsIntervalSeconds = *f.metricsInterval;
  if (f.idleTimeout) s.room.idleTimeoutSeconds = *f.idleTimeout;
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"hedgewatch-relay: the room relay server (UDP)"};
  Flags flags;
  AddFlags(app, flags);
  if (auto code = hw::app::ParseCommandLine(app, argc, argv)) return *code;

  hw::net::RelaySettings settings;
  const hw::app::SettingsSteps<hw::net::RelaySettings> steps{
      [](const std::string& path, hw::net::RelaySettings& s) {
        // LoadSettings takes an empty string as success, so the result is turned into its error
        // text or nothing.
        auto read = hw::net::ApplyRelayConfigFile(path, s);
        return read ? std::string() : read.error();
      },
      [&flags](hw::net::RelaySettings& s) { return ApplyFlags(flags, s); },
      [](const hw::net::RelaySettings& s) { return hw::net::ValidateRelaySettings(s); }};
  if (auto code = hw::app::LoadSettings(kProgram, flags.config, settings, steps)) return *code;

  // Made before ENet and the server start so that their threads inherit the blocked signals. A
  // signal that arrives during start-up stays pending and is seen when Run first asks.
  const StopSignals stop;
  // Before the server's first use of ENet, so every block ENet frees came from the lists.
  if (!hw::net::enet::UsePooledMemory()) return Fail("ENet could not be initialised", 1);
  auto server = hw::net::RelayServer::Start(settings);
  // The settings were already accepted, so a failure here is one of start-up and exits with 1, not
  // 2.
  if (!server.ok()) return Fail(server.error(), 1);
  (*server)->Run([&] { return stop.Pending(); });
  return 0;
}
