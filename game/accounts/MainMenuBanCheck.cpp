/*
 * Decides whether the player may use the menu, first from the cached verdict and then from the
 * server's flag. Awake looks at the cache; if that does not hold the player, Start waits for the
 * backend, reads the flag, stores the answer and shows the panel for a ban. Showing the panel also
 * disables the other root objects, and locked_ remembers which, so that lifting the ban or
 * destroying this component gives input back to just those.
 */
#include "game/accounts/MainMenuBanCheck.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "game/accounts/AuthManager.h"
#include "game/accounts/BanRecord.h"
#include "game/trace/MatchTrace.h"

namespace hw {

using backend::BackendClient;

// An empty uid stands both for a missing client and for nobody signed in; callers treat the two
// alike.
std::string MainMenuBanCheck::SignedInUid() const {
  const auto* client = world().TryLocal<BackendClient>();
  return client && client->CurrentUser() ? client->CurrentUser()->uid : std::string();
}

bool MainMenuBanCheck::panelShown() const { return banPanel && banPanel->activeSelf(); }

void MainMenuBanCheck::Awake() {
  if (banPanel) banPanel->SetActive(false);
  // Without bound_, a second Awake would add the listener again and one click would log out twice.
  if (logoutButton && !bound_) {
    bound_ = true;
    Ref<MainMenuBanCheck> self(this);
    logoutButton->onClick.AddListener([self] { if (self) self->LogoutAndGoToLogin(); });
  }
  // Before the menu takes its first click, and whether or not a backend answers.
  heldByCache_ = CheckCache();
}

bool MainMenuBanCheck::CheckCache() {
  const std::string uid = SignedInUid();
  const PreferenceStore& prefs = world().prefs();
  // With nobody signed in there is no uid to compare, so the question is asked of the device
  // instead of the account.
  const bool banned = uid.empty() ? BanRecord::DeviceCachedAsBanned(prefs) : BanRecord::CachedAsBanned(prefs, uid);
  if (!banned) return false;
  log().Warning("Пользователь забанен локально! Доступ запрещен.");
  // The last argument is true for a verdict from the cache and false for one from the server. With
  // nobody signed in, the trace names the uid kept in the preferences.
  BanRecord::TraceCheck(world(), uid.empty() ? prefs.GetString(BanRecord::BANNED_USER_ID_KEY) : uid, true, true);
  ShowBanPanel();
  return true;
}

void MainMenuBanCheck::Start() {
  // A player held by the cache is not checked against the server from here; the panel stays until
  // logout or a successful UnbanUser.
  if (heldByCache_) return;
  Ref<MainMenuBanCheck> self(this);
  world().Local<BackendClient>().CheckAndFixDependencies([self](backend::DependencyStatus status) {
    if (self) self->OnBackendChecked(status);
  });
}

void MainMenuBanCheck::OnBackendChecked(backend::DependencyStatus status) {
  if (status != backend::DependencyStatus::Available) return;  // the menu stays usable
  // The uid is read again because a sign-in may have completed since Awake. That is also why the
  // cached ban is tested a second time below, now for this account.
  const std::string uid = SignedInUid();
  if (uid.empty()) return;
  PreferenceStore& prefs = world().prefs();
  if (BanRecord::CachedAsClean(prefs)) {
    BanRecord::Forget(prefs);
  } else if (BanRecord::CachedAsBanned(prefs, uid)) {
    log().Warning("Пользователь забанен локально! Доступ запрещен.");
    BanRecord::TraceCheck(world(), uid, true, true);
    ShowBanPanel();
    return;
  }
  ReadServerFlag(uid);
}

void MainMenuBanCheck::ReadServerFlag(const std::string& uid) {
  Ref<MainMenuBanCheck> self(this);
  BanRecord::ReadFlag(world(), uid, [self, uid](const backend::DataSnapshot& snapshot) {
    // A user who signed out or changed meanwhile is not this check's business.
    if (self && self->SignedInUid() == uid) self->OnFlagRead(uid, snapshot);
  });
}

void MainMenuBanCheck::OnFlagRead(const std::string& uid, const backend::DataSnapshot& snapshot) {
  // A failed read or a value that is not a flag changes nothing: no verdict is stored and no panel
  // is shown. A missing record leads to its creation, and only a real flag reaches the cache.
  switch (BanRecord::Classify(snapshot)) {
    case BanRecord::FlagRead::Failed:
      log().Error("Ошибка проверки статуса бана: " + snapshot.message);
      return;
    case BanRecord::FlagRead::NotAFlag:
      log().Error("Ошибка проверки статуса бана: не флаг: " + snapshot.GetRawJsonValue());
      return;
    case BanRecord::FlagRead::Missing:
      CreateUserRecord(uid);
      return;
    case BanRecord::FlagRead::Clean:
    case BanRecord::FlagRead::Banned: {
      const bool banned = BanRecord::Classify(snapshot) == BanRecord::FlagRead::Banned;
      StoreLocally(uid, banned);
      BanRecord::TraceCheck(world(), uid, banned, false);
      if (banned) ShowBanPanel();
      return;
    }
  }
}

// "Not banned" is stored and traced only after the write has succeeded, so a failed creation
// leaves no verdict on the device.
void MainMenuBanCheck::CreateUserRecord(const std::string& uid) {
  Ref<MainMenuBanCheck> self(this);
  BanRecord::CreateRecord(world(), uid, [self, uid](const backend::BackendResult& result) {
    if (!self) return;
    if (!result.ok()) {
      self->log().Error("Ошибка создания записи: " + result.message);
      return;
    }
    self->log().Info("Создана запись пользователя " + uid + " в базе данных");
    self->StoreLocally(uid, false);
    BanRecord::TraceCheck(self->world(), uid, false, false);
  });
}

void MainMenuBanCheck::StoreLocally(const std::string& uid, bool banned) {
  BanRecord::Store(world().prefs(), uid, banned);
  log().Info(std::string("Статус бана сохранен локально: ") + (banned ? "ЗАБАНЕН" : "Не забанен"));
}

void MainMenuBanCheck::ShowBanPanel() {
  if (!banPanel) {
    log().Error("MainMenuBanCheck: нет панели бана, меню закрыть нечем");
    return;
  }
  banPanel->SetActive(true);
  LockTheRest(true);
  log().Warning("Доступ к Главному меню заблокирован!");
  if (Text* text = banPanel->GetComponentInChildren<Text>(true); text && !banMessage.empty()) text->SetText(banMessage);
}

void MainMenuBanCheck::LockTheRest(bool locked) {
  if (!locked) {
    // Groups destroyed in the meantime are skipped. Clearing the list makes a second unlock do
    // nothing, as when OnDestroy follows UnbanUser.
    for (const Ref<CanvasGroup>& group : locked_)
      if (group) group->interactable = true;
    locked_.clear();
    return;
  }
  // The guard's own root is left out, so a panel below it keeps a working button; a panel placed
  // under another root would be locked along with that root.
  Transform* own = transform()->root();
  for (Transform* root : world().RootTransforms()) {
    if (root == own) continue;
    GameObject* g = root->gameObject();
    auto* group = g->GetComponent<CanvasGroup>();
    if (!group) group = g->AddComponent<CanvasGroup>();
    if (!group->interactable) continue;  // locked by someone else; theirs to open
    group->interactable = false;
    locked_.push_back(group);
  }
}

void MainMenuBanCheck::OnDestroy() {
  // Objects kept across scene loads must not stay locked in the next scene.
  LockTheRest(false);
}

void MainMenuBanCheck::LogoutAndGoToLogin() {
  auto& client = world().Local<BackendClient>();
  // Read before SignOut, after which there would be no uid left for the trace. The cached ban is
  // not touched here, so logging out does not lift it.
  const std::string uid = SignedInUid();
  client.SignOut();
  PreferenceStore& prefs = world().prefs();
  if (prefs.HasKey(AuthManager::kOfflineModeKey)) prefs.DeleteKey(AuthManager::kOfflineModeKey);
  prefs.Save();
  world().Local<MatchTrace>().Record("signed_out", {{"uid", uid}, {"reason", "logout"}});
  log().Info("Выход выполнен. Возврат на сцену авторизации.");
  world().LoadScene(loginSceneName);
}

void MainMenuBanCheck::UnbanUser() {
  const std::string uid = SignedInUid();
  if (uid.empty()) return;
  Ref<MainMenuBanCheck> self(this);
  // The local mark, the panel and the lock change only in the success branch, so the device never
  // runs ahead of the server.
  world().Local<BackendClient>().SetValue(BanRecord::BanFlagPath(uid), false,
                                          [self, uid](const backend::BackendResult& result) {
    if (!self) return;
    if (!result.ok()) {
      self->log().Warning("Снять бан не удалось: " + result.message);
      return;
    }
    BanRecord::Forget(self->world().prefs());
    if (self->banPanel) self->banPanel->SetActive(false);
    self->LockTheRest(false);
    self->log().Info("Пользователь " + uid + " разбанен!");
  });
}

}  // namespace hw
