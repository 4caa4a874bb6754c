/*
 * Checks the list of data formats: which numbers are defined, their names, descriptions, menu
 * order and byte order marks, and the defaults derived from the locale and from the machine's
 * memory. The locale tests follow one path in steps, from environment variables to a locale name,
 * to a code page, to a format. Several tests change process-wide state, namely environment
 * variables, the three default formats and the memory query, and each undoes its change before it
 * ends.
 */
#include "foundations/unicode/data_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "platform/exceptions.h"

namespace scandroft {
namespace {

TEST(DataFormat, DefinedValues) {
  std::set<int> defined;
  // The sweep goes over the whole range of a byte, so a number accepted by mistake beyond the last
  // format is found too.
  for (int v = 0; v < 256; ++v) {
    if (IsDefinedFormat(v)) defined.insert(v);
  }
  // The numbering has holes: 2, 3, 54, 56 to 99, and everything from 104 up are not formats. Code
  // that loops over the numbers has to ask IsDefinedFormat first.
  std::set<int> expected = {0, 1};
  for (int v = 4; v <= 53; ++v) expected.insert(v);
  expected.insert({55, 100, 101, 102, 103});
  EXPECT_EQ(defined, expected);
  // Names exist exactly for the defined values.
  for (int v = 0; v < kDataFormatCount; ++v) {
    EXPECT_EQ(!DataFormatNames[v].empty(), IsDefinedFormat(v)) << v;
    EXPECT_EQ(!DataFormatDisplayNames[v].empty(), IsDefinedFormat(v)) << v;
  }
}

TEST(DataFormat, FromNameRoundTripsEveryShortName) {
  for (int v = 0; v < kDataFormatCount; ++v) {
    if (IsDefinedFormat(v)) {
      // The round trip also proves the short names unique: if two formats shared a name, the
      // lookup would return the same number for both and one of them would fail.
      EXPECT_EQ(DataFormatFromName(DataFormatNames[v]), v);
    }
  }
  EXPECT_EQ(DataFormatFromName("utf16le"), dfUTF16LE);
  EXPECT_EQ(DataFormatFromName("8859-1"), dfISO8859_1);
  EXPECT_EQ(DataFormatFromName("bytes"), dfBytes);
  EXPECT_EQ(DataFormatFromName("win949"), dfWin949);
  EXPECT_EQ(DataFormatFromName("ebcdic1026"), dfEBCDIC1026);
}

TEST(DataFormat, FromNameRejectsUnknownNames) {
  // Matching is exact: upper case, a space or newline at either end, and a mere prefix such as
  // "dos" are refused.
  for (const char* name : {"UTF8", "", "win1252 ", " win1252", "dos", "utf8\n"}) {
    try {
      // The call is wrapped by hand because the message is checked as well, and it has to repeat
      // the rejected name unchanged.
      DataFormatFromName(name);
      ADD_FAILURE() << "accepted '" << name << "'";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), std::string(name) + " is not a valid data format");
    }
  }
}

TEST(DataFormat, NamesAndDescriptions) {
  EXPECT_EQ(DataFormatDisplayNames[dfBytes], "none");
  EXPECT_EQ(DataFormatDisplayNames[dfISO8859_16], "ISO-8859-16");
  EXPECT_EQ(DataFormatNames[dfKOI8U], "koi8u");
  EXPECT_EQ(DataFormatDescription(dfWin1258), "Windows 1258: Vietnam");
  EXPECT_EQ(DataFormatDescription(dfWin950), "Windows 950: Traditional Chinese Big5");
  EXPECT_EQ(DataFormatDescription(dfUTF32BE), "Unicode, UTF-32 big endian");
  // The description takes a plain int and must answer for numbers in the holes, past the end and
  // below zero instead of failing.
  for (int v : {0, 2, 3, 54, 56, 99, 104, 255, -1}) {
    EXPECT_EQ(DataFormatDescription(v), "Unknown encoding") << v;
  }
}

