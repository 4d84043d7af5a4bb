/*
 * Picks a reminder time and hands it to the local notifications as a repeating message. A
 * coroutine waits, asks for the permission when it is not held, registers the channel and then
 * schedules; the channel comes first because the notification names it. The time is drawn anew at
 * each start.
 */
#include "game/accounts/NotificationManagerMorn.h"

#include <ctime>

#include "engine/core/World.h"
#include "engine/platform/LocalNotifications.h"
#include "engine/platform/Permissions.h"

namespace hw {

std::int64_t NotificationManagerMorn::NextFireTime(std::int64_t nowMillis, int hour, int minute) {
  const std::time_t now = static_cast<std::time_t>(nowMillis / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = 0;
  // -1 lets mktime work out whether summer time applies at the new hour; the flag left from the
  // current time could shift the result on a day the clocks change.
  local.tm_isdst = -1;
  std::time_t fire = std::mktime(&local);
  // At 09:30 a reminder for 08:15 moves to tomorrow, while 10:05 stays today. A time equal to now
  // to the millisecond also stays today.
  if (static_cast<std::int64_t>(fire) * 1000 < nowMillis) {
    // The next calendar day at the same time of day (mktime normalises the day and any clock change).
    localtime_r(&now, &local);
    local.tm_mday += 1;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    fire = std::mktime(&local);
  }
  return static_cast<std::int64_t>(fire) * 1000;
}

void NotificationManagerMorn::Start() { StartCoroutine(StartRoutine()); }

Routine NotificationManagerMorn::StartRoutine() {
  co_await WaitForSeconds(kStartDelay);
  Permissions& permissions = world().Local<Permissions>();
  // The answer to the request is not awaited; the channel and the reminder are set up whatever the
  // player chooses.
  if (!permissions.HasUserAuthorizedPermission(Permissions::kPostNotifications))
    permissions.RequestUserPermission(Permissions::kPostNotifications);
  CreateNotificationChannel();
  ScheduleDailyNotification();
}

void NotificationManagerMorn::CreateNotificationChannel() {
  world().Local<LocalNotifications>().RegisterNotificationChannel(
      {kChannelId, kChannelName, kChannelDescription, NotificationChannel::Importance::High});
}

void NotificationManagerMorn::ScheduleDailyNotification() {
  const int hour = world().random().RangeInclusive(8, 10);
  const int minute = world().random().RangeInclusive(0, 59);
  LocalNotification reminder;
  reminder.title = kTitle;
  reminder.text = kText;
  reminder.smallIcon = kIcon;
  reminder.largeIcon = kIcon;
  reminder.fireTimeMillis = NextFireTime(world().clock().UnixMillis(), hour, minute);
  reminder.repeatIntervalMillis = kDayMillis;
  world().Local<LocalNotifications>().SendNotification(reminder, kChannelId, DailyNotificationId);
  log().Info("Ежедневное напоминание запланировано на " + std::to_string(hour) + ":" + (minute < 10 ? "0" : "") +
             std::to_string(minute));
}

}  // namespace hw
