// Encoding UTF-16 code units into the bytes of a data format.
//
// Characters come as UTF-16 code units. A surrogate pair is one character:
// UTF-8 writes it as one four-byte sequence (never as two three-byte ones),
// the other formats encode each unit by itself. A lone surrogate keeps the
// three-byte form in UTF-8. A character the format cannot hold becomes the
// byte 0x3F and sets ConversionLostCharacters.
#pragma once

#include <cstdint>

#include "foundations/unicode/code_pages.h"
#include "foundations/unicode/data_format.h"
#include "foundations/unicode/dbcs_tables.h"
#include "platform/strings.h"

namespace scandroft {

// The most bytes one call of Encode or EncodePair writes.
constexpr int kMaxEncodedChar = 4;

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True for the formats text can be encoded into: 1, 4 to 53, 55, 100 to 103.
bool IsCharacterFormat(int format);

class TVXCharEncoder {
 public:
  // Raises EConvertError for dfBytes and undefined values.
  explicit TVXCharEncoder(TVXDataFormat format);

  TVXDataFormat Format() const { return FFormat; }
  // A character is encoded only while its block holds fewer bytes than
  // this, so no block exceeds 65,536 bytes.
  std::int32_t FillLimit() const { return FFillLimit; }

  // The bytes of one code unit at Out; returns their number.
  int Encode(char16_t c, std::uint8_t* out) const;
  // The bytes of a surrogate pair (High, Low) at Out: one character in UTF-8
  // and UTF-32, two units elsewhere.
  int EncodePair(char16_t high, char16_t low, std::uint8_t* out) const;

 private:
  TVXDataFormat FFormat;
  std::int32_t FFillLimit;
  TCodePageEncoder FCodePage = nullptr;
  const TUnicodeToDBCS* FDBCS = nullptr;
};

// Text encoded in a format, a surrogate pair as one character where the
// format has a form for it; dfBytes takes the UTF-16 LE units. Raises
// EConvertError (as TVXCharEncoder) for an undefined format, unless the
// text is empty.
AnsiString EncodeText(WideStringView text, TVXDataFormat format);

}  // namespace scandroft
