#include "foundations/xml_writer/xml_dates.h"

#include <cmath>
#include <ctime>

namespace scandroft::xmldates {
namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;
// Days from 0001-01-01 (day 1) to 1899-12-30.
constexpr std::int64_t kDateDelta = 693594;

bool IsLeapYear(int Year) {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

int DaysInMonth(int Year, int Month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Month == 2 && IsLeapYear(Year) ? 29 : kDays[Month - 1];
}

// Day number counted from 0001-01-01 as day 1 (proleptic Gregorian).
std::int64_t DayNumber(int Year, int Month, int Day) {
  std::int64_t days = Day;
  for (int m = 1; m < Month; ++m) days += DaysInMonth(Year, m);
  std::int64_t y = Year - 1;
  return days + y * 365 + y / 4 - y / 100 + y / 400;
}

void SplitDayNumber(std::int64_t N, DateTimeParts& P) {
  // N >= 1: day 1 is 0001-01-01.
  std::int64_t d = N - 1;
  std::int64_t y400 = d / 146097;
  d %= 146097;
  std::int64_t y100 = d / 36524;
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
  P.Year = year;
  P.Month = month;
  P.Day = static_cast<int>(d) + 1;
}

std::tm ToTm(const DateTimeParts& P) {
  std::tm t{};
  t.tm_year = P.Year - 1900;
  t.tm_mon = P.Month - 1;
  t.tm_mday = P.Day;
  t.tm_hour = P.Hour;
  t.tm_min = P.Minute;
  t.tm_sec = P.Second;
  return t;
}

}  // namespace

DateTimeParts DecodeDateTime(double Value) {
  DateTimeParts P;
  if (!std::isfinite(Value) || std::fabs(Value) > 3.0e6) return P;
  std::int64_t ms = std::llround(Value * static_cast<double>(kMSecsPerDay));
  std::int64_t days = ms / kMSecsPerDay;  // truncates towards zero
  std::int64_t time = (ms < 0 ? -ms : ms) % kMSecsPerDay;
  std::int64_t n = days + kDateDelta;
  if (n < 1) return P;
  SplitDayNumber(n, P);
  std::int64_t secs = time / 1000;
  P.Hour = static_cast<int>(secs / 3600);
  P.Minute = static_cast<int>(secs / 60 % 60);
  P.Second = static_cast<int>(secs % 60);
  return P;
}

bool TryEncodeDate(int Year, int Month, int Day, double& Value) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 ||
      Day > DaysInMonth(Year, Month))
    return false;
  Value = static_cast<double>(DayNumber(Year, Month, Day) - kDateDelta);
  return true;
}

bool TryEncodeTime(int Hour, int Minute, int Second, double& Value) {
  if (Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59)
    return false;
  Value = (Hour * 3600.0 + Minute * 60.0 + Second) / 86400.0;
  return true;
}

double CombineDateTime(double Date, double Time) {
  return Date < 0 ? Date - Time : Date + Time;
}

int LocalOffsetAtLocal(const DateTimeParts& Local) {
  std::tm t = ToTm(Local);
  t.tm_isdst = -1;
  std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return 0;
  std::tm back{};
  if (!localtime_r(&when, &back)) return 0;
  return static_cast<int>(back.tm_gmtoff / 60);
}

int LocalOffsetAtUtc(const DateTimeParts& Utc) {
  std::tm t = ToTm(Utc);
  std::time_t when = timegm(&t);
  std::tm local{};
  if (!localtime_r(&when, &local)) return 0;
  return static_cast<int>(local.tm_gmtoff / 60);
}

}  // namespace scandroft::xmldates
