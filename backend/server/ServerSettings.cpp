/*
 * Builds a ServerSettings from JSON text and KEY=VALUE assignments, then checks the finished
 * result. ApplyServerConfigFile loads the text and passes it to ApplyServerConfig, which refuses
 * unknown keys, copies the values it finds over those already in the struct and hands the "limits"
 * object to ReadLimits. Each step writes on top of the last, so the order of calls decides which
 * value wins. Parsing checks names and types but few ranges; those wait for
 * ValidateServerSettings, which has to run after the last change because several of its rules
 * compare two settings.
 */
#include "backend/server/ServerSettings.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace hw::backend {
namespace {

using nlohmann::json;

// Compares names exactly, so "maxdepth" is refused where "maxDepth" is known. The prefix in where
// serves only the message: "limits." makes it name "limits.maxdepth".
net::Status CheckKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
  for (const auto& [key, value] : object.items()) {
    if (!known.count(key)) return net::Error{"unknown setting \"" + where + key + "\""};
  }
  return {};
}

// An absent key leaves out as it was, which is how defaults and earlier values survive. A key that
// is present but null is not absent: its conversion throws and is reported as a wrong type.
template <class T>
net::Status Read(const json& object, const char* key, T& out, const std::string& where = "") {
  auto it = object.find(key);
  if (it == object.end()) return {};
  try {
    out = it->template get<T>();
  } catch (const json::exception&) {
    return net::Error{"setting \"" + where + key + "\" has the wrong type"};
  }
  return {};
}

// Strings are taken out directly because dump() would keep their JSON quotes: the string on stays
// two characters long here, but dump() would give four.
std::string ConfigText(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

// Fills the data and sign-in limits and the long-poll settings of s.service. It checks names and
// types only; ValidateServerSettings judges the numbers.
net::Status ReadLimits(const json& limits, ServerSettings& s) {
  if (!limits.is_object()) return net::Error{"setting \"limits\" must be an object"};
  const std::string w = "limits.";
  if (auto st = CheckKeys(limits, {"maxBodyBytes", "maxDocumentBytes", "maxDepth", "maxPathBytes", "maxKeyBytes",
                                   "signInFailuresPerAccount", "signInAccountWindowSeconds", "signInAttemptsPerAddress",
                                   "signInAddressWindowSeconds", "longPollSeconds", "maxLongPolls"},
                          w);
      !st) {
    return st;
  }
  auto& d = s.service.data;
  auto& l = s.service.signIn;
  // The file gives seconds and the struct holds milliseconds, so the value passes through a
  // double. It starts from the current setting, so that an absent key does not reset it.
  double longPollSeconds = s.service.longPollMillis / 1000.0;
  // The braced list runs every Read, left to right, before the loop looks at the first result.
  // After an error the well-typed limits have therefore been stored already, and the message names
  // the first bad one in list order.
  for (net::Status st : {Read(limits, "maxBodyBytes", d.maxBodyBytes, w), Read(limits, "maxDocumentBytes", d.maxDocumentBytes, w),
                         Read(limits, "maxDepth", d.maxDepth, w), Read(limits, "maxPathBytes", d.maxPathBytes, w),
                         Read(limits, "maxKeyBytes", d.maxKeyBytes, w), Read(limits, "signInFailuresPerAccount", l.failuresPerAccount, w),
                         Read(limits, "signInAccountWindowSeconds", l.accountWindowSeconds, w),
                         Read(limits, "signInAttemptsPerAddress", l.attemptsPerAddress, w),
                         Read(limits, "signInAddressWindowSeconds", l.addressWindowSeconds, w),
                         Read(limits, "longPollSeconds", longPollSeconds, w), Read(limits, "maxLongPolls", s.service.maxLongPolls, w)}) {
    if (!st) return st;
  }
  // Fractions of a second count: 2.5 becomes 2500.
  s.service.longPollMillis = static_cast<int>(longPollSeconds * 1000.0);
  return {};
}

}  // namespace

// A variable that is set but empty counts as unset. With neither variable usable the path is
// relative to the working directory, ./.local/share/hedgewatch/. Only the text is built; no
// directory is created.
std::string DefaultDataPath(const std::string& file) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/hedgewatch/" + file;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/hedgewatch/" + file;
}

