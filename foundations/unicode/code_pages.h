// The 8-bit code pages: data formats 8 to 17, 19 to 53 and 55.
//
// Each has a constant decode table (byte to UTF-16 code unit) and an
// encoder (code unit to byte). A byte that the code page leaves unassigned
// decodes to the code point of its own value. Encoders are the exact
// inverse of the decode table over the assigned bytes, plus a few extras
// (8859-6 U+00A1..U+00A3 and U+00A5..U+00AB, 8859-8 U+00A1, DOS 869
// U+0080..U+0085; KOI8 encodes U+2022 to 0x95); in the ASCII-based code
// pages (8 to 49) U+0000..U+007F always come out as themselves. Anything
// else gives 0x3F and sets ConversionLostCharacters; 0x3F is "?" in the
// ASCII-based code pages and SUB in EBCDIC, whose own "?" is 0x6F.
//
// dfISO8859_1 has neither table nor encoder: its bytes are U+0000..U+00FF.
// The encoders' reverse tables are built by InitFoundations(); afterwards
// everything here is read-only and safe on any thread.
#pragma once

#include <cstdint>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft {

// True for the formats with a decode table and an encoder.
constexpr bool IsCodePageFormat(int format) {
  return format >= dfWin1250 && format <= dfEBCDIC1026 && format != dfISO8859_1 &&
         format != 54;
}

// The 256-entry decode table of a format; nullptr for a format without one
// (dfISO8859_1, the Unicode and double-byte formats, undefined values).
const WideChar* CodePageToUnicode(TVXDataFormat format);

// One code unit to one byte; see above.
using TCodePageEncoder = std::uint8_t (*)(WideChar c);

// The encoder of a format; nullptr for a format without one.
TCodePageEncoder CodePageEncoder(TVXDataFormat format);

// Like the encoders, but leaves ConversionLostCharacters alone: false when
// the format has no byte for c (or no encoder at all).
bool TryEncodeCodePage(TVXDataFormat format, WideChar c, std::uint8_t& byte);

std::uint8_t EncodeWin1250(WideChar c);
std::uint8_t EncodeWin1251(WideChar c);
std::uint8_t EncodeWin1252(WideChar c);
std::uint8_t EncodeWin1253(WideChar c);
std::uint8_t EncodeWin1254(WideChar c);
std::uint8_t EncodeWin1255(WideChar c);
std::uint8_t EncodeWin1256(WideChar c);
std::uint8_t EncodeWin1257(WideChar c);
std::uint8_t EncodeWin1258(WideChar c);
std::uint8_t EncodeWin874(WideChar c);
std::uint8_t EncodeISO8859_2(WideChar c);
std::uint8_t EncodeISO8859_3(WideChar c);
std::uint8_t EncodeISO8859_4(WideChar c);
std::uint8_t EncodeISO8859_5(WideChar c);
std::uint8_t EncodeISO8859_6(WideChar c);
std::uint8_t EncodeISO8859_7(WideChar c);
std::uint8_t EncodeISO8859_8(WideChar c);
std::uint8_t EncodeISO8859_9(WideChar c);
std::uint8_t EncodeISO8859_10(WideChar c);
std::uint8_t EncodeISO8859_11(WideChar c);
std::uint8_t EncodeISO8859_13(WideChar c);
std::uint8_t EncodeISO8859_14(WideChar c);
std::uint8_t EncodeISO8859_15(WideChar c);
std::uint8_t EncodeISO8859_16(WideChar c);
std::uint8_t EncodeDOS437(WideChar c);
std::uint8_t EncodeDOS737(WideChar c);
std::uint8_t EncodeDOS775(WideChar c);
std::uint8_t EncodeDOS850(WideChar c);
std::uint8_t EncodeDOS852(WideChar c);
std::uint8_t EncodeDOS855(WideChar c);
std::uint8_t EncodeDOS857(WideChar c);
std::uint8_t EncodeDOS860(WideChar c);
std::uint8_t EncodeDOS861(WideChar c);
std::uint8_t EncodeDOS862(WideChar c);
std::uint8_t EncodeDOS863(WideChar c);
std::uint8_t EncodeDOS864(WideChar c);
std::uint8_t EncodeDOS865(WideChar c);
std::uint8_t EncodeDOS866(WideChar c);
std::uint8_t EncodeDOS869(WideChar c);
std::uint8_t EncodeKOI8R(WideChar c);
std::uint8_t EncodeKOI8U(WideChar c);
std::uint8_t EncodeEBCDIC037(WideChar c);
std::uint8_t EncodeEBCDIC424(WideChar c);
std::uint8_t EncodeEBCDIC500(WideChar c);
std::uint8_t EncodeEBCDIC875(WideChar c);
std::uint8_t EncodeEBCDIC1026(WideChar c);

// The character of byte b in Default8BitDataFormat, read at every call: its
// decode table entry, b itself for dfISO8859_1, and the Windows-1252 entry
// when that format is not a single-byte one.
WideChar Default8BitToWideChar(std::uint8_t b);

// Builds the encoders' reverse tables (InitFoundations()).
void BuildCodePageEncoders();

}  // namespace scandroft
