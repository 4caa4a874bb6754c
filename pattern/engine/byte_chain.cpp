#include "pattern/engine/byte_chain.h"

#include <algorithm>

#include "pattern/engine/pattern_graph.h"
#include "pattern/engine/start_scan.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::IsWordCodePoint;
using pattern_detail::LowerOf;

bool TByteChain::Prepare(const TPatternToken* chain, std::uint64_t serial, TVXDataFormat format) {
  if (FKnown && chain == FChain && serial == FSerial && format == FFormat) return FUsable;
  FKnown = true;
  FChain = chain;
  FSerial = serial;
  FFormat = format;
  FSteps.clear();
  FUsable = WholeByteChars(format, FChars, FWhole);
  for (int b = 0; b < 256; ++b) FWord[b] = FWhole[b] && IsWordCodePoint(FChars[b]);
  FUsable = FUsable && Build(chain) && !FSteps.empty();
  return FUsable;
}

bool TByteChain::Build(const TPatternToken* chain) {
  for (const TPatternToken* t = chain; t; t = t->FNext) {
    if (t->FNextIsLink || t->FParent || t->FAlternative || t->FBranchChars || t->FIsCondition || t->FCaptureGroup ||
        t->FOnMatch || t->FOnFail || t->FOnEnter || t->FSubPattern || t->FBackward || t->FPlaceholder ||
        t->FBackrefGroup || t->FConditionGroup || t->FFail || t->FEmpty || t->FCombiningSequence)
      return false;
    TStep s;
    if (t->FZeroWidth || t->FAnchor) {
      if (!t->FWordBoundary || t->FLineStart || t->FLineEnd || t->FTextEndZ || t->FMatchStartAnchor) return false;
      if (t->FMin == 0) continue;  // an optional test always holds
      s.Kind = t->FNotWordBoundary ? TKind::NotBoundary : TKind::Boundary;
    } else if (!t->FText.empty()) {
      if (t->FMin != 1 || t->FMax != 1) return false;
      s.Kind = TKind::Text;
      // A text ignoring case is stored folded; the attempt folds each
      // character it reads the same way.
      const bool fold = t->FCaseInsensitive;
      for (const WideChar c : t->FText) {
        std::array<bool, 256> takes{};
        int count = 0;
        for (int b = 0; b < 256; ++b) {
          if (!FWhole[b]) continue;
          const WideChar x = WideChar(FChars[b]);
          if (FChars[b] > 0xFFFF || (fold ? LowerOf(x) : x) != c) continue;
          takes[b] = true;
          ++count;
        }
        // A character with no byte of its own is left to the attempt.
        if (count == 0) return false;
        s.Takes.push_back(takes);
      }
    } else if (t->FSingleChar) {
      if (t->FLazy && t->FMin != t->FMax) return false;
      s.Kind = TKind::Run;
      s.Min = t->FMin;
      s.Max = t->FMax;
      s.Greedy = !t->FPossessive && t->FMax > t->FMin;
      for (int b = 0; b < 256; ++b) s.Accept[b] = FWhole[b] && CodePointAccepts(*t, FChars[b]);
    } else {
      return false;
    }
    FSteps.push_back(std::move(s));
  }
  return true;
}

// Inlined: it runs twice per match of \b...\b.
[[gnu::always_inline]] inline int TByteChain::Boundary(const std::uint8_t* b, std::int64_t i,
                                                       const TBounds& x) const {
  const bool atStart = i <= x.Lo, atEnd = i >= x.Limit;
  if (atStart && atEnd) return 1;  // an empty text is a boundary
  bool before = false, after = false;
  if (!atStart) {
    if (i < 1 || !FWhole[b[i - 1]]) return -1;
    before = FWord[b[i - 1]];
  }
  if (!atEnd) {
    if (i >= x.Have || !FWhole[b[i]]) return -1;
    after = FWord[b[i]];
  }
  return before != after ? 1 : 0;
}

bool TByteChain::CouldStart(const TStep& s, const std::uint8_t* b, std::int64_t i, const TBounds& x) const {
  switch (s.Kind) {
    case TKind::Boundary: return Boundary(b, i, x) != 0;
    case TKind::NotBoundary: return Boundary(b, i, x) != 1;
    case TKind::Run: return s.Min == 0 || s.Accept[b[i]] || !FWhole[b[i]];
    case TKind::Text: return s.Takes[0][b[i]] || !FWhole[b[i]];
  }
  return true;
}

TByteChain::TResult TByteChain::Run(TVXEditorData& data, std::int64_t start, std::int64_t startLimit,
                                    std::int64_t endLimit, bool rejectEmpty, std::int64_t& end) const {
  if (!FUsable || start < startLimit || start > endLimit) return TResult::Unsure;
  // One span from the character before the start (a boundary looks at it)
  // on to the end limit, as far as the data hands it out.
  const std::int64_t from = start > startLimit ? start - 1 : start;
  const TVXByteSpan span = from < endLimit ? data.GetByteSpan(from, endLimit) : TVXByteSpan{};
  if (from < endLimit && (span.Size <= 0 || !span.Data || span.Position != from)) return TResult::Unsure;
  const std::uint8_t* b = span.Data;
  const std::int64_t limit = endLimit - from;
  const std::int64_t have = std::min(limit, std::max<std::int64_t>(span.Size, 0));
  const TBounds x{startLimit - from, limit, have};
  std::int64_t i = start - from;
  // The one run that may give characters back: its step, floor and end.
  std::size_t choiceStep = 0;
  std::int64_t floor = 0, runEnd = 0;
  int choices = 0;
  for (std::size_t k = 0; k < FSteps.size(); ++k) {
    const TStep& s = FSteps[k];
    bool holds = true;
    switch (s.Kind) {
      case TKind::Boundary:
      case TKind::NotBoundary: {
        const int r = Boundary(b, i, x);
        if (r < 0) return TResult::Unsure;
        holds = (r == 1) == (s.Kind == TKind::Boundary);
        break;
      }
      case TKind::Text:
        for (const std::array<bool, 256>& takes : s.Takes) {
          if (i >= limit) {
            holds = false;
            break;
          }
          if (i >= have || !FWhole[b[i]]) return TResult::Unsure;
          if (!takes[b[i]]) {
            holds = false;
            break;
          }
          ++i;
        }
        break;
      case TKind::Run: {
        const std::int64_t entry = i;
        const std::int64_t stop = std::int64_t(s.Max) >= limit - i ? limit : i + s.Max;
        while (i < stop && i < have && s.Accept[b[i]]) ++i;
        // Stopped short of max and the limit: by a byte that may start a
        // longer character the token takes, or by the span's end.
        if (i < stop && (i >= have || !FWhole[b[i]])) return TResult::Unsure;
        holds = i - entry >= s.Min;
        if (holds && s.Greedy && i - entry > s.Min) {
          ++choices;
          choiceStep = k;
          floor = entry + s.Min;
          runEnd = i;
        }
        break;
      }
    }
    if (holds) continue;
    if (choices == 0) return TResult::Failed;
    // Giving characters back helps only where this step could begin.
    if (choices > 1 || choiceStep + 1 != k) return TResult::Unsure;
    for (std::int64_t p = runEnd - 1; p >= floor; --p)
      if (CouldStart(s, b, p, x)) return TResult::Unsure;
    return TResult::Failed;
  }
  if (rejectEmpty && i + from == start) return TResult::Unsure;
  end = i + from;
  return TResult::Matched;
}

}  // namespace scandroft
