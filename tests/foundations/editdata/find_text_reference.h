// A differential test of the literal searches, reusable for every variant of
// editor data: random data in a format, built by a factory from bytes, is
// searched with FindText / FindTextIgnoreCase / FindTextFrom in both
// directions, at random positions and at the ends, and every result and
// final cursor is compared with a naive search over the characters that
// ReadNext / ReadPrevious deliver from the same start.
//
//   CheckFindTextAgainstNaive(
//       [](const AnsiString& bytes, TVXDataFormat f) { return MyVariant(bytes, f); },
//       dfUTF8, PiecesFor(dfUTF8), /*seed*/ 7, /*rounds*/ 300);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundations/editdata/editor_data.h"

namespace scandroft::testing {

using TDataFactory =
    std::function<std::unique_ptr<TVXEditorData>(const AnsiString& bytes, TVXDataFormat format)>;

struct TNaiveResult {
  std::int64_t Found = -1;   // as FindText's result
  std::int64_t Cursor = -1;  // where FindText leaves the cursor
};

// The naive search: decode every character from start towards limit, then
// look for the first place where the text stands.
TNaiveResult NaiveFind(TVXEditorData& d, WideStringView text, std::int64_t start,
                       std::int64_t limit, bool ignoreCase);

// Byte strings that, joined at random, make data that exercises a format:
// ASCII letters in both cases, characters whose case mapping leaves ASCII,
// multi-byte and malformed sequences.
std::vector<AnsiString> PiecesFor(TVXDataFormat format);

// Runs `rounds` random searches; failures are reported through GoogleTest
// with the seed, data and arguments needed to repeat them.
void CheckFindTextAgainstNaive(const TDataFactory& make, TVXDataFormat format,
                               const std::vector<AnsiString>& pieces, std::uint32_t seed,
                               int rounds);

}  // namespace scandroft::testing
