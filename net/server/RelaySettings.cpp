/*
 * Lays a JSON config over existing RelaySettings and derives from them what the server needs:
 * listen address, worker count, token secret and room config. Reading stops at the first unknown
 * key or wrong type, while ValidateRelaySettings gathers its findings in a list. Applying a config
 * does not validate it, so validation belongs after the last change to the settings. A failed
 * apply may leave some fields already changed, so the object should not be used after an error.
 */
#include "net/server/RelaySettings.h"

#include <arpa/inet.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "net/room/RoomServer.h"

namespace hw::net {
namespace {

using nlohmann::json;

// Turns a misspelt key into an error instead of a setting that silently keeps its default. The
// prefix places it: "maxRoom" inside limits is reported as "limits.maxRoom".
Status CheckKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (!known.count(key)) return Error{"unknown setting \"" + where + key + "\""};
  }
  return {};
}

// Reads `key` into `out` when present; a value of the wrong type is an error naming the key.
// Numbers are read strictly: JSON's own conversions would take `true` as 1, cut
// 5055.9 to 5055 and wrap a number too large for the setting.
template <class T>
Status Read(const json& object, const char* key, T& out, const std::string& where = "") {
  auto it = object.find(key);
  // An absent key is a success that leaves the field alone, which is how defaults and earlier
  // values survive.
  if (it == object.end()) return {};
  const std::string name = "setting \"" + where + key + "\"";
  if constexpr (std::is_integral_v<T>) {
    // The parser stores an integer too big for 64 bits as a float, so a huge whole number arrives
    // here and is called too large, while 5055.9 is told to be whole. Exponent forms such as 1e3
    // are floats too and are refused.
    if (it->is_number_float()) {
      return Error{name + (std::abs(it->get<double>()) > 9e18 ? " is too large" : " must be a whole number")};
    }
    if (!it->is_number_integer()) return Error{name + " has the wrong type"};
    constexpr auto lo = std::numeric_limits<T>::min();
    constexpr auto hi = std::numeric_limits<T>::max();
    if (it->is_number_unsigned()) {
      // Compared as 64-bit values before any narrowing: for a 16-bit unsigned field 65536 exceeds
      // 65535 and is refused, where a plain conversion would wrap it to 0.
      if (it->get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) {
        return Error{name + " is too large (at most " + std::to_string(hi) + ")"};
      }
    } else if (const auto v = it->get<std::int64_t>(); v < static_cast<std::int64_t>(lo)) {
      // For an unsigned field the lowest value is 0, so -1 ends here and gets the plainer message.
      return Error{name + (lo == 0 ? " must not be negative" : " is too small")};
    } else if (v > 0 && static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(hi)) {
      // Parsed text stores positive integers as unsigned, so this branch matters for JSON values
      // built in code from signed numbers.
      return Error{name + " is too large (at most " + std::to_string(hi) + ")"};
    }
    out = it->template get<T>();
    return {};
  } else if constexpr (std::is_floating_point_v<T>) {
    // Whole numbers pass as well, so 30 reads as 30.0; true is not a number and is refused. Ranges
    // are not checked here.
    if (!it->is_number()) return Error{name + " has the wrong type"};
    out = it->template get<T>();
    return {};
  } else {
    // Strings and lists rely on the library's own conversion, which throws on a mismatch; the
    // catch turns that into a Status like the other branches.
    try {
      out = it->template get<T>();
    } catch (const json::exception&) {
      return Error{name + " has the wrong type"};
    }
    return {};
  }
}

Status ReadApplications(const json& list, std::vector<ApplicationSettings>& out) {
  if (!list.is_array()) return Error{"setting \"applications\" must be a list"};
  // The configured list replaces the one already there instead of adding to it, so an empty list
  // leaves no applications.
  out.clear();
  for (const json& entry : list) {
    if (!entry.is_object()) return Error{"each application must be an object"};
    if (Status s = CheckKeys(entry, {"id", "versions", "templates"}, "applications[]."); !s) return s;
    ApplicationSettings app;
    // The braces run all the reads, in order, before the loop looks at the first result. A failure
    // therefore does not stop later fields from being filled, but the earliest error is the one
    // returned.
    for (Status s : {Read(entry, "id", app.appId, "applications[]."), Read(entry, "versions", app.gameVersions, "applications[]."),
                     Read(entry, "templates", app.templates, "applications[].")}) {
      if (!s) return s;
    }
    out.push_back(std::move(app));
  }
  return {};
}

