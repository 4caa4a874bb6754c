// The RTF and HTML of a Write document: each paragraph with its character
// runs in their font, size, bold, italic, underline and position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/readers/document_output.h"

namespace scandroft {

// A font of a Write document's font table.
struct TWRIFont {
  std::uint8_t Family = 0;  // 0 any, 1 roman, 2 swiss, 3 modern, 4 script, 5 decorative
  std::string Name;         // Windows-1252
};
using TWRIFontList = std::vector<TWRIFont>;

struct TWriteCharFormat {
  bool Bold = false, Italic = false, Underline = false;
  std::uint8_t Position = 0;     // 0 normal, 1 superscript, 2 subscript
  std::uint16_t HalfPoints = 24;
  std::uint16_t Font = 0;        // index into the font table
};

// A range of the document's text, as offsets into it.
struct TWriteRange {
  std::size_t From = 0, To = 0;
};
struct TWriteRun : TWriteRange {
  TWriteCharFormat Format;
};

// The body of the RTF or HTML kind (without header and footer) of text,
// the document's bytes from its first character: the paragraphs in order,
// each cut into runs. A paragraph's closing CR LF is its end mark.
WideString WriteFormattedText(TTextFormating kind, std::string_view text,
                              const std::vector<TWriteRange>& paragraphs,
                              const std::vector<TWriteRun>& runs, const TWRIFontList& fonts);

}  // namespace scandroft
