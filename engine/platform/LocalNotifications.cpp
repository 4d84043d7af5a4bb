/*
 * Keeps notifications under integer ids and, at the start of each frame, delivers those whose time
 * has come. Sending needs a channel registered beforehand, or the request is dropped with a
 * warning. Delivery goes through presenter_, which starts as the libnotify function here and can
 * be replaced; a presenter that reports failure sends the text to the log.
 */
#include "engine/platform/LocalNotifications.h"

#include <libnotify/notify.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "engine/core/World.h"

namespace hw {

namespace {

// A notification service is reached over the desktop session's bus; without
// one libnotify would only fail after trying to start a bus of its own.
bool SessionBusPresent() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  // With no address variable set, a socket named bus in the runtime directory also counts as a
  // session bus.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || !*runtime) return false;
  struct stat st {};
  return stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool NotifyReady() {
  // The answer is worked out once per process, so a bus that appears after the first notification
  // is not noticed.
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = SessionBusPresent() && notify_init("Hedgewatch"); });
  return ready;
}

}  // namespace

bool ShowDesktopNotification(const LocalNotification& n) {
  if (!NotifyReady()) return false;
  NotifyNotification* shown = notify_notification_new(n.title.c_str(), n.text.c_str(), nullptr);
  if (!shown) return false;
  GError* error = nullptr;
  const bool ok = notify_notification_show(shown, &error);
  if (error) g_error_free(error);
  // Drops the reference that notify_notification_new returned; the error, when set, is a separate
  // allocation.
  g_object_unref(G_OBJECT(shown));
  return ok;
}

LocalNotifications::LocalNotifications(World& world) : world_(world), presenter_(ShowDesktopNotification) {}

void LocalNotifications::RegisterNotificationChannel(NotificationChannel channel) {
  // The id is copied first because the move on the next line may empty channel.id.
  const std::string id = channel.id;
  channels_[id] = std::move(channel);
}

const NotificationChannel* LocalNotifications::Channel(const std::string& id) const {
  auto it = channels_.find(id);
  return it == channels_.end() ? nullptr : &it->second;
}

bool LocalNotifications::SendNotification(LocalNotification notification, const std::string& channelId, int id) {
  if (!Channel(channelId)) {
    world_.log().Warning("Уведомление " + std::to_string(id) + " не запланировано: нет канала \"" + channelId + "\"");
    return false;
  }
  scheduled_[id] = {std::move(notification), channelId};
  return true;
}

const LocalNotification* LocalNotifications::Scheduled(int id) const {
  auto it = scheduled_.find(id);
  return it == scheduled_.end() ? nullptr : &it->second.notification;
}

void LocalNotifications::OnFrameStart(float) {
  if (scheduled_.empty()) return;
  const std::int64_t now = world_.clock().UnixMillis();
  for (auto it = scheduled_.begin(); it != scheduled_.end();) {
    LocalNotification& n = it->second.notification;
    if (n.fireTimeMillis > now) {
      ++it;
      continue;
    }
    if (!presenter_ || !presenter_(n)) world_.log().Info("Уведомление: " + n.title + " — " + n.text);
    // The copy is taken before the fire time moves on, so delivered_ keeps the time this showing
    // was due. With a due time of 1000, a repeat of 500 and now at 2100, one copy with 1000 is
    // stored and the next showing is set for 2500.
    delivered_.push_back(n);
    if (n.repeatIntervalMillis <= 0) {
      it = scheduled_.erase(it);
      continue;
    }
    // A device that slept past several repeats shows the reminder once, then keeps its time of day.
    while (n.fireTimeMillis <= now) n.fireTimeMillis += n.repeatIntervalMillis;
    ++it;
  }
}

}  // namespace hw
