// Calendar arithmetic on TDateTime values (days since 1899-12-30, the time
// of day as the fraction) and the local time zone's offset, shared by the
// XML writer and reader.
#pragma once

#include <cstdint>

namespace scandroft::xmldates {

struct DateTimeParts {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0;
};

// Splits a value the way the runtime library does: rounded to milliseconds,
// the date part truncated towards zero, the time of day from the absolute
// fraction (so -1.25 is 1899-12-29 06:00).
DateTimeParts DecodeDateTime(double value);

// False for an impossible date or time (month 13, 30 February, hour 24...).
bool TryEncodeDate(int year, int month, int day, double& value);
bool TryEncodeTime(int hour, int minute, int second, double& value);

// Combines a date and a time of day as the runtime library does: for dates
// before 1899-12-30 the time is subtracted.
double CombineDateTime(double date, double time);

// Offset of local time from UTC, in minutes east of Greenwich, in force at
// the given local date and time (daylight saving time included).
int LocalOffsetAtLocal(const DateTimeParts& local);

// Offset in force at the instant given in UTC.
int LocalOffsetAtUtc(const DateTimeParts& utc);

}  // namespace scandroft::xmldates
