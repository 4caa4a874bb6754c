// The search loop and the attempt driver of the backtracking matcher.
//
// An attempt walks the token graph with three explicit lists:
//   - choice points (TChoice): where to resume when something fails;
//   - group frames (TFrame): the repetition state of every group being
//     matched, copied on write so that a choice point restores the frames it
//     saw by cutting the list back;
//   - the capture trail: every capture pushed onto a group, popped again when
//     backtracking passes it.
// Nothing recurses, so neither deep patterns nor long texts can overflow the
// stack; the three lists together are bounded by MaxBackTrackRecords.
#include "pattern/engine/matcher.h"

#include <algorithm>

#include "foundations/unicode/char_decoding.h"
#include "platform/exceptions.h"

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {


struct TPatternMatcher::TFrame {
  TPatternToken* G = nullptr;
  std::int32_t Parent = -1;
  std::int32_t Count = 0;
  TVXDataCursor EntryPos;
  TVXDataCursor IterStart;
  TVXDataCursor LastIterStart;
  std::size_t EntryCut = 0;      // choice list size when the group was entered
  std::size_t IterCut = 0;       // ... when the current iteration began
  std::size_t TrailAtEntry = 0;  // capture trail size when the group was entered
};

enum class TPatternMatcher::TKind : std::uint8_t {
  Alternative,  // enter T (the next branch) at Pos
  CondElse,     // else-branch of a condition: dropped when the condition holds
  GiveBack,     // greedy single-character run: give back one character
  ResumeAfter,  // greedy run of longer tokens: stop after Count repetitions
  LazyToken,    // lazy token: try one more repetition
  GroupStop,    // greedy group: stop iterating and leave the group
  GroupMore,    // lazy group: one more iteration
  NegLook,      // negative lookaround: its body found no match, so it holds
};

struct TPatternMatcher::TChoice {
  TKind K = TKind::Alternative;
  TPatternToken* T = nullptr;
  TVXDataCursor Pos;
  TVXDataCursor Entry;
  TVXDataCursor Aux;  // GiveBack: floor; others: start of the last repetition
  std::int32_t Count = 0;
  std::int32_t Frame = -1;
  std::size_t FrameSize = 0;
  std::size_t TrailSize = 0;
};

enum class TPatternMatcher::TStep : std::uint8_t {
  Enter, Matched, After, Fail, FailToken, GroupIterate, EnterBody, GroupReturn, LookDone, GroupExit,
  Done,     // the attempt matched
  Abandon,  // the attempt failed for good
};

TPatternMatcher::TPatternMatcher() : TPatternMatcher(nullptr) {}

TPatternMatcher::TPatternMatcher(TPattern* pattern) : FPattern(pattern) {
  FRequired.WatchStops(&FStops);
  FRunTextScan.WatchStops(&FStops);
  FDfa.WatchStops(&FStops);
}

TPatternMatcher::~TPatternMatcher() { delete FPattern; }

// ------------------------------------------------------------ find calls

bool TPatternMatcher::FindFirst(TVXEditorData* data) {
  FData = data;
  FStartLimit = 0;
  FRangeStart = TVXDataCursor(0);
  data->LocateCursor(FRangeStart);
  FEndLimit = data->Size;
  FRangeEnd = TVXDataCursor(data->Size);
  data->LocateCursor(FRangeEnd);
  FMatchStart = FRangeStart;
  FContinue = false;
  KeepOrForget();
  return Search();
}

bool TPatternMatcher::FindInRange(const TVXDataCursor& rangeStart, const TVXDataCursor& rangeEnd,
                                  std::int64_t startLimit, std::int64_t endLimit, TVXEditorData* data,
                                  bool continueSearch) {
  SetRange(rangeStart, rangeEnd, startLimit, endLimit, data, continueSearch);
  return Search();
}

void TPatternMatcher::SetRange(const TVXDataCursor& rangeStart, const TVXDataCursor& rangeEnd,
                               std::int64_t startLimit, std::int64_t endLimit, TVXEditorData* data,
                               bool continueSearch) {
  FData = data;
  FRangeStart = rangeStart;
  FRangeEnd = rangeEnd;
  data->LocateCursor(FRangeStart);
  data->LocateCursor(FRangeEnd);
  FStartLimit = startLimit;
  FEndLimit = endLimit;
  FMatchStart = FRangeStart;
  FContinue = continueSearch;
  KeepOrForget();
}

void TPatternMatcher::KeepOrForget() {
  // What the searches ahead found stays true while the pattern, the bytes
  // and the end limit stay (a place found nowhere means nowhere before the
  // limit): a caller that searches on from each match, such as the
  // colouring, then never scans the same bytes twice. Each keeps where it
  // searched from, so a search that starts further back is not misled.
  const std::uint64_t serial = FPattern ? FPattern->FSerial : 0;
  if (serial != FKept.Serial) {
    FRequired.Forget();
    FStartTexts.Forget();
    FDfa.Forget();
    // The skip tables are keyed on a token of the pattern, which a new
    // pattern may place at the same address; the format is in the key. Kept
    // otherwise: a caller that searches on from every match, as the engine
    // does, would rebuild them per match.
    FStartSkip.Reset();
    FRunSkip.Reset();
    FRunTextsKnown = false;
    FLoneRunTo = -1;
  }
  if (FData->Identity() != FKept.Data || FData->EditCount() != FKept.Edits || FData->Size != FKept.Size ||
      FData->Format != FKept.Format || FEndLimit != FKept.EndLimit) {
    // Their tables stay: only the places found go.
    FRequired.ForgetPlaces();
    FStartTexts.ForgetPlaces();
    FRunTextScan.Forget();
    FRunTextFrom = INT64_MAX;
    FLoneRunTo = -1;
  }
  FKept = {serial, FData->Identity(), FData->EditCount(), FData->Size, FData->Format, FEndLimit};
  // Here rather than in Search, which runs again for every FindNext.
  const TVXDecodeKind kind = CharDecoderOf(FData->Format).Kind;
  FAsciiBytes = FByteScan && (kind == TVXDecodeKind::UTF8 || kind == TVXDecodeKind::Latin1);
}

bool TPatternMatcher::FindNext() {
  if (!FData) return false;
  // Whether the last match was empty is decided when it was found: after
  // DeleteMatch (or a replacement by nothing) the positions coincide although
  // text was matched, and the next search must not skip a character.
  if (!FLastMatchEmpty) {
    FMatchStart = FMatchEnd;
    FContinue = true;
  } else {
    if (FMatchEnd.Position >= FEndLimit) {
      ClearGroups();
      EndSearch(false);
      return false;
    }
    FMatchStart = FMatchEnd;
    NextChar(FMatchStart);
    FContinue = false;
  }
  if (FMatchStart.Position > FRangeEnd.Position) {
    ClearGroups();
    EndSearch(false);
    return false;
  }
  FRangeStart = FMatchStart;
  return Search();
}

TPatternMatcher::TCounted TPatternMatcher::CountInRange(const TVXDataCursor& rangeStart,
                                                        const TVXDataCursor& rangeEnd, std::int64_t startLimit,
                                                        std::int64_t endLimit, TVXEditorData* data,
                                                        bool continueSearch, std::int64_t most, bool countEmpty) {
  TCounted c;
  SetRange(rangeStart, rangeEnd, startLimit, endLimit, data, continueSearch);
  if (!PrepareSearch()) {
    EndSearch(false);
    return c;
  }
  while (c.Found < most) {
    if (CountLoneBytes(most, c)) {
      if (Aborted()) return c;
      if (c.Found >= most) break;
      if (FMatchStart.Position >= StartBound()) return c;
    }
    if (CountChainBytes(most, c)) {
      if (Aborted()) return c;
      if (c.Found >= most) break;
      if (FMatchStart.Position >= StartBound()) return c;
    }
    if (!SearchOn()) return c;
    ++c.Found;
    if (countEmpty || !FLastMatchEmpty) ++c.Counted;
    const std::int64_t run = TakeLoneRun(most - c.Found);
    c.Found += run;
    c.Counted += run;
    c.LastStart = FMatchStart;
    c.LastEnd = FMatchEnd;
    if (FMatchEnd.Position >= FEndLimit) return c;
    if (c.Found >= most) break;
    // On as a caller that searches again from the match's end moves.
    FMatchStart = FMatchEnd;
    FData->LocateCursor(FMatchStart);
    if (FLastMatchEmpty) FData->ReadNext(FMatchStart);
    FContinue = !FLastMatchEmpty;
    FRangeStart = FMatchStart;
    ClearGroups();
  }
  c.More = true;
  return c;
}

bool TPatternMatcher::CountLoneBytes(std::int64_t most, TCounted& c) {
  // The table is the one ScanToken prepared for the lone token: only then
  // does a byte it takes stand for a match and one it skips for none.
  if (!FLoneToken || !FByteScan || FRequiredOn || FStartTextsOn || FPattern->FAnchored ||
      !FStartSkip.PreparedFor(FLoneToken, FData->Format))
    return false;
  TVXDataCursor pos = FMatchStart;
  const std::int64_t bound = StartBound();
  std::int64_t last = -1;
  const std::int64_t n = pos.Position < bound ? FStartSkip.CountTaken(*FData, pos, bound, most - c.Found, last) : 0;
  if (n > 0) {
    c.Found += n;
    c.Counted += n;
    c.LastStart = TVXDataCursor(last);
    c.LastEnd = TVXDataCursor(last + 1);
    FData->LocateCursor(c.LastStart);
    FData->LocateCursor(c.LastEnd);
    FLastMatchEmpty = false;
    FContinue = true;
  }
  FMatchStart = pos;
  FRangeStart = pos;
  return true;
}

bool TPatternMatcher::CountChainBytes(std::int64_t most, TCounted& c) {
  // Only where the start scan is the lead token's over the table this
  // search prepared: a byte it skips begins no match.
  if (!FByteChainOn || FRequiredOn || FStartTextsOn || FPattern->FAnchored || FPattern->FLookbehindChain ||
      FPattern->FFirstChars || FPattern->FScanLineStarts || !FPattern->FRunText.empty())
    return false;
  const TPatternToken* lead = LeadToken();
  if (!lead || !FStartSkip.PreparedFor(lead, FData->Format)) return false;
  const std::int64_t bound = StartBound();
  std::int64_t p = FMatchStart.Position, last = -1, lastEnd = -1;
  bool rejectEmpty = FContinue;  // at p only
  std::int64_t n = 0;
  const std::int64_t room = most - c.Found;
  while (p < bound && n < room && !Aborted()) {
    const TVXByteSpan s = FData->GetByteSpan(p, bound);
    if (s.Size <= 0 || !s.Data || s.Position != p) break;
    const std::uint8_t* b = s.Data;
    const std::int64_t have = std::min(s.Size, bound - p);
    std::int64_t i = FStartSkip.SkipBytes(b, 0, have);
    if (i >= have) {
      p += have;
      rejectEmpty = false;
      continue;
    }
    if (i > 0) rejectEmpty = false;
    // A byte of a longer character: the characters decide.
    if (!FStartSkip.Taken(b[i])) {
      p += i;
      break;
    }
    std::int64_t end = 0;
    const TByteChain::TResult r = FByteChain.Run(*FData, p + i, FStartLimit, FEndLimit, rejectEmpty, end);
    if (r == TByteChain::TResult::Unsure || (r == TByteChain::TResult::Matched && end == p + i)) {
      p += i;
      break;
    }
    if (r == TByteChain::TResult::Failed) {
      p += i + 1;
      rejectEmpty = false;
      continue;
    }
    ++n;
    last = p + i;
    lastEnd = end;
    p = end;
    rejectEmpty = true;
  }
  if (n > 0) {
    c.Found += n;
    c.Counted += n;
    c.LastStart = TVXDataCursor(last);
    c.LastEnd = TVXDataCursor(lastEnd);
    FData->LocateCursor(c.LastStart);
    FData->LocateCursor(c.LastEnd);
    FLastMatchEmpty = false;
  }
  if (p != FMatchStart.Position) {
    FContinue = rejectEmpty;
    FMatchStart = TVXDataCursor(p);
    FData->LocateCursor(FMatchStart);
    FRangeStart = FMatchStart;
  }
  return true;
}

std::int64_t TPatternMatcher::TakeLoneRun(std::int64_t most) {
  const std::int64_t at = FMatchEnd.Position;
  if (at != FMatchStart.Position + 1 || FMatchStart.Position < FLoneRunFrom || at >= FLoneRunTo) return 0;
  const std::int64_t to = std::min({FLoneRunTo, StartBound(), at + most});
  if (to <= at) return 0;
  FMatchStart = TVXDataCursor(to - 1);
  FMatchEnd = TVXDataCursor(to);
  FData->LocateCursor(FMatchStart);
  FData->LocateCursor(FMatchEnd);
  ClearGroups();
  FPattern->FGroups->PushCapture(FMatchStart, FMatchEnd);
  return to - at;
}

void TPatternMatcher::EndSearch(bool found) {
  FFound = found;
  if (!found) FData = nullptr;
}

void TPatternMatcher::ClearGroups() {
  if (!FPattern) return;
  for (TPatternGroup* g = FPattern->FGroups; g; g = g->FNext) g->ClearCaptures();
  for (TPatternGroup* g : FPattern->FGroupNames) g->ClearCaptures();
  FTrail.clear();
}

bool TPatternMatcher::Search() {
  if (!PrepareSearch()) {
    EndSearch(false);
    return false;
  }
  return SearchOn();
}

bool TPatternMatcher::PrepareSearch() {
  ClearGroups();
  FTooComplex = false;
  FAborted.store(false, std::memory_order_relaxed);
  if (!FPattern || !FData) return false;
  FRequiredOn = FPattern->FRequiredKey >= 0 && FByteScan;
  if (FRequiredOn) FRequired.Reset(FPattern, FData);
  FDfaOn = FRequiredOn && FDfa.Reset(FPattern, FData);
  FStartTextsOn = !FPattern->FStartTexts.empty() && FByteScan && FStartTexts.Reset(FPattern, FData);
  FByteRuns.Reset(FPattern->FSerial, FData->Format);
  FByteChainOn = FByteScan && FByteChain.Prepare(FPattern->FMainChain, FPattern->FSerial, FData->Format);
  if (FLoneTokenSerial != FPattern->FSerial) {
    FLoneToken = LoneToken(*FPattern);
    FLoneTokenSerial = FPattern->FSerial;
    FLoneRunTo = -1;
  }
  return true;
}

bool TPatternMatcher::SearchOn() {
  const TVXDataCursor origin = FMatchStart;
  TVXDataCursor pos = FMatchStart;
  FStretchEnd = FRequiredOn ? -1 : INT64_MAX;
  for (;;) {
    if (Aborted() || pos.Position < FRangeStart.Position || pos.Position > FRangeEnd.Position) break;
    FFoundAt = -1;
    if (pos.Position >= FLoneRunFrom && pos.Position < FLoneRunTo && pos.Position < FEndLimit) {
      // Inside a run of the lone token's bytes that a scan saw.
      FFoundAt = pos.Position;
      FFoundEnd = pos.Position + 1;
    } else if (!FPattern->FAnchored && !ScanStart(pos)) {
      break;
    }
    const bool rejectEmpty = FContinue && pos.Position == origin.Position;
    TVXDataCursor end;
    bool ok;
    if (pos.Position == FFoundAt) {
      // The start scan read the whole match.
      end = TVXDataCursor(FFoundEnd);
      FData->LocateCursor(end);
      ok = true;
    } else {
      ok = AttemptMain(pos, rejectEmpty, end);
    }
    if (ok && FPattern->FLookbehindChain) {
      TVXDataCursor ignored;
      ok = Attempt(FPattern->FLookbehindChain, pos, false, ignored);
    }
    if (ok) {
      FContinue = false;
      FMatchStart = pos;
      FMatchEnd = end;
      FLastMatchEmpty = end.Position == pos.Position;
      FPattern->FGroups->PushCapture(pos, end);
      FTrail.clear();
      EndSearch(true);
      return true;
    }
    UndoTrail(0);
    if (FTooComplex || Aborted() || FPattern->FAnchored) break;
    if (FPattern->FSkipFailedRuns) SkipRun(pos);
    if (pos.Position >= FRangeEnd.Position || pos.Position >= FEndLimit) break;
    NextChar(pos);
  }
  FContinue = false;
  EndSearch(false);
  return false;
}

bool TPatternMatcher::AttemptMain(const TVXDataCursor& pos, bool rejectEmpty, TVXDataCursor& end) {
  std::int64_t at = 0;
  switch (FByteChainOn ? FByteChain.Run(*FData, pos.Position, FStartLimit, FEndLimit, rejectEmpty, at)
                       : TByteChain::TResult::Unsure) {
    case TByteChain::TResult::Matched:
      end = pos;
      end.Position = at;
      FData->ResyncCursor(end);
      return true;
    case TByteChain::TResult::Failed: return false;
    case TByteChain::TResult::Unsure: break;
  }
  return Attempt(FPattern->FMainChain, pos, rejectEmpty, end);
}

// ------------------------------------------------------------ lists

bool TPatternMatcher::Full() {
  const std::size_t size = FChoices.size() + FFrames.size() + FTrail.size();
  if (size > FPeakRecords) FPeakRecords = size;
  if (size >= static_cast<std::size_t>(MaxBackTrackRecords)) {
    FTooComplex = true;
    return true;
  }
  return false;
}

bool TPatternMatcher::PushChoice(TKind kind, TPatternToken* t, const TVXDataCursor& pos, const TVXDataCursor& entry,
                                 const TVXDataCursor& aux, std::int32_t count) {
  if (Full()) return false;
  FChoices.push_back({kind, t, pos, entry, aux, count, FCurFrame, FFrames.size(), FTrail.size()});
  return true;
}

bool TPatternMatcher::PushFrame(const TFrame& f) {
  if (Full()) return false;
  FFrames.push_back(f);
  FCurFrame = static_cast<std::int32_t>(FFrames.size() - 1);
  return true;
}

bool TPatternMatcher::PushCapture(TPatternGroup* g, const TVXDataCursor& start, const TVXDataCursor& end) {
  if (Full()) return false;
  g->PushCapture(start, end);
  FTrail.push_back(g);
  return true;
}

void TPatternMatcher::UndoTrail(std::size_t size) {
  while (FTrail.size() > size) {
    FTrail.back()->PopCapture();
    FTrail.pop_back();
  }
}

TPatternMatcher::TFrame& TPatternMatcher::MutableFrame() {
  // A frame that a choice point may restore is copied before it changes.
  const std::size_t floor = FChoices.empty() ? 0 : FChoices.back().FrameSize;
  // At the record limit the attempt is given up (the driver sees
  // FTooComplex), so changing the frame in place does no harm.
  if (static_cast<std::size_t>(FCurFrame) < floor && !Full()) {
    FFrames.push_back(FFrames[FCurFrame]);
    FCurFrame = static_cast<std::int32_t>(FFrames.size() - 1);
  }
  return FFrames[FCurFrame];
}

// ------------------------------------------------------------ the attempt

// One attempt from one start position. Each step of the walk is a method
// that returns the step to take next; Run dispatches them. Run is flattened:
// every step inlines into its loop, which runs as fast as one long function
// (measured with bench/matcher_bench and bench/rxfind_bench.sh).
class TPatternMatcher::TAttempt {
 public:
  TAttempt(TPatternMatcher& matcher, TPatternToken* chain, const TVXDataCursor& start, bool rejectEmpty)
      : FMatcher(matcher), FToken(chain), FPos(start), FStart(start), FRejectEmpty(rejectEmpty),
        FTrailBase(matcher.FTrail.size()) {}

  [[gnu::flatten]] bool Run(TVXDataCursor& end) {
    TStep s = FToken ? TStep::Enter : FRejectEmpty ? TStep::Abandon : TStep::Done;
    for (;;) {
      switch (s) {
        case TStep::Enter: s = Enter(); break;
        case TStep::Matched: s = Matched(); break;
        case TStep::After: s = After(); break;
        case TStep::Fail: s = Backtrack(); break;
        case TStep::FailToken: s = FailToken(); break;
        case TStep::GroupIterate: s = GroupIterate(); break;
        case TStep::EnterBody: s = EnterBody(); break;
        case TStep::GroupReturn: s = GroupReturn(); break;
        case TStep::LookDone: s = LookDone(); break;
        case TStep::GroupExit: s = GroupExit(); break;
        case TStep::Done:
          end = FPos;
          FMatcher.FChoices.clear();
          return true;
        case TStep::Abandon:
          FMatcher.UndoTrail(FTrailBase);
          FMatcher.FChoices.clear();
          return false;
      }
      // At the record limit a step may go on in place (MutableFrame); the
      // next one gives up.
      if (FMatcher.FTooComplex && s != TStep::Done) s = TStep::Abandon;
    }
  }

 private:
  TPatternMatcher& FMatcher;
  TPatternToken* FToken;  // the token being matched
  TVXDataCursor FPos;
  const TVXDataCursor FStart;
  const bool FRejectEmpty;
  const std::size_t FTrailBase;
  std::int64_t FSteps = 0;
  std::uint32_t FTicks = 0;
  // What the token matched, for the Matched step: where it began and ended,
  // its repetitions and where its last repetition began.
  TVXDataCursor FTokenEntry, FTokenEnd, FTokenLast;
  std::int32_t FTokenCount = 0;
  WideString FValue;  // a backreference's or placeholder's value
  TBackTrackInfo FInfo;

  TStep Record(std::int32_t count, const TVXDataCursor& entry, const TVXDataCursor& end,
               const TVXDataCursor& last) {
    FTokenCount = count;
    FTokenEntry = entry;
    FTokenEnd = end;
    FTokenLast = last;
    return TStep::Matched;
  }

  TStep Refuse(const TVXDataCursor& entry) {
    FTokenEntry = entry;
    return TStep::FailToken;
  }

  // A token that consumes nothing: a condition that holds drops its
  // else-branch.
  TStep Test(bool holds, std::int32_t count) {
    if (!holds) return Refuse(FPos);
    if (FToken->FIsCondition) PopCondElse();
    return Record(count, FPos, FPos, FPos);
  }

  void PopCondElse() {
    if (!FMatcher.FChoices.empty() && FMatcher.FChoices.back().K == TKind::CondElse) FMatcher.FChoices.pop_back();
  }

  // Resumes at the top choice's position and drops the choice.
  TStep PopChoice(TStep next) {
    FPos = FMatcher.FChoices.back().Pos;
    FMatcher.FChoices.pop_back();
    return next;
  }

  TBackTrackInfo& Report(TPatternToken* t, const TVXDataCursor& entry, const TVXDataCursor& end, std::int32_t count,
                         const TVXDataCursor& last) {
    FInfo.FToken = t;
    FInfo.FEntryPos = entry;
    FInfo.FEndPos = end;
    FInfo.FIterStart = last;
    FInfo.FLastIterStart = last;
    FInfo.FCount = count;
    return FInfo;
  }

  // Moves a cursor back over one character of a run matched in direction
  // backward (so forward for a backward token).
  void Unstep(TVXDataCursor& p, bool backward) {
    if (backward) FMatcher.NextChar(p);
    else FMatcher.PreviousChar(p);
  }

  // ---- entering a token

  TStep Enter() {
    if ((++FTicks & 0x3FF) == 0 && FMatcher.Aborted()) return TStep::Abandon;
    if (FToken->FBranchChars) {
      const TStep s = SkipBranches();
      if (s != TStep::Enter) return s;
    }
    TPatternToken* t = FToken;
    if (t->FAlternative &&
        !FMatcher.PushChoice(t->FIsCondition ? TKind::CondElse : TKind::Alternative, t->FAlternative, FPos))
      return TStep::Abandon;
    if (t->FSubPattern) return EnterGroup();
    if (t->FFail) return Refuse(FPos);
    if (t->FEmpty) return Record(1, FPos, FPos, FPos);
    if (t->FConditionGroup) return Test(t->FConditionGroup->GetLastStart() >= 0, 1);
    if (t->FZeroWidth || t->FAnchor) return Test(t->FMin == 0 || FMatcher.TestZeroWidth(t, FPos), t->FMin == 0 ? 0 : 1);
    return EnterRun();
  }

  // Alternatives that cannot begin with the next character fail without a
  // trace; none of them calls back on failing. Each still counts as a step,
  // so the limit stays where trying them puts it.
  TStep SkipBranches() {
    TVXDataCursor q = FPos;
    WideChar c = 0;
    const bool any = FMatcher.ReadFwd(q, c);
    if (FToken->FBranchIndex && (!any || c < 128) && FMatcher.FByteScan) return SkipIndexed(any, c);
    while (FToken && FToken->FBranchChars && !(any && FToken->FBranchChars->Contains(c))) {
      FToken = FToken->FAlternative;
      if (FToken && ++FSteps > MaxBackTrackSteps) {
        FMatcher.FTooComplex = true;
        return TStep::Abandon;
      }
    }
    return FToken ? TStep::Enter : TStep::Fail;
  }

  // SkipBranches through the stretch's index, with the steps the walk
  // would count.
  TStep SkipIndexed(bool any, WideChar c) {
    const TBranchIndex& x = *FToken->FBranchIndex;
    const std::int32_t from = FToken->FBranchSlot;
    const auto n = static_cast<std::int32_t>(x.Tokens.size());
    std::int32_t to = n;
    if (any) {
      const std::int32_t* end = x.Slots.data() + x.First[c + 1];
      const std::int32_t* it = std::lower_bound(x.Slots.data() + x.First[c], end, from);
      if (it != end) to = *it;
    }
    FToken = to < n ? x.Tokens[to] : x.End;
    FSteps += to - from - (FToken ? 0 : 1);
    if (FSteps > MaxBackTrackSteps) {
      FMatcher.FTooComplex = true;
      return TStep::Abandon;
    }
    return FToken ? TStep::Enter : TStep::Fail;
  }

  TStep EnterGroup() {
    TPatternToken* t = FToken;
    if (t->FZeroWidth && t->FMin == 0) return Record(0, FPos, FPos, FPos);  // an optional lookaround tests nothing
    if (t->FNegative && !FMatcher.PushChoice(TKind::NegLook, t, FPos)) return TStep::Abandon;
    TFrame f;
    f.G = t;
    f.Parent = FMatcher.FCurFrame;
    f.EntryPos = f.IterStart = f.LastIterStart = FPos;
    f.EntryCut = f.IterCut = FMatcher.FChoices.size();
    f.TrailAtEntry = FMatcher.FTrail.size();
    if (!FMatcher.PushFrame(f)) return TStep::Abandon;
    return TStep::GroupIterate;
  }

  // A token that consumes characters: its minimum, then as many more
  // repetitions as its kind takes at once.
  TStep EnterRun() {
    TPatternToken* t = FToken;
    const WideString* val = nullptr;
    if (t->FBackrefGroup || t->FPlaceholder) {
      if (!FMatcher.TokenValue(t, FValue)) return t->FMin == 0 ? Record(0, FPos, FPos, FPos) : Refuse(FPos);
      // An empty value matches every repetition at once, at the edge of the
      // text too.
      if (FValue.empty()) return Record(t->FMin, FPos, FPos, FPos);
      val = &FValue;
    }
    if (t->FMin == 1 && t->FMax == 1) {
      if (!val && t->FSingleChar && FMatcher.FByteScan && FMatcher.FByteRuns.Usable()) {
        const TStep s = TakeChain();
        if (s != TStep::Enter) return s;
        t = FToken;
      }
      TVXDataCursor q = FPos;
      if (!FMatcher.MatchOne(t, q, val)) return Refuse(FPos);
      return Record(1, FPos, q, FPos);
    }
    std::int32_t count = 0;
    TVXDataCursor p = FPos, last = FPos, floor = FPos;
    // Over bytes a greedy run takes its minimum and the rest at once (a lazy
    // one its minimum, when that is more than one character).
    bool bytes = ByBytes(val) && (!t->FLazy || t->FMin > 1);
    bool more = true, floorKnown = false;
    if (bytes) {
      more = TakeBytes(count, t->FLazy ? t->FMin : t->FMax, p, last, bytes);
      if (count < t->FMin && !more) return Refuse(FPos);
      if (count > t->FMin) {
        // Each byte taken was one character.
        floor = p;
        floor.Position = FPos.Position + t->FMin;
        FMatcher.FData->ResyncCursor(floor);
        floorKnown = true;
      }
    }
    while (count < t->FMin) {
      TVXDataCursor q = p;
      if (!FMatcher.MatchOne(t, q, val)) return Refuse(FPos);
      last = p;
      p = q;
      ++count;
    }
    if (!floorKnown) floor = p;
    if (t->FMax > t->FMin) {
      bool pushed;
      if (t->FLazy) pushed = FMatcher.PushChoice(TKind::LazyToken, t, p, FPos, last, count);
      else if (t->FPossessive || t->FSingleChar) pushed = TakeRun(val, count, p, last, floor, more && bytes, more);
      else pushed = TakeRepetitions(val, count, p, last);
      if (!pushed) return TStep::Abandon;
    }
    return Record(count, FPos, p, last);
  }

  // A greedy run of a single-character or possessive token from the floor
  // (its minimum taken) on: one record gives the whole run back a character
  // at a time. With more false, the run has ended at p.
  bool TakeRun(const WideString* val, std::int32_t& count, TVXDataCursor& p, TVXDataCursor& last,
               const TVXDataCursor& floor, bool bytes, bool more) {
    TPatternToken* t = FToken;
    while (more && count < t->FMax) {
      if (bytes && (!TakeBytes(count, t->FMax, p, last, bytes) || count >= t->FMax)) break;
      TVXDataCursor q = p;
      if (!FMatcher.MatchOne(t, q, val) || q.Position == p.Position) break;
      last = p;
      p = q;
      ++count;
    }
    if (t->FPossessive || count <= t->FMin) return true;
    return FMatcher.PushChoice(TKind::GiveBack, t, p, FPos, floor, count);
  }

  // Tokens taken once each over stored bytes, as many in a row as nothing
  // between them needs the steps; Enter: the token now at FPos is read as
  // a character.
  TStep TakeChain() {
    const TPatternToken* t = FToken;
    const TPatternToken* last = nullptr;
    TVXEditorData& data = *FMatcher.FData;
    std::int64_t pos = FPos.Position;
    const TByteRuns::TChain r = FMatcher.FByteRuns.TakeChain(data, t, pos, FMatcher.FEndLimit, last);
    if (last) {
      // The tokens passed matched as their steps would have had them.
      FMatcher.FPrevToken = const_cast<TPatternToken*>(last);
      FToken = const_cast<TPatternToken*>(t);
    }
    if (r == TByteRuns::TChain::Taken) {
      TVXDataCursor end = FPos;
      end.Position = pos;
      data.ResyncCursor(end);
      FPos.Position = pos - 1;
      data.ResyncCursor(FPos);
      return Record(1, FPos, end, FPos);
    }
    if (FPos.Position != pos) {
      FPos.Position = pos;
      data.ResyncCursor(FPos);
    }
    return r == TByteRuns::TChain::Rejected ? Refuse(FPos) : TStep::Enter;
  }

  // Whether repetitions of the token may be taken over stored bytes.
  bool ByBytes(const WideString* val) const {
    const TPatternToken* t = FToken;
    return t->FMax > 1 && FMatcher.FByteScan && FMatcher.FByteRuns.Usable() && !val && t->FSingleChar && t->FText.empty() &&
           !t->FBackward && !t->FCombiningSequence;
  }

  // Repetitions of a one-character token over stored bytes, up to max;
  // false when the run has ended (a character read would take no more).
  bool TakeBytes(std::int32_t& count, std::int32_t max, TVXDataCursor& p, TVXDataCursor& last, bool& bytes) {
    const TPatternToken* t = FToken;
    TVXEditorData& data = *FMatcher.FData;
    std::int64_t pos = p.Position;
    const std::int32_t before = count;
    const TByteRuns::TStop stop = FMatcher.FByteRuns.Take(data, *t, pos, FMatcher.FEndLimit, count, max);
    if (count > before) {
      p.Position = pos;
      data.ResyncCursor(p);
      // Each byte taken was one character: the last began a byte back.
      if (t->FCaptureGroup || t->FOnMatch) {
        last = p;
        last.Position = pos - 1;
        data.ResyncCursor(last);
      }
    }
    if (stop == TByteRuns::TStop::NoBytes) bytes = false;
    return stop != TByteRuns::TStop::Rejected;
  }

  // A greedy run of longer tokens: a choice point after every repetition.
  bool TakeRepetitions(const WideString* val, std::int32_t& count, TVXDataCursor& p, TVXDataCursor& last) {
    TPatternToken* t = FToken;
    while (count < t->FMax) {
      TVXDataCursor q = p;
      if (!FMatcher.MatchOne(t, q, val) || q.Position == p.Position) break;
      if (!FMatcher.PushChoice(TKind::ResumeAfter, t, p, FPos, last, count)) return false;
      last = p;
      p = q;
      ++count;
    }
    return true;
  }

  // ---- after a token

  TStep Matched() {
    TPatternToken* t = FToken;
    FMatcher.FPrevToken = t;
    if (t->FCaptureGroup && !Capture()) return TStep::Abandon;
    FPos = t->FZeroWidth ? FTokenEntry : FTokenEnd;
    if (t->FOnMatch) {
      switch (t->FOnMatch(*t, Report(t, FTokenEntry, FTokenEnd, FTokenCount, FTokenLast))) {
        case perAccept: return TStep::Done;
        case perReject: return TStep::FailToken;
        case perAbandon: return TStep::Abandon;
        default: break;
      }
    }
    return TStep::After;
  }

  bool Capture() {
    TPatternToken* t = FToken;
    // A group that matched no repetition keeps what an earlier pass of an
    // enclosing repeat captured (a backtrack past that pass undoes it).
    if (FTokenCount == 0) return true;
    const TVXDataCursor& from = t->FCaptureAll ? FTokenEntry : FTokenLast;
    if (t->FBackward) return FMatcher.PushCapture(t->FCaptureGroup, FTokenEnd, from);
    return FMatcher.PushCapture(t->FCaptureGroup, from, FTokenEnd);
  }

  TStep After() {
    if (FToken->FNext) {
      FToken = FToken->FNext;
      return TStep::Enter;
    }
    if (FToken->FParent) {
      FToken = FToken->FParent;
      return TStep::GroupReturn;
    }
    // No empty match right where a non-empty one ended; the attempt's other
    // choices may still give a non-empty one.
    if (FRejectEmpty && FPos.Position == FStart.Position) return TStep::Fail;
    return TStep::Done;
  }

  TStep FailToken() {
    TPatternToken* t = FToken;
    if (!t->FOnFail) return TStep::Fail;
    switch (t->FOnFail(*t, Report(t, FTokenEntry, FPos, 0, FTokenEntry))) {
      case perNotImplemented: throw Exception("not yet implemented");
      case perAccept:
        if (t->FOnMatch) t->FOnMatch(*t, Report(t, FTokenEntry, FPos, 0, FTokenEntry));
        return TStep::Done;
      case perAbandon: return TStep::Abandon;
      default: return TStep::Fail;
    }
  }

  // ---- backtracking

  TStep Backtrack() {
    if (FMatcher.FTooComplex || FMatcher.FChoices.empty()) return TStep::Abandon;
    TChoice& c = FMatcher.FChoices.back();
    if (c.T != FMatcher.FPrevToken && ++FSteps > MaxBackTrackSteps) {
      FMatcher.FTooComplex = true;
      return TStep::Abandon;
    }
    FMatcher.UndoTrail(c.TrailSize);
    FMatcher.FFrames.resize(c.FrameSize);
    FMatcher.FCurFrame = c.Frame;
    FToken = c.T;
    switch (c.K) {
      case TKind::Alternative:
      case TKind::CondElse: return PopChoice(TStep::Enter);
      case TKind::GiveBack: return GiveBack(c);
      case TKind::ResumeAfter: {
        const TStep next = Record(c.Count, c.Entry, c.Pos, c.Aux);
        FMatcher.FChoices.pop_back();
        return next;
      }
      case TKind::LazyToken: return LazyMore(c);
      case TKind::GroupStop: return PopChoice(TStep::GroupExit);
      case TKind::GroupMore: return PopChoice(TStep::EnterBody);
      case TKind::NegLook: break;
    }
    // The negative lookaround's body found no match, so it holds.
    FPos = c.Pos;
    FMatcher.FChoices.pop_back();
    if (FToken->FIsCondition) PopCondElse();
    return Record(1, FPos, FPos, FPos);
  }

  // A greedy single-character run gives back one character.
  TStep GiveBack(TChoice& c) {
    const TPatternToken* t = FToken;
    TVXDataCursor p = c.Pos;
    Unstep(p, t->FBackward);
    const std::int32_t count = --c.Count;
    const TVXDataCursor entry = c.Entry;
    c.Pos = p;
    if (count <= t->FMin || p.Position == c.Aux.Position) FMatcher.FChoices.pop_back();
    TVXDataCursor last = entry;
    if (count > 0 && (t->FCaptureGroup || t->FOnMatch)) {
      last = p;
      Unstep(last, t->FBackward);
    }
    return Record(count, entry, p, last);
  }

  // A lazy token takes one more repetition.
  TStep LazyMore(const TChoice& c) {
    TPatternToken* t = FToken;
    const TVXDataCursor p = c.Pos, entry = c.Entry;
    const std::int32_t count = c.Count;
    FMatcher.FChoices.pop_back();
    const WideString* val = nullptr;
    if (t->FBackrefGroup || t->FPlaceholder) {
      if (!FMatcher.TokenValue(t, FValue)) return TStep::Fail;
      val = &FValue;
    }
    TVXDataCursor q = p;
    if (count >= t->FMax || !FMatcher.MatchOne(t, q, val)) return Refuse(entry);
    if (q.Position != p.Position && count + 1 < t->FMax &&
        !FMatcher.PushChoice(TKind::LazyToken, t, q, entry, p, count + 1))
      return TStep::Abandon;
    return Record(count + 1, entry, q, p);
  }

  // ---- groups

  TStep GroupIterate() {
    TPatternToken* t = FToken;
    const TFrame& f = FMatcher.FFrames[FMatcher.FCurFrame];
    if (t->FZeroWidth) return f.Count == 0 ? TStep::EnterBody : TStep::LookDone;
    if (f.Count < t->FMin) return TStep::EnterBody;
    if (f.Count >= t->FMax) return TStep::GroupExit;
    if (!FMatcher.PushChoice(t->FLazy ? TKind::GroupMore : TKind::GroupStop, t, FPos)) return TStep::Abandon;
    return t->FLazy ? TStep::GroupExit : TStep::EnterBody;
  }

  TStep EnterBody() {
    TPatternToken* t = FToken;
    if (t->FOnEnter) {
      const TFrame& f = FMatcher.FFrames[FMatcher.FCurFrame];
      switch (t->FOnEnter(*t, Report(t, f.EntryPos, FPos, f.Count, f.LastIterStart))) {
        case perAccept: return TStep::Done;
        case perReject: return Refuse(FPos);
        case perAbandon: return TStep::Abandon;
        default: break;
      }
    }
    // A loop that keeps its passes changes its frame in place: the one
    // choice point that can come back to it, the stop just pushed, needs
    // only the count and the last pass, which stay.
    TFrame& f = t->FKeepsPasses ? FMatcher.FFrames[FMatcher.FCurFrame] : FMatcher.MutableFrame();
    f.IterStart = FPos;
    f.IterCut = FMatcher.FChoices.size();
    FToken = t->FSubPattern;
    return TStep::Enter;
  }

  TStep GroupReturn() {
    TPatternToken* t = FToken;
    if (FMatcher.FCurFrame < 0 || FMatcher.FFrames[FMatcher.FCurFrame].G != t) return TStep::Fail;
    if (t->FZeroWidth) return TStep::LookDone;
    // An atomic group keeps no choice of an iteration once it completed; a
    // loop that keeps its passes drops the stop before this pass too.
    if (t->FKeepsPasses) {
      const TFrame& cur = FMatcher.FFrames[FMatcher.FCurFrame];
      std::size_t cut = cur.IterCut;
      if (cut > cur.EntryCut && FMatcher.FChoices[cut - 1].K == TKind::GroupStop && FMatcher.FChoices[cut - 1].T == t)
        --cut;
      FMatcher.FChoices.resize(cut);
    } else if (t->FAtomic) {
      FMatcher.FChoices.resize(FMatcher.FFrames[FMatcher.FCurFrame].IterCut);
    }
    TFrame& f = FMatcher.MutableFrame();
    ++f.Count;
    f.LastIterStart = f.IterStart;
    if (t->FCaptureEachPass) {
      const TVXDataCursor from = f.IterStart;
      const bool kept = t->FBackward ? FMatcher.PushCapture(t->FCaptureGroup, FPos, from)
                                     : FMatcher.PushCapture(t->FCaptureGroup, from, FPos);
      if (!kept) return TStep::Abandon;
    }
    if (f.IterStart.Position != FPos.Position) return TStep::GroupIterate;
    // An empty iteration ends the loop once the minimum is reached. Below it,
    // a body that can match only one way would match empty again, so the
    // rest of the minimum counts as done; any other body runs each pass, so
    // that backtracking retries the later passes before the earlier ones
    // (each empty pass counts as a step, which bounds a{999999999}-like
    // minimums).
    if (f.Count < t->FMin) {
      if (!OneWay(t->FSubPattern)) {
        if (++FSteps > MaxBackTrackSteps) {
          FMatcher.FTooComplex = true;
          return TStep::Abandon;
        }
        return TStep::GroupIterate;
      }
      f.Count = t->FMin;
    }
    return TStep::GroupExit;
  }

  // The body has no alternative, no variable repeat and no value that can
  // change between passes: matched again at the same position, it does the
  // same.
  static bool OneWay(const TPatternToken* chain) {
    std::vector<const TPatternToken*> todo{chain};
    while (!todo.empty()) {
      const TPatternToken* t = todo.back();
      todo.pop_back();
      for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
        if (t->FAlternative || t->FMin != t->FMax || t->FBackrefGroup || t->FPlaceholder || t->FConditionGroup ||
            t->FOnMatch || t->FOnEnter || t->FOnFail)
          return false;
        if (t->FSubPattern) todo.push_back(t->FSubPattern);
      }
    }
    return true;
  }

  TStep LookDone() {
    const TFrame f = FMatcher.FFrames[FMatcher.FCurFrame];
    if (FToken->FNegative) {
      // The body matched, so the negative lookaround fails; its barrier goes
      // too.
      FMatcher.FChoices.resize(f.EntryCut - 1);
      FMatcher.UndoTrail(f.TrailAtEntry);
      return TStep::Fail;
    }
    FMatcher.FChoices.resize(f.EntryCut);
    FMatcher.FCurFrame = f.Parent;
    if (FToken->FIsCondition) PopCondElse();
    return Record(1, f.EntryPos, f.EntryPos, f.EntryPos);
  }

  TStep GroupExit() {
    const TFrame f = FMatcher.FFrames[FMatcher.FCurFrame];
    if (FToken->FPossessive) FMatcher.FChoices.resize(f.EntryCut);
    // Drop the frame when no choice point can come back to it.
    const std::size_t floor = FMatcher.FChoices.empty() ? 0 : FMatcher.FChoices.back().FrameSize;
    if (static_cast<std::size_t>(FMatcher.FCurFrame) + 1 == FMatcher.FFrames.size() &&
        static_cast<std::size_t>(FMatcher.FCurFrame) >= floor)
      FMatcher.FFrames.pop_back();
    FMatcher.FCurFrame = f.Parent;
    return Record(f.Count, f.EntryPos, FPos, f.LastIterStart);
  }
};

bool TPatternMatcher::Attempt(TPatternToken* chain, const TVXDataCursor& start, bool rejectEmpty,
                              TVXDataCursor& end) {
  FChoices.clear();
  FFrames.clear();
  FCurFrame = -1;
  FPrevToken = nullptr;
  TAttempt a(*this, chain, start, rejectEmpty);
  return a.Run(end);
}

}  // namespace scandroft
