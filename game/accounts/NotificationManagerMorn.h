#pragma once
// The daily reminder: 2 s after the start it asks for the notification
// permission if needed, registers the channel and schedules one local
// notification (id 100) at a random time between 08:00 and 10:59 local time,
// today or, when that time has passed, tomorrow, repeating every day. The
// same id replaces the reminder of an earlier start, so there is always one.
#include <cstdint>

#include "engine/core/Component.h"

namespace hw {

class NotificationManagerMorn : public Component {
 public:
  static constexpr int DailyNotificationId = 100;
  static constexpr const char* kChannelId = "channel_id";
  static constexpr const char* kChannelName = "Default Channel";
  static constexpr const char* kChannelDescription = "Generic notifications";
  static constexpr const char* kTitle = "Играаааай!!!";
  static constexpr const char* kText = "Пж, зайди в игру хотябы на 10 минут";
  static constexpr const char* kIcon = "icon_0";
  static constexpr std::int64_t kDayMillis = 24LL * 60 * 60 * 1000;
  static constexpr float kStartDelay = 2.0f;

  /// `hour`:`minute`:00 local time on the day of `nowMillis`, or on the next day when `nowMillis` is later.
  static std::int64_t NextFireTime(std::int64_t nowMillis, int hour, int minute);

  void CreateNotificationChannel();
  void ScheduleDailyNotification();

  void Start() override;

 private:
  Routine StartRoutine();
};

}  // namespace hw
