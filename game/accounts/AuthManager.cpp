/*
 * Runs the sign-in form against the World's backend client. Control passes through callbacks: the
 * dependency check opens the form or picks up a user the client still has, a sign-in or
 * registration leads to the ban check, and that ends in ContinueToGame or ApplyBan. busy_ stays
 * set from the start of an attempt until one of those ends or the form returns. attempt_ goes up
 * with each attempt, ban and logout, so an answer belonging to an earlier one is dropped.
 * Callbacks hold a Ref and test it before touching the component.
 */
#include "game/accounts/AuthManager.h"

#include <string_view>

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/accounts/NotificationManager.h"
#include "game/trace/MatchTrace.h"

namespace hw {

using backend::BackendClient;

// Each pass takes one blank off either end until neither has one, so mixed runs go too: space,
// no-break space, "a b", tab becomes "a b" after three passes. Blanks inside stay. The no-break
// space is two bytes in UTF-8, hence the 2.
std::string TrimBlanks(const std::string& text) {
  // ASCII blanks and U+00A0, the no-break space a phone keyboard or a paste may bring along.
  static const std::string kNoBreakSpace = "\xC2\xA0";
  auto asciiBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  std::string_view s(text);
  while (true) {
    if (!s.empty() && asciiBlank(s.front())) s.remove_prefix(1);
    else if (s.starts_with(kNoBreakSpace)) s.remove_prefix(2);
    else if (!s.empty() && asciiBlank(s.back())) s.remove_suffix(1);
    else if (s.ends_with(kNoBreakSpace)) s.remove_suffix(2);
    else break;
  }
  return std::string(s);
}

// A code without wording of its own is shown by number: 17 gives "Ошибка: 17".
std::string AuthManager::GetErrorMessage(int errorCode) {
  switch (errorCode) {
    case 8: return "Этот email уже используется";
    case 11: return "Некорректный email";
    case 12: return "Неверный пароль";
    case 14: return "Пользователь не найден";
    case 23: return "Пароль слишком слабый (мин. 6 символов)";
    case 38: return "Пароль не указан";
    default: return "Ошибка: " + std::to_string(errorCode);
  }
}

// ---------------------------------------------------------------- start

void AuthManager::Start() {
  if (banPanel) banPanel->SetActive(false);
  if (bannedLogoutButton) {
    Ref<AuthManager> self(this);
    bannedLogoutButton->onClick.AddListener([self] { if (self) self->Logout(); });
  }
  if (logoutButton) {
    Ref<AuthManager> self(this);
    logoutButton->onClick.AddListener([self] { if (self) self->Logout(); });
    logoutButton->interactable = false;
  }
  // Bound here and not in BindFormButtons, so the button works while the backend is still being
  // checked and also if it turns out unavailable.
  if (withoutAccountButton) {
    Ref<AuthManager> self(this);
    withoutAccountButton->onClick.AddListener([self] { if (self) self->PlayWithoutAccount(); });
  }
  // Login and registration stay off until ShowLoginState; their listeners are added only once the
  // backend has answered as available.
  SetFormButtonsInteractable(false);
  SetStatus("Подключение к серверу...");
  Ref<AuthManager> self(this);
  world().Local<BackendClient>().CheckAndFixDependencies([self](backend::DependencyStatus status) {
    if (self) self->OnBackendChecked(status);
  });
}

// On any other status backendReady_ stays false, which makes Authenticate return at once and
// FormInUse answer no.
void AuthManager::OnBackendChecked(backend::DependencyStatus status) {
  if (status != backend::DependencyStatus::Available) {
    SetStatus("Ошибка бэкенда: " + std::string(status == backend::DependencyStatus::UnavailableOther
                                                    ? "UnavailableOther"
                                                    : "Unknown"));
    log().Error("AuthManager: бэкенд недоступен, вход отключён");
    return;
  }
  backendReady_ = true;
  BindFormButtons();
  const auto& user = world().Local<BackendClient>().CurrentUser();
  if (user) {
    currentUser = *user;
    world().Local<MatchTrace>().Record("signed_in", {{"uid", user->uid}, {"how", "kept"}});
    // Authenticate did not run for this user, so busy_ is set by hand; the outcome of CheckBan
    // clears it.
    busy_ = true;
    CheckBan(user->uid);
    return;
  }
  ShowLoginState();
}

void AuthManager::BindFormButtons() {
  // Keeps a second call from adding the same listeners again.
  if (formBound_) return;
  formBound_ = true;
  Ref<AuthManager> self(this);
  if (loginButton) loginButton->onClick.AddListener([self] { if (self) self->Login(); });
  if (registerButton) registerButton->onClick.AddListener([self] { if (self) self->Register(); });
  // Return in the password field signs in, as a form on any desktop does.
  if (passwordInput) passwordInput->onSubmit.AddListener([self](const std::string&) { if (self) self->Login(); });
}

// ---------------------------------------------------------------- states

void AuthManager::SetStatus(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

void AuthManager::SetFormButtonsInteractable(bool on) {
  if (loginButton) loginButton->interactable = on;
  if (registerButton) registerButton->interactable = on;
}

// Undoes what a sign-in attempt did to the form. It writes its own prompt to the status, so a
// caller with another text must set it afterwards.
void AuthManager::ShowLoginState() {
  busy_ = false;
  SetFormButtonsInteractable(true);
  if (logoutButton) logoutButton->interactable = false;
  // The casts give the list a single element type; null entries are skipped below.
  for (Component* c : {static_cast<Component*>(emailInput.get()), static_cast<Component*>(passwordInput.get()),
                       static_cast<Component*>(loginButton.get()), static_cast<Component*>(registerButton.get())}) {
    if (c) c->gameObject()->SetActive(true);
  }
  if (banPanel) banPanel->SetActive(false);
  SetStatus("Войдите или зарегистрируйтесь");
}

void AuthManager::ShowLoggedInState() {
  busy_ = false;
  SetFormButtonsInteractable(false);
  if (logoutButton) logoutButton->interactable = true;
}

bool AuthManager::FormInUse() const {
  if (withoutAccount_ || busy_ || currentUser || !backendReady_) return false;
  for (const InputField* field : {emailInput.get(), passwordInput.get()}) {
    // This is what makes a banned player count as not filling in the form: ApplyBan clears
    // currentUser and busy_, but hides the fields.
    if (!field || !field->gameObject()->activeInHierarchy()) continue;
    if (field->isFocused() || !field->text().empty()) return true;
  }
  return false;
}

void AuthManager::PlayWithoutAccount() {
  // Nothing in this class clears the flag again. Only FormInUse reads it; Authenticate does not,
  // so the form can still sign in.
  withoutAccount_ = true;
  SetStatus("Игра без аккаунта");
}

// ---------------------------------------------------------------- sign-in and registration

void AuthManager::Login() { Authenticate(false); }
void AuthManager::Register() { Authenticate(true); }

void AuthManager::Authenticate(bool create) {
  if (!backendReady_ || busy_) return;
  if (!emailInput || !passwordInput) {
    log().Warning("AuthManager: нет поля e-mail или пароля");
    return;
  }
  const std::string email = TrimBlanks(emailInput->text());
  // Unlike the e-mail, the password is sent exactly as typed, since blanks may be part of it.
  const std::string password = passwordInput->text();
  if (email.empty() || password.empty()) {
    SetStatus("Заполните все поля!");
    return;
  }
  // Counted in characters, as the player typed them.
  size_t characters = 0;
  // Skips UTF-8 continuation bytes (10xxxxxx), so "пароль" counts as 6 characters, not 12 bytes,
  // and is long enough.
  for (unsigned char c : password) characters += (c & 0xC0) != 0x80;
  // Only registration checks the length; for a sign-in the backend judges the password.
  if (create && characters < static_cast<size_t>(kMinPasswordLength)) {
    SetStatus("Пароль должен быть минимум 6 символов!");
    return;
  }
  busy_ = true;
  SetFormButtonsInteractable(false);
  SetStatus(create ? "Регистрация..." : "Вход...");
  // The callback keeps this number. If a logout or ban raises attempt_ before the answer comes,
  // the two differ and the answer is ignored.
  const int attempt = ++attempt_;
  Ref<AuthManager> self(this);
  auto done = [self, attempt, email, create](const backend::AuthResult& result) {
    if (!self || attempt != self->attempt_) return;
    self->OnAuthenticated(result, email, create);
  };
  auto& client = world().Local<BackendClient>();
  if (create) client.CreateUserWithEmailAndPassword(email, password, done);
  else client.SignInWithEmailAndPassword(email, password, done);
}

void AuthManager::OnAuthenticated(const backend::AuthResult& result, const std::string& email, bool create) {
  if (!result.ok()) {
    const std::string text = GetErrorMessage(result.code());
    // Has to come before SetStatus, or its prompt would replace the error text.
    ShowLoginState();
    SetStatus(text);
    return;
  }
  currentUser = result.user;
  SetStatus((create ? "Аккаунт создан: " : "Вход выполнен: ") + email);
  world().Local<MatchTrace>().Record("signed_in", {{"uid", result.user.uid}, {"how", create ? "register" : "login"}});
  FetchNotices();
  // The address the backend returns wins; the one typed in the form is used only when that is
  // empty.
  const std::string accountEmail = result.user.email.empty() ? email : result.user.email;
  // No callback is passed: the sign-in goes on to the ban check without waiting for this write.
  world().Local<BackendClient>().SetValue("users/" + result.user.uid + "/email", accountEmail);
  emailInput->SetText("");
  passwordInput->SetText("");
  CheckBan(result.user.uid);
}

void AuthManager::FetchNotices() {
  if (NotificationManager* notices = world().FindObjectOfType<NotificationManager>()) notices->FetchRemoteData();
}

// ---------------------------------------------------------------- ban check

bool AuthManager::Current(int attempt, const std::string& uid) const {
  return attempt == attempt_ && currentUser && currentUser->uid == uid;
}

// A ban in the cache ends the check without a server read. Otherwise the read carries the current
// attempt and uid, and Current drops the answer if either has changed. TraceCheck's last argument
// is true on the paths the cache decided and false on the others.
void AuthManager::CheckBan(const std::string& uid) {
  SetStatus("Проверка аккаунта...");
  SetFormButtonsInteractable(false);
  if (BanRecord::CachedAsBanned(world().prefs(), uid)) {
    log().Warning("Пользователь забанен локально!");
    BanRecord::TraceCheck(world(), uid, true, true);
    ApplyBan();
    return;
  }
  const int attempt = attempt_;
  Ref<AuthManager> self(this);
  BanRecord::ReadFlag(world(), uid, [self, attempt, uid](const backend::DataSnapshot& snapshot) {
    if (self && self->Current(attempt, uid)) self->OnBanFlagRead(uid, snapshot);
  });
}

// A missing flag leads to a new record, a failed read or a value that is no flag to the cache, and
// a real flag is stored and acted on. Only that last case overwrites the cached status here.
void AuthManager::OnBanFlagRead(const std::string& uid, const backend::DataSnapshot& snapshot) {
  const BanRecord::FlagRead read = BanRecord::Classify(snapshot);
  if (read == BanRecord::FlagRead::Missing) {
    CreateUserRecord(uid);
    return;
  }
  if (read == BanRecord::FlagRead::Failed || read == BanRecord::FlagRead::NotAFlag) {
    // Without a flag to go by, the cache decides; a stored value that is no flag is left to the operator.
    if (read == BanRecord::FlagRead::Failed) log().Warning("Не удалось проверить статус бана: " + snapshot.message);
    else log().Error("Ошибка проверки статуса бана: не флаг: " + snapshot.GetRawJsonValue());
    // CheckBan asked for the read only because this lookup found no ban, so unless the cache has
    // changed since, the player goes on to the game.
    const bool cachedBanned = BanRecord::CachedAsBanned(world().prefs(), uid);
    BanRecord::TraceCheck(world(), uid, cachedBanned, true);
    if (cachedBanned) ApplyBan();
    else ContinueToGame();
    return;
  }
  const bool banned = read == BanRecord::FlagRead::Banned;
  StoreBanStatus(uid, banned);
  BanRecord::TraceCheck(world(), uid, banned, false);
  if (banned) ApplyBan();
  else ContinueToGame();
}

// The player goes on whether or not the record could be written; "not banned" is cached only when
// it was.
void AuthManager::CreateUserRecord(const std::string& uid) {
  const int attempt = attempt_;
  Ref<AuthManager> self(this);
  BanRecord::CreateRecord(world(), uid, [self, attempt, uid](const backend::BackendResult& result) {
    if (!self || !self->Current(attempt, uid)) return;
    if (result.ok()) self->StoreBanStatus(uid, false);
    else self->log().Error("Ошибка создания записи: " + result.message);
    BanRecord::TraceCheck(self->world(), uid, false, false);
    self->ContinueToGame();
  });
}

void AuthManager::StoreBanStatus(const std::string& uid, bool banned) {
  BanRecord::Store(world().prefs(), uid, banned);
  log().Info(std::string("Статус бана сохранен: ") + (banned ? "ЗАБАНЕН" : "Чист"));
}

void AuthManager::ContinueToGame() {
  SetStatus("Вход выполнен: " + (currentUser ? currentUser->email : std::string()));
  ShowLoggedInState();
}

// Reached from a cached ban as well as from a flag just read, so it does the whole sign-out itself
// and relies on no earlier step having hidden the form.
void AuthManager::ApplyBan() {
  busy_ = false;
  // The status says why the form went away, with or without a panel to show it on.
  SetStatus("Ваш аккаунт заблокирован!");
  if (banPanel) banPanel->SetActive(true);
  auto& client = world().Local<BackendClient>();
  if (client.CurrentUser()) client.SignOut();
  // Taken before the reset below, because the trace still needs it.
  const std::string uid = currentUser ? currentUser->uid : std::string();
  currentUser.reset();
  // Makes any answer still under way for this user fail the attempt check.
  ++attempt_;
  world().Local<MatchTrace>().Record("signed_out", {{"uid", uid}, {"reason", "banned"}});
  // The ordinary logout button is hidden as well, which leaves bannedLogoutButton as the way out.
  for (Component* c : {static_cast<Component*>(emailInput.get()), static_cast<Component*>(passwordInput.get()),
                       static_cast<Component*>(loginButton.get()), static_cast<Component*>(registerButton.get()),
                       static_cast<Component*>(logoutButton.get())}) {
    if (c) c->gameObject()->SetActive(false);
  }
  log().Warning("Доступ запрещен - пользователь забанен!");
}

// ---------------------------------------------------------------- sign-out

void AuthManager::Logout() {
  auto& client = world().Local<BackendClient>();
  std::string uid = currentUser ? currentUser->uid : std::string();
  if (client.CurrentUser()) {
    // Must be read before SignOut, while the client still has its user.
    if (uid.empty()) uid = client.CurrentUser()->uid;
    client.SignOut();
  }
  currentUser.reset();
  ++attempt_;
  busy_ = false;
  if (world().prefs().HasKey(kOfflineModeKey)) world().prefs().DeleteKey(kOfflineModeKey);
  world().prefs().Save();
  world().Local<MatchTrace>().Record("signed_out", {{"uid", uid}, {"reason", "logout"}});
  log().Info("Игрок вышел. Возврат на сцену входа.");
  world().LoadScene(loginSceneName);
}

}  // namespace hw