TEST(DataFormat, ListOrderOffersEveryDefinedFormatButBytesOnce) {
  std::set<int> seen;
  for (TVXDataFormat f : DataFormatListOrder) {
    EXPECT_TRUE(IsDefinedFormat(f));
    // insert reports false for a value already in the set, which catches a format listed twice.
    EXPECT_TRUE(seen.insert(f).second) << int(f);
  }
  EXPECT_EQ(seen.count(dfBytes), 0u);
  EXPECT_EQ(DataFormatListOrder[0], dfUTF8);
  EXPECT_EQ(DataFormatListOrder[14], dfWin874);
  EXPECT_EQ(DataFormatListOrder[15], dfWin949);  // 949 before 932
  EXPECT_EQ(DataFormatListOrder[16], dfWin932);
  EXPECT_EQ(DataFormatListOrder[19], dfISO8859_1);
  // There are 57 defined formats (2 + 50 + 5); without dfBytes 56 remain, which puts the last one
  // at position 55.
  EXPECT_EQ(DataFormatListOrder[55], dfEBCDIC1026);
}

TEST(DataFormat, ByteOrderMarks) {
  EXPECT_EQ(BOMBytes(dfUTF8), std::string_view("\xEF\xBB\xBF"));
  // The length is given because a string_view made from a bare literal stops at the first zero
  // byte. Without it this mark would shrink to FF FE, the one of UTF-16 little endian.
  EXPECT_EQ(BOMBytes(dfUTF32LE), std::string_view("\xFF\xFE\0\0", 4));
  EXPECT_EQ(BOMBytes(dfUTF32BE), std::string_view("\0\0\xFE\xFF", 4));
  EXPECT_EQ(BOMBytes(dfUTF16LE), std::string_view("\xFF\xFE"));
  EXPECT_EQ(BOMBytes(dfUTF16BE), std::string_view("\xFE\xFF"));
  const std::pair<int, int> lengths[] = {{1, 3}, {4, 4}, {5, 4}, {6, 2}, {7, 2},
                                         {0, 0}, {10, 0}, {100, 0}, {2, 0}};
  for (auto [format, length] : lengths) EXPECT_EQ(BOMLength(format), length) << format;
  // The test is a plain range from 1 to 7 and so includes the undefined numbers 2 and 3. BOMLength
  // gives 0 for 2, so a true answer does not promise that there are mark bytes.
  for (int v = 0; v < kDataFormatCount; ++v) EXPECT_EQ(IsBOMFormat(v), v >= 1 && v <= 7) << v;
}

TEST(DataFormat, LocaleAnsiCodePage) {
  // The language decides and the character set after the dot does not: "ja_JP.UTF-8" still gives
  // 932. Chinese also needs the region, with 936 for CN and SG and 950 for TW and HK. An empty
  // name gives 0, unlike "C", which gives 1252.
  const std::pair<const char*, int> cases[] = {
      {"ja_JP.UTF-8", 932}, {"zh_CN.UTF-8", 936}, {"zh_SG", 936},      {"zh_TW.UTF-8", 950},
      {"zh_HK.Big5", 950},  {"ko_KR.UTF-8", 949}, {"ru_RU.UTF-8", 1251}, {"uk_UA", 1251},
      {"sr_RS@latin", 1251}, {"mk", 1251},        {"pl_PL.UTF-8", 1250}, {"sq_AL", 1250},
      {"el_GR", 1253},      {"tr_TR", 1254},      {"az_AZ", 1254},      {"he_IL", 1255},
      {"fa_IR", 1256},      {"ur_PK", 1256},      {"et_EE", 1257},      {"vi_VN", 1258},
      {"th_TH.UTF-8", 874}, {"de_DE.UTF-8", 1252}, {"en_US", 1252},     {"C", 1252},
      {"POSIX", 1252},      {"C.UTF-8", 1252},    {"", 0},
  };
  for (auto [locale, codePage] : cases) EXPECT_EQ(LocaleAnsiCodePage(locale), codePage) << locale;
}

