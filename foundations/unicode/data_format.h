// The data formats: the encodings in which editor data keeps its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace scandroft {

// Values are stored in files, settings and clipboard blocks and never change.
// 2, 3, 54 and 56..99 are not defined.
enum TVXDataFormat : std::uint8_t {
  dfBytes = 0,
  dfUTF8 = 1,
  dfUTF32LE = 4,
  dfUTF32BE = 5,
  dfUTF16LE = 6,
  dfUTF16BE = 7,
  dfWin1250 = 8,
  dfWin1251 = 9,
  dfWin1252 = 10,
  dfWin1253 = 11,
  dfWin1254 = 12,
  dfWin1255 = 13,
  dfWin1256 = 14,
  dfWin1257 = 15,
  dfWin1258 = 16,
  dfWin874 = 17,
  dfISO8859_1 = 18,
  dfISO8859_2 = 19,
  dfISO8859_3 = 20,
  dfISO8859_4 = 21,
  dfISO8859_5 = 22,
  dfISO8859_6 = 23,
  dfISO8859_7 = 24,
  dfISO8859_8 = 25,
  dfISO8859_9 = 26,
  dfISO8859_10 = 27,
  dfISO8859_11 = 28,
  dfISO8859_13 = 29,
  dfISO8859_14 = 30,
  dfISO8859_15 = 31,
  dfISO8859_16 = 32,
  dfDOS437 = 33,
  dfDOS737 = 34,
  dfDOS775 = 35,
  dfDOS850 = 36,
  dfDOS852 = 37,
  dfDOS855 = 38,
  dfDOS857 = 39,
  dfDOS860 = 40,
  dfDOS861 = 41,
  dfDOS862 = 42,
  dfDOS863 = 43,
  dfDOS864 = 44,
  dfDOS865 = 45,
  dfDOS866 = 46,
  dfDOS869 = 47,
  dfKOI8R = 48,
  dfKOI8U = 49,
  dfEBCDIC037 = 50,
  dfEBCDIC424 = 51,
  dfEBCDIC500 = 52,
  dfEBCDIC875 = 53,
  dfEBCDIC1026 = 55,
  dfWin932 = 100,
  dfWin949 = 101,
  dfWin936 = 102,
  dfWin950 = 103,
};

constexpr int kDataFormatCount = 104;  // table size: values 0..103

// True for the 57 defined values. Every way in from outside (clipboard
// blocks, settings, stored files) checks a format byte with this first: the
// tables and decoders only know the defined values.
constexpr bool IsDefinedFormat(int value) {
  return (value >= dfBytes && value <= dfUTF8) || (value >= dfUTF32LE && value <= 53) ||
         value == dfEBCDIC1026 || (value >= dfWin932 && value <= dfWin950);
}

// Short names ("utf8", "win1252", "8859-1" ..) as used in stored files,
// settings and on the command line; empty for undefined values.
extern const std::array<std::string_view, kDataFormatCount> DataFormatNames;
// Names for the user ("UTF-8", "Windows 1252" ..); empty for undefined values.
extern const std::array<std::string_view, kDataFormatCount> DataFormatDisplayNames;

// The order in which lists shown to the user offer the formats: every
// defined format except dfBytes.
extern const std::array<TVXDataFormat, 56> DataFormatListOrder;

// The value whose short name equals name exactly (case-sensitive). Any other
// name, the empty one included, raises Exception with the message
// "<name> is not a valid data format".
TVXDataFormat DataFormatFromName(std::string_view name);

// The description ("Windows 1252: Western European" ..); "Unknown encoding"
// for dfBytes and for any value that is not defined.
std::string DataFormatDescription(int format);

// The formats that carry a byte order mark: the set {1 .. 7}.
constexpr bool IsBOMFormat(int format) { return format >= dfUTF8 && format <= dfUTF16BE; }

// The byte order mark of a format, empty for a format without one.
std::string_view BOMBytes(int format);
inline int BOMLength(int format) { return static_cast<int>(BOMBytes(format).size()); }

// The three content defaults, set once at start-up (InitDataFormats) before
// any data object exists, and only read afterwards.
// SystemDataFormat: the 8-bit content format of the system: UTF-8 under a
// UTF-8 locale, else the code page of the locale's language.
// DefaultDataFormat: the same; the format of plain 8-bit
// text on the clipboard. Default8BitDataFormat: SystemDataFormat when that is
// a single-byte format, else dfWin1252; used wherever single bytes are shown
// as characters.
extern TVXDataFormat SystemDataFormat;
extern TVXDataFormat DefaultDataFormat;
extern TVXDataFormat Default8BitDataFormat;

// The Windows ANSI code page of a locale name such as "ja_JP.UTF-8", decided
// by its language (and for Chinese its region); 1252 for any other language
// (and for "C"/"POSIX"), 0 for an empty name.
int LocaleAnsiCodePage(std::string_view locale);

// The locale that decides the content code page: the first non-empty one of
// LC_ALL, LC_CTYPE and LANG; empty when none is set.
std::string ThreadLocaleName();

// The data format of an ANSI code page; dfWin1252 for any code page without
// its own format (0 included).
TVXDataFormat DataFormatFromCodePage(int codePage);

// The character set of a locale name ("UTF-8", "ISO-8859-1",
// "ANSI_X3.4-1968"): the installed locale's, else the part of the name after
// its dot; empty when neither says.
std::string LocaleCharacterSet(std::string_view locale);
// "UTF-8", "utf8", "UTF_8" in any case.
bool IsUtf8CharacterSet(std::string_view codeset);

// Sets the three defaults from a locale name (InitFoundations passes
// ThreadLocaleName()): a UTF-8 character set makes SystemDataFormat and
// DefaultDataFormat dfUTF8; any other takes the language's code page.
// Default8BitDataFormat is always the language's single-byte code page.
void InitDataFormats(std::string_view locale);

// The memory figures InMemoryLimit works from, in bytes: total physical
// memory, the commit limit and the commit still available. On Linux they are
// MemTotal, MemTotal and MemAvailable of /proc/meminfo, so the free memory
// they describe is MemAvailable.
struct TMemoryStatus {
  std::uint64_t TotalPhys = 0;
  std::uint64_t CommitLimit = 0;
  std::uint64_t AvailCommit = 0;
};
using TMemoryStatusQuery = TMemoryStatus (*)();

// Reads /proc/meminfo; all zero when it cannot be read.
TMemoryStatus QuerySystemMemoryStatus();
// Replaces the query (tests); nullptr restores QuerySystemMemoryStatus.
void SetMemoryStatusQuery(TMemoryStatusQuery query);

// The largest file size that is read completely into memory; larger files
// are read through a stream window. Each figure counts at most 4 GB; free is
// TotalPhys - (CommitLimit - AvailCommit), 0 when negative; the result is
// the larger of 20,000,000 and free / divisor, and never above 2^31 - 1, as
// in-memory data is indexed with 32-bit positions. A divisor below 1
// counts as 1.
std::int64_t InMemoryLimit(std::int32_t divisor);
std::int64_t InMemoryLimit(std::int32_t divisor, const TMemoryStatus& status);

}  // namespace scandroft