Status ReadLimits(const json& limits, RoomServerLimits& l) {
  if (!limits.is_object()) return Error{"setting \"limits\" must be an object"};
  const std::string w = "limits.";
  // A limit has to appear both here and in the reads below. Listed only here it would be accepted
  // and ignored; only below, it would be refused as unknown.
  if (Status s = CheckKeys(limits, {"maxRooms", "maxRoomsPerApplication", "maxPlayersPerRoom", "maxConnections",
                                    "maxMessageBytes", "messagesPerSecond", "messageBurst", "strikesBeforeKick",
                                    "strikeWindowSeconds", "maxCachedEventsPerRoom", "maxObjectsPerRoom",
                                    "maxCachedBytesPerRoom", "maxCachedBytesTotal", "refusalsBeforeKick",
                                    "loggedRefusalsPerWindow", "maxEmptyRoomTtlMs", "maxPlayerTtlMs",
                                    "randomJoinCandidates", "lobbyBytesPerSecond"},
                           w);
      !s) {
    return s;
  }
  for (Status s : {Read(limits, "maxRooms", l.maxRooms, w), Read(limits, "maxPlayersPerRoom", l.maxPlayersPerRoom, w),
                   Read(limits, "maxConnections", l.maxConnections, w), Read(limits, "maxMessageBytes", l.maxMessageBytes, w),
                   Read(limits, "messagesPerSecond", l.messagesPerSecond, w), Read(limits, "messageBurst", l.messageBurst, w),
                   Read(limits, "strikesBeforeKick", l.strikesBeforeKick, w),
                   Read(limits, "strikeWindowSeconds", l.strikeWindowSeconds, w),
                   Read(limits, "maxCachedEventsPerRoom", l.maxCachedEventsPerRoom, w),
                   Read(limits, "maxObjectsPerRoom", l.maxObjectsPerRoom, w),
                   Read(limits, "maxRoomsPerApplication", l.maxRoomsPerApplication, w),
                   Read(limits, "maxCachedBytesPerRoom", l.maxCachedBytesPerRoom, w),
                   Read(limits, "maxCachedBytesTotal", l.maxCachedBytesTotal, w),
                   Read(limits, "refusalsBeforeKick", l.refusalsBeforeKick, w),
                   Read(limits, "loggedRefusalsPerWindow", l.loggedRefusalsPerWindow, w),
                   Read(limits, "maxEmptyRoomTtlMs", l.maxEmptyRoomTtlMs, w),
                   Read(limits, "maxPlayerTtlMs", l.maxPlayerTtlMs, w),
                   Read(limits, "randomJoinCandidates", l.randomJoinCandidates, w),
                   Read(limits, "lobbyBytesPerSecond", l.lobbyBytesPerSecond, w)}) {
    if (!s) return s;
  }
  return {};
}

}  // namespace

