#pragma once
// Times of day for the daily reward. The World's clock gives UTC; the device's
// time zone says what "today at 10:00" is. Stored times are written in one
// form only, ISO 8601 in UTC ("2026-12-25T09:00:00Z"), whatever the device's
// language or zone, so a stored time always reads back as the same instant:
// moving to another zone neither looks like a clock turned back nor hides one.
// Older stored texts in a device culture's own format (local times such as
// "12/25/2026 9:00:00 AM" or "25.12.2026 9:00:00") are still read, as local
// times of the current zone.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace hw {

class World;

/// The device's time zone, per World: minutes east of UTC at a given instant.
/// Zero (UTC) unless the program or a test sets it.
struct DeviceTimeZone {
  int fixedOffsetMinutes = 0;
  /// When set, the offset at an instant (daylight saving); otherwise the fixed one.
  std::function<int(std::int64_t utcMillis)> offsetAt;

  int OffsetMinutesAt(std::int64_t utcMillis) const;
  /// The offsets of the machine's own zone (the C library's local time).
  static DeviceTimeZone System();
};

namespace RewardTime {

/// Stands for "earlier than any time" (a missing or unreadable claim time).
inline constexpr std::int64_t kEarliest = -(std::int64_t{1} << 62);
inline constexpr std::int64_t kHourMillis = 3600000;
inline constexpr std::int64_t kDayMillis = 24 * kHourMillis;

/// Now on the World's clock, milliseconds since the epoch (UTC).
std::int64_t Now(World& world);
/// "YYYY-MM-DDTHH:MM:SSZ".
std::string FormatUtc(std::int64_t utcMillis);
/// A stored time: ISO 8601 (with Z, an offset, or none: then local), or a
/// culture's short date and long time as the older versions wrote it (local).
std::optional<std::int64_t> Parse(const std::string& text, const DeviceTimeZone& zone);
/// The next unlock for a last claim: today's `hour`:00 local time if the claim
/// came before it, otherwise tomorrow's.
std::int64_t NextUnlock(std::int64_t lastClaim, std::int64_t now, int hour, const DeviceTimeZone& zone);
/// "HH:MM:SS" with the whole hours (past 24 too), minutes and seconds, rounded up to the second.
std::string Countdown(std::int64_t remainingMillis);

}  // namespace RewardTime

}  // namespace hw