// Changes s in place and does not undo it on error, so a caller that gets an error holds a partly
// updated struct.
net::Status ApplyServerConfig(std::string_view jsonText, ServerSettings& s) {
  // The final false turns parse exceptions off; broken text gives a discarded value instead. That
  // is tested before is_object(), which would otherwise report it as a non-object.
  const json root = json::parse(jsonText, nullptr, false);
  if (root.is_discarded()) return net::Error{"the config file is not valid JSON"};
  if (!root.is_object()) return net::Error{"the config file must hold a JSON object"};
  if (auto st = CheckKeys(root, {"bind", "port", "database", "sqliteSync", "tlsCertificate", "tlsKey", "relayTokenSecretFile",
                                 "relayTokenSeconds", "passwordHashing", "hashThreads", "sessionDays", "threads", "connections",
                                 "remoteConfig", "limits"},
                          "");
      !st) {
    return st;
  }
  // Three settings are stored in another form than the file uses, so they are read into locals
  // seeded from the current values and converted back below. Without the seed, a file that omits
  // them would overwrite them.
  std::string sync = s.sqliteFullSync ? "full" : "normal";
  std::string cost = PasswordCostName(s.service.passwordCost);
  double sessionDays = static_cast<double>(s.service.sessionSeconds) / 86400.0;
  for (net::Status st : {Read(root, "bind", s.bindAddress), Read(root, "port", s.port), Read(root, "database", s.database),
                         Read(root, "sqliteSync", sync), Read(root, "tlsCertificate", s.tlsCertificate),
                         Read(root, "tlsKey", s.tlsKey), Read(root, "relayTokenSecretFile", s.relayTokenSecretFile),
                         Read(root, "relayTokenSeconds", s.service.relayTokenSeconds), Read(root, "passwordHashing", cost),
                         Read(root, "hashThreads", s.service.hashThreads),
                         Read(root, "sessionDays", sessionDays), Read(root, "threads", s.threads),
                         Read(root, "connections", s.connections)}) {
    if (!st) return st;
  }
  if (sync != "full" && sync != "normal") return net::Error{"setting \"sqliteSync\" must be \"full\" or \"normal\""};
  s.sqliteFullSync = sync == "full";
  if (!ParsePasswordCost(cost, s.service.passwordCost)) return net::Error{"setting \"passwordHashing\" is not a known cost"};
  // Part days are allowed: 0.5 gives 43200 seconds and 30 gives 2592000.
  s.service.sessionSeconds = static_cast<std::int64_t>(sessionDays * 86400.0);
  // Merged key by key: a key in the file replaces its old value, and keys the file does not
  // mention stay.
  if (auto it = root.find("remoteConfig"); it != root.end()) {
    if (!it->is_object()) return net::Error{"setting \"remoteConfig\" must be an object"};
    for (const auto& [key, value] : it->items()) s.service.remoteConfig[key] = ConfigText(value);
  }
  if (auto it = root.find("limits"); it != root.end()) {
    if (auto st = ReadLimits(*it, s); !st) return st;
  }
  return {};
}

// Puts the path in front of any error from the text. An empty file is refused as invalid JSON,
// since there is no value to parse.
net::Status ApplyServerConfigFile(const std::string& path, ServerSettings& settings) {
  std::ifstream in(path);
  if (!in) return net::Error{"cannot read the config file " + path};
  std::stringstream text;
  text << in.rdbuf();
  net::Status s = ApplyServerConfig(text.str(), settings);
  if (!s) return net::Error{path + ": " + s.error()};
  return s;
}

net::Status ApplyRemoteConfigFlag(const std::string& assignment, ServerSettings& settings) {
  // Only the first '=' splits, so a=b=c sets a to "b=c" and a= sets it to empty text. A missing
  // '=' or an empty key is refused.
  const std::size_t eq = assignment.find('=');
  if (eq == std::string::npos || eq == 0) return net::Error{"--config-value wants KEY=VALUE, got \"" + assignment + "\""};
  settings.service.remoteConfig[assignment.substr(0, eq)] = assignment.substr(eq + 1);
  return {};
}

// Goes through every rule instead of stopping at the first, so one run shows all that must be
// corrected.
std::vector<std::string> ValidateServerSettings(const ServerSettings& s) {
  std::vector<std::string> problems;
  const auto& d = s.service.data;
  if (s.port < 0 || s.port > 65535) problems.push_back("port must be 0 to 65535");
  if (s.bindAddress.empty()) problems.push_back("bind address is empty");
  // True when exactly one of the two is set; both empty passes.
  if (s.tlsCertificate.empty() != s.tlsKey.empty()) problems.push_back("TLS needs both a certificate and a key");
  if (s.threads < 4 || s.threads > 1024) problems.push_back("threads must be 4 to 1024");
  if (s.connections < 1 || s.connections > 256) problems.push_back("connections must be 1 to 256");
  if (s.service.hashThreads < 0 || s.service.hashThreads > 1024) problems.push_back("hashThreads must be 0 (one per core) to 1024");
  if (s.service.sessionSeconds < 1) problems.push_back("sessionDays must give at least a second");
  if (s.service.relayTokenSeconds < 60) problems.push_back("relayTokenSeconds must be at least 60");
  if (d.maxBodyBytes < 1024 || d.maxBodyBytes > 64u * 1024 * 1024) problems.push_back("limits.maxBodyBytes must be 1 KiB to 64 MiB");
  // A body limit of 262144 bytes needs a document limit of at least 65536.
  if (d.maxDocumentBytes < d.maxBodyBytes / 4) problems.push_back("limits.maxDocumentBytes is too small for the body limit");
  if (d.maxDepth < 4 || d.maxDepth > 256) problems.push_back("limits.maxDepth must be 4 to 256");
  // The upper bound also forces maxPathBytes to be at least 16, for which there is no separate
  // rule.
  if (d.maxKeyBytes < 16 || d.maxKeyBytes > d.maxPathBytes) problems.push_back("limits.maxKeyBytes must be 16 up to maxPathBytes");
  if (s.service.signIn.failuresPerAccount < 1 || s.service.signIn.attemptsPerAddress < 1 ||
      s.service.signIn.accountWindowSeconds < 1 || s.service.signIn.addressWindowSeconds < 1) {
    problems.push_back("sign-in limits must be at least 1");
  }
  if (s.service.longPollMillis < 0 || s.service.longPollMillis > 60000) problems.push_back("limits.longPollSeconds must be 0 to 60");
  // Each waiting poll holds a request thread, so the count must stay below threads. With 64
  // threads at most 63 may wait, which leaves one to answer other requests.
  if (s.service.maxLongPolls < 1 || s.service.maxLongPolls >= s.threads) problems.push_back("limits.maxLongPolls must be 1 up to threads - 1");
  return problems;
}

}  // namespace hw::backend