Status ApplyRelayConfig(std::string_view jsonText, RelaySettings& settings) {
  // The false argument turns exceptions off, so bad text comes back as a discarded value, tested
  // on the next line.
  const json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) return Error{"the config file is not valid JSON"};
  if (!root.is_object()) return Error{"the config file must hold a JSON object"};
  if (Status s = CheckKeys(root, {"bind", "port", "region", "applications", "tokenSecretFile", "limits",
                                  "metricsIntervalSeconds", "lobbyUpdateInterval", "connectTimeoutSeconds", "peerTimeoutMs",
                                  "batchMicros", "idleTimeoutSeconds", "handshakeTimeoutMs", "maxHandshakesPerAddress",
                                  "maxConnectionsPerAddress", "maxQueuedBytesPerPeer", "workers"},
                           "");
      !s) {
    return s;
  }
  // Read into an int that starts from the current port, so an absent key keeps it and the range is
  // checked before the value is narrowed to 16 bits.
  int port = settings.port;
  for (Status s : {Read(root, "bind", settings.bindAddress), Read(root, "port", port), Read(root, "region", settings.region),
                   Read(root, "tokenSecretFile", settings.tokenSecretFile),
                   Read(root, "metricsIntervalSeconds", settings.metricsIntervalSeconds),
                   Read(root, "lobbyUpdateInterval", settings.room.lobbyUpdateInterval),
                   Read(root, "connectTimeoutSeconds", settings.room.connectTimeoutSeconds),
                   Read(root, "peerTimeoutMs", settings.peerTimeoutMs), Read(root, "batchMicros", settings.batchMicros),
                   Read(root, "idleTimeoutSeconds", settings.room.idleTimeoutSeconds),
                   Read(root, "handshakeTimeoutMs", settings.handshakeTimeoutMs),
                   Read(root, "maxHandshakesPerAddress", settings.maxHandshakesPerAddress),
                   Read(root, "maxConnectionsPerAddress", settings.maxConnectionsPerAddress),
                   Read(root, "maxQueuedBytesPerPeer", settings.maxQueuedBytesPerPeer),
                   Read(root, "workers", settings.workers)}) {
    if (!s) return s;
  }
  if (port < 0 || port > 65535) return Error{"setting \"port\" must be 0 to 65535 (" + std::to_string(port) + " is too large)"};
  settings.port = static_cast<std::uint16_t>(port);
  if (auto it = root.find("applications"); it != root.end()) {
    if (Status s = ReadApplications(*it, settings.room.applications); !s) return s;
  }
  if (auto it = root.find("limits"); it != root.end()) {
    if (Status s = ReadLimits(*it, settings.room.limits); !s) return s;
  }
  return {};
}

Status ApplyRelayConfigFile(const std::string& path, RelaySettings& settings) {
  std::ifstream in(path);
  if (!in) return Error{"cannot read the config file " + path};
  std::stringstream text;
  text << in.rdbuf();
  // An empty file arrives as an empty string and is reported as invalid JSON.
  Status s = ApplyRelayConfig(text.str(), settings);
  if (!s) return Error{path + ": " + s.error()};
  return s;
}

Result<std::string> ReadTokenSecret(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Error{"cannot read the token secret file " + path};
  // Any permission bit for group or others is enough to refuse the file: mode 640 leaves 040 after
  // the mask, 600 leaves nothing.
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Error{"the token secret file " + path + " may be read by others; make it private (chmod 600)"};
  }
  std::ifstream in(path);
  std::string secret;
  // Only the first line counts. Its newline is dropped by getline, and the loop below strips a
  // carriage return and trailing spaces, so an editor's line ending does not become part of the
  // secret.
  std::getline(in, secret);
  while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  // Measured after trimming, so 14 characters and two trailing spaces are refused. A file that
  // yields no text fails here as well.
  if (secret.size() < 16) return Error{"the token secret in " + path + " is shorter than 16 characters"};
  return secret;
}

// Works on a copy, so the secret never enters the settings. The relay's one region replaces
// whatever regions the room config held.
RoomServerConfig RoomConfigFor(const RelaySettings& settings, std::string tokenSecret) {
  RoomServerConfig config = settings.room;
  config.regions = {settings.region};
  config.tokenSecret = std::move(tokenSecret);
  return config;
}

std::vector<ApplicationSettings> GameApplications() {
  std::vector<ApplicationSettings> apps;
  // The braces fill ApplicationSettings by position, so reordering its fields means changing this
  // line too.
  for (std::string_view id : kGameAppIds) apps.push_back({std::string(id), {kGameVersion}, {}});
  return apps;
}

Result<std::string> ListenAddressFor(const std::string& bind) {
  if (bind == "localhost") return std::string("127.0.0.1");
  in_addr v4{};
  if (inet_pton(AF_INET, bind.c_str(), &v4) == 1) return bind;
  std::string bare = bind;
  // Brackets are removed only to recognise the address for a clearer error: "[::1]" has five
  // characters, and the three from index 1 give "::1".
  if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
  in6_addr v6{};
  if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) {
    return Error{"bind address \"" + bind + "\" is IPv6: the relay listens on IPv4 only (for loopback use 127.0.0.1)"};
  }
  return Error{"bind address \"" + bind + "\" is not an IPv4 address (only \"localhost\" is looked up as a name)"};
}

