#pragma once
// The sign-in screen of the start-up scene: e-mail and password against the
// World's backend client, registration, sign-out, and the ban check at
// sign-in. Nothing here loads a scene but sign-out: the start-up scene moves
// on through its loading screen, and the cloud features wait for a user.
//
// The ban check reads users/<uid>/mainPlayerSettings/isBanned once, creates
// the account's record when there is none, and keeps the outcome in the
// device's cache (BanRecord). A uid cached as banned is final on this device:
// the server is not asked again, so clearing the flag on the server does not
// let the player back in here. A banned player is signed out at once and can
// only press the ban panel's logout.
#include <optional>
#include <string>

#include "backend/client/BackendTypes.h"
#include "engine/core/Component.h"
#include "game/accounts/BanRecord.h"

namespace hw {

class Button;
class GameObject;
class InputField;
class Text;

class AuthManager : public Component {
 public:
  static constexpr const char* BAN_STATUS_KEY = BanRecord::BAN_STATUS_KEY;
  static constexpr const char* BANNED_USER_ID_KEY = BanRecord::BANNED_USER_ID_KEY;
  static constexpr const char* kOfflineModeKey = "OfflineMode";
  /// The shortest password registration takes.
  static constexpr int kMinPasswordLength = 6;

  Ref<InputField> emailInput;
  Ref<InputField> passwordInput;
  Ref<Button> loginButton;
  Ref<Button> registerButton;
  Ref<Button> logoutButton;        ///< Optional.
  Ref<Button> bannedLogoutButton;  ///< Optional: the ban panel's way out.
  Ref<Button> withoutAccountButton;  ///< Optional: leaves the form for the game without signing in.
  Ref<Text> statusText;
  Ref<GameObject> banPanel;        ///< Optional.
  std::string loginSceneName = "MainLoad";
  std::optional<backend::BackendUser> currentUser;

  void Login();
  void Register();
  void Logout();
  static std::string GetErrorMessage(int errorCode);

  /// Whether the backend answered its dependency check as available.
  bool backendReady() const { return backendReady_; }
  /// A sign-in, registration or ban check is under way.
  bool busy() const { return busy_; }
  /// The player is filling in the form: a field has focus or text, the form can be
  /// sent and nothing is under way. A sent form, a signed-in or banned player, or
  /// "play without account" leave it.
  bool FormInUse() const;
  void PlayWithoutAccount();

  void Start() override;

 private:
  void OnBackendChecked(backend::DependencyStatus status);
  void BindFormButtons();
  void ShowLoginState();
  void ShowLoggedInState();
  void SetStatus(const std::string& text);
  void SetFormButtonsInteractable(bool on);
  void Authenticate(bool create);
  void OnAuthenticated(const backend::AuthResult& result, const std::string& email, bool create);
  void CheckBan(const std::string& uid);
  void OnBanFlagRead(const std::string& uid, const backend::DataSnapshot& snapshot);
  void CreateUserRecord(const std::string& uid);
  void ContinueToGame();
  void ApplyBan();
  void StoreBanStatus(const std::string& uid, bool banned);
  void FetchNotices();
  /// True while `attempt` is still the newest sign-in and this user is the current one.
  bool Current(int attempt, const std::string& uid) const;

  bool backendReady_ = false;
  bool formBound_ = false;
  bool busy_ = false;
  bool withoutAccount_ = false;
  int attempt_ = 0;
};

/// The e-mail as the form sends it: blanks (ASCII and no-break spaces) around it removed.
std::string TrimBlanks(const std::string& text);

}  // namespace hw
