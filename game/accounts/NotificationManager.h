#pragma once
// In-game notices published through the remote configuration
// ("game_notifications"), shown one after the other in a panel with an
// optional link button. A notice the player closes is marked
// ("Closed_Notification_" + id) and never shown on this device again; a
// notice already waiting is not queued a second time by a later fetch.
#include <deque>
#include <string>

#include "engine/core/Component.h"
#include "game/accounts/GameNotification.h"

namespace hw {

class Button;
class GameObject;
class Text;

class NotificationManager : public Component {
 public:
  static constexpr const char* kConfigKey = "game_notifications";
  static constexpr const char* kClosedPrefix = "Closed_Notification_";
  /// Seconds after the start before the first fetch.
  static constexpr float kFirstFetchDelay = 4.0f;

  Ref<GameObject> notificationPanel;
  Ref<Text> titleText;
  Ref<Text> messageText;
  Ref<Button> closeButton;
  Ref<Button> linkButton;
  std::deque<GameNotification> notificationQueue;
  std::string currentLinkUrl;

  /// Fetches the remote configuration (no cache) and queues the notices not closed yet.
  void FetchRemoteData();
  void OnCloseClicked();
  void OnLinkClicked();

  void Start() override;

 private:
  void ParseNotifications(const std::string& value);
  void ShowNextNotification();
  bool IsQueued(const std::string& id) const;
};

}  // namespace hw
