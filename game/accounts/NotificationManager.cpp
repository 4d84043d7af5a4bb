/*
 * Fetches a configuration value, turns it into notices and shows them one at a time. The notice on
 * screen stays at the front of the queue until it is closed, so the close handler finds its id
 * there and the duplicate test covers it too. Closing marks it, removes it and shows the next; an
 * empty queue hides the panel.
 */
#include "game/accounts/NotificationManager.h"

#include "backend/client/BackendClient.h"
#include "engine/core/World.h"
#include "engine/platform/SystemBrowser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/web/WebRequest.h"

namespace hw {

using backend::BackendClient;

void NotificationManager::Start() {
  if (notificationPanel) notificationPanel->SetActive(false);
  Ref<NotificationManager> self(this);
  if (closeButton) closeButton->onClick.AddListener([self] { if (self) self->OnCloseClicked(); });
  if (linkButton) linkButton->onClick.AddListener([self] { if (self) self->OnLinkClicked(); });
  Invoke([this] { FetchRemoteData(); }, kFirstFetchDelay);
}

void NotificationManager::FetchRemoteData() {
  Ref<NotificationManager> self(this);
  BackendClient& client = world().Local<BackendClient>();
  client.FetchConfig(0.0, [self](const backend::BackendResult& fetched) {
    if (!self) return;
    if (!fetched.ok()) {
      self->log().Warning("Уведомления: удалённая конфигурация не загружена: " + fetched.message);
      return;
    }
    // The activation's result is not looked at: the value in force is parsed either way, and
    // notices already known are dropped by id.
    self->world().Local<BackendClient>().ActivateConfig([self](bool) {
      if (self) self->ParseNotifications(self->world().Local<BackendClient>().GetConfigValue(kConfigKey).StringValue());
    });
  });
}

bool NotificationManager::IsQueued(const std::string& id) const {
  for (const GameNotification& n : notificationQueue)
    if (n.id == id) return true;
  return false;
}

void NotificationManager::ParseNotifications(const std::string& value) {
  if (value.empty()) {
    log().Info("Уведомления: новых нет");
    return;
  }
  int added = 0;
  for (GameNotification& n : ParseGameNotifications(value, log())) {
    // The preference key stops notices closed earlier, the queue test those waiting or on screen.
    // An id that appears twice in one value is queued once, since the first is already in the
    // queue when the second is tested.
    if (world().prefs().HasKey(kClosedPrefix + n.id) || IsQueued(n.id)) continue;
    notificationQueue.push_back(std::move(n));
    ++added;
  }
  log().Info("Уведомления: новых " + std::to_string(added) + ", в очереди " + std::to_string(notificationQueue.size()));
  ShowNextNotification();
}

void NotificationManager::ShowNextNotification() {
  if (notificationQueue.empty()) {
    if (notificationPanel) notificationPanel->SetActive(false);
    return;
  }
  const GameNotification& n = notificationQueue.front();
  if (titleText) titleText->SetText(n.title);
  if (messageText) messageText->SetText(n.message);
  // Only an address the browser will open gets a button: a dead button would be all another scheme gives.
  const bool withLink = n.show_link_button && IsWebAddress(n.link_url);
  // Emptied for a notice without a link, so the previous notice's address cannot be opened from
  // this one.
  currentLinkUrl = withLink ? n.link_url : std::string();
  if (linkButton) linkButton->gameObject()->SetActive(withLink);
  if (notificationPanel) notificationPanel->SetActive(true);
}

void NotificationManager::OnLinkClicked() {
  if (!currentLinkUrl.empty()) world().Local<SystemBrowser>().OpenURL(currentLinkUrl);
}

void NotificationManager::OnCloseClicked() {
  // front() on an empty deque is undefined, so a click with nothing queued must stop here. The id
  // is marked before the pop that destroys it.
  if (notificationQueue.empty()) return;
  world().prefs().SetInt(kClosedPrefix + notificationQueue.front().id, 1);
  notificationQueue.pop_front();
  world().prefs().Save();
  ShowNextNotification();
}

}  // namespace hw