// Restores an environment variable when it goes.
class EnvVar {
 public:
  // A null value removes the variable for the lifetime of the object.
  EnvVar(const char* name, const char* value) : FName(name) {
    const char* old = std::getenv(name);
    // The text is copied before the variable changes, because setenv and unsetenv may invalidate
    // the pointer that getenv returned.
    if (old != nullptr) FSaved = old;
    // Remembers whether the variable existed at all, since an empty saved string could also mean
    // that it was set to nothing.
    FHad = old != nullptr;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~EnvVar() {
    if (FHad) {
      setenv(FName, FSaved.c_str(), 1);
    } else {
      unsetenv(FName);
    }
  }

 private:
  // The pointer is kept without a copy and used again in the destructor, so the name must outlive
  // the object; the test passes string literals.
  const char* FName;
  std::string FSaved;
  bool FHad = false;
};

// LC_ALL before LC_CTYPE before LANG; empty values do not count.
TEST(DataFormat, ThreadLocaleNameFollowsThePosixOrder) {
  // The three variables are removed first so that the settings of the machine cannot leak in. The
  // direct setenv calls below are undone by these objects too.
  EnvVar all("LC_ALL", nullptr), ctype("LC_CTYPE", nullptr), lang("LANG", nullptr);
  EXPECT_EQ(ThreadLocaleName(), "");
  setenv("LANG", "ru_RU.UTF-8", 1);
  EXPECT_EQ(ThreadLocaleName(), "ru_RU.UTF-8");
  setenv("LC_CTYPE", "ja_JP.UTF-8", 1);
  EXPECT_EQ(ThreadLocaleName(), "ja_JP.UTF-8");
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(ThreadLocaleName(), "ja_JP.UTF-8");
  setenv("LC_ALL", "el_GR", 1);
  EXPECT_EQ(ThreadLocaleName(), "el_GR");
}

TEST(DataFormat, StartUpDefaultsFromTheLocale) {
  // The two results differ where the language has a double-byte code page, which cannot serve as
  // the 8-bit default: "ja_JP" gives dfWin932 for the system and dfWin1252 for 8-bit text.
  struct Case {
    const char* Locale;
    TVXDataFormat System, Default8Bit;
  };
  // A UTF-8 locale, installed or not, reads 8-bit text as UTF-8; a legacy
  // character set takes its language's code page.
  const Case cases[] = {
      {"zh_CN.GB2312", dfWin936, dfWin1252}, {"ja_JP", dfWin932, dfWin1252},
      {"ko_KR", dfWin949, dfWin1252},        {"zh_TW", dfWin950, dfWin1252},
      {"ru_RU", dfWin1251, dfWin1251},       {"th_TH", dfWin874, dfWin874},
      {"cs_CZ", dfWin1250, dfWin1250},       {"en_GB", dfWin1252, dfWin1252},
      {"", dfWin1252, dfWin1252},            {"C", dfWin1252, dfWin1252},
      {"C.UTF-8", dfUTF8, dfWin1252},        {"zh_CN.UTF-8", dfUTF8, dfWin1252},
      {"ru_RU.utf8", dfUTF8, dfWin1251},     {"el_GR.UTF-8@euro", dfUTF8, dfWin1253},
      {"de_DE.ISO-8859-1", dfWin1252, dfWin1252}, {"ru_RU.KOI8-R", dfWin1251, dfWin1251},
  };
  // InitDataFormats overwrites these three globals. The checks in the loop are EXPECTs, which do
  // not leave the test on a failure, so the restore after it still runs.
  const TVXDataFormat saved[] = {SystemDataFormat, DefaultDataFormat, Default8BitDataFormat};
  for (const Case& c : cases) {
    InitDataFormats(c.Locale);
    EXPECT_EQ(SystemDataFormat, c.System) << c.Locale;
    EXPECT_EQ(DefaultDataFormat, c.System) << c.Locale;
    EXPECT_EQ(Default8BitDataFormat, c.Default8Bit) << c.Locale;
  }
  SystemDataFormat = saved[0];
  DefaultDataFormat = saved[1];
  Default8BitDataFormat = saved[2];
  // Every code page of the table, and one that has no format of its own.
  const std::pair<int, TVXDataFormat> codePages[] = {
      {874, dfWin874},   {932, dfWin932},   {936, dfWin936},   {949, dfWin949},
      {950, dfWin950},   {1250, dfWin1250}, {1251, dfWin1251}, {1252, dfWin1252},
      {1253, dfWin1253}, {1254, dfWin1254}, {1255, dfWin1255}, {1256, dfWin1256},
      {1257, dfWin1257}, {1258, dfWin1258}, {0, dfWin1252},    {437, dfWin1252},
  };
  for (auto [cp, format] : codePages) EXPECT_EQ(DataFormatFromCodePage(cp), format) << cp;
}

TEST(DataFormat, InMemoryLimit) {
  constexpr std::uint64_t gb = 1024ull * 1024 * 1024;
  struct Case {
    TMemoryStatus Status;
    std::int32_t Divisor;
    std::int64_t Expected;
  };
  // The figures are physical memory, commit limit and available commit. The expected values fit
  // physical memory less what is committed, divided by the divisor: with 2, 2 and 1 GB, 1 GB is
  // committed, 1 GB is left, and a third of it is 357,913,941 bytes.
  const Case cases[] = {
      // Committed memory above physical memory: the floor.
      {{1 * gb, 3 * gb, 1 * gb}, 3, 20'000'000},
      {{2 * gb, 2 * gb, 1 * gb}, 3, static_cast<std::int64_t>(1 * gb / 3)},
      {{0, 0, 0}, 3, 20'000'000},
      // Each figure counts at most 4 GB: 64 GB free gives (4 GB - 1) / 3.
      {{64 * gb, 64 * gb, 64 * gb}, 3, 0xFFFFFFFFll / 3},
      {{64 * gb, 64 * gb, 60 * gb}, 3, 0xFFFFFFFFll / 3},
      // In-memory data has 32-bit positions: never 2 GB or more.
      {{64 * gb, 64 * gb, 64 * gb}, 1, 0x7FFFFFFF},
      // A divisor below 1 counts as 1.
      {{2 * gb, 2 * gb, 1 * gb}, 0, static_cast<std::int64_t>(1 * gb)},
      {{2 * gb, 2 * gb, 1 * gb}, -5, static_cast<std::int64_t>(1 * gb)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InMemoryLimit(c.Divisor, c.Status), c.Expected)
        << c.Status.TotalPhys << " " << c.Status.CommitLimit << " " << c.Status.AvailCommit;
  }
}

TEST(DataFormat, InMemoryLimitUsesTheInjectedQuery) {
  // Nothing is committed in these figures, so the full 300,000,000 bytes divided by 3 are
  // expected, on whatever machine the test runs.
  SetMemoryStatusQuery([] { return TMemoryStatus{300'000'000, 300'000'000, 300'000'000}; });
  EXPECT_EQ(InMemoryLimit(3), 100'000'000);
  SetMemoryStatusQuery(nullptr);
  // The real machine: a plausible figure from /proc/meminfo.
  TMemoryStatus real = QuerySystemMemoryStatus();
  // Real figures vary, so these are bounds rather than values; the last one holds even on a
  // machine short of memory because of the 20,000,000 byte floor.
  EXPECT_GT(real.TotalPhys, 0u);
  EXPECT_LE(real.AvailCommit, real.TotalPhys);
  EXPECT_GE(InMemoryLimit(3), 20'000'000);
}

}  // namespace
}  // namespace scandroft
