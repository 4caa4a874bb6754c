/*
 * Holds the fixed tables of the data formats, picks the content defaults from a locale name, and
 * works out how large a file may be to be read whole into memory. One list of rows is spread at
 * compile time into arrays indexed by format value, which the lookups by name and by value read.
 * At start-up InitDataFormats turns the locale into a legacy code page and a character set, and
 * from the two sets three plain globals; they have no lock, so this must happen before other
 * threads read them. The memory limit stands apart: it takes its figures from a replaceable query,
 * by default one that parses /proc/meminfo.
 */
#include "foundations/unicode/data_format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <langinfo.h>
#include <locale.h>
#include <limits>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// One row per defined format; undefined values have empty names and read as
// "Unknown encoding".
struct TFormatRow {
  TVXDataFormat Format;
  // An empty Description makes DataFormatDescription answer "Unknown encoding", as the row of
  // dfBytes does.
  std::string_view Name, DisplayName, Description;
};

// The rows may stand in any order, since each is placed by its own Format value. A new format also
// needs a place in IsDefinedFormat, or DataFormatFromName will not find it, and in
// DataFormatListOrder.
constexpr TFormatRow kFormatRows[] = {
    {dfBytes, "bytes", "none", {}},
    {dfUTF8, "utf8", "UTF-8", "Unicode, UTF-8"},
    {dfUTF32LE, "utf32le", "UTF-32 LE", "Unicode, UTF-32 little endian"},
    {dfUTF32BE, "utf32be", "UTF-32 BE", "Unicode, UTF-32 big endian"},
    {dfUTF16LE, "utf16le", "UTF-16 LE", "Unicode, UTF-16 little endian"},
    {dfUTF16BE, "utf16be", "UTF-16 BE", "Unicode, UTF-16 big endian"},
    {dfWin1250, "win1250", "Windows 1250", "Windows 1250: Central European"},
    {dfWin1251, "win1251", "Windows 1251", "Windows 1251: Cyrillic"},
    {dfWin1252, "win1252", "Windows 1252", "Windows 1252: Western European"},
    {dfWin1253, "win1253", "Windows 1253", "Windows 1253: Greek"},
    {dfWin1254, "win1254", "Windows 1254", "Windows 1254: Turkish"},
    {dfWin1255, "win1255", "Windows 1255", "Windows 1255: Hebrew"},
    {dfWin1256, "win1256", "Windows 1256", "Windows 1256: Arabic"},
    {dfWin1257, "win1257", "Windows 1257", "Windows 1257: Baltic"},
    {dfWin1258, "win1258", "Windows 1258", "Windows 1258: Vietnam"},
    {dfWin874, "win874", "Windows 874", "Windows 874: Thai"},
    {dfISO8859_1, "8859-1", "ISO-8859-1", "ISO-8859-1 Latin-1 Western European"},
    {dfISO8859_2, "8859-2", "ISO-8859-2", "ISO-8859-2 Latin-2 Central European"},
    {dfISO8859_3, "8859-3", "ISO-8859-3", "ISO-8859-3 Latin-3 South European"},
    {dfISO8859_4, "8859-4", "ISO-8859-4", "ISO-8859-4 Latin-4 North European"},
    {dfISO8859_5, "8859-5", "ISO-8859-5", "ISO-8859-5 Cyrillic"},
    {dfISO8859_6, "8859-6", "ISO-8859-6", "ISO-8859-6 Arabic"},
    {dfISO8859_7, "8859-7", "ISO-8859-7", "ISO-8859-7 Greek"},
    {dfISO8859_8, "8859-8", "ISO-8859-8", "ISO-8859-8 Hebrew"},
    {dfISO8859_9, "8859-9", "ISO-8859-9", "ISO-8859-9 Latin-5 Turkish"},
    {dfISO8859_10, "8859-10", "ISO-8859-10", "ISO-8859-10 Latin-6 Nordic"},
    {dfISO8859_11, "8859-11", "ISO-8859-11", "ISO-8859-11 Thai (TIS-620)"},
    {dfISO8859_13, "8859-13", "ISO-8859-13", "ISO-8859-13 Latin-7 Baltic Rim"},
    {dfISO8859_14, "8859-14", "ISO-8859-14", "ISO-8859-14 Latin-8 Celtic"},
    {dfISO8859_15, "8859-15", "ISO-8859-15", "ISO-8859-15 Latin-9"},
    {dfISO8859_16, "8859-16", "ISO-8859-16", "ISO-8859-16 Latin-10 South-Eastern European"},
    {dfDOS437, "dos437", "DOS 437", "DOS 437: United States"},
    {dfDOS737, "dos737", "DOS 737", "DOS 737: Greek"},
    {dfDOS775, "dos775", "DOS 775", "DOS 775: Baltic Rim"},
    {dfDOS850, "dos850", "DOS 850", "DOS 850: Western European"},
    {dfDOS852, "dos852", "DOS 852", "DOS 852: Central European"},
    {dfDOS855, "dos855", "DOS 855", "DOS 855: Cyrillic"},
    {dfDOS857, "dos857", "DOS 857", "DOS 857: Turkish"},
    {dfDOS860, "dos860", "DOS 860", "DOS 860: Portuguese"},
    {dfDOS861, "dos861", "DOS 861", "DOS 861: Icelandic"},
    {dfDOS862, "dos862", "DOS 862", "DOS 862: Hebrew"},
    {dfDOS863, "dos863", "DOS 863", "DOS 863: Canadian French"},
    {dfDOS864, "dos864", "DOS 864", "DOS 864: Arabic"},
    {dfDOS865, "dos865", "DOS 865", "DOS 865: Nordic"},
    {dfDOS866, "dos866", "DOS 866", "DOS 866: Cyrillic Russian"},
    {dfDOS869, "dos869", "DOS 869", "DOS 869: Greek 2"},
    {dfKOI8R, "koi8r", "KOI8-R", "KOI8-R: Russian"},
    {dfKOI8U, "koi8u", "KOI8-U", "KOI8-U: Ukranian"},
    {dfEBCDIC037, "ebcdic037", "EBCDIC 037", "EBCDIC 037: US & Canada"},
    {dfEBCDIC424, "ebcdic424", "EBCDIC 424", "EBCDIC 424: Hebrew"},
    {dfEBCDIC500, "ebcdic500", "EBCDIC 500", "EBCDIC 500: International"},
    {dfEBCDIC875, "ebcdic875", "EBCDIC 875", "EBCDIC 875: Greek"},
    {dfEBCDIC1026, "ebcdic1026", "EBCDIC 1026", "EBCDIC 1026: Turkish"},
    {dfWin932, "win932", "Windows 932", "Windows 932: Japanese Shift-JIS"},
    {dfWin949, "win949", "Windows 949", "Windows 949: Korean"},
    {dfWin936, "win936", "Windows 936", "Windows 936: Simplified Chinese GBK"},
    {dfWin950, "win950", "Windows 950", "Windows 950: Traditional Chinese Big5"},
};

