/*
 * Holds the tables that describe each data format and turns names, code pages and locales into
 * format values. At start-up a locale name, such as ThreadLocaleName gives, goes through
 * LocaleAnsiCodePage and DataFormatFromCodePage to set the three default formats. The tables share
 * one index, the stored TVXDataFormat value, so they must stay in step with the enum. The rest
 * works out how many bytes may be held in memory, from system figures or from a replaceable query.
 */
#include "foundations/editdata/data_format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "platform/exceptions.h"

namespace scandroft {

// Indexed by the format value, so the empty entries must stay: dropping one would shift the later
// names onto the wrong formats. The last four follow the enum rather than code page order, with
// 949 at 101 and 936 at 102. DataFormatFromName searches this table, so changing a string makes
// the old name unreadable.
const std::array<std::string_view, kDataFormatCount> DataFormatNames = {{
    "bytes",  // 0
    "utf8",  // 1
    {},  // 2
    {},  // 3
    "utf32le",  // 4
    "utf32be",  // 5
    "utf16le",  // 6
    "utf16be",  // 7
    "win1250",  // 8
    "win1251",  // 9
    "win1252",  // 10
    "win1253",  // 11
    "win1254",  // 12
    "win1255",  // 13
    "win1256",  // 14
    "win1257",  // 15
    "win1258",  // 16
    "win874",  // 17
    "8859-1",  // 18
    "8859-2",  // 19
    "8859-3",  // 20
    "8859-4",  // 21
    "8859-5",  // 22
    "8859-6",  // 23
    "8859-7",  // 24
    "8859-8",  // 25
    "8859-9",  // 26
    "8859-10",  // 27
    "8859-11",  // 28
    "8859-13",  // 29
    "8859-14",  // 30
    "8859-15",  // 31
    "8859-16",  // 32
    "dos437",  // 33
    "dos737",  // 34
    "dos775",  // 35
    "dos850",  // 36
    "dos852",  // 37
    "dos855",  // 38
    "dos857",  // 39
    "dos860",  // 40
    "dos861",  // 41
    "dos862",  // 42
    "dos863",  // 43
    "dos864",  // 44
    "dos865",  // 45
    "dos866",  // 46
    "dos869",  // 47
    "koi8r",  // 48
    "koi8u",  // 49
    "ebcdic037",  // 50
    "ebcdic424",  // 51
    "ebcdic500",  // 52
    "ebcdic875",  // 53
    {},  // 54
    "ebcdic1026",  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
    {},  // 63
    {},  // 64
    {},  // 65
    {},  // 66
    {},  // 67
    {},  // 68
    {},  // 69
    {},  // 70
    {},  // 71
    {},  // 72
    {},  // 73
    {},  // 74
    {},  // 75
    {},  // 76
    {},  // 77
    {},  // 78
    {},  // 79
    {},  // 80
    {},  // 81
    {},  // 82
    {},  // 83
    {},  // 84
    {},  // 85
    {},  // 86
    {},  // 87
    {},  // 88
    {},  // 89
    {},  // 90
    {},  // 91
    {},  // 92
    {},  // 93
    {},  // 94
    {},  // 95
    {},  // 96
    {},  // 97
    {},  // 98
    {},  // 99
    "win932",  // 100
    "win949",  // 101
    "win936",  // 102
    "win950",  // 103
}};

// Same index as DataFormatNames, but not the same text: value 0 is "none" here and "bytes" there.
// DataFormatFromName does not search these, so "UTF-8" is not a name it accepts.
const std::array<std::string_view, kDataFormatCount> DataFormatDisplayNames = {{
    "none",  // 0
    "UTF-8",  // 1
    {},  // 2
    {},  // 3
    "UTF-32 LE",  // 4
    "UTF-32 BE",  // 5
    "UTF-16 LE",  // 6
    "UTF-16 BE",  // 7
    "Windows 1250",  // 8
    "Windows 1251",  // 9
    "Windows 1252",  // 10
    "Windows 1253",  // 11
    "Windows 1254",  // 12
    "Windows 1255",  // 13
    "Windows 1256",  // 14
    "Windows 1257",  // 15
    "Windows 1258",  // 16
    "Windows 874",  // 17
    "ISO-8859-1",  // 18
    "ISO-8859-2",  // 19
    "ISO-8859-3",  // 20
    "ISO-8859-4",  // 21
    "ISO-8859-5",  // 22
    "ISO-8859-6",  // 23
    "ISO-8859-7",  // 24
    "ISO-8859-8",  // 25
    "ISO-8859-9",  // 26
    "ISO-8859-10",  // 27
    "ISO-8859-11",  // 28
    "ISO-8859-13",  // 29
    "ISO-8859-14",  // 30
    "ISO-8859-15",  // 31
    "ISO-8859-16",  // 32
    "DOS 437",  // 33
    "DOS 737",  // 34
    "DOS 775",  // 35
    "DOS 850",  // 36
    "DOS 852",  // 37
    "DOS 855",  // 38
    "DOS 857",  // 39
    "DOS 860",  // 40
    "DOS 861",  // 41
    "DOS 862",  // 42
    "DOS 863",  // 43
    "DOS 864",  // 44
    "DOS 865",  // 45
    "DOS 866",  // 46
    "DOS 869",  // 47
    "KOI8-R",  // 48
    "KOI8-U",  // 49
    "EBCDIC 037",  // 50
    "EBCDIC 424",  // 51
    "EBCDIC 500",  // 52
    "EBCDIC 875",  // 53
    {},  // 54
    "EBCDIC 1026",  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
    {},  // 63
    {},  // 64
    {},  // 65
    {},  // 66
    {},  // 67
    {},  // 68
    {},  // 69
    {},  // 70
    {},  // 71
    {},  // 72
    {},  // 73
    {},  // 74
    {},  // 75
    {},  // 76
    {},  // 77
    {},  // 78
    {},  // 79
    {},  // 80
    {},  // 81
    {},  // 82
    {},  // 83
    {},  // 84
    {},  // 85
    {},  // 86
    {},  // 87
    {},  // 88
    {},  // 89
    {},  // 90
    {},  // 91
    {},  // 92
    {},  // 93
    {},  // 94
    {},  // 95
    {},  // 96
    {},  // 97
    {},  // 98
    {},  // 99
    "Windows 932",  // 100
    "Windows 949",  // 101
    "Windows 936",  // 102
    "Windows 950",  // 103
}};

namespace {

// Empty entries read as "Unknown encoding".
const std::array<std::string_view, kDataFormatCount> kDescriptions = {{
    {},  // 0
    "Unicode, UTF-8",  // 1
    {},  // 2
    {},  // 3
    "Unicode, UTF-32 little endian",  // 4
    "Unicode, UTF-32 big endian",  // 5
    "Unicode, UTF-16 little endian",  // 6
    "Unicode, UTF-16 big endian",  // 7
    "Windows 1250: Central European",  // 8
    "Windows 1251: Cyrillic",  // 9
    "Windows 1252: Western European",  // 10
    "Windows 1253: Greek",  // 11
    "Windows 1254: Turkish",  // 12
    "Windows 1255: Hebrew",  // 13
    "Windows 1256: Arabic",  // 14
    "Windows 1257: Baltic",  // 15
    "Windows 1258: Vietnam",  // 16
    "Windows 874: Thai",  // 17
    "ISO-8859-1 Latin-1 Western European",  // 18
    "ISO-8859-2 Latin-2 Central European",  // 19
    "ISO-8859-3 Latin-3 South European",  // 20
    "ISO-8859-4 Latin-4 North European",  // 21
    "ISO-8859-5 Cyrillic",  // 22
    "ISO-8859-6 Arabic",  // 23
    "ISO-8859-7 Greek",  // 24
    "ISO-8859-8 Hebrew",  // 25
    "ISO-8859-9 Latin-5 Turkish",  // 26
    "ISO-8859-10 Latin-6 Nordic",  // 27
    "ISO-8859-11 Thai (TIS-620)",  // 28
    "ISO-8859-13 Latin-7 Baltic Rim",  // 29
    "ISO-8859-14 Latin-8 Celtic",  // 30
    "ISO-8859-15 Latin-9",  // 31
    "ISO-8859-16 Latin-10 South-Eastern European",  // 32
    "DOS 437: United States",  // 33
    "DOS 737: Greek",  // 34
    "DOS 775: Baltic Rim",  // 35
    "DOS 850: Western European",  // 36
    "DOS 852: Central European",  // 37
    "DOS 855: Cyrillic",  // 38
    "DOS 857: Turkish",  // 39
    "DOS 860: Portuguese",  // 40
    "DOS 861: Icelandic",  // 41
    "DOS 862: Hebrew",  // 42
    "DOS 863: Canadian French",  // 43
    "DOS 864: Arabic",  // 44
    "DOS 865: Nordic",  // 45
    "DOS 866: Cyrillic Russian",  // 46
    "DOS 869: Greek 2",  // 47
    "KOI8-R: Russian",  // 48
    "KOI8-U: Ukranian",  // 49
    "EBCDIC 037: US & Canada",  // 50
    "EBCDIC 424: Hebrew",  // 51
    "EBCDIC 500: International",  // 52
    "EBCDIC 875: Greek",  // 53
    {},  // 54
    "EBCDIC 1026: Turkish",  // 55
    {},  // 56
    {},  // 57
    {},  // 58
    {},  // 59
    {},  // 60
    {},  // 61
    {},  // 62
    {},  // 63
    {},  // 64
    {},  // 65
    {},  // 66
    {},  // 67
    {},  // 68
    {},  // 69
    {},  // 70
    {},  // 71
    {},  // 72
    {},  // 73
    {},  // 74
    {},  // 75
    {},  // 76
    {},  // 77
    {},  // 78
    {},  // 79
    {},  // 80
    {},  // 81
    {},  // 82
    {},  // 83
    {},  // 84
    {},  // 85
    {},  // 86
    {},  // 87
    {},  // 88
    {},  // 89
    {},  // 90
    {},  // 91
    {},  // 92
    {},  // 93
    {},  // 94
    {},  // 95
    {},  // 96
    {},  // 97
    {},  // 98
    {},  // 99
    "Windows 932: Japanese Shift-JIS",  // 100
    "Windows 949: Korean",  // 101
    "Windows 936: Simplified Chinese GBK",  // 102
    "Windows 950: Traditional Chinese Big5",  // 103
}};

}  // namespace

// Holds each defined format once except dfBytes, in an order that is not numeric: the four
// multibyte Windows pages follow dfWin874, with 949 ahead of 932. A new format needs the size
// raised too. If the size exceeds the entries, the spare places are zero, which is dfBytes.
const std::array<TVXDataFormat, 56> DataFormatListOrder = {
    dfUTF8,      dfUTF32LE,   dfUTF32BE,   dfUTF16LE,    dfUTF16BE,    dfWin1250,    dfWin1251,
    dfWin1252,   dfWin1253,   dfWin1254,   dfWin1255,    dfWin1256,    dfWin1257,    dfWin1258,
    dfWin874,    dfWin949,    dfWin932,    dfWin936,     dfWin950,     dfISO8859_1,  dfISO8859_2,
    dfISO8859_3, dfISO8859_4, dfISO8859_5, dfISO8859_6,  dfISO8859_7,  dfISO8859_8,  dfISO8859_9,
    dfISO8859_10, dfISO8859_11, dfISO8859_13, dfISO8859_14, dfISO8859_15, dfISO8859_16, dfDOS437,
    dfDOS737,    dfDOS775,    dfDOS850,    dfDOS852,     dfDOS855,     dfDOS857,     dfDOS860,
    dfDOS861,    dfDOS862,    dfDOS863,    dfDOS864,     dfDOS865,     dfDOS866,     dfDOS869,
    dfKOI8R,     dfKOI8U,     dfEBCDIC037, dfEBCDIC424,  dfEBCDIC500,  dfEBCDIC875,  dfEBCDIC1026,
};

// These values hold until InitDataFormats replaces them.
TVXDataFormat SystemDataFormat = dfWin1252;
TVXDataFormat DefaultDataFormat = dfWin1252;
TVXDataFormat Default8BitDataFormat = dfWin1252;

TVXDataFormat DataFormatFromName(std::string_view name) {
  // Undefined values have empty names and are never matched.
  for (int v = 0; v < kDataFormatCount; ++v) {
    // The match is exact and case-sensitive: "utf8" gives 1, "UTF8" throws. The defined check
    // comes first because an empty name would otherwise equal the empty entry at 2.
    if (IsDefinedFormat(v) && DataFormatNames[v] == name) return static_cast<TVXDataFormat>(v);
  }
  throw Exception(std::string(name) + " is not a valid data format");
}

std::string DataFormatDescription(int format) {
  // The range test must precede the lookup, since any int may be passed. dfBytes has no
  // description either, so 0 also gives "Unknown encoding".
  if (format < 0 || format >= kDataFormatCount || kDescriptions[format].empty())
    return "Unknown encoding";
  return std::string(kDescriptions[format]);
}

// The view points at string literals, so it stays valid for the whole run. Formats without a mark
// give an empty view, which WriteBOM takes as nothing to write.
std::string_view BOMBytes(int format) {
  switch (format) {
    case dfUTF8: return {"\xEF\xBB\xBF", 3};
    // The lengths are explicit because the UTF-32 marks contain NULs: measured as a C string this
    // one would shrink to two bytes, and the big endian one to none. Its first two bytes equal the
    // UTF-16 LE mark, so code that compares marks has to try the longer one first.
    case dfUTF32LE: return {"\xFF\xFE\x00\x00", 4};
    case dfUTF32BE: return {"\x00\x00\xFE\xFF", 4};
    case dfUTF16LE: return {"\xFF\xFE", 2};
    case dfUTF16BE: return {"\xFE\xFF", 2};
    default: return {};
  }
}

// Expects the form language_REGION.codeset@modifier and compares in exact case. The codeset part
// is ignored. Empty input gives 0, while a language not listed, such as "C" or "de", gives 1252.
int LocaleAnsiCodePage(std::string_view locale) {
  if (locale.empty()) return 0;
  std::size_t end = locale.find_first_of("_.@");
  std::string_view language = locale.substr(0, end);
  std::string_view region;
  // Only "_" introduces a region. For "zh_TW.UTF-8", end is 2 and regionEnd is 5, so the region is
  // the 5 - 2 - 1 = 2 characters "TW", and the result is 950. Testing for npos first keeps
  // locale[end] in range when the name is a bare language.
  if (end != std::string_view::npos && locale[end] == '_') {
    std::size_t regionEnd = locale.find_first_of(".@", end + 1);
    region = locale.substr(end + 1, regionEnd == std::string_view::npos ? std::string_view::npos
                                                                        : regionEnd - end - 1);
  }
  auto any = [&](std::initializer_list<std::string_view> list) {
    return std::find(list.begin(), list.end(), language) != list.end();
  };
  if (language == "ja") return 932;
  if (language == "zh") {
    // Chinese is the one language here where the region decides; "zh" alone or with another region
    // gives 936.
    if (region == "TW" || region == "HK" || region == "MO") return 950;
    return 936;
  }
  if (language == "ko") return 949;
  if (any({"ru", "uk", "bg", "sr", "be", "mk"})) return 1251;
  if (any({"cs", "pl", "hu", "sk", "sl", "hr", "ro", "sq"})) return 1250;
  if (language == "el") return 1253;
  if (any({"tr", "az"})) return 1254;
  if (language == "he") return 1255;
  if (any({"ar", "fa", "ur"})) return 1256;
  if (any({"lt", "lv", "et"})) return 1257;
  if (language == "vi") return 1258;
  if (language == "th") return 874;
  return 1252;
}

std::string ThreadLocaleName() {
  // The order is the POSIX precedence: LC_ALL overrides LC_CTYPE, which overrides LANG. A variable
  // set to an empty string counts as unset, so the search goes on.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

TVXDataFormat DataFormatFromCodePage(int codePage) {
  switch (codePage) {
    case 874: return dfWin874;
    case 932: return dfWin932;
    case 936: return dfWin936;
    case 949: return dfWin949;
    case 950: return dfWin950;
    case 1250: return dfWin1250;
    case 1251: return dfWin1251;
    case 1253: return dfWin1253;
    case 1254: return dfWin1254;
    case 1255: return dfWin1255;
    case 1256: return dfWin1256;
    case 1257: return dfWin1257;
    case 1258: return dfWin1258;
    // Takes 1252 itself, the 0 that an empty locale gives, and any page without a case.
    default: return dfWin1252;
  }
}

void InitDataFormats(std::string_view locale) {
  SystemDataFormat = DataFormatFromCodePage(LocaleAnsiCodePage(locale));
  // The multibyte Windows formats are the values from dfWin932 (100) up, so this comparison
  // depends on the enum's numbering. For "ja_JP" the system format is dfWin932 and the 8-bit
  // default becomes dfWin1252; for "ru_RU" both are dfWin1251.
  Default8BitDataFormat = SystemDataFormat < dfWin932 ? SystemDataFormat : dfWin1252;
  DefaultDataFormat = SystemDataFormat;
}

namespace {

// Finds the first occurrence of the field and reads the number after it; strtoull skips the
// padding and stops before the unit. "MemTotal:  16000 kB" gives 16000 * 1024 = 16384000 bytes. A
// missing field gives 0, and the text must end in NUL.
std::uint64_t MeminfoField(const char* text, const char* field) {
  const char* p = std::strstr(text, field);
  if (p == nullptr) return 0;
  return std::strtoull(p + std::strlen(field), nullptr, 10) * 1024;  // kB
}

// Null means that InMemoryLimit asks QuerySystemMemoryStatus. Atomic, so the query may be replaced
// while another thread computes a limit.
std::atomic<TMemoryStatusQuery> gMemoryStatusQuery{nullptr};

}  // namespace

TMemoryStatus QuerySystemMemoryStatus() {
  TMemoryStatus status;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  // Where the file cannot be opened, the caller gets the status as default-constructed.
  if (f == nullptr) return status;
  char text[8192];
  // One byte is kept back for the NUL that strstr needs; fields beyond the buffer would read as 0.
  std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // The leading newline ties the match to the start of a line. MemTotal normally opens the file
  // with no newline before it, hence the second try without one.
  status.TotalPhys = MeminfoField(text, "\nMemTotal:");
  if (status.TotalPhys == 0) status.TotalPhys = MeminfoField(text, "MemTotal:");
  // With the limit equal to the physical total, limit minus available in InMemoryLimit comes out
  // as the memory in use.
  status.CommitLimit = status.TotalPhys;
  status.AvailCommit = MeminfoField(text, "\nMemAvailable:");
  return status;
}

void SetMemoryStatusQuery(TMemoryStatusQuery query) { gMemoryStatusQuery.store(query); }

// Takes what is in use from the physical total and gives one part in divisor of the rest, kept
// between 20,000,000 and 2,147,483,647. With a total and limit of 2,000,000,000, 800,000,000
// available and a divisor of 4, 1,200,000,000 is in use, 800,000,000 is free and the result is
// 200,000,000.
std::int64_t InMemoryLimit(std::int32_t divisor, const TMemoryStatus& status) {
  constexpr std::uint64_t kFigureCap = 0xFFFFFFFFu;  // the status counts at most 4 GB
  constexpr std::uint64_t kLowest = 20'000'000;
  constexpr std::uint64_t kHighest = std::numeric_limits<std::int32_t>::max();
  std::uint64_t total = std::min(status.TotalPhys, kFigureCap);
  std::uint64_t limit = std::min(status.CommitLimit, kFigureCap);
  std::uint64_t avail = std::min(status.AvailCommit, kFigureCap);
  // The figures are unsigned, so both differences are tested first; otherwise more available than
  // the limit would wrap to a huge number.
  std::uint64_t committed = limit > avail ? limit - avail : 0;
  std::uint64_t free = total > committed ? total - committed : 0;
  // A divisor of zero or below counts as 1, which avoids dividing by zero and casting a negative
  // value to a huge unsigned one.
  std::uint64_t result = free / static_cast<std::uint64_t>(std::max<std::int32_t>(divisor, 1));
  return static_cast<std::int64_t>(std::clamp(result, kLowest, kHighest));
}

std::int64_t InMemoryLimit(std::int32_t divisor) {
  // Loaded once, so the null test and the call use the same pointer even if the query is replaced
  // in between.
  TMemoryStatusQuery query = gMemoryStatusQuery.load();
  return InMemoryLimit(divisor, query != nullptr ? query() : QuerySystemMemoryStatus());
}

}  // namespace scandroft
