#pragma once
// The menu's ban guard. The start-up scene moves on to the menu without
// waiting for the sign-in, so this is where a banned player is stopped: a
// panel over the whole menu whose only button signs out and goes back to the
// sign-in scene.
//
// The device's cache is looked at as soon as the guard wakes, before the menu
// takes any input, and needs neither the backend nor a network: a uid cached
// as banned is shown the panel at once. A device whose cache says banned while
// nobody is signed in (the sign-in screen signs a banned player out) is held
// too, until another account signs in clean. A cached "not banned" is never
// trusted: it is deleted and the server's flag read again, so resetting the
// cache unbans nobody. A client cannot clear its own flag either: the
// backend's rules refuse that write, and UnbanUser changes nothing then.
#include <string>
#include <vector>

#include "backend/client/BackendTypes.h"
#include "engine/core/Component.h"

namespace hw {

class Button;
class CanvasGroup;
class GameObject;

class MainMenuBanCheck : public Component {
 public:
  Ref<GameObject> banPanel;
  Ref<Button> logoutButton;  ///< Optional.
  std::string loginSceneName = "MainLoad";
  std::string banMessage = "Ваш аккаунт заблокирован!";

  void LogoutAndGoToLogin();
  void UnbanUser();

  bool panelShown() const;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  /// The cache's verdict; true when it already shows the panel.
  bool CheckCache();
  void OnBackendChecked(backend::DependencyStatus status);
  void ReadServerFlag(const std::string& uid);
  void OnFlagRead(const std::string& uid, const backend::DataSnapshot& snapshot);
  void CreateUserRecord(const std::string& uid);
  void StoreLocally(const std::string& uid, bool banned);
  void ShowBanPanel();
  /// Every other root of the scene takes no input while the panel shows: the
  /// pointer stops on the panel, and this keeps the keyboard off the menu too.
  void LockTheRest(bool locked);
  std::string SignedInUid() const;

  bool bound_ = false;
  bool heldByCache_ = false;
  std::vector<Ref<CanvasGroup>> locked_;
};

}  // namespace hw
