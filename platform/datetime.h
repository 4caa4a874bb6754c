// Dates and times.
//
// TDateTime is a count of days since 30 December 1899 00:00, the time of
// day being the fraction (0.25 = 06:00), in local time. Before that day the
// count is negative and the fraction still counts forward from midnight
// (-1.25 is 29 December 1899, 06:00). Conversions to and from the system
// clock go through localtime_r/mktime, so the time zone and daylight saving
// rules of the machine apply.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

namespace scandroft {

using TDateTime = double;

inline constexpr double MSecsPerDay = 86400000.0;
inline constexpr double SecsPerDay = 86400.0;

// Encoders raise EConvertError for a date or time that does not exist
// (years 1..9999); the Try forms return false instead.
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
// Date and time of day combined (the time added, also before 1899).
TDateTime ComposeDateTime(TDateTime date, TDateTime time);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec);

// Decoders round to the nearest millisecond (23:59:59.9996 is the next day).
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& minute,
                    int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// The current local date and time; Date() without, Time() only the time.
TDateTime Now();
TDateTime Date();
TDateTime Time();
// Replaces the clock behind Now/Date/Time (tests); an empty function
// restores the system clock.
void SetClockHook(std::function<TDateTime()> hook);

// Milliseconds since an arbitrary fixed point (system start), from the
// monotonic clock: never jumps with the wall clock. The 32-bit form wraps
// after 49.7 days; compare such ticks by unsigned difference.
std::uint64_t GetTickCount64();
inline std::uint32_t GetTickCount() { return static_cast<std::uint32_t>(GetTickCount64()); }

// Seconds (and nanoseconds) since 1970-01-01 UTC <-> local TDateTime.
TDateTime UnixToDateTime(std::int64_t seconds, long nanoseconds = 0);
std::int64_t DateTimeToUnix(TDateTime value, long* nanoseconds = nullptr);
// A file's time stamp as a local TDateTime, and back.
inline TDateTime FileDateToDateTime(std::time_t fileDate) { return UnixToDateTime(fileDate); }
inline std::time_t DateTimeToFileDate(TDateTime value) {
  return static_cast<std::time_t>(DateTimeToUnix(value));
}

// The offset of local time from UTC, in minutes east, at the given local
// date and time (daylight saving included).
int UtcOffsetMinutes(TDateTime local);

// "yyyy-mm-ddThh:nn:ss+hh:mm": local time with its UTC offset.
std::string DateTimeToIso8601(TDateTime local);
// Reads "yyyy-mm-dd", "yyyy-mm-ddThh:nn[:ss[.fff]]" with an optional "Z" or
// "+hh:mm"/"-hh:mm"/"+hhmm"; a value with an offset is converted to local
// time, one without is taken as local. Returns false on anything else.
bool TryIso8601ToDateTime(std::string_view text, TDateTime& result);

// Formats with the tokens yyyy yy m mm mmm d dd ddd h hh n nn s ss z zzz
// ("..." or '...' is literal text, other characters are copied). Month and
// day names are English.
std::string FormatDateTime(std::string_view format, TDateTime value);

}  // namespace scandroft
