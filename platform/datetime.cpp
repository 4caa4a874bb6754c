/*
 * Converts between TDateTime, a double counting days from 1899-12-30 with the time of day as its
 * fraction, and calendar fields, Unix time and text. Below zero the fraction still counts forward
 * within the day, so -1.25 is day -1 at 06:00; ComposeDateTime builds values that way and Split
 * takes them apart, and other code should go through these two rather than add or floor. Calendar
 * work runs on day numbers from 1970, shifted by kEpochDays. Conversions to and from Unix time
 * apply the local time zone. The replaceable clock behind Now, Date and Time is shared state under
 * clockMutex.
 */
#include "platform/datetime.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's
// algorithm), and back.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  // The 399 makes the division round down for negative years, so yoe stays within 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Days before the month, March being 0: April gives (153 + 2) / 5 = 31.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out first, so that dividing by 365 cannot run over into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

// Comes to -25569, so the TDateTime 25569 is 1970-01-01.
constexpr std::int64_t kEpochDays = DaysFromCivil(1899, 12, 30);  // of TDateTime, from 1970

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Splits a value into its day number and the milliseconds of its day.
void Split(TDateTime value, std::int64_t& days, std::int64_t& msOfDay) {
  if (value >= 0) {
    // Rounding the whole value before dividing lets a time within half a millisecond of midnight
    // carry into the next day. 1.5 gives 129600000, that is day 1 and 43200000 ms.
    auto total = static_cast<std::int64_t>(std::llround(value * MSecsPerDay));
    days = total / 86400000;
    msOfDay = total % 86400000;
  } else {
    double whole = std::trunc(value);
    days = static_cast<std::int64_t>(whole);
    // The distance from the whole day is the time: -1.25 gives day -1 and 21600000 ms, 06:00.
    msOfDay = std::llround((whole - value) * MSecsPerDay);
    if (msOfDay >= 86400000) {
      days -= 1;
      msOfDay = 0;
    }
  }
}

std::mutex clockMutex;
// Callers hold clockMutex while they use the returned reference.
std::function<TDateTime()>& ClockHook() {
  static std::function<TDateTime()> hook;
  return hook;
}

}  // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  // The month is checked before DaysInMonth uses it as an index. On failure result is left alone.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return false;
  result = static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 ||
      msec > 999)
    return false;
  // 06:00 is 21600000 ms, or 0.25 of a day.
  result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r))
    throw EConvertError("Invalid argument to date encode: %d-%d-%d", {year, month, day});
  return r;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, minute, second, msec, r))
    throw EConvertError("Invalid argument to time encode: %d:%d:%d.%d", {hour, minute, second, msec});
  return r;
}

TDateTime ComposeDateTime(TDateTime date, TDateTime time) {
  date = std::trunc(date);
  // Only the fraction of time and the whole days of date are used, so either may be a full date
  // and time.
  time = std::fabs(time - std::trunc(time));
  // Day -1 with 0.25 becomes -1.25; adding would give -0.75, which reads as day 0 at 18:00.
  return date < 0 ? date - time : date + time;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, minute, second, msec));
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec) {
  std::int64_t days, ms;
  Split(value, days, ms);
  CivilFromDays(days + kEpochDays, year, month, day);
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  int h, n, s, z;
  DecodeDateTime(value, year, month, day, h, n, s, z);
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  int y, m, d;
  DecodeDateTime(value, y, m, d, hour, minute, second, msec);
}

// Returns 1 for Sunday to 7 for Saturday; FormatDateTime indexes its day names by this.
int DayOfWeek(TDateTime value) {
  std::int64_t days, ms;
  Split(value, days, ms);
  // Day 0 (1899-12-30) was a Saturday.
  std::int64_t w = (days + 6) % 7;
  // The remainder of a negative number is negative: day -7 gives -1, then 6, again a Saturday.
  if (w < 0) w += 7;
  return static_cast<int>(w) + 1;
}

