// Bracket matching with a scheme's bracket pairs: where the partner may lie
// depends on the pair's mode and the colour runs around the bracket.
#include <algorithm>
#include <array>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"

namespace scandroft {

namespace {

// Half-open text range [Start, Stop); a Start of -1 means nothing was found.
struct TRange {
  std::int64_t Start = -1, Stop = -1;
};

// Searches for one bracket pair. Covering finds the bracket at the caret, then Forward goes from
// an opening bracket to its partner, or Backward from a closing one. The pair's Mode picks the
// stretch of text or the colour runs that may hold the partner.
class TBracketSearch {
 public:
  TBracketSearch(const TCSCSParser& parser, TVXEditorData& text, const TSyntaxData& runs,
                 const TCSCSBracket& pair)
      : P(parser), D(text), S(runs), B(pair) {}

  // [start, stop) of an occurrence of `what` that covers position; Start -1
  // when none.
  TRange Covering(const WideString& what, std::int64_t position) {
    const auto n = static_cast<std::int32_t>(what.size());
    TVXDataCursor from(position), to(position);
    D.LocateCursor(from);
    D.LocateCursor(to);
    // The window holds just the places where the text could cover the position: for two characters
    // at position 10 it runs from 9 to 12. A hit that starts after the position or ends at or
    // before it is refused.
    D.Retreat(from, n - 1);
    D.Advance(to, n);
    TVXDataCursor c = from;
    const std::int64_t found = D.FindText(what, c, to.Position);
    if (found < 0 || found > position || c.Position <= position) return {};
    return {found, c.Position};
  }

  TRange Forward(const TRange& open) {
    switch (B.Mode) {
      case 0: return Search(open.Stop, D.Size, true, nullptr);
      // Mode 1 keeps the partner inside the run that holds the bracket's last character.
      case 1: return Search(open.Stop, RunEnd(RunOf(open.Stop - 1)), true, nullptr);
      case 2: {
        const int run = RunOf(open.Stop - 1);
        // Mode 2 treats the whole run as the bracketed text: the opening must start it and the
        // closing must end it.
        if (RunStart(run) != open.Start) return {};
        return EndingAt(B.Close, RunEnd(run));
      }
      case 3: {
        // Mode 3 searches only runs of the bracket's own colour and passes over the others.
        const std::int32_t style = S.GetRun(RunOf(open.Stop - 1)).Style;
        return Segments(open.Stop, true, [&](std::int32_t s) { return s == style; });
      }
      case 4: {
        const int block = OpeningBlock(open.Stop - 1);
        int run = RunOf(open.Stop - 1) + 1;
        while (run < S.Count() && InBlock(block, run)) ++run;
        // Mode 4 stops at the first following run outside the block, or at the end of the text.
        return Search(open.Stop, run < S.Count() ? RunStart(run) : D.Size, true, nullptr);
      }
      case 5: {
        const int block = OpeningBlock(open.Stop - 1);
        int run = RunOf(open.Start);
        // Mode 5 takes the opening only at the very start of a block: it must begin its run, and
        // the run before must not belong to the block. The closing must then end exactly where the
        // block does.
        if (RunStart(run) != open.Start || (run > 0 && InBlock(block, run - 1))) return {};
        ++run;
        while (run < S.Count() && InBlock(block, run)) ++run;
        return EndingAt(B.Close, run < S.Count() ? RunStart(run) : D.Size);
      }
      case 6: {
        const int block = OpeningBlock(open.Stop - 1);
        // Mode 6 works like mode 3, but accepts every colour the block holds.
        return Segments(open.Stop, true, [&](std::int32_t s) { return InBlockIndex(block, s); });
      }
      default: return {};
    }
  }