// One column of the rows, indexed by format value.
template <std::string_view TFormatRow::*Column>
constexpr std::array<std::string_view, kDataFormatCount> ByValue() {
  // Value-initialised, so the gaps between the defined values stay empty views rather than
  // garbage. A Format beyond the table would stop the build when the constexpr kDescriptions is
  // evaluated.
  std::array<std::string_view, kDataFormatCount> column{};
  for (const TFormatRow& row : kFormatRows) column[row.Format] = row.*Column;
  return column;
}

}  // namespace

const std::array<std::string_view, kDataFormatCount> DataFormatNames = ByValue<&TFormatRow::Name>();
const std::array<std::string_view, kDataFormatCount> DataFormatDisplayNames = ByValue<&TFormatRow::DisplayName>();

namespace {

constexpr std::array<std::string_view, kDataFormatCount> kDescriptions = ByValue<&TFormatRow::Description>();

}  // namespace

// Not in value order: Korean (101) comes before Japanese (100), for example. With fewer than 56
// entries the rest would silently become 0, which is dfBytes.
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

// These initial values hold only until InitDataFormats has run.
TVXDataFormat SystemDataFormat = dfWin1252;
TVXDataFormat DefaultDataFormat = dfWin1252;
TVXDataFormat Default8BitDataFormat = dfWin1252;

