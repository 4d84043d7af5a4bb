/*
 * Reads, interprets and caches an account's ban flag. ReadFlag fetches it, Classify sorts the
 * snapshot into one of five outcomes with the help of FlagValue, and Store keeps a result on the
 * device for the cache checks. The class holds no state of its own: what persists is in the
 * preference store or the database.
 */
#include "game/accounts/BanRecord.h"

#include <algorithm>
#include <cctype>

#include "engine/core/World.h"
#include "game/trace/MatchTrace.h"

namespace hw {

using backend::BackendClient;
using backend::Json;

std::string BanRecord::BanFlagPath(const std::string& uid) { return "users/" + uid + "/mainPlayerSettings/isBanned"; }

namespace {

// With either key missing, both CachedAsBanned and CachedAsClean are false, which means no cached
// outcome rather than a clean one.
bool BothKeys(const PreferenceStore& prefs) {
  return prefs.HasKey(BanRecord::BAN_STATUS_KEY) && prefs.HasKey(BanRecord::BANNED_USER_ID_KEY);
}

}  // namespace

bool BanRecord::CachedAsBanned(const PreferenceStore& prefs, const std::string& uid) {
  return DeviceCachedAsBanned(prefs) && prefs.GetString(BANNED_USER_ID_KEY) == uid;
}

bool BanRecord::DeviceCachedAsBanned(const PreferenceStore& prefs) {
  return BothKeys(prefs) && prefs.GetInt(BAN_STATUS_KEY, kClean) == kBanned;
}

bool BanRecord::CachedAsClean(const PreferenceStore& prefs) {
  // Any status but 1 counts as clean here, and the stored uid is not compared.
  return BothKeys(prefs) && prefs.GetInt(BAN_STATUS_KEY, kClean) != kBanned;
}

void BanRecord::Store(PreferenceStore& prefs, const std::string& uid, bool banned) {
  prefs.SetString(BANNED_USER_ID_KEY, uid);
  prefs.SetInt(BAN_STATUS_KEY, banned ? kBanned : kClean);
  prefs.Save();
}

void BanRecord::Forget(PreferenceStore& prefs) {
  prefs.DeleteKey(BAN_STATUS_KEY);
  prefs.DeleteKey(BANNED_USER_ID_KEY);
  prefs.Save();
}

std::optional<bool> BanRecord::FlagValue(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<long long>() != 0;
  if (value.is_number_float()) return value.get<double>() != 0.0;
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  // Whitespace goes, also inside the text, and case is ignored: " TRUE " gives true and "0" gives
  // false, while "2" gives nothing, although the number 2 means banned. The lambdas take unsigned
  // char because std::isspace and std::tolower are undefined for negative char values.
  text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); }), text.end());
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  if (text == "true" || text == "1") return true;
  if (text == "false" || text == "0") return false;
  return std::nullopt;
}

BanRecord::FlagRead BanRecord::Classify(const backend::DataSnapshot& snapshot) {
  // The order matters: a failed read must not pass for a missing record, nor an unreadable value
  // for a clean one.
  if (!snapshot.ok()) return FlagRead::Failed;
  if (!snapshot.exists || snapshot.value.is_null()) return FlagRead::Missing;
  const std::optional<bool> banned = FlagValue(snapshot.value);
  if (!banned) return FlagRead::NotAFlag;
  return *banned ? FlagRead::Banned : FlagRead::Clean;
}

void BanRecord::ReadFlag(World& world, const std::string& uid, std::function<void(const backend::DataSnapshot&)> done) {
  world.Local<BackendClient>().GetValue(BanFlagPath(uid), std::move(done));
}

void BanRecord::CreateRecord(World& world, const std::string& uid,
                             std::function<void(const backend::BackendResult&)> done) {
  Json values = Json::object();
  values["mainPlayerSettings/isBanned"] = false;
  values["mainPlayerSettings/createdAt"] = BackendClient::ServerTimestamp();
  values["mainPlayerSettings/lastLoginAt"] = BackendClient::ServerTimestamp();
  world.Local<BackendClient>().UpdateChildren("users/" + uid, std::move(values), std::move(done));
}

void BanRecord::TraceCheck(World& world, const std::string& uid, bool banned, bool fromCache) {
  world.Local<MatchTrace>().Record("ban_check", {{"uid", uid}, {"banned", banned}, {"cached", fromCache}});
}

}  // namespace hw
