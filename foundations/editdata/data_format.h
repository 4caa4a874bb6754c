// The data formats: the encodings in which editor data keeps its bytes.
#pragma once

#include <cstdint>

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

}  // namespace scandroft