TVXDataFormat DataFormatFromName(std::string_view name) {
  // Undefined values have empty names and are never matched.
  for (int v = 0; v < kDataFormatCount; ++v) {
    // The IsDefinedFormat test comes first because an empty name would otherwise equal the empty
    // entry of value 2.
    if (IsDefinedFormat(v) && DataFormatNames[v] == name) return static_cast<TVXDataFormat>(v);
  }
  throw Exception(std::string(name) + " is not a valid data format");
}

std::string DataFormatDescription(int format) {
  // The range test must precede the table access, as format is any int, negative ones included.
  if (format < 0 || format >= kDataFormatCount || kDescriptions[format].empty())
    return "Unknown encoding";
  return std::string(kDescriptions[format]);
}

// The lengths are given explicitly because the UTF-32 marks contain zero bytes; measured as a C
// string, the big endian one would be empty. The UTF-32 LE mark begins with the whole UTF-16 LE
// mark, so code that detects marks must try the longer one first. The views point to string
// literals and stay valid.
std::string_view BOMBytes(int format) {
  switch (format) {
    case dfUTF8: return {"\xEF\xBB\xBF", 3};
    case dfUTF32LE: return {"\xFF\xFE\x00\x00", 4};
    case dfUTF32BE: return {"\x00\x00\xFE\xFF", 4};
    case dfUTF16LE: return {"\xFF\xFE", 2};
    case dfUTF16BE: return {"\xFE\xFF", 2};
    default: return {};
  }
}

// Splits the name as language_REGION.codeset@modifier and compares case-sensitively. For
// "zh_TW.UTF-8" end is 2 and regionEnd 5, so the region is the 5 - 2 - 1 = 2 characters "TW" and
// the result 950. Codeset and modifier have no influence here.
int LocaleAnsiCodePage(std::string_view locale) {
  if (locale.empty()) return 0;
  std::size_t end = locale.find_first_of("_.@");
  std::string_view language = locale.substr(0, end);
  std::string_view region;
  // Only an underscore introduces a region; in "zh.UTF-8" it stays empty, which gives 936 below.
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

// Reads the environment of the process, not a setting of the calling thread. A variable that is
// set but empty counts as unset, so the next one is tried. The value is copied into the string, so
// later changes to the environment do not affect it.
std::string ThreadLocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// 1252 needs no case of its own, as the default covers it.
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
    default: return dfWin1252;
  }
}

std::string LocaleCharacterSet(std::string_view locale) {
  // No name is the "C" locale (an empty one would read the environment).
  const std::string name = locale.empty() ? std::string("C") : std::string(locale);
  // A private locale object: the process's own locale stays as it is.
  if (locale_t object = newlocale(LC_CTYPE_MASK, name.c_str(), locale_t(0))) {
    // Copied before freelocale, because the text returned by nl_langinfo_l may belong to the
    // locale object.
    std::string codeset = nl_langinfo_l(CODESET, object);
    freelocale(object);
    return codeset;
  }
  // Not installed: the name says it ("ll_CC.codeset@modifier").
  const std::size_t dot = name.find('.');
  if (dot == std::string::npos) return {};
  // In "de_DE.ISO-8859-15@euro" the dot is at 5 and the "@" at 17, which leaves 11 characters.
  // Without an "@" find gives npos, the count stays huge and substr stops at the end of the name.
  return name.substr(dot + 1, name.find('@', dot) - dot - 1);
}

// Drops "-" and "_" and lowers only A to Z by hand, so the result does not depend on the current
// locale.
bool IsUtf8CharacterSet(std::string_view codeset) {
  std::string bare;
  for (char c : codeset)
    if (c != '-' && c != '_') bare += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  return bare == "utf8";
}

