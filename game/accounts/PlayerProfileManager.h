#pragma once
// The player's public profile: user name, the id shown after "ID: " and the
// avatar (a built-in picture by index, or a picture from a web address of at
// most 256x256). One scene-independent instance per World (the first wins,
// later ones destroy themselves), reached as PlayerProfileManager::Instance.
// It keeps a copy in the preference store ("Local_*"), writes the whole
// profile to PlayerStats/<uid> when the player saves, and never reads that
// branch back: the profile shown is the local copy.
//
// The local copy belongs to the account that saved it: when that account
// signs out, or another account is found signed in, the copy, the cached
// avatar pictures and the current values go back to the fresh profile
// ("Player", "Генерируется..."), so the next user of the device never sees or
// publishes the previous one's profile.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Sprite.h"

namespace hw {

class PlayerProfileManager : public Component {
 public:
  static constexpr const char* kUsernameKey = "Local_Username";
  static constexpr const char* kCustomIdKey = "Local_CustomId";
  static constexpr const char* kAvatarIndexKey = "Local_AvatarIndex";
  static constexpr const char* kAvatarUrlKey = "Local_AvatarUrl";
  static constexpr const char* kDefaultUsername = "Player";
  static constexpr const char* kDefaultCustomId = "Генерируется...";
  /// Seconds between looks for the backend at start.
  static constexpr float kBackendPollSeconds = 0.1f;

  static PlayerProfileManager* Instance(const World& world);
  /// The database path of `uid`'s public profile.
  static std::string ProfilePath(const std::string& uid);
  /// The record written to the database, keys in the order username, customId, avatarIndex, authUid, avatarUrl.
  static std::string PlayerDataJson(const std::string& username, const std::string& uid, int avatarIndex,
                                    const std::string& avatarUrl);

  const std::string& CurrentUsername() const { return currentUsername_; }
  const std::string& CurrentCustomId() const { return currentCustomId_; }
  int CurrentAvatarIndex() const { return currentAvatarIndex_; }
  const std::string& CurrentAvatarUrl() const { return currentAvatarUrl_; }
  /// A user is signed in (and the backend was picked up).
  bool IsInitialized() const;
  bool IsUserLoggedIn() const { return IsInitialized(); }
  /// The device reports a network route.
  bool IsNetworkAvailable() const;

  /// Writes the profile to PlayerStats/<uid>; `done(true)` once the backend kept it and the
  /// local copy is updated, `done(false)` when refused (offline, signed out) or the write failed.
  void TryUpdateProfile(const std::string& newUsername, int avatarIndex, const std::string& newAvatarUrl,
                        std::function<void(bool)> done);
  /// The validated picture at `url` (http or https, at most 256x256), or null; downloaded once per address.
  void TryValidateAndDownloadAvatar(const std::string& url, std::function<void(std::shared_ptr<const Sprite>)> done);

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  Routine PickUpBackend();
  void LoadLocalCache();
  void WatchUser();
  void ForgetProfile();
  std::string SignedInUid() const;

  bool isDuplicate_ = false;
  bool backendReady_ = false;
  std::string seenUid_;
  std::string currentUsername_ = kDefaultUsername;
  std::string currentCustomId_ = kDefaultCustomId;
  int currentAvatarIndex_ = 0;
  std::string currentAvatarUrl_;
};

}  // namespace hw