  TRange Backward(const TRange& close) {
    switch (B.Mode) {
      case 0: return Search(close.Start, 0, false, nullptr);
      case 1: return Search(close.Start, RunStart(RunOf(close.Start)), false, nullptr);
      case 2: {
        const int run = RunOf(close.Start);
        if (RunEnd(run) != close.Stop) return {};
        return StartingAt(B.Open, RunStart(run));
      }
      case 3: {
        const std::int32_t style = S.GetRun(RunOf(close.Start)).Style;
        return Segments(close.Start, false, [&](std::int32_t s) { return s == style; });
      }
      case 4: {
        const int block = ClosingBlock(close.Start);
        int run = RunOf(close.Start);
        while (run > 0 && InBlock(block, run)) --run;
        // The limit is the start of the first run outside the block, since the opening text may
        // lie there, coloured by the syntax around it.
        return Search(close.Start, RunStart(run), false, nullptr);
      }
      case 5: {
        const int block = ClosingBlock(close.Start);
        const int after = RunOf(close.Stop);
        // At the end of the text no run follows, so these checks apply only before it.
        if (close.Stop < D.Size && (RunStart(after) != close.Stop || InBlock(block, after)))
          return {};
        int run = RunOf(close.Start);
        while (run >= 0 && InBlock(block, run)) --run;
        if (run < 0) return {};
        const TRange at = StartingAt(B.Open, RunStart(run));
        // The opening may stand at the start of the run before the block or, failing that, at its
        // end.
        return at.Start >= 0 ? at : EndingAt(B.Open, RunEnd(run));
      }
      case 6: {
        const int block = ClosingBlock(close.Start);
        return Segments(close.Start, false, [&](std::int32_t s) { return InBlockIndex(block, s); });
      }
      default: return {};
    }
  }

 private:
  int RunOf(std::int64_t position) const { return S.FindRunShifted(position); }
  std::int64_t RunStart(int run) const { return S.GetRun(run).Position; }
  // Runs store only their start, so a run ends where the next begins, and the last one at the end
  // of the text.
  std::int64_t RunEnd(int run) const { return run + 1 < S.Count() ? RunStart(run + 1) : D.Size; }

  const TCSCSSubSyntax& Sub(int index) const {
    return *P.SubSyntaxes[static_cast<std::size_t>(index)];
  }
  bool InBlockIndex(int block, std::int32_t style) const { return Sub(block).Holds(style); }
  bool InBlock(int block, int run) const { return InBlockIndex(block, S.GetRun(run).Style); }
  // The sub-syntax of an opening text: its item's own, or the toggle the
  // item switches into.
  int OpeningBlock(std::int64_t last) const {
    int sub = 0;
    const TCSCSColor* item = P.GetCSCS(S.GetRun(RunOf(last)).Style, sub);
    // A Target above 2 names sub-syntax Target - 2, so 5 means index 3; the bound is checked
    // before Sub indexes with it.
    if (item && item->Target > 2 && item->Target - 2 < static_cast<int>(P.SubSyntaxes.size()) &&
        Sub(item->Target - 2).Kind == kCSCSToggle)
      return item->Target - 2;
    return sub;
  }
  int ClosingBlock(std::int64_t first) const {
    int sub = 0;
    P.GetCSCS(S.GetRun(RunOf(first)).Style, sub);
    return sub;
  }

  // The text at exactly [at, at + its length).
  TRange StartingAt(const WideString& what, std::int64_t at) {
    TVXDataCursor c(at);
    D.LocateCursor(c);
    if (!D.MatchTextAt(what, c, D.Size)) return {};
    return {at, c.Position};
  }
  TRange EndingAt(const WideString& what, std::int64_t end) {
    TVXDataCursor c(end);
    D.LocateCursor(c);
    // A limit of 0 makes the match run backwards from end, leaving the cursor at the text's start.
    if (!D.MatchTextAt(what, c, 0)) return {};
    return {c.Position, end};
  }

