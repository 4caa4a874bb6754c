/*
 * Converts between TDateTime day counts and calendar fields, and finds the local zone's offset
 * from UTC. Dates pass through a day number that counts 0001-01-01 as 1: encoding builds it from
 * the fields and subtracts kDateDelta, decoding adds kDateDelta and divides the result into 400-,
 * 100-, 4- and 1-year blocks. Offsets come from the C library's zone data, and the lookup by local
 * time keeps its last answer per thread.
 */
#include "foundations/xml_writer/xml_dates.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

namespace scandroft::xmldates {
namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t kDateDelta = 693594;

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Day number counted from 0001-01-01 as day 1 (proleptic Gregorian).
std::int64_t DayNumber(int year, int month, int day) {
  std::int64_t days = day;
  for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
  std::int64_t y = year - 1;
  // For 2000-03-01 the 1999 full years give 729635 + 499 - 19 + 4 = 730119 days; 31 + 29 + 1 more
  // make 730180.
  return days + y * 365 + y / 4 - y / 100 + y / 400;
}

void SplitDayNumber(std::int64_t n, DateTimeParts& p) {
  // N >= 1: day 1 is 0001-01-01.
  std::int64_t d = n - 1;
  std::int64_t y400 = d / 146097;
  d %= 146097;
  std::int64_t y100 = d / 36524;
  // The last day of a 400-year block would fall into a fifth century: 2000-12-31 leaves 146096,
  // and 146096 / 36524 is 4. The cap keeps it in 2000; y1 needs the same for day 366 of a leap
  // year.
  if (y100 == 4) y100 = 3;
  d -= y100 * 36524;
  std::int64_t y4 = d / 1461;
  d %= 1461;
  std::int64_t y1 = d / 365;
  if (y1 == 4) y1 = 3;
  d -= y1 * 365;
  int year = static_cast<int>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
  int month = 1;
  while (d >= DaysInMonth(year, month)) {
    d -= DaysInMonth(year, month);
    ++month;
  }
  p.Year = year;
  p.Month = month;
  p.Day = static_cast<int>(d) + 1;
}

std::tm ToTm(const DateTimeParts& p) {
  std::tm t{};
  t.tm_year = p.Year - 1900;
  t.tm_mon = p.Month - 1;
  t.tm_mday = p.Day;
  t.tm_hour = p.Hour;
  t.tm_min = p.Minute;
  t.tm_sec = p.Second;
  return t;
}

}  // namespace

DateTimeParts DecodeDateTime(double value) {
  DateTimeParts p;
  // NaN, infinities and values too far out yield the default parts, the same as for 0.
  if (!std::isfinite(value) || std::fabs(value) > 3.0e6) return p;
  // Rounding comes before the split so that it can carry into the date: 0.999999999 becomes
  // 86400000 ms, which is day 1 at 00:00:00.
  std::int64_t ms = std::llround(value * static_cast<double>(kMSecsPerDay));
  std::int64_t days = ms / kMSecsPerDay;  // truncates towards zero
  std::int64_t time = (ms < 0 ? -ms : ms) % kMSecsPerDay;
  std::int64_t n = days + kDateDelta;
  if (n < 1) return p;
  SplitDayNumber(n, p);
  std::int64_t secs = time / 1000;
  p.Hour = static_cast<int>(secs / 3600);
  p.Minute = static_cast<int>(secs / 60 % 60);
  p.Second = static_cast<int>(secs % 60);
  return p;
}

bool TryEncodeDate(int year, int month, int day, double& value) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  value = static_cast<double>(DayNumber(year, month, day) - kDateDelta);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, double& value) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return false;
  value = (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  return true;
}

double CombineDateTime(double date, double time) {
  return date < 0 ? date - time : date + time;
}

static int LocalOffsetAtLocalUncached(const DateTimeParts& local);

int LocalOffsetAtLocal(const DateTimeParts& local) {
  // mktime reads the zone again on every call (a stat per date written);
  // zones change their offset at whole hours, so one answer serves an hour.
  struct Bucket {
    // Hour -1 matches no real time, so the first call on a thread does the lookup.
    int Year = 0, Month = 0, Day = 0, Hour = -1, Offset = 0;
    std::string Zone;
  };
  thread_local Bucket cached;
  const char* zone = std::getenv("TZ");
  // A line feed marks an unset TZ and keeps it apart from an empty one in the cache key.
  const std::string_view zoneName = zone ? std::string_view(zone) : std::string_view("\n");
  if (cached.Hour == local.Hour && cached.Day == local.Day && cached.Month == local.Month &&
      cached.Year == local.Year && cached.Zone == zoneName)
    return cached.Offset;
  const int offset = LocalOffsetAtLocalUncached(local);
  cached = {local.Year, local.Month, local.Day, local.Hour, offset, std::string(zoneName)};
  return offset;
}

static int LocalOffsetAtLocalUncached(const DateTimeParts& local) {
  std::tm t = ToTm(local);
  // Lets mktime decide whether daylight saving time applies; the 0 left by ToTm would claim
  // standard time.
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return 0;
  std::tm back{};
  if (!localtime_r(&when, &back)) return 0;
  return static_cast<int>(back.tm_gmtoff / 60);
}

int LocalOffsetAtUtc(const DateTimeParts& utc) {
  std::tm t = ToTm(utc);
  // timegm reads the fields as UTC, where mktime would take them as local time.
  std::time_t when = timegm(&t);
  std::tm local{};
  if (!localtime_r(&when, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace scandroft::xmldates
