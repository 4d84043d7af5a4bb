/*
 * Connects the profile editor's widgets to PlayerProfileManager. Start fills the fields, locks
 * them when editing is not possible and attaches the button handlers; a save runs from field
 * checks through an optional picture download to the manager's write. selectedAvatarIndex and
 * selectedAvatarUrl hold the choice, and a non-empty address takes precedence over the index.
 * Downloads and writes answer later, so their callbacks test the Ref first, and refreshSeq_ tells
 * a late picture that a newer choice has replaced it. Widget references may be unset and are
 * tested before use.
 */
#include "game/accounts/PlayerProfileUI.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/accounts/PlayerProfileManager.h"

namespace hw {

namespace {

// For "  Ann \n" the first non-blank is at 2 and the last at 4, so 4 - 2 + 1 = 3 characters are
// kept. An all-blank string returns early, since there is no position to cut from.
std::string Trimmed(const std::string& s) {
  static constexpr const char* kBlanks = " \t\r\n\v\f";
  const auto first = s.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

constexpr const char* kOfflineText = "Режим оффлайн. Редактирование заблокировано.";
constexpr const char* kSignedOutText = "Войдите в аккаунт, чтобы изменить профиль.";

}  // namespace

void PlayerProfileUI::Start() {
  PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  if (!manager) {
    log().Warning("PlayerProfileUI: нет PlayerProfileManager, редактор профиля выключен");
    SetEditable(false);
    // Without accounts the frame would show an empty white picture: the default face instead.
    ShowBuiltInAvatar();
    return;
  }
  ShowFromManager();
  selectedAvatarIndex = manager->CurrentAvatarIndex();
  selectedAvatarUrl = manager->CurrentAvatarUrl();
  if (avatarUrlInputField) avatarUrlInputField->SetTextWithoutNotify(selectedAvatarUrl);
  RefreshAvatarDisplay();

  // Comes after RefreshAvatarDisplay so that this text replaces the loading status. The route is
  // tested first, so a player who is both offline and signed out sees the offline text.
  if (!manager->IsNetworkAvailable()) {
    SetStatus(kOfflineText);
    SetEditable(false);
  } else if (!manager->IsUserLoggedIn()) {
    SetStatus(kSignedOutText);
    SetEditable(false);
  }

  Ref<PlayerProfileUI> self(this);
  for (size_t i = 0; i < avatarButtons.size(); ++i) {
    if (!avatarButtons[i]) continue;
    // Each handler needs its own copy of the index, because i moves on with the loop.
    const int index = static_cast<int>(i);
    avatarButtons[i]->onClick.AddListener([self, index] { if (self) self->SelectAvatar(index); });
  }
  if (saveButton) saveButton->onClick.AddListener([self] { if (self) self->SaveProfile(); });
}

void PlayerProfileUI::ShowFromManager() {
  const PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  if (!manager) return;
  if (usernameInputField) usernameInputField->SetTextWithoutNotify(manager->CurrentUsername());
  if (playerNameDisplay) playerNameDisplay->SetText(manager->CurrentUsername());
  if (customIdDisplay) customIdDisplay->SetText(kIdPrefix + manager->CurrentCustomId());
}

// Asked afresh at each action, so a route or sign-in lost after Start still blocks the edit.
bool PlayerProfileUI::CanEdit() const {
  const PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  return manager && manager->IsNetworkAvailable() && manager->IsUserLoggedIn();
}

void PlayerProfileUI::SetStatus(const std::string& text) {
  if (statusText) statusText->SetText(text);
}

void PlayerProfileUI::SetEditable(bool editable) {
  if (saveButton) saveButton->interactable = editable;
  if (usernameInputField) usernameInputField->interactable = editable;
  if (avatarUrlInputField) avatarUrlInputField->interactable = editable;
  for (auto& button : avatarButtons)
    if (button) button->interactable = editable;
}

// ---------------------------------------------------------------- the picture

void PlayerProfileUI::RefreshAvatarDisplay() {
  // Raised before the built-in branch too, so picking a built-in avatar cancels a running
  // download: a download started as 1 finds refreshSeq_ at 2 and is dropped.
  const int seq = ++refreshSeq_;
  PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  if (selectedAvatarUrl.empty() || !manager) {
    ShowBuiltInAvatar();
    return;
  }
  SetStatus("Загрузка аватарки из сети...");
  Ref<PlayerProfileUI> self(this);
  manager->TryValidateAndDownloadAvatar(selectedAvatarUrl, [self, seq](std::shared_ptr<const Sprite> picture) {
    if (!self || seq != self->refreshSeq_) return;  // a newer choice is showing
    if (picture) {
      if (self->currentAvatarDisplay) self->currentAvatarDisplay->sprite = std::move(picture);
      self->SetStatus("Аватарка загружена.");
      return;
    }
    self->SetStatus("<color=red>Не удалось загрузить аватарку по ссылке!</color>");
    self->ShowBuiltInAvatar();
  });
}

void PlayerProfileUI::ShowBuiltInAvatar() {
  // An index outside the list leaves the present picture in place.
  if (!currentAvatarDisplay || selectedAvatarIndex < 0 ||
      selectedAvatarIndex >= static_cast<int>(availableAvatars.size()))
    return;
  currentAvatarDisplay->sprite = availableAvatars[static_cast<size_t>(selectedAvatarIndex)];
}

void PlayerProfileUI::SelectAvatar(int index) {
  if (!CanEdit() || index < 0 || index >= static_cast<int>(availableAvatars.size())) return;
  selectedAvatarIndex = index;
  // The address must go, or RefreshAvatarDisplay would show it instead of the chosen built-in
  // picture.
  selectedAvatarUrl.clear();
  if (avatarUrlInputField) avatarUrlInputField->SetTextWithoutNotify("");
  RefreshAvatarDisplay();
  SetStatus("Выбрана аватарка №" + std::to_string(index) + ".");
}

// ---------------------------------------------------------------- saving

void PlayerProfileUI::SaveProfile() {
  PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  if (!manager) return;
  if (!CanEdit()) {
    SetStatus(manager->IsNetworkAvailable() ? kSignedOutText : kOfflineText);
    return;
  }
  const std::string name = usernameInputField ? Trimmed(usernameInputField->text()) : std::string();
  const std::string address = avatarUrlInputField ? Trimmed(avatarUrlInputField->text()) : std::string();
  if (name.empty()) {
    SetStatus("Имя не может быть пустым!");
    return;
  }
  SetStatus("Проверка данных...");
  // Prevents a second save while this one runs. The rejected-picture branch below and the callback
  // in SaveValidated switch the button on again.
  if (saveButton) saveButton->interactable = false;

  // An empty address means the built-in avatar, and an unchanged one was already saved, so neither
  // needs a download before saving.
  if (address.empty() || address == manager->CurrentAvatarUrl()) {
    selectedAvatarUrl = address;
    SaveValidated(name);
    return;
  }
  SetStatus("Проверка размера и валидация картинки...");
  ++refreshSeq_;  // the picture being checked replaces whatever was loading
  Ref<PlayerProfileUI> self(this);
  manager->TryValidateAndDownloadAvatar(address, [self, name, address](std::shared_ptr<const Sprite> picture) {
    if (!self) return;
    PlayerProfileManager* m = PlayerProfileManager::Instance(self->world());
    if (!picture || !m) {
      // Returns to the last saved address, so that the field, the selection and the picture agree
      // again.
      self->selectedAvatarUrl = m ? m->CurrentAvatarUrl() : std::string();
      if (self->avatarUrlInputField) self->avatarUrlInputField->SetTextWithoutNotify(self->selectedAvatarUrl);
      self->RefreshAvatarDisplay();
      // Set after RefreshAvatarDisplay, whose loading text would otherwise cover the error.
      self->SetStatus("<color=red>Ошибка! Ссылка невалидна или картинка больше 256x256.</color>");
      if (self->saveButton) self->saveButton->interactable = true;
      return;
    }
    self->selectedAvatarUrl = address;
    self->SaveValidated(name);
  });
}

// Needs an existing manager, which is used here without a test; both callers check for one first.
void PlayerProfileUI::SaveValidated(const std::string& name) {
  PlayerProfileManager* manager = PlayerProfileManager::Instance(world());
  SetStatus("Сохранение профиля в облако...");
  Ref<PlayerProfileUI> self(this);
  manager->TryUpdateProfile(name, selectedAvatarIndex, selectedAvatarUrl, [self](bool saved) {
    if (!self) return;
    if (saved) {
      // Reads the values back from the manager, so the field shows the trimmed name that was
      // stored.
      self->ShowFromManager();
      self->RefreshAvatarDisplay();
      self->SetStatus("<color=green>Успешно обновлено!</color>");
    } else {
      // The fields and the selection stay as the player left them, ready for another attempt.
      self->SetStatus("<color=red>Ошибка сохранения! Проверьте сеть.</color>");
    }
    if (self->saveButton) self->saveButton->interactable = true;
  });
}

}  // namespace hw