  // The partner between from and limit (either direction); depth carries
  // nesting over several calls.
  TRange Search(std::int64_t from, std::int64_t limit, bool forward, int* depth) {
    // Level 1 stands for the bracket already found; the partner is the one that brings it to 0.
    int own = 1;
    int& level = depth ? *depth : own;
    TVXDataCursor c(from);
    D.LocateCursor(c);
    const WideString& partner = forward ? B.Close : B.Open;
    while (forward ? c.Position < limit : c.Position > limit) {
      std::int64_t other;
      bool isPartner = true;
      if (B.Nestable) {
        // The partner comes first in the array, so index 0 closes a level and index 1 opens one.
        const std::array<WideString, 2> texts{partner, forward ? B.Open : B.Close};
        const std::int32_t which = D.FindAnyText(texts, c, limit, other);
        if (which < 0) return {};
        isPartner = which == 0;
      } else {
        other = D.FindText(partner, c, limit);
        if (other < 0) return {};
      }
      if (!isPartner) {
        // In "(a(b)c)", searching from 1, the bracket at 2 raises the level to 2, the one at 4
        // lowers it to 1, and the one at 6 ends the search with [6, 7).
        ++level;
        continue;
      }
      // Going backwards the cursor ends at the match's start and other is its end, so the two swap
      // places.
      if (--level == 0) return forward ? TRange{other, c.Position} : TRange{c.Position, other};
    }
    return {};
  }

  // Search over the runs whose colour `keep` accepts, skipping the others.
  template <class TKeep>
  TRange Segments(std::int64_t from, bool forward, TKeep keep) {
    int depth = 1;
    // Going backwards, from is the exclusive end, so the search begins in the run of the character
    // before it.
    int run = RunOf(forward ? from : from - 1);
    for (; run >= 0 && run < S.Count(); run += forward ? 1 : -1) {
      if (!keep(S.GetRun(run).Style)) continue;
      // The first run is cut at from: for a run 10 to 20 and from 14, forward searches 14 to 20
      // and backward 14 to 10.
      const std::int64_t a = forward ? std::max(RunStart(run), from) : std::min(RunEnd(run), from);
      const std::int64_t b = forward ? RunEnd(run) : RunStart(run);
      if (forward ? a >= b : a <= b) continue;
      // Sharing depth lets a nested bracket opened in one run be closed in a later one.
      const TRange found = Search(a, b, forward, &depth);
      if (found.Start >= 0) return found;
    }
    return {};
  }

  const TCSCSParser& P;
  TVXEditorData& D;
  const TSyntaxData& S;
  const TCSCSBracket& B;
};

}  // namespace

// On entry start is the caret; on success the four values give the bracket and its partner.
// Without a match start and matchStart are -1, while stop and matchStop keep their old values.
void TCSCSParser::FindBracketMatch(std::int64_t& start, std::int64_t& stop,
                                   std::int64_t& matchStart, std::int64_t& matchStop) {
  matchStart = -1;
  const std::int64_t caret = start;
  start = -1;
  if (!SyntaxData || !EditorData || caret < 0 || caret >= EditorData->Size) return;
  // The search carries run indexes from step to step, so the lock is held from the first count
  // until the return.
  TSyntaxDataLock lock(*SyntaxData);
  if (SyntaxData->Count() == 0) return;
  // Pairs are tried in the scheme's order, and the first with both ends found wins.
  for (const TCSCSBracket& pair : Brackets) {
    TBracketSearch search(*this, *EditorData, *SyntaxData, pair);
    TRange bracket = search.Covering(pair.Open, caret);
    TRange partner;
    if (bracket.Start >= 0 && bracket.Stop < EditorData->Size) partner = search.Forward(bracket);
    // The text at the caret may also be a closing bracket, as with quotes whose two ends are the
    // same, so a failed forward search is followed by one backwards.
    if (partner.Start < 0) {
      bracket = search.Covering(pair.Close, caret);
      if (bracket.Start > 0) partner = search.Backward(bracket);
    }
    if (partner.Start >= 0) {
      start = bracket.Start;
      stop = bracket.Stop;
      matchStart = partner.Start;
      matchStop = partner.Stop;
      return;
    }
  }
}

}  // namespace scandroft
