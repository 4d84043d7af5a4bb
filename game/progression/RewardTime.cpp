/*
 * Converts between UTC milliseconds, stored text and the device's wall clock, and works out when
 * the daily reward next unlocks. A wall time is first held as milliseconds counted as if it were
 * UTC, and LocalToUtc then takes off the zone's offset. Parse tries the ISO reader and then the
 * culture reader, each with its own Cursor over the same text. Dates are computed as whole days
 * since 1970, with the time of day as the remainder.
 */
#include "game/progression/RewardTime.h"

#include <cstdio>
#include <ctime>
#include <cctype>
#include <cstring>

#include "engine/core/World.h"

namespace hw {

int DeviceTimeZone::OffsetMinutesAt(std::int64_t utcMillis) const {
  return offsetAt ? offsetAt(utcMillis) : fixedOffsetMinutes;
}

DeviceTimeZone DeviceTimeZone::System() {
  DeviceTimeZone zone;
  zone.offsetAt = [](std::int64_t utcMillis) {
    const std::time_t t = static_cast<std::time_t>(utcMillis / 1000);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC: 10800 gives 180 minutes.
    return static_cast<int>(local.tm_gmtoff / 60);
  };
  return zone;
}

namespace RewardTime {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so that January and February belong to the year before and the
  // leap day comes last. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
  std::int64_t year;
  unsigned month, day;
};

Civil CivilFromDays(std::int64_t z) {
  // The same steps backwards: day 0 becomes 719468, which is era 4 and doe 135080, then yoe 369,
  // doy 306 and mp 10, so month 1, day 1 of 1970.
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Rounds down where plain division rounds towards zero: -1 ms over a day gives -1, so an instant
// just before 1970 falls in the last day of 1969.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool ValidDate(int y, int m, int d) {
  if (y < 1 || m < 1 || m > 12 || d < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[m - 1] + (m == 2 && leap ? 1 : 0);
}

/// Milliseconds of a wall time, as if it were UTC; false for an impossible one.
bool WallMillis(int y, int mo, int d, int h, int mi, int s, std::int64_t& out) {
  if (!ValidDate(y, mo, d) || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return false;
  out = ((DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 24 + h) * 60 + mi) * 60000LL +
         s * 1000LL;
  return true;
}

std::int64_t LocalToUtc(std::int64_t local, const DeviceTimeZone& zone) {
  // The offset in force at that instant: guess with the offset at the wall
  // time read as UTC, then take the offset at the guess.
  const std::int64_t guess = local - zone.OffsetMinutesAt(local) * 60000LL;
  // Suppose the offset goes from 60 to 120 minutes at 01:00 UTC. Wall time 01:30 first reads 120
  // and guesses 23:30 the day before; the offset there is 60, so the result is 00:30 UTC.
  return local - zone.OffsetMinutesAt(guess) * 60000LL;
}

/// Reads a stored time's text from left to right.
class Cursor {
 public:
  explicit Cursor(const std::string& text) : s_(text) {}
  void SkipSpaces() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
  }
  /// A number of `minDigits` to `maxDigits` digits.
  bool Digits(int minDigits, int maxDigits, int& out) {
    int n = 0;
    out = 0;
    // Stops at maxDigits, so a longer number leaves a digit behind for the next step to refuse.
    // Callers ask for nine digits at most, which fits an int. Digits already read are not given
    // back on failure.
    while (n < maxDigits && i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
      out = out * 10 + (s_[i_++] - '0');
      ++n;
    }
    return n >= minDigits;
  }
  bool Take(char c) {
    if (i_ < s_.size() && s_[i_] == c) {
      ++i_;
      return true;
    }
    return false;
  }
  bool TakeAny(const char* chars, char& got) {
    // strchr also matches the string's closing zero, so a zero character in the text has to be
    // ruled out separately.
    if (i_ < s_.size() && std::strchr(chars, s_[i_]) && s_[i_] != 0) {
      got = s_[i_++];
      return true;
    }
    return false;
  }
  bool AtEnd() {
    SkipSpaces();
    return i_ == s_.size();
  }

 private:
  // Held by reference, so the text must outlive the cursor.
  const std::string& s_;
  size_t i_ = 0;
};

/// "H:MM" with optional ":SS".
bool ReadClock(Cursor& c, int& h, int& mi, int& s) {
  s = 0;
  if (!c.Digits(1, 2, h) || !c.Take(':') || !c.Digits(2, 2, mi)) return false;
  if (c.Take(':') && !c.Digits(2, 2, s)) return false;
  return true;
}

bool ParseIso(const std::string& text, const DeviceTimeZone& zone, std::int64_t& out) {
  Cursor c(text);
  c.SkipSpaces();
  int y, mo, d, h, mi, s;
  char sep;
  if (!c.Digits(4, 4, y) || !c.Take('-') || !c.Digits(2, 2, mo) || !c.Take('-') || !c.Digits(2, 2, d) ||
      !c.TakeAny("T ", sep) || !ReadClock(c, h, mi, s))
    return false;
  // A fraction of a second is checked for form and then dropped.
  if (c.Take('.')) {
    int fraction;
    if (!c.Digits(1, 9, fraction)) return false;
  }
  std::int64_t wall = 0;
  if (!WallMillis(y, mo, d, h, mi, s, wall)) return false;
  c.SkipSpaces();
  if (c.AtEnd()) {
    out = LocalToUtc(wall, zone);
    return true;
  }
  if (c.Take('Z')) {
    out = wall;
    return c.AtEnd();
  }
  char sign;
  int oh, om;
  if (!c.TakeAny("+-", sign) || !c.Digits(2, 2, oh)) return false;
  c.Take(':');
  if (!c.Digits(2, 2, om) || !c.AtEnd() || oh > 14 || om > 59) return false;
  // An offset east of UTC is taken off: 12:00+03:00 is 09:00 UTC.
  out = wall - (sign == '-' ? -1 : 1) * (oh * 60 + om) * 60000LL;
  return true;
}

/// "M/D/YYYY h:mm:ss AM" (or with a 24-hour clock; day first when the first number cannot be a month),
/// and "DD.MM.YYYY H:mm:ss".
bool ParseCulture(const std::string& text, const DeviceTimeZone& zone, std::int64_t& out) {
  Cursor c(text);
  c.SkipSpaces();
  int first, second, y, h, mi, s;
  char sep;
  if (!c.Digits(1, 2, first) || !c.TakeAny("/.", sep) || !c.Digits(1, 2, second) || !c.Take(sep) ||
      !c.Digits(4, 4, y))
    return false;
  c.SkipSpaces();
  if (!ReadClock(c, h, mi, s)) return false;
  c.SkipSpaces();
  int month = first, day = second;
  char half;
  if (sep == '.') {
    month = second;
    day = first;
  } else if (c.TakeAny("AaPp", half)) {
    char m;
    if (!c.TakeAny("Mm", m) || h < 1 || h > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
    h = h % 12 + (half == 'P' || half == 'p' ? 12 : 0);
  } else if (first > 12) {
    // Reached with slashes and no AM or PM mark: 25/12/2026 is read as 25 December, while 5/6/2026
    // keeps the month first and is 6 May.
    month = second;
    day = first;
  }
  if (!c.AtEnd()) return false;
  std::int64_t wall = 0;
  if (!WallMillis(y, month, day, h, mi, s, wall)) return false;
  out = LocalToUtc(wall, zone);
  return true;
}

}  // namespace

std::int64_t Now(World& world) { return world.clock().UnixMillis(); }

std::string FormatUtc(std::int64_t utcMillis) {
  // Rounding down keeps inDay between 0 and one day less a millisecond, for times before 1970 too.
  const std::int64_t days = FloorDiv(utcMillis, kDayMillis);
  const std::int64_t inDay = utcMillis - days * kDayMillis;
  const Civil c = CivilFromDays(days);
  const int seconds = static_cast<int>(inDay / 1000);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", static_cast<long long>(c.year), c.month, c.day,
                seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

std::optional<std::int64_t> Parse(const std::string& text, const DeviceTimeZone& zone) {
  std::int64_t out = 0;
  if (ParseIso(text, zone, out) || ParseCulture(text, zone, out)) return out;
  return std::nullopt;
}

// With hour 10 and a zone of +180 minutes, today's unlock is 07:00 UTC. A claim made yesterday
// returns that moment, even if it has already passed; a claim at 08:00 UTC today returns 07:00 UTC
// tomorrow.
std::int64_t NextUnlock(std::int64_t lastClaim, std::int64_t now, int hour, const DeviceTimeZone& zone) {
  const std::int64_t localNow = now + zone.OffsetMinutesAt(now) * 60000LL;
  const std::int64_t todayLocal = FloorDiv(localNow, kDayMillis) * kDayMillis + hour * kHourMillis;
  const std::int64_t today = LocalToUtc(todayLocal, zone);
  if (lastClaim < today) return today;
  // The day is added to the wall time, not to the instant, so the unlock keeps its local hour when
  // the zone's offset changes overnight.
  return LocalToUtc(todayLocal + kDayMillis, zone);
}

std::string Countdown(std::int64_t remainingMillis) {
  // Up to the next whole second, as a countdown reads: 0:00:01 until the moment itself.
  const std::int64_t seconds = remainingMillis > 0 ? (remainingMillis + 999) / 1000 : 0;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace RewardTime

}  // namespace hw
