#pragma once
// The account record both ban checks share: `users/<uid>/mainPlayerSettings`
// in the database (isBanned, createdAt, lastLoginAt) and the device's cache of
// the last outcome in the preference store ("UserBanStatus" 1 or 0 and
// "BannedUserId", always written together and flushed), so a ban holds without
// a network. The sign-in screen and the menu's guard differ in what they do
// with an outcome, not in how they read, store or create it.
#include <functional>
#include <optional>
#include <string>

#include "backend/client/BackendClient.h"

namespace hw {

class PreferenceStore;
class World;

class BanRecord {
 public:
  static constexpr const char* BAN_STATUS_KEY = "UserBanStatus";
  static constexpr const char* BANNED_USER_ID_KEY = "BannedUserId";
  static constexpr int kBanned = 1;
  static constexpr int kClean = 0;

  /// "users/<uid>/mainPlayerSettings/isBanned".
  static std::string BanFlagPath(const std::string& uid);

  /// Both keys are there, the status is 1 and it belongs to `uid`.
  static bool CachedAsBanned(const PreferenceStore& prefs, const std::string& uid);
  /// Both keys are there and say banned, whoever the uid is: a device that
  /// signed a banned player out keeps them out of the menu until another
  /// account signs in clean.
  static bool DeviceCachedAsBanned(const PreferenceStore& prefs);
  /// Both keys are there with a status other than 1.
  static bool CachedAsClean(const PreferenceStore& prefs);
  /// Writes both keys for `uid` and flushes.
  static void Store(PreferenceStore& prefs, const std::string& uid, bool banned);
  /// Deletes both keys and flushes.
  static void Forget(PreferenceStore& prefs);

  /// The stored flag as a boolean: a boolean, a number (non-zero is banned) or
  /// a text that reads as one ("true", "false", "1", "0"); nothing otherwise.
  static std::optional<bool> FlagValue(const backend::Json& value);

  /// What one read of the flag found.
  enum class FlagRead { Failed, Missing, NotAFlag, Clean, Banned };
  static FlagRead Classify(const backend::DataSnapshot& snapshot);

  /// Reads the flag once. `done(snapshot)` on the main thread.
  static void ReadFlag(World& world, const std::string& uid, std::function<void(const backend::DataSnapshot&)> done);
  /// Creates the record in one multi-path update below users/<uid>: isBanned
  /// false, createdAt and lastLoginAt from the server's clock.
  static void CreateRecord(World& world, const std::string& uid, std::function<void(const backend::BackendResult&)> done);

  /// The trace line of one check's outcome.
  static void TraceCheck(World& world, const std::string& uid, bool banned, bool fromCache);
};

}  // namespace hw
