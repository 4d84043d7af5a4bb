#include "net/server/RelaySettings.h"

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "net/room/RoomServer.h"

namespace hw::net {
namespace {

using nlohmann::json;

Status CheckKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (!known.count(key)) return Error{"unknown setting \"" + where + key + "\""};
  }
  return {};
}

// Reads `key` into `out` when present; a value of the wrong type is an error naming the key.
template <class T>
Status Read(const json& object, const char* key, T& out, const std::string& where = "") {
  auto it = object.find(key);
  if (it == object.end()) return {};
  try {
    out = it->template get<T>();
  } catch (const json::exception&) {
    return Error{"setting \"" + where + key + "\" has the wrong type"};
  }
  return {};
}

Status ReadApplications(const json& list, std::vector<ApplicationSettings>& out) {
  if (!list.is_array()) return Error{"setting \"applications\" must be a list"};
  out.clear();
  for (const json& entry : list) {
    if (!entry.is_object()) return Error{"each application must be an object"};
    if (Status s = CheckKeys(entry, {"id", "versions", "templates"}, "applications[]."); !s) return s;
    ApplicationSettings app;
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
  if (Status s = CheckKeys(limits, {"maxRooms", "maxPlayersPerRoom", "maxConnections", "maxMessageBytes",
                                    "messagesPerSecond", "messageBurst", "strikesBeforeKick", "strikeWindowSeconds",
                                    "maxCachedEventsPerRoom", "maxObjectsPerRoom"},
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
                   Read(limits, "maxObjectsPerRoom", l.maxObjectsPerRoom, w)}) {
    if (!s) return s;
  }
  return {};
}

}  // namespace

Status ApplyRelayConfig(std::string_view jsonText, RelaySettings& settings) {
  const json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) return Error{"the config file is not valid JSON"};
  if (!root.is_object()) return Error{"the config file must hold a JSON object"};
  if (Status s = CheckKeys(root, {"bind", "port", "region", "applications", "tokenSecretFile", "limits",
                                  "metricsIntervalSeconds", "lobbyUpdateInterval", "connectTimeoutSeconds", "peerTimeoutMs",
                                  "batchMicros"},
                           "");
      !s) {
    return s;
  }
  int port = settings.port;
  for (Status s : {Read(root, "bind", settings.bindAddress), Read(root, "port", port), Read(root, "region", settings.region),
                   Read(root, "tokenSecretFile", settings.tokenSecretFile),
                   Read(root, "metricsIntervalSeconds", settings.metricsIntervalSeconds),
                   Read(root, "lobbyUpdateInterval", settings.room.lobbyUpdateInterval),
                   Read(root, "connectTimeoutSeconds", settings.room.connectTimeoutSeconds),
                   Read(root, "peerTimeoutMs", settings.peerTimeoutMs), Read(root, "batchMicros", settings.batchMicros)}) {
    if (!s) return s;
  }
  if (port < 0 || port > 65535) return Error{"setting \"port\" must be 0 to 65535"};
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
  Status s = ApplyRelayConfig(text.str(), settings);
  if (!s) return Error{path + ": " + s.error()};
  return s;
}

Result<std::string> ReadTokenSecret(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Error{"cannot read the token secret file " + path};
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    return Error{"the token secret file " + path + " may be read by others; make it private (chmod 600)"};
  }
  std::ifstream in(path);
  std::string secret;
  std::getline(in, secret);
  while (!secret.empty() && (secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  if (secret.size() < 16) return Error{"the token secret in " + path + " is shorter than 16 characters"};
  return secret;
}

RoomServerConfig RoomConfigFor(const RelaySettings& settings, std::string tokenSecret) {
  RoomServerConfig config = settings.room;
  config.regions = {settings.region};
  config.tokenSecret = std::move(tokenSecret);
  return config;
}

std::vector<std::string> ValidateRelaySettings(const RelaySettings& settings) {
  std::vector<std::string> problems = RoomServer::ValidateConfig(RoomConfigFor(settings, {}));
  if (!(settings.metricsIntervalSeconds > 0)) problems.push_back("the metrics interval must be above 0 seconds");
  if (settings.peerTimeoutMs < 100) problems.push_back("the peer timeout must be at least 100 ms");
  if (settings.batchMicros > 5000) problems.push_back("the batching pause must be at most 5000 microseconds");
  if (settings.room.limits.maxConnections > 4095) problems.push_back("max connections must be at most 4095 (UDP peers)");
  return problems;
}

}  // namespace hw::net