// For "ja_JP.UTF-8" legacy is dfWin932, so the system format becomes dfUTF8 and the 8-bit one
// dfWin1252. For "ru_RU.KOI8-R" all three become dfWin1251: a character set other than UTF-8 is
// not used itself, only the language counts.
void InitDataFormats(std::string_view locale) {
  const TVXDataFormat legacy = DataFormatFromCodePage(LocaleAnsiCodePage(locale));
  SystemDataFormat = IsUtf8CharacterSet(LocaleCharacterSet(locale)) ? dfUTF8 : legacy;
  // The double-byte formats have the values 100 to 103, so this comparison keeps them out of the
  // 8-bit default.
  Default8BitDataFormat = legacy < dfWin932 ? legacy : dfWin1252;
  DefaultDataFormat = SystemDataFormat;
}

namespace {

// The text must end in a zero byte. strtoull skips the blanks after the field name and stops at
// the unit: "MemTotal:  16384 kB" gives 16384 * 1024 = 16,777,216. A missing field gives 0.
std::uint64_t MeminfoField(const char* text, const char* field) {
  const char* p = std::strstr(text, field);
  if (p == nullptr) return 0;
  return std::strtoull(p + std::strlen(field), nullptr, 10) * 1024;  // kB
}

// Null stands for QuerySystemMemoryStatus. Atomic, so the query can be replaced while another
// thread asks for the limit.
std::atomic<TMemoryStatusQuery> gMemoryStatusQuery{nullptr};

}  // namespace

TMemoryStatus QuerySystemMemoryStatus() {
  TMemoryStatus status;
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return status;
  char text[8192];
  // Files in /proc report no useful size, so a fixed buffer is filled, less one byte for the
  // terminator.
  std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  text[n] = '\0';
  // The leading newline ties the name to the start of a line. The first line of the file has none
  // before it, hence the second attempt.
  status.TotalPhys = MeminfoField(text, "\nMemTotal:");
  if (status.TotalPhys == 0) status.TotalPhys = MeminfoField(text, "MemTotal:");
  // With the limit equal to the total, total - (limit - available) comes down to the available
  // memory.
  status.CommitLimit = status.TotalPhys;
  status.AvailCommit = MeminfoField(text, "\nMemAvailable:");
  return status;
}

void SetMemoryStatusQuery(TMemoryStatusQuery query) { gMemoryStatusQuery.store(query); }

// With 16 GiB in total and 2 GiB available, total and limit are cut to 4,294,967,295, committed is
// 2,147,483,647 and free 2,147,483,648; a divisor of 4 gives 536,870,912. If all figures are zero,
// the result is the lower bound of 20,000,000.
std::int64_t InMemoryLimit(std::int32_t divisor, const TMemoryStatus& status) {
  constexpr std::uint64_t kFigureCap = 0xFFFFFFFFu;  // the status counts at most 4 GB
  constexpr std::uint64_t kLowest = 20'000'000;
  constexpr std::uint64_t kHighest = std::numeric_limits<std::int32_t>::max();
  std::uint64_t total = std::min(status.TotalPhys, kFigureCap);
  std::uint64_t limit = std::min(status.CommitLimit, kFigureCap);
  std::uint64_t avail = std::min(status.AvailCommit, kFigureCap);
  // The figures are unsigned, so both subtractions are guarded; a negative difference would wrap
  // to a huge amount.
  std::uint64_t committed = limit > avail ? limit - avail : 0;
  std::uint64_t free = total > committed ? total - committed : 0;
  // The divisor is raised to 1 before the cast, which rules out division by zero and a negative
  // value turning into a huge one.
  std::uint64_t result = free / static_cast<std::uint64_t>(std::max<std::int32_t>(divisor, 1));
  return static_cast<std::int64_t>(std::clamp(result, kLowest, kHighest));
}

std::int64_t InMemoryLimit(std::int32_t divisor) {
  // Loaded once, so that a reset to nullptr by another thread cannot fall between the test and the
  // call.
  TMemoryStatusQuery query = gMemoryStatusQuery.load();
  return InMemoryLimit(divisor, query != nullptr ? query() : QuerySystemMemoryStatus());
}

}  // namespace scandroft
