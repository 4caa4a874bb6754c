// A whole attempt over stored bytes for patterns that are a plain chain:
// word-boundary tests, one-character tokens repeated greedily and texts
// (a text in either case mode), with no group, alternative, capture or
// event.
// Where every byte it reads stands for one whole character (ASCII in UTF-8,
// every byte of a one-byte code page), it walks the chain over one span of
// the data and returns what the attempt would: a match with its end, or no
// match. Anything it cannot decide the same way (a byte that is part of a
// longer character, the span's end, backtracking that could succeed, an
// empty match that must be refused) is Unsure, and the attempt runs as
// usual from the same start: the walk changes nothing in the matcher.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundations/editdata/editor_data.h"

namespace scandroft {

class TPatternToken;

class TByteChain {
 public:
  enum class TResult : std::uint8_t { Matched, Failed, Unsure };

  // Before each search: rebuilt when the pattern or the format changed.
  // False when the chain or the format does not qualify.
  bool Prepare(const TPatternToken* chain, std::uint64_t serial, TVXDataFormat format);

  // The attempt from start: nothing before startLimit or from endLimit on
  // is read. On Matched, end is the match's end.
  TResult Run(TVXEditorData& data, std::int64_t start, std::int64_t startLimit, std::int64_t endLimit,
              bool rejectEmpty, std::int64_t& end) const;

 private:
  enum class TKind : std::uint8_t { Boundary, NotBoundary, Run, Text };
  struct TStep {
    TKind Kind = TKind::Run;
    std::int32_t Min = 1, Max = 1;
    bool Greedy = true;  // a run that keeps choices (not possessive, Max > Min)
    std::array<bool, 256> Accept{};  // Run: whole-character bytes the token takes
    // Text: per character, the whole-character bytes it takes (one byte, or
    // each byte whose character folds to it when the text ignores case).
    std::vector<std::array<bool, 256>> Takes;
  };
  // Offsets into the span: the start limit, the end limit, the span's end.
  struct TBounds {
    std::int64_t Lo, Limit, Have;
  };
  // Whether the step may hold, or begin to match, at offset i of b.
  bool CouldStart(const TStep& s, const std::uint8_t* b, std::int64_t i, const TBounds& x) const;
  // The word-boundary test at offset i; -1: unsure.
  inline int Boundary(const std::uint8_t* b, std::int64_t i, const TBounds& x) const;
  bool Build(const TPatternToken* chain);

  const TPatternToken* FChain = nullptr;
  std::uint64_t FSerial = 0;
  TVXDataFormat FFormat = dfBytes;
  bool FKnown = false;
  bool FUsable = false;
  std::array<std::uint32_t, 256> FChars{};
  std::array<bool, 256> FWhole{};
  std::array<bool, 256> FWord{};
  std::vector<TStep> FSteps;
};

}  // namespace scandroft