// Zero workers means one for each CPU this process may run on, which can be fewer than the machine
// has: pinned to one CPU it gives 1. An explicit count is returned as it is, and its upper bound
// is left to ValidateRelaySettings.
std::size_t WorkerCountFor(const RelaySettings& settings) {
  if (settings.workers > 0) return settings.workers;
  cpu_set_t usable;
  // If the CPU set cannot be read, one worker is the fallback rather than an error.
  if (sched_getaffinity(0, sizeof usable, &usable) != 0) return 1;
  return static_cast<std::size_t>(std::clamp(CPU_COUNT(&usable), 1, static_cast<int>(kMaxGroupTransports)));
}

std::vector<std::string> ValidateRelaySettings(const RelaySettings& settings) {
  // Validated with an empty secret, because the secret file is not read until the server starts.
  std::vector<std::string> problems = RoomServer::ValidateConfig(RoomConfigFor(settings, {}));
  if (auto bind = ListenAddressFor(settings.bindAddress); !bind.ok()) problems.push_back(bind.error());
  // Written as a negated comparison so that NaN, which fails every comparison, is caught; isfinite
  // then catches infinity.
  if (!(settings.metricsIntervalSeconds >= kMinMetricsIntervalSeconds) || !std::isfinite(settings.metricsIntervalSeconds)) {
    // to_string prints six decimals, so 1 would read 1.000000; three characters keep 1.0, which
    // suits limits below 10.
    problems.push_back("the metrics interval must be at least " + std::to_string(kMinMetricsIntervalSeconds).substr(0, 3) +
                       " seconds");
  }
  if (settings.peerTimeoutMs < 100) problems.push_back("the peer timeout must be at least 100 ms");
  if (settings.peerTimeoutMs > 600000) problems.push_back("the peer timeout is too large (at most 600000 ms)");
  if (settings.batchMicros > 5000) problems.push_back("the batching pause must be at most 5000 microseconds");
  if (settings.workers > kMaxGroupTransports) {
    problems.push_back("workers must be at most " + std::to_string(kMaxGroupTransports));
  }
  // Each worker's ENet host holds at most kMaxEnetConnections peers.
  const std::size_t workers = std::min(WorkerCountFor(settings), kMaxGroupTransports);
  // The worker count is capped above, so an excessive setting, already reported, does not inflate
  // this figure as well. Two workers allow twice kMaxEnetConnections.
  const std::size_t peerCap = kMaxEnetConnections * workers;
  // The sign is tested before the cast, since a negative count would become a huge size_t and give
  // a misleading message.
  if (settings.room.limits.maxConnections > 0 && static_cast<std::size_t>(settings.room.limits.maxConnections) > peerCap) {
    problems.push_back("max connections is too large (at most " + std::to_string(peerCap) + " UDP peers" +
                       (workers > 1 ? ", " + std::to_string(kMaxEnetConnections) + " a worker" : std::string()) + ")");
  }
  if (settings.handshakeTimeoutMs < 100) problems.push_back("the handshake timeout must be at least 100 ms");
  if (settings.maxHandshakesPerAddress < 1) problems.push_back("handshakes per address must be at least 1");
  if (settings.maxConnectionsPerAddress < 1) problems.push_back("connections per address must be at least 1");
  // A joiner is replayed the room's whole cache at once; its queue must hold that.
  const std::size_t queueFloor = settings.room.limits.maxCachedBytesPerRoom + kMaxMessageBytes;
  // The floor follows maxCachedBytesPerRoom, so raising that limit can make an unchanged queue
  // setting invalid.
  if (settings.maxQueuedBytesPerPeer < queueFloor) {
    problems.push_back("queued bytes per peer must be at least " + std::to_string(queueFloor) +
                       " (a room's cache and one message)");
  }
  return problems;
}

}  // namespace hw::net
