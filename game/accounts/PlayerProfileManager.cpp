/*
 * Holds the player's profile in memory with a mirror in the preference store, and writes it to the
 * backend on request. Awake fills the fields from the preferences; a coroutine then waits for a
 * configured backend, after which Update watches the signed-in user and wipes the local copy when
 * that user leaves or the copy is another account's. A save goes to the backend first, and its
 * callback changes the fields and preferences only on success and only if the same user is still
 * signed in. currentCustomId_ also marks which account owns the copy.
 */
#include "game/accounts/PlayerProfileManager.h"

#include <nlohmann/json.hpp>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "game/accounts/AvatarCache.h"
#include "engine/platform/NetworkReachability.h"
#include "game/trace/MatchTrace.h"

namespace hw {

using backend::BackendClient;

PlayerProfileManager* PlayerProfileManager::Instance(const World& world) { return world.Instance<PlayerProfileManager>(); }

std::string PlayerProfileManager::ProfilePath(const std::string& uid) { return "PlayerStats/" + uid; }

std::string PlayerProfileManager::PlayerDataJson(const std::string& username, const std::string& uid, int avatarIndex,
                                                 const std::string& avatarUrl) {
  // ordered_json keeps insertion order, where plain nlohmann::json would sort the keys, so the
  // order of these assignments is the order written.
  nlohmann::ordered_json record;
  record["username"] = username;
  record["customId"] = uid;
  record["avatarIndex"] = avatarIndex;
  record["authUid"] = uid;
  record["avatarUrl"] = avatarUrl;
  // Replacement of invalid UTF-8 instead of an exception: a name typed on the device is text, not a crash.
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// ---------------------------------------------------------------- lifecycle

void PlayerProfileManager::Awake() {
  if (!world().ClaimSingleton(this)) {
    isDuplicate_ = true;
    world().Destroy(gameObject());
    return;
  }
  LoadLocalCache();
}

void PlayerProfileManager::Start() {
  if (!isDuplicate_) StartCoroutine(PickUpBackend());
}

Routine PlayerProfileManager::PickUpBackend() {
  while (!world().Local<BackendClient>().configured()) co_await WaitForSeconds(kBackendPollSeconds);
  // Opens the gate in Update: WatchUser does not run before this, so an unconfigured backend is
  // not taken for a signed-out player.
  backendReady_ = true;
  log().Info("PlayerProfileManager: бэкенд подхвачен, профиль готов к сохранению");
}

void PlayerProfileManager::Update() {
  if (!isDuplicate_ && backendReady_) WatchUser();
}

// Missing keys fall back to the same values that ForgetProfile restores.
void PlayerProfileManager::LoadLocalCache() {
  PreferenceStore& prefs = world().prefs();
  currentUsername_ = prefs.GetString(kUsernameKey, kDefaultUsername);
  currentCustomId_ = prefs.GetString(kCustomIdKey, kDefaultCustomId);
  currentAvatarIndex_ = prefs.GetInt(kAvatarIndexKey, 0);
  currentAvatarUrl_ = prefs.GetString(kAvatarUrlKey, "");
}

// ---------------------------------------------------------------- the signed-in user

std::string PlayerProfileManager::SignedInUid() const {
  const auto* client = world().TryLocal<BackendClient>();
  return client && client->CurrentUser() ? client->CurrentUser()->uid : std::string();
}

// Asked of the client itself rather than of the start-up poll, so a menu built in the
// first frame of the run already finds a signed-in player editable.
bool PlayerProfileManager::IsInitialized() const {
  const auto* client = world().TryLocal<BackendClient>();
  return client && client->configured() && client->CurrentUser().has_value();
}

bool PlayerProfileManager::IsNetworkAvailable() const {
  return HasNetworkRoute(world());
}

void PlayerProfileManager::WatchUser() {
  const std::string current = SignedInUid();
  if (current == seenUid_) return;
  // The first account seen keeps a copy it saved itself; a copy saved by another account is not its.
  const bool copyOfAnother = currentCustomId_ != kDefaultCustomId && currentCustomId_ != current;
  // With a copy saved by "a": if "a" is the first user seen, it is kept; if "b" is, it is wiped.
  // Once a user has been seen, any change wipes it, sign-out included. A start with nobody signed
  // in returns earlier, because both ids are empty, and leaves the copy alone.
  if (!seenUid_.empty() || (!current.empty() && copyOfAnother)) ForgetProfile();
  seenUid_ = current;
}

void PlayerProfileManager::ForgetProfile() {
  PreferenceStore& prefs = world().prefs();
  // Preferences and fields are cleared together, otherwise the next LoadLocalCache would bring the
  // old profile back.
  for (const char* key : {kUsernameKey, kCustomIdKey, kAvatarIndexKey, kAvatarUrlKey}) prefs.DeleteKey(key);
  prefs.Save();
  currentUsername_ = kDefaultUsername;
  currentCustomId_ = kDefaultCustomId;
  currentAvatarIndex_ = 0;
  currentAvatarUrl_.clear();
  world().Local<AvatarCache>().Clear();
  log().Info("Профиль предыдущего игрока убран с устройства");
}

// ---------------------------------------------------------------- saving

void PlayerProfileManager::TryUpdateProfile(const std::string& newUsername, int avatarIndex,
                                            const std::string& newAvatarUrl, std::function<void(bool)> done) {
  // Taken once at the start: the path, the record and the later check in the callback must all
  // refer to the same account.
  const std::string uid = SignedInUid();
  if (!IsInitialized() || !IsNetworkAvailable()) {
    // done may be an empty function, so it is tested before each call.
    if (done) done(false);
    return;
  }
  Ref<PlayerProfileManager> self(this);
  const std::string json = PlayerDataJson(newUsername, uid, avatarIndex, newAvatarUrl);
  world().Local<BackendClient>().SetRawJsonValue(
      ProfilePath(uid), json, [self, uid, newUsername, avatarIndex, newAvatarUrl, done](const backend::BackendResult& r) {
        if (!self) return;
        if (!r.ok()) {
          self->log().Error("Ошибка сохранения профиля в персональную папку: " + r.message);
          if (done) done(false);
          return;
        }
        if (self->SignedInUid() != uid) {
          // Saved for an account that has signed out since: its profile is not this device's copy any more.
          self->log().Warning("Профиль сохранён, но игрок уже вышел: локальная копия не изменена");
          // Reports false although the backend accepted the record, because true also promises an
          // updated local copy.
          if (done) done(false);
          return;
        }
        // Uses the captured arguments, so the local copy matches what was sent. Setting
        // currentCustomId_ to uid lets WatchUser recognise the copy as this account's on the next
        // start.
        self->currentUsername_ = newUsername;
        self->currentCustomId_ = uid;
        self->currentAvatarIndex_ = avatarIndex;
        self->currentAvatarUrl_ = newAvatarUrl;
        PreferenceStore& prefs = self->world().prefs();
        prefs.SetString(kUsernameKey, newUsername);
        prefs.SetString(kCustomIdKey, uid);
        prefs.SetInt(kAvatarIndexKey, avatarIndex);
        prefs.SetString(kAvatarUrlKey, newAvatarUrl);
        prefs.Save();
        self->world().Local<MatchTrace>().Record(
            "profile_saved", {{"username", newUsername}, {"avatarIndex", avatarIndex}, {"avatarUrl", newAvatarUrl}});
        if (done) done(true);
      });
}

void PlayerProfileManager::TryValidateAndDownloadAvatar(const std::string& url,
                                                        std::function<void(std::shared_ptr<const Sprite>)> done) {
  // Nothing is checked here; the cache receives both the address and the callback.
  world().Local<AvatarCache>().Get(url, std::move(done));
}

}  // namespace hw
