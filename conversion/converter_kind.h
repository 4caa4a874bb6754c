// Which documents the converter turns into text, decided by the file
// extension alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scandroft {

enum TConverterKind : std::uint8_t {
  ckNone = 0,         // any other name: read as it is
  ckPdf = 1,          // .pdf
  ckWord = 2,         // .doc .dot
  ckWordPerfect = 3,  // .wp .wp4 .wp5 .wp6
  ckWrite = 4,        // .wri
  ckExcel = 5,        // .xls
  ckQuattroPro = 6,   // .wq1 .wq2 .wb1 .wb2 .wb3 .qpw .wkq
  ckLotus = 7,        // .wks .wk1 .wk3 .wk4
};

inline constexpr int kConverterKindCount = 8;

// The kind of a file name or path by its lower-cased extension. A name
// without a dot, or a dot-file such as ".pdf", has no extension: ckNone.
TConverterKind ConverterKindOf(const std::string& fileName);

// "PDF", "Word", ..., "Lotus 1-2-3"; "none" for ckNone.
std::string_view ConverterKindName(TConverterKind kind);

}  // namespace scandroft
