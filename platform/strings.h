// Text types of the whole program, and the UTF-8 <-> UTF-16 conversion.
//
// WideString holds UTF-16 text (what the user sees and edits); AnsiString
// holds 8-bit strings: UTF-8 for paths, names, labels and locations, or raw
// bytes in a file's own code page.
#pragma once

#include <string>
#include <string_view>

namespace scandroft {

using WideChar = char16_t;
using WideString = std::u16string;
using WideStringView = std::u16string_view;
using AnsiString = std::string;
using AnsiStringView = std::string_view;

// How Utf8ToWide treats the three-byte encoding of a surrogate (ED A0..BF xx).
enum class Utf8Surrogates {
  // As invalid bytes: every byte string converts back to itself exactly,
  // which is what file names and stored paths need.
  Reversible,
  // A high and a low surrogate written as three bytes each form one
  // character (older files hold that form); a lone one is still invalid.
  AcceptPairs,
};

// Decodes UTF-8. Four-byte sequences become surrogate pairs. A byte b that
// does not start a valid, shortest-form sequence becomes U+DC00+b, so no
// input byte is ever lost: WideToUtf8(Utf8ToWide(s)) == s for every s under
// Utf8Surrogates::Reversible.
WideString Utf8ToWide(AnsiStringView utf8,
                      Utf8Surrogates surrogates = Utf8Surrogates::Reversible);

// Encodes UTF-16 as UTF-8. A surrogate pair becomes one four-byte sequence;
// a lone U+DC80..U+DCFF becomes the single byte it stands for (the reverse
// of Utf8ToWide); any other lone surrogate is written in its three-byte form
// rather than dropped.
AnsiString WideToUtf8(WideStringView utf16);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates).
bool IsValidUtf8(AnsiStringView bytes);

// Length in bytes of the valid UTF-8 sequence starting at bytes[0], or 0 when
// none starts there (also for an empty view). Shortest forms only, no
// encoded surrogates.
std::size_t Utf8SequenceLength(AnsiStringView bytes);

}  // namespace scandroft
