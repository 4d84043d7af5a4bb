#pragma once
// The device's local notifications for one World, reached as
// world.Local<LocalNotifications>(): channels, and notifications scheduled at
// a wall-clock time (the World's clock), optionally repeating. Sending with
// the id of one already scheduled replaces it. When one is due it is shown as
// a desktop notification where the desktop runs a notification service
// (libnotify over the session bus), and written to the log otherwise.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/WorldSystem.h"

namespace hw {

class World;

struct NotificationChannel {
  enum class Importance { Low, Default, High };
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
};

struct LocalNotification {
  std::string title;
  std::string text;
  std::string smallIcon;
  std::string largeIcon;
  std::int64_t fireTimeMillis = 0;   ///< Wall clock, milliseconds since the Unix epoch.
  std::int64_t repeatIntervalMillis = 0;  ///< 0: once.
};

class LocalNotifications final : public WorldSystem {
 public:
  /// Shows one notification; false when it could not be shown.
  using Presenter = std::function<bool(const LocalNotification&)>;

  explicit LocalNotifications(World& world);

  void RegisterNotificationChannel(NotificationChannel channel);
  const NotificationChannel* Channel(const std::string& id) const;
  /// Schedules `notification` on `channelId` under `id`, replacing one scheduled before under it.
  /// False (logged) for a channel that was never registered.
  bool SendNotification(LocalNotification notification, const std::string& channelId, int id);
  void CancelNotification(int id) { scheduled_.erase(id); }
  const LocalNotification* Scheduled(int id) const;

  /// Replaces how a due notification is shown (tests; a desktop without libnotify keeps the log).
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  /// Every notification that has been shown or logged, in order.
  const std::vector<LocalNotification>& delivered() const { return delivered_; }

  void OnFrameStart(float deltaTime) override;

 private:
  struct Entry {
    LocalNotification notification;
    std::string channelId;
  };
  World& world_;
  std::map<std::string, NotificationChannel> channels_;
  std::map<int, Entry> scheduled_;
  std::vector<LocalNotification> delivered_;
  Presenter presenter_;
};

/// The desktop's notification service: shows `n` through libnotify when a session bus is there.
bool ShowDesktopNotification(const LocalNotification& n);

}  // namespace hw