TDateTime UnixToDateTime(std::int64_t seconds, long nanoseconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // Failure gives 0, as does a year outside 1..9999; a caller cannot tell it from 1899-12-30.
  if (!localtime_r(&t, &tm)) return 0;
  TDateTime date, time;
  if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, date)) return 0;
  // A leap second (tm_sec 60) counts as 59.
  TryEncodeTime(tm.tm_hour, tm.tm_min, std::min(tm.tm_sec, 59), 0, time);
  time += nanoseconds / 1e6 / MSecsPerDay;
  return ComposeDateTime(date, time);
}

std::int64_t DateTimeToUnix(TDateTime value, long* nanoseconds) {
  // Whole seconds through the calendar, the rest to the microsecond, the
  // finest a day's double holds: a file's date taken into a TDateTime and
  // back keeps its fraction of a second.
  std::int64_t micro = std::llround(value * SecsPerDay * 1e6);
  std::int64_t rest = micro % 1000000;
  if (rest < 0) rest += 1000000;
  micro -= rest;
  int y, m, d, h, n, s, z;
  // The division may be inexact; rounding to milliseconds in Split restores the whole second.
  DecodeDateTime(static_cast<double>(micro / 1000000) / SecsPerDay, y, m, d, h, n, s, z);
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = m - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = n;
  tm.tm_sec = s;
  // Lets mktime decide whether daylight saving applies; 0 would put summer times an hour off.
  tm.tm_isdst = -1;
  std::time_t t = mktime(&tm);
  if (nanoseconds) *nanoseconds = static_cast<long>(rest) * 1000L;
  return t;
}

