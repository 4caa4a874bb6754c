// Whether data read as UTF-8 is 8-bit text: what is written into it must
// take the form its bytes were read in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

// True when the bytes of Data, read as UTF-8, hold at least one byte that is
// not UTF-8 and no character of several bytes: the high bytes were read as
// themselves (detect_format.cpp).
bool ReadsAsEightBitText(TVXEditorData& data);
// The same over Size bytes that Read puts into Bytes, From to To.
using TByteRangeReader =
    std::function<void(std::vector<std::uint8_t>& bytes, std::int64_t from, std::int64_t to)>;
bool ReadsAsEightBitText(std::int64_t size, const TByteRangeReader& read);
// The bytes of Data, read as UTF-8, hold a character of several bytes.
bool HoldsUtf8Characters(TVXEditorData& data);

// The 8-bit format such text is written in: the locale's, or ISO-8859-1
// (whose bytes are the characters they were read as) under UTF-8.
TVXDataFormat EightBitTextFormat();

// A character of several bytes rewritten, in the bytes' offsets.
struct TEightBitRewrite {
  std::int64_t Position;   // in the UTF-8 bytes
  std::int64_t OldLength;  // its UTF-8 bytes
  std::int64_t NewLength;  // its bytes in the 8-bit format
};

// UTF-8 bytes of 8-bit text, after edits wrote characters into it as
// UTF-8, with each such character of several bytes in Format; every other
// byte as it stands (the file's own bytes). False, with Lost the first
// character Format cannot hold, when there is one; Out is then undefined.
bool RewriteAsEightBitText(const AnsiString& bytes, TVXDataFormat format, AnsiString& out,
                           std::vector<TEightBitRewrite>& rewrites, char32_t& lost);

}  // namespace scandroft
