/*
 * Checks conversions between calendar fields, day-number values, Unix time and text. A date-time
 * is a count of days with the time of day as its fraction, and most expected values depend on the
 * local zone, so the fixture fixes that zone before each of its tests and restores the old one
 * afterwards. Some tests change the zone or the clock midway and rely on the same cleanup. The
 * tick counter needs no zone and is tested without the fixture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "platform/datetime.h"
#include "platform/exceptions.h"

using namespace scandroft;

namespace {

// Central European time with daylight saving, as a POSIX rule (needs no
// zone database).
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Whether TZ was set is kept apart from its value, since an unset variable and an empty one
    // differ. The value is copied because setenv may invalidate the pointer from getenv.
    FHadTz = old != nullptr;
    if (old) FOldTz = old;
    // POSIX offsets count westward, so CET-1 is one hour ahead of UTC. Summer time runs from the
    // last Sunday in March, at the default 02:00, to the last Sunday in October at 03:00. The C
    // library picks up the change through tzset.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
  }
  void TearDown() override {
    if (FHadTz) setenv("TZ", FOldTz.c_str(), 1);
    else unsetenv("TZ");
    tzset();
    // Removed here too, so that a test that ends early cannot leave a fixed clock to the next one.
    SetClockHook(nullptr);
  }

 private:
  bool FHadTz = false;
  std::string FOldTz;
};

}  // namespace

TEST_F(DateTimeTest, DayNumbers) {
  struct Case {
    int Y, M, D;
    double Value;
  } cases[] = {
      {1899, 12, 30, 0},   {1899, 12, 31, 1},  {1900, 1, 1, 2},     {1899, 12, 29, -1},
      {2000, 2, 29, 36585}, {2000, 3, 1, 36586}, {1970, 1, 1, 25569}, {1, 1, 1, -693593},
      {9999, 12, 31, 2958465},
  };
  // Day 0 is 30 December 1899 and earlier dates are negative. Each row is checked both ways, with
  // the decoded fields packed into one number, such as 20000229 for 29 February 2000.
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeDate(c.Y, c.M, c.D), c.Value) << c.Y << "-" << c.M << "-" << c.D;
    int y, m, d;
    DecodeDate(c.Value, y, m, d);
    EXPECT_EQ(y * 10000 + m * 100 + d, c.Y * 10000 + c.M * 100 + c.D);
  }
  TDateTime r;
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, r));  // not a leap year
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1, r));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, r));
  EXPECT_THROW(EncodeDate(2023, 4, 31), EConvertError);
  EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 1)), 2);  // a Monday
  // This date has the value -1, so the weekday must also come out right for negative numbers:
  // Sunday is 1 and this Friday is 6.
  EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 29)), 6);
}

TEST_F(DateTimeTest, TimesAndRounding) {
  EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);
  TDateTime v = EncodeDateTime(2024, 3, 5, 13, 14, 15, 678);
  int y, m, d, h, n, s, z;
  DecodeDateTime(v, y, m, d, h, n, s, z);
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({2024, 3, 5, 13, 14, 15, 678}));
  // Half a millisecond before midnight rounds into the next day.
  DecodeDateTime(EncodeDate(2024, 12, 31) + (MSecsPerDay - 0.4) / MSecsPerDay, y, m, d, h, n, s, z);
  EXPECT_EQ(std::vector<int>({y, m, d, h, n, s, z}), std::vector<int>({2025, 1, 1, 0, 0, 0, 0}));
  // Before 1899 the fraction still counts forward from midnight.
  TDateTime old = EncodeDateTime(1899, 12, 29, 6, 0, 0, 0);
  // The whole part is -1, for 29 December, and the quarter day is written after it without a sign
  // of its own. Plain addition would give -0.75 instead.
  EXPECT_DOUBLE_EQ(old, -1.25);
  DecodeDateTime(old, y, m, d, h, n, s, z);
  EXPECT_EQ(std::vector<int>({y, m, d, h}), std::vector<int>({1899, 12, 29, 6}));
}

TEST_F(DateTimeTest, UnixTimeInLocalTime) {
  // 2024-01-15 12:00:00 UTC is 13:00 in winter; 2024-07-15 12:00 UTC 14:00.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToDateTime(1705320000)), "2024-01-15 13:00:00");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", UnixToDateTime(1721044800)), "2024-07-15 14:00:00");
  EXPECT_EQ(DateTimeToUnix(EncodeDateTime(2024, 7, 15, 14, 0, 0, 0)), 1721044800);
  long ns;
  // A quarter of a second is 250 ms, and it must come back as exactly 250000000 ns although the
  // value in between is a fraction of a day.
  EXPECT_EQ(DateTimeToUnix(UnixToDateTime(1705320000, 250000000), &ns), 1705320000);
  EXPECT_EQ(ns, 250000000);
  EXPECT_EQ(DateTimeToFileDate(FileDateToDateTime(1000000000)), 1000000000);
}

TEST_F(DateTimeTest, UtcOffsetAndIsoForm) {
  // The argument is a local date, and the offset is the one in force on it: 60 minutes in winter,
  // 120 in summer.
  EXPECT_EQ(UtcOffsetMinutes(EncodeDate(2024, 1, 15)), 60);
  EXPECT_EQ(UtcOffsetMinutes(EncodeDate(2024, 7, 15)), 120);
  EXPECT_EQ(DateTimeToIso8601(EncodeDateTime(2024, 7, 15, 14, 5, 6, 0)), "2024-07-15T14:05:06+02:00");
  // Here the POSIX sign is positive for a zone west of UTC, while the ISO form writes it as
  // -05:00. The next zone checks an offset that is not a whole number of hours.
  setenv("TZ", "EST+5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  EXPECT_EQ(DateTimeToIso8601(EncodeDateTime(2024, 1, 2, 3, 4, 5, 0)), "2024-01-02T03:04:05-05:00");
  setenv("TZ", "IST-5:30", 1);
  tzset();
  EXPECT_EQ(DateTimeToIso8601(EncodeDate(2024, 1, 2)), "2024-01-02T00:00:00+05:30");
}

TEST_F(DateTimeTest, ReadingIsoForms) {
  struct Case {
    const char* Text;
    const char* Local;  // as yyyy-mm-dd hh:nn:ss.zzz, or null when refused
  } cases[] = {
      {"2024-07-15T14:05:06+02:00", "2024-07-15 14:05:06.000"},
      {"2024-07-15T12:05:06Z", "2024-07-15 14:05:06.000"},
      {"2024-07-15T08:05:06-0400", "2024-07-15 14:05:06.000"},
      {"2024-01-15T12:00:00+00:00", "2024-01-15 13:00:00.000"},
      {"2024-07-15T14:05:06", "2024-07-15 14:05:06.000"},
      {"2024-07-15T14:05:06.25", "2024-07-15 14:05:06.250"},
      {"2024-07-15 14:05", "2024-07-15 14:05:00.000"},
      {"2024-07-15", "2024-07-15 00:00:00.000"},
      {"2024-07-15T23:30:00-01:00", "2024-07-16 02:30:00.000"},  // crosses midnight
      {"2024-02-30", nullptr},
      {"2024-07-15T25:00:00", nullptr},
      {"2024-07-15T14:05:06+", nullptr},
      {"2024-07-15T14:05:06 junk", nullptr},
      {"24-07-15", nullptr},
      {"", nullptr},
  };
  // A form with an offset is converted to the fixture's zone: 08:05:06-0400 is 12:05:06 UTC and so
  // 14:05:06 in summer. A form without one is taken as local time already.
  for (const auto& c : cases) {
    TDateTime v = -1e9;
    bool ok = TryIso8601ToDateTime(c.Text, v);
    EXPECT_EQ(ok, c.Local != nullptr) << c.Text;
    // Testing c.Local as well keeps a null pointer out of the comparison when a text that should
    // be refused is accepted.
    if (ok && c.Local) {
      EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", v), c.Local) << c.Text;
    }
  }
  // What the writer writes, the reader reads back.
  TDateTime v = EncodeDateTime(2023, 10, 29, 1, 30, 0, 0);
  TDateTime back;
  ASSERT_TRUE(TryIso8601ToDateTime(DateTimeToIso8601(v), back));
  // The clocks go back at 03:00 on this day, so 01:30 occurs only once and has a single offset.
  // The tolerance of 1e-9 days is about 0.09 ms.
  EXPECT_NEAR(back, v, 1e-9);
}

TEST_F(DateTimeTest, ClockHook) {
  TDateTime fixed = EncodeDateTime(2020, 2, 29, 18, 30, 0, 0);
  SetClockHook([=] { return fixed; });
  EXPECT_EQ(Now(), fixed);
  // Date() is the whole part of the hooked value and can be compared exactly. Time() is the
  // fraction, where removing the day number can leave a rounding difference.
  EXPECT_EQ(Date(), EncodeDate(2020, 2, 29));
  EXPECT_NEAR(Time(), EncodeTime(18, 30, 0, 0), 1e-9);
  SetClockHook(nullptr);
  // The system clock again: within a day of time().
  EXPECT_NEAR(Now(), UnixToDateTime(std::time(nullptr)), 1.0);
}

TEST_F(DateTimeTest, Formatting) {
  TDateTime v = EncodeDateTime(2024, 3, 5, 7, 8, 9, 12);
  // Single letters give numbers without leading zeros. Minutes are n, because m is the month.
  EXPECT_EQ(FormatDateTime("d/m/yy h:n:s", v), "5/3/24 7:8:9");
  EXPECT_EQ(FormatDateTime("ddd dd mmm yyyy hh:nn:ss.zzz", v), "Tue 05 Mar 2024 07:08:09.012");
  // Text in either kind of quotes is copied as it stands, so the quoted mm is not replaced by the
  // month.
  EXPECT_EQ(FormatDateTime("yyyy'y' \"mm\" mm", v), "2024y mm 03");
}

TEST(TickCount, MonotonicMilliseconds) {
  std::uint64_t a = GetTickCount64();
  timespec pause{0, 20 * 1000000};
  nanosleep(&pause, nullptr);
  std::uint64_t b = GetTickCount64();
  EXPECT_GE(b - a, 20u);
  // The 32-bit form is the low half of the 64-bit one.
  std::uint32_t t32 = GetTickCount();
  std::uint64_t t64 = GetTickCount64();
  // The subtraction is done in 32 bits and wraps, so the difference stays small even if the low
  // half rolls over between the two reads. The 64-bit value is read second, so the difference
  // counts forward.
  EXPECT_LE(static_cast<std::uint32_t>(t64) - t32, 1000u);
}