TDateTime Now() {
  {
    std::lock_guard l(clockMutex);
    // The hook runs with the lock held, so it must not call Now, Date, Time or SetClockHook
    // itself.
    if (ClockHook()) return ClockHook()();
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixToDateTime(ts.tv_sec, ts.tv_nsec);
}

std::uint64_t GetTickCount64() {
  timespec ts;
  // Unaffected by the hook or by setting the system clock; only differences between two results
  // mean anything.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

TDateTime Date() { return std::trunc(Now()); }

// Date and Time each read the clock, so a pair of calls can straddle midnight; split one Now
// instead.
TDateTime Time() {
  TDateTime now = Now();
  return std::fabs(now - std::trunc(now));
}

// An empty function brings back the system clock.
void SetClockHook(std::function<TDateTime()> hook) {
  std::lock_guard l(clockMutex);
  ClockHook() = std::move(hook);
}

int UtcOffsetMinutes(TDateTime local) {
  std::time_t t = static_cast<std::time_t>(DateTimeToUnix(local));
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  // tm_gmtoff is in seconds east of UTC and includes daylight saving at that moment.
  return static_cast<int>(tm.tm_gmtoff / 60);
}

std::string DateTimeToIso8601(TDateTime local) {
  int y, m, d, h, n, s, z;
  DecodeDateTime(local, y, m, d, h, n, s, z);
  int off = UtcOffsetMinutes(local);
  char buf[64];
  // The sign is printed apart from the hours, because -30 / 60 is 0 and would lose it: -30 gives
  // "-00:30". Milliseconds are dropped.
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", y, m, d, h, n, s,
                off < 0 ? '-' : '+', std::abs(off) / 60, std::abs(off) % 60);
  return buf;
}

// Takes a date alone or with hh:mm, then optional seconds, fraction and zone. Without a zone the
// text is read as local time. On failure result is unchanged.
bool TryIso8601ToDateTime(std::string_view text, TDateTime& result) {
  std::size_t i = 0;
  auto digits = [&](int count, int& value) {
    value = 0;
    for (int k = 0; k < count; ++k, ++i) {
      if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
      value = value * 10 + (text[i] - '0');
    }
    return true;
  };
  auto expect = [&](char c) {
    if (i < text.size() && text[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  int y, m, d, h = 0, n = 0, s = 0, z = 0;
  if (!digits(4, y) || !expect('-') || !digits(2, m) || !expect('-') || !digits(2, d)) return false;
  TDateTime date, time = 0;
  if (!TryEncodeDate(y, m, d, date)) return false;
  bool hasOffset = false;
  int offset = 0;
  if (i < text.size()) {
    if (!expect('T') && !expect(' ')) return false;
    if (!digits(2, h) || !expect(':') || !digits(2, n)) return false;
    if (expect(':')) {
      if (!digits(2, s)) return false;
      if (expect('.')) {
        int scale = 100;
        if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
          // ".5" gives 500 and ".1234" gives 123, since the scale is 0 from the fourth digit on.
          z += (text[i++] - '0') * scale;
          scale /= 10;
        }
      }
    }
    if (expect('Z')) {
      hasOffset = true;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      int sign = text[i++] == '-' ? -1 : 1;
      int oh, om;
      if (!digits(2, oh)) return false;
      // The colon is optional: "+0200" and "+02:00" are equal.
      expect(':');
      if (!digits(2, om) || oh > 23 || om > 59) return false;
      hasOffset = true;
      offset = sign * (oh * 60 + om);
    }
    if (i != text.size()) return false;
    if (!TryEncodeTime(h, n, s, std::min(z, 999), time)) return false;
  }
  TDateTime value = ComposeDateTime(date, time);
  if (hasOffset) {
    // The instant in UTC, then local time.
    std::int64_t days, ms;
    Split(value, days, ms);
    // 01:00+02:00 becomes 23:00 UTC of the day before.
    std::int64_t utcMs = (days + kEpochDays) * 86400000 + ms - offset * 60000LL;
    // Rounds down, so the rest is never negative: -1 ms gives second -1 and 999 ms.
    std::int64_t sec = utcMs >= 0 ? utcMs / 1000 : -((-utcMs + 999) / 1000);
    value = UnixToDateTime(sec, static_cast<long>(utcMs - sec * 1000) * 1000000L);
  }
  result = value;
  return true;
}

// Letters count in either case, and minutes are "n" because "m" is always the month. Names are
// English whatever the locale.
std::string FormatDateTime(std::string_view f, TDateTime value) {
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int y, m, d, h, n, s, z;
  DecodeDateTime(value, y, m, d, h, n, s, z);
  std::string out;
  auto num = [&](int v, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    out += buf;
  };
  std::size_t i = 0;
  auto run = [&](char c) {
    std::size_t k = 0;
    while (i + k < f.size() && (f[i + k] | 0x20) == c) ++k;
    return k;
  };
  while (i < f.size()) {
    char c = f[i];
    char lc = static_cast<char>(c | 0x20);
    if (c == '"' || c == '\'') {
      std::size_t end = f.find(c, i + 1);
      // An unclosed quote takes the rest of the format, and i then lies past the end.
      if (end == std::string_view::npos) end = f.size();
      out.append(f.substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    std::size_t k = (lc >= 'a' && lc <= 'z') ? run(lc) : 0;
    // Letters without a case, such as the "T" in "yyyy-mm-ddThh:nn", are copied one by one like
    // punctuation.
    switch (k ? lc : 0) {
      case 'y':
        if (k >= 3) num(y, 4);
        else num(y % 100, 2);
        break;
      case 'm':
        if (k >= 3) out += months[m - 1];
        else num(m, static_cast<int>(k));
        break;
      case 'd':
        if (k >= 3) out += days[DayOfWeek(value) - 1];
        else num(d, static_cast<int>(k));
        break;
      case 'h': num(h, k >= 2 ? 2 : 1); break;
      case 'n': num(n, k >= 2 ? 2 : 1); break;
      case 's': num(s, k >= 2 ? 2 : 1); break;
      case 'z': num(z, k >= 3 ? 3 : 1); break;
      default:
        out += c;
        i += 1;
        continue;
    }
    i += k;
  }
  return out;
}

}  // namespace scandroft
