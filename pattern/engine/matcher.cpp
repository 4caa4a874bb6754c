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

#include "platform/exceptions.h"

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::LowerOf;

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

TPatternMatcher::TPatternMatcher() = default;

TPatternMatcher::TPatternMatcher(TPattern* Pattern) : FPattern(Pattern) {}

TPatternMatcher::~TPatternMatcher() { delete FPattern; }

// ------------------------------------------------------------ find calls

bool TPatternMatcher::FindFirst(TVXEditorData* Data) {
  FData = Data;
  FStartLimit = 0;
  FRangeStart = TVXDataCursor(0);
  Data->LocateCursor(FRangeStart);
  FEndLimit = Data->Size;
  FRangeEnd = TVXDataCursor(Data->Size);
  Data->LocateCursor(FRangeEnd);
  FMatchStart = FRangeStart;
  FContinue = false;
  FStartSkip.Reset();  // the pattern or the data may have changed
  return Search();
}

bool TPatternMatcher::FindInRange(const TVXDataCursor& RangeStart, const TVXDataCursor& RangeEnd,
                                  std::int64_t StartLimit, std::int64_t EndLimit, TVXEditorData* Data,
                                  bool Continue) {
  FData = Data;
  FRangeStart = RangeStart;
  FRangeEnd = RangeEnd;
  Data->LocateCursor(FRangeStart);
  Data->LocateCursor(FRangeEnd);
  FStartLimit = StartLimit;
  FEndLimit = EndLimit;
  FMatchStart = FRangeStart;
  FContinue = Continue;
  FStartSkip.Reset();
  return Search();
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
    FData->ReadNext(FMatchStart);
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

void TPatternMatcher::EndSearch(bool Found) {
  FFound = Found;
  if (!Found) FData = nullptr;
}

void TPatternMatcher::ClearGroups() {
  if (!FPattern) return;
  for (TPatternGroup* G = FPattern->FGroups; G; G = G->FNext) G->ClearCaptures();
  for (TPatternGroup* G : FPattern->FGroupNames) G->ClearCaptures();
  FTrail.clear();
}

bool TPatternMatcher::Search() {
  ClearGroups();
  FTooComplex = false;
  FAborted.store(false, std::memory_order_relaxed);
  if (!FPattern || !FData) {
    EndSearch(false);
    return false;
  }
  const TVXDataCursor Origin = FMatchStart;
  TVXDataCursor Pos = FMatchStart;
  for (;;) {
    if (Aborted() || Pos.Position < FRangeStart.Position || Pos.Position > FRangeEnd.Position) break;
    if (!FPattern->FAnchored && !ScanStart(Pos)) break;
    const bool RejectEmpty = FContinue && Pos.Position == Origin.Position;
    TVXDataCursor End;
    bool Ok = Attempt(FPattern->FMainChain, Pos, RejectEmpty, End);
    if (Ok && FPattern->FLookbehindChain) {
      TVXDataCursor Ignored;
      Ok = Attempt(FPattern->FLookbehindChain, Pos, false, Ignored);
    }
    if (Ok) {
      FContinue = false;
      FMatchStart = Pos;
      FMatchEnd = End;
      FLastMatchEmpty = End.Position == Pos.Position;
      FPattern->FGroups->PushCapture(Pos, End);
      FTrail.clear();
      EndSearch(true);
      return true;
    }
    UndoTrail(0);
    if (FTooComplex || Aborted() || FPattern->FAnchored) break;
    if (FPattern->FSkipFailedRuns) SkipRun(Pos);
    if (Pos.Position >= FRangeEnd.Position || Pos.Position >= FEndLimit) break;
    FData->ReadNext(Pos);
  }
  FContinue = false;
  EndSearch(false);
  return false;
}

// ------------------------------------------------------------ start scans

bool TPatternMatcher::ScanStart(TVXDataCursor& Pos) {
  if (FPattern->FFirstChars) return ScanFirstChars(Pos);
  if (FPattern->FScanLineStarts) return ScanLineStarts(Pos);
  if (!FPattern->FRunText.empty()) return SeekRunText(Pos);
  const TPatternToken* T = FPattern->FMainChain;
  // Only a token that every match must begin with is scanned for; a group,
  // an alternative or an optional token could let the match start elsewhere.
  if (!T || T->FSubPattern || T->FAlternative || T->FMin < 1 || T->FBackward || T->FZeroWidth ||
      T->FAnchor || T->FFail || T->FEmpty || T->FConditionGroup || T->FBackrefGroup || T->FOnFail)
    return true;
  return ScanToken(T, Pos);
}

namespace {
constexpr std::size_t kPairsReadByCharacter = 32;
}  // namespace

bool TPatternMatcher::ScanFirstChars(TVXDataCursor& Pos) {
  const TPatternChar* Class = FPattern->FFirstChars;
  const bool Negated = FPattern->FFirstCharsNegated;
  const std::vector<TStartPair>& Pairs = FPattern->FStartPairs;
  const bool Bytes = FByteScan && FStartSkip.Prepare(Class, FData->Format, [&](WideChar C) {
    return Class->Contains(C) != Negated;
  }, Negated ? nullptr : &Pairs, Negated ? nullptr : &FPattern->FStartTriples);
  const std::int64_t Bound = std::min(FRangeEnd.Position, FEndLimit);
  while (Pos.Position < FRangeEnd.Position && Pos.Position < FEndLimit) {
    if (Aborted()) return false;
    if (Bytes && FStartSkip.Skip(*FData, Pos, Bound)) continue;
    TVXDataCursor Q = Pos;
    const WideChar C = FData->ReadNext(Q);
    if (Class->Contains(C) != Negated) {
      // Every match needs a second unit that fits the first (a long list of
      // pairs is left to the byte scan's table).
      if (Negated || Pairs.empty() || Pairs.size() > kPairsReadByCharacter || Q.Position >= FEndLimit)
        return true;
      TVXDataCursor R = Q;
      if (StartPairFits(Pairs, C, FData->ReadNext(R))) return true;
    }
    Pos = Q;
  }
  return true;  // an attempt at the range end may still match (anchors)
}

namespace {

bool IsLineStartBreak(WideChar C) {
  return C == 0x0A || C == 0x0B || C == 0x0C || C == 0x0D || C == 0x85 || C == 0x2028 || C == 0x2029;
}

const int kLineBreakKey = 0;  // the skip table's key for the line breaks

}  // namespace

bool TPatternMatcher::ScanLineStarts(TVXDataCursor& Pos) {
  // Bytes that are no line break are passed over; a position after one of
  // them is no line start.
  const bool Bytes = FByteScan && FLineSkip.Prepare(&kLineBreakKey, FData->Format, IsLineStartBreak);
  const std::int64_t Bound = std::min(FRangeEnd.Position, FEndLimit);
  while (Pos.Position < Bound) {
    if (IsLineStart(Pos)) return true;
    if (Aborted()) return false;
    if (Bytes && FLineSkip.Skip(*FData, Pos, Bound)) continue;
    FData->ReadNext(Pos);
  }
  return true;  // an attempt at the range end may still match
}

void TPatternMatcher::SkipRun(TVXDataCursor& Pos) {
  // Moves Pos to the first character the leading repeat does not accept.
  const TPatternToken* T = FPattern->FMainChain;
  const bool Bytes = FByteScan && FRunSkip.Prepare(T, FData->Format, [T](WideChar C) {
    return !SingleCharAccepts(*T, C);
  });
  const std::int64_t Bound = std::min(FRangeEnd.Position, FEndLimit);
  while (Pos.Position < Bound && !Aborted()) {
    if (Bytes && FRunSkip.Skip(*FData, Pos, Bound)) continue;
    TVXDataCursor Q = Pos;
    if (!SingleCharAccepts(*T, FData->ReadNext(Q))) return;
    Pos = Q;
  }
}

bool TPatternMatcher::SeekRunText(TVXDataCursor& Pos) {
  // Every match's run reaches the next occurrence R of the text after it,
  // so the runs that end before R (and the character after each) hold no
  // start. They are passed over forward, reading as the attempts read:
  // malformed data need not read the same backward. Without the byte
  // search, every start is tried.
  TVXDataCursor R = Pos;
  bool Found = false;
  if (!FByteScan || !FindTextStart(*FData, FPattern->FRunText, FPattern->FRunTextIgnoreCase, R, FEndLimit, Found))
    return true;
  if (!Found) return false;
  const std::int64_t Bound = std::min(FRangeEnd.Position, FEndLimit);
  while (Pos.Position < R.Position && !Aborted()) {
    TVXDataCursor Q = Pos;
    SkipRun(Q);
    if (Q.Position >= R.Position || Q.Position >= Bound) break;
    FData->ReadNext(Q);
    Pos = Q;
  }
  return !Aborted() && Pos.Position <= FRangeEnd.Position;
}

bool TPatternMatcher::ScanToken(const TPatternToken* T, TVXDataCursor& Pos) {
  if (!T->FText.empty()) return ScanText(T->FText, T->FCaseInsensitive, Pos);
  if (T->FPlaceholder) {
    WideString Value;
    TokenValue(T, Value);
    return Value.empty() ? true : ScanText(Value, T->FCaseInsensitive, Pos);
  }
  if (!T->FSingleChar) return true;
  // A failed single-character test reads exactly one character, so the
  // cursor it leaves is the next candidate.
  const bool Bytes = FByteScan && !T->FCombiningSequence && FStartSkip.Prepare(T, FData->Format, [T](WideChar C) {
    return SingleCharAccepts(*T, C);
  });
  const std::int64_t Bound = std::min(FRangeEnd.Position + 1, FEndLimit);
  while (Pos.Position <= FRangeEnd.Position && Pos.Position < FEndLimit) {
    if (Aborted()) return false;
    if (Bytes && FStartSkip.Skip(*FData, Pos, Bound)) continue;
    TVXDataCursor Q = Pos;
    if (MatchOne(T, Q, nullptr)) return true;
    Pos = Q;
  }
  return false;
}

bool TPatternMatcher::ScanText(const WideString& Text, bool IgnoreCase, TVXDataCursor& Pos) {
  // Knuth-Morris-Pratt over the data: every character is read once.  The
  // search runs to the end limit, so a text that starts inside the range but
  // ends past its end is found.
  if (FByteScan) {
    TVXDataCursor P = Pos;
    bool Found = false;
    if (FindTextStart(*FData, Text, IgnoreCase, P, FEndLimit, Found)) {
      if (!Found || P.Position > FRangeEnd.Position) return false;
      Pos = P;
      return true;
    }
  }
  const std::size_t N = Text.size();
  std::vector<std::size_t> Fail(N, 0);
  for (std::size_t I = 1, K = 0; I < N; ++I) {
    while (K > 0 && Text[I] != Text[K]) K = Fail[K - 1];
    if (Text[I] == Text[K]) ++K;
    Fail[I] = K;
  }
  std::vector<TVXDataCursor> Starts(N);
  std::size_t J = 0;
  std::uint64_t Index = 0;
  TVXDataCursor P = Pos;
  while (P.Position < FEndLimit) {
    if (J == 0 && P.Position > FRangeEnd.Position) return false;
    if (Aborted()) return false;
    Starts[Index % N] = P;
    WideChar C = FData->ReadNext(P);
    if (IgnoreCase) C = LowerOf(C);
    ++Index;
    while (J > 0 && Text[J] != C) J = Fail[J - 1];
    if (Text[J] == C) ++J;
    if (J == N) {
      const TVXDataCursor& Start = Starts[(Index - N) % N];
      if (Start.Position > FRangeEnd.Position) return false;
      Pos = Start;
      return true;
    }
  }
  return false;
}

// ------------------------------------------------------------ lists

bool TPatternMatcher::Full() {
  const std::size_t Size = FChoices.size() + FFrames.size() + FTrail.size();
  if (Size > FPeakRecords) FPeakRecords = Size;
  if (Size >= static_cast<std::size_t>(MaxBackTrackRecords)) {
    FTooComplex = true;
    return true;
  }
  return false;
}

bool TPatternMatcher::PushChoice(TKind Kind, TPatternToken* T, const TVXDataCursor& Pos, const TVXDataCursor& Entry,
                                 const TVXDataCursor& Aux, std::int32_t Count) {
  if (Full()) return false;
  FChoices.push_back({Kind, T, Pos, Entry, Aux, Count, FCurFrame, FFrames.size(), FTrail.size()});
  return true;
}

bool TPatternMatcher::PushFrame(const TFrame& F) {
  if (Full()) return false;
  FFrames.push_back(F);
  FCurFrame = static_cast<std::int32_t>(FFrames.size() - 1);
  return true;
}

bool TPatternMatcher::PushCapture(TPatternGroup* G, const TVXDataCursor& Start, const TVXDataCursor& End) {
  if (Full()) return false;
  G->PushCapture(Start, End);
  FTrail.push_back(G);
  return true;
}

bool TPatternMatcher::PushNoCapture(TPatternGroup* G) {
  if (Full()) return false;
  G->PushNoCapture();
  FTrail.push_back(G);
  return true;
}

void TPatternMatcher::UndoTrail(std::size_t Size) {
  while (FTrail.size() > Size) {
    FTrail.back()->PopCapture();
    FTrail.pop_back();
  }
}

TPatternMatcher::TFrame& TPatternMatcher::MutableFrame() {
  // A frame that a choice point may restore is copied before it changes.
  const std::size_t Floor = FChoices.empty() ? 0 : FChoices.back().FrameSize;
  // At the record limit the attempt is given up (the driver sees
  // FTooComplex), so changing the frame in place does no harm.
  if (static_cast<std::size_t>(FCurFrame) < Floor && !Full()) {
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
  TAttempt(TPatternMatcher& Matcher, TPatternToken* Chain, const TVXDataCursor& Start, bool RejectEmpty)
      : FMatcher(Matcher), FToken(Chain), FPos(Start), FStart(Start), FRejectEmpty(RejectEmpty),
        FTrailBase(Matcher.FTrail.size()) {}

  [[gnu::flatten]] bool Run(TVXDataCursor& End) {
    TStep S = FToken ? TStep::Enter : FRejectEmpty ? TStep::Abandon : TStep::Done;
    for (;;) {
      switch (S) {
        case TStep::Enter: S = Enter(); break;
        case TStep::Matched: S = Matched(); break;
        case TStep::After: S = After(); break;
        case TStep::Fail: S = Backtrack(); break;
        case TStep::FailToken: S = FailToken(); break;
        case TStep::GroupIterate: S = GroupIterate(); break;
        case TStep::EnterBody: S = EnterBody(); break;
        case TStep::GroupReturn: S = GroupReturn(); break;
        case TStep::LookDone: S = LookDone(); break;
        case TStep::GroupExit: S = GroupExit(); break;
        case TStep::Done:
          End = FPos;
          FMatcher.FChoices.clear();
          return true;
        case TStep::Abandon:
          FMatcher.UndoTrail(FTrailBase);
          FMatcher.FChoices.clear();
          return false;
      }
      // At the record limit a step may go on in place (MutableFrame); the
      // next one gives up.
      if (FMatcher.FTooComplex && S != TStep::Done) S = TStep::Abandon;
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

  TStep Record(std::int32_t Count, const TVXDataCursor& Entry, const TVXDataCursor& End,
               const TVXDataCursor& Last) {
    FTokenCount = Count;
    FTokenEntry = Entry;
    FTokenEnd = End;
    FTokenLast = Last;
    return TStep::Matched;
  }

  TStep Refuse(const TVXDataCursor& Entry) {
    FTokenEntry = Entry;
    return TStep::FailToken;
  }

  // A token that consumes nothing: a condition that holds drops its
  // else-branch.
  TStep Test(bool Holds, std::int32_t Count) {
    if (!Holds) return Refuse(FPos);
    if (FToken->FIsCondition) PopCondElse();
    return Record(Count, FPos, FPos, FPos);
  }

  void PopCondElse() {
    if (!FMatcher.FChoices.empty() && FMatcher.FChoices.back().K == TKind::CondElse) FMatcher.FChoices.pop_back();
  }

  // Resumes at the top choice's position and drops the choice.
  TStep PopChoice(TStep Next) {
    FPos = FMatcher.FChoices.back().Pos;
    FMatcher.FChoices.pop_back();
    return Next;
  }

  TBackTrackInfo& Report(TPatternToken* T, const TVXDataCursor& Entry, const TVXDataCursor& End, std::int32_t Count,
                         const TVXDataCursor& Last) {
    FInfo.FToken = T;
    FInfo.FEntryPos = Entry;
    FInfo.FEndPos = End;
    FInfo.FIterStart = Last;
    FInfo.FLastIterStart = Last;
    FInfo.FCount = Count;
    return FInfo;
  }

  // Moves a cursor back over one character of a run matched in direction
  // Backward (so forward for a backward token).
  void Unstep(TVXDataCursor& P, bool Backward) {
    if (Backward) FMatcher.FData->ReadNext(P);
    else FMatcher.FData->ReadPrevious(P);
  }

  // ---- entering a token

  TStep Enter() {
    if ((++FTicks & 0x3FF) == 0 && FMatcher.Aborted()) return TStep::Abandon;
    if (FToken->FBranchChars) {
      const TStep S = SkipBranches();
      if (S != TStep::Enter) return S;
    }
    TPatternToken* T = FToken;
    if (T->FAlternative &&
        !FMatcher.PushChoice(T->FIsCondition ? TKind::CondElse : TKind::Alternative, T->FAlternative, FPos))
      return TStep::Abandon;
    if (T->FSubPattern) return EnterGroup();
    if (T->FFail) return Refuse(FPos);
    if (T->FEmpty) return Record(1, FPos, FPos, FPos);
    if (T->FConditionGroup) return Test(T->FConditionGroup->GetLastStart() >= 0, 1);
    if (T->FZeroWidth || T->FAnchor) return Test(T->FMin == 0 || FMatcher.TestZeroWidth(T, FPos), T->FMin == 0 ? 0 : 1);
    return EnterRun();
  }

  // Alternatives that cannot begin with the next character fail without a
  // trace; none of them calls back on failing. Each still counts as a step,
  // so the limit stays where trying them puts it.
  TStep SkipBranches() {
    TVXDataCursor Q = FPos;
    WideChar C = 0;
    const bool Any = FMatcher.ReadFwd(Q, C);
    while (FToken && FToken->FBranchChars && !(Any && FToken->FBranchChars->Contains(C))) {
      FToken = FToken->FAlternative;
      if (FToken && ++FSteps > MaxBackTrackSteps) {
        FMatcher.FTooComplex = true;
        return TStep::Abandon;
      }
    }
    return FToken ? TStep::Enter : TStep::Fail;
  }

  TStep EnterGroup() {
    TPatternToken* T = FToken;
    if (T->FZeroWidth && T->FMin == 0) return Record(0, FPos, FPos, FPos);  // an optional lookaround tests nothing
    if (T->FNegative && !FMatcher.PushChoice(TKind::NegLook, T, FPos)) return TStep::Abandon;
    TFrame F;
    F.G = T;
    F.Parent = FMatcher.FCurFrame;
    F.EntryPos = F.IterStart = F.LastIterStart = FPos;
    F.EntryCut = F.IterCut = FMatcher.FChoices.size();
    F.TrailAtEntry = FMatcher.FTrail.size();
    if (!FMatcher.PushFrame(F)) return TStep::Abandon;
    return TStep::GroupIterate;
  }

  // A token that consumes characters: its minimum, then as many more
  // repetitions as its kind takes at once.
  TStep EnterRun() {
    TPatternToken* T = FToken;
    const WideString* Val = nullptr;
    if (T->FBackrefGroup || T->FPlaceholder) {
      if (!FMatcher.TokenValue(T, FValue)) return T->FMin == 0 ? Record(0, FPos, FPos, FPos) : Refuse(FPos);
      // An empty value matches every repetition at once, at the edge of the
      // text too.
      if (FValue.empty()) return Record(T->FMin, FPos, FPos, FPos);
      Val = &FValue;
    }
    std::int32_t Count = 0;
    TVXDataCursor P = FPos, Last = FPos;
    while (Count < T->FMin) {
      TVXDataCursor Q = P;
      if (!FMatcher.MatchOne(T, Q, Val)) return Refuse(FPos);
      Last = P;
      P = Q;
      ++Count;
    }
    if (T->FMax > T->FMin) {
      bool Pushed;
      if (T->FLazy) Pushed = FMatcher.PushChoice(TKind::LazyToken, T, P, FPos, Last, Count);
      else if (T->FPossessive || T->FSingleChar) Pushed = TakeRun(Val, Count, P, Last);
      else Pushed = TakeRepetitions(Val, Count, P, Last);
      if (!Pushed) return TStep::Abandon;
    }
    return Record(Count, FPos, P, Last);
  }

  // A greedy run of a single-character or possessive token: one record gives
  // the whole run back a character at a time.
  bool TakeRun(const WideString* Val, std::int32_t& Count, TVXDataCursor& P, TVXDataCursor& Last) {
    TPatternToken* T = FToken;
    const TVXDataCursor Floor = P;
    while (Count < T->FMax) {
      TVXDataCursor Q = P;
      if (!FMatcher.MatchOne(T, Q, Val) || Q.Position == P.Position) break;
      Last = P;
      P = Q;
      ++Count;
    }
    if (T->FPossessive || Count <= T->FMin) return true;
    return FMatcher.PushChoice(TKind::GiveBack, T, P, FPos, Floor, Count);
  }

  // A greedy run of longer tokens: a choice point after every repetition.
  bool TakeRepetitions(const WideString* Val, std::int32_t& Count, TVXDataCursor& P, TVXDataCursor& Last) {
    TPatternToken* T = FToken;
    while (Count < T->FMax) {
      TVXDataCursor Q = P;
      if (!FMatcher.MatchOne(T, Q, Val) || Q.Position == P.Position) break;
      if (!FMatcher.PushChoice(TKind::ResumeAfter, T, P, FPos, Last, Count)) return false;
      Last = P;
      P = Q;
      ++Count;
    }
    return true;
  }

  // ---- after a token

  TStep Matched() {
    TPatternToken* T = FToken;
    FMatcher.FPrevToken = T;
    if (T->FCaptureGroup && !Capture()) return TStep::Abandon;
    FPos = T->FZeroWidth ? FTokenEntry : FTokenEnd;
    if (T->FOnMatch) {
      switch (T->FOnMatch(*T, Report(T, FTokenEntry, FTokenEnd, FTokenCount, FTokenLast))) {
        case perAccept: return TStep::Done;
        case perReject: return TStep::FailToken;
        case perAbandon: return TStep::Abandon;
        default: break;
      }
    }
    return TStep::After;
  }

  bool Capture() {
    TPatternToken* T = FToken;
    if (FTokenCount == 0) return FMatcher.PushNoCapture(T->FCaptureGroup);
    const TVXDataCursor& From = T->FCaptureAll ? FTokenEntry : FTokenLast;
    if (T->FBackward) return FMatcher.PushCapture(T->FCaptureGroup, FTokenEnd, From);
    return FMatcher.PushCapture(T->FCaptureGroup, From, FTokenEnd);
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
    TPatternToken* T = FToken;
    if (!T->FOnFail) return TStep::Fail;
    switch (T->FOnFail(*T, Report(T, FTokenEntry, FPos, 0, FTokenEntry))) {
      case perNotImplemented: throw Exception("not yet implemented");
      case perAccept:
        if (T->FOnMatch) T->FOnMatch(*T, Report(T, FTokenEntry, FPos, 0, FTokenEntry));
        return TStep::Done;
      case perAbandon: return TStep::Abandon;
      default: return TStep::Fail;
    }
  }

  // ---- backtracking

  TStep Backtrack() {
    if (FMatcher.FTooComplex || FMatcher.FChoices.empty()) return TStep::Abandon;
    TChoice& C = FMatcher.FChoices.back();
    if (C.T != FMatcher.FPrevToken && ++FSteps > MaxBackTrackSteps) {
      FMatcher.FTooComplex = true;
      return TStep::Abandon;
    }
    FMatcher.UndoTrail(C.TrailSize);
    FMatcher.FFrames.resize(C.FrameSize);
    FMatcher.FCurFrame = C.Frame;
    FToken = C.T;
    switch (C.K) {
      case TKind::Alternative:
      case TKind::CondElse: return PopChoice(TStep::Enter);
      case TKind::GiveBack: return GiveBack(C);
      case TKind::ResumeAfter: {
        const TStep Next = Record(C.Count, C.Entry, C.Pos, C.Aux);
        FMatcher.FChoices.pop_back();
        return Next;
      }
      case TKind::LazyToken: return LazyMore(C);
      case TKind::GroupStop: return PopChoice(TStep::GroupExit);
      case TKind::GroupMore: return PopChoice(TStep::EnterBody);
      case TKind::NegLook: break;
    }
    // The negative lookaround's body found no match, so it holds.
    FPos = C.Pos;
    FMatcher.FChoices.pop_back();
    if (FToken->FIsCondition) PopCondElse();
    return Record(1, FPos, FPos, FPos);
  }

  // A greedy single-character run gives back one character.
  TStep GiveBack(TChoice& C) {
    const TPatternToken* T = FToken;
    TVXDataCursor P = C.Pos;
    Unstep(P, T->FBackward);
    const std::int32_t Count = --C.Count;
    const TVXDataCursor Entry = C.Entry;
    C.Pos = P;
    if (Count <= T->FMin || P.Position == C.Aux.Position) FMatcher.FChoices.pop_back();
    TVXDataCursor Last = Entry;
    if (Count > 0 && (T->FCaptureGroup || T->FOnMatch)) {
      Last = P;
      Unstep(Last, T->FBackward);
    }
    return Record(Count, Entry, P, Last);
  }

  // A lazy token takes one more repetition.
  TStep LazyMore(const TChoice& C) {
    TPatternToken* T = FToken;
    const TVXDataCursor P = C.Pos, Entry = C.Entry;
    const std::int32_t Count = C.Count;
    FMatcher.FChoices.pop_back();
    const WideString* Val = nullptr;
    if (T->FBackrefGroup || T->FPlaceholder) {
      if (!FMatcher.TokenValue(T, FValue)) return TStep::Fail;
      Val = &FValue;
    }
    TVXDataCursor Q = P;
    if (Count >= T->FMax || !FMatcher.MatchOne(T, Q, Val)) return Refuse(Entry);
    if (Q.Position != P.Position && Count + 1 < T->FMax &&
        !FMatcher.PushChoice(TKind::LazyToken, T, Q, Entry, P, Count + 1))
      return TStep::Abandon;
    return Record(Count + 1, Entry, Q, P);
  }

  // ---- groups

  TStep GroupIterate() {
    TPatternToken* T = FToken;
    const TFrame& F = FMatcher.FFrames[FMatcher.FCurFrame];
    if (T->FZeroWidth) return F.Count == 0 ? TStep::EnterBody : TStep::LookDone;
    if (F.Count < T->FMin) return TStep::EnterBody;
    if (F.Count >= T->FMax) return TStep::GroupExit;
    if (!FMatcher.PushChoice(T->FLazy ? TKind::GroupMore : TKind::GroupStop, T, FPos)) return TStep::Abandon;
    return T->FLazy ? TStep::GroupExit : TStep::EnterBody;
  }

  TStep EnterBody() {
    TPatternToken* T = FToken;
    if (T->FOnEnter) {
      const TFrame& F = FMatcher.FFrames[FMatcher.FCurFrame];
      switch (T->FOnEnter(*T, Report(T, F.EntryPos, FPos, F.Count, F.LastIterStart))) {
        case perAccept: return TStep::Done;
        case perReject: return Refuse(FPos);
        case perAbandon: return TStep::Abandon;
        default: break;
      }
    }
    TFrame& F = FMatcher.MutableFrame();
    F.IterStart = FPos;
    F.IterCut = FMatcher.FChoices.size();
    FToken = T->FSubPattern;
    return TStep::Enter;
  }

  TStep GroupReturn() {
    TPatternToken* T = FToken;
    if (FMatcher.FCurFrame < 0 || FMatcher.FFrames[FMatcher.FCurFrame].G != T) return TStep::Fail;
    if (T->FZeroWidth) return TStep::LookDone;
    // An atomic group keeps no choice of an iteration once it completed.
    if (T->FAtomic) FMatcher.FChoices.resize(FMatcher.FFrames[FMatcher.FCurFrame].IterCut);
    TFrame& F = FMatcher.MutableFrame();
    ++F.Count;
    F.LastIterStart = F.IterStart;
    if (F.IterStart.Position != FPos.Position) return TStep::GroupIterate;
    // An empty iteration ends the loop: more of them would only repeat it.
    if (F.Count < T->FMin) F.Count = T->FMin;
    return TStep::GroupExit;
  }

  TStep LookDone() {
    const TFrame F = FMatcher.FFrames[FMatcher.FCurFrame];
    if (FToken->FNegative) {
      // The body matched, so the negative lookaround fails; its barrier goes
      // too.
      FMatcher.FChoices.resize(F.EntryCut - 1);
      FMatcher.UndoTrail(F.TrailAtEntry);
      return TStep::Fail;
    }
    FMatcher.FChoices.resize(F.EntryCut);
    FMatcher.FCurFrame = F.Parent;
    if (FToken->FIsCondition) PopCondElse();
    return Record(1, F.EntryPos, F.EntryPos, F.EntryPos);
  }

  TStep GroupExit() {
    const TFrame F = FMatcher.FFrames[FMatcher.FCurFrame];
    if (FToken->FPossessive) FMatcher.FChoices.resize(F.EntryCut);
    // Drop the frame when no choice point can come back to it.
    const std::size_t Floor = FMatcher.FChoices.empty() ? 0 : FMatcher.FChoices.back().FrameSize;
    if (static_cast<std::size_t>(FMatcher.FCurFrame) + 1 == FMatcher.FFrames.size() &&
        static_cast<std::size_t>(FMatcher.FCurFrame) >= Floor)
      FMatcher.FFrames.pop_back();
    FMatcher.FCurFrame = F.Parent;
    return Record(F.Count, F.EntryPos, FPos, F.LastIterStart);
  }
};

bool TPatternMatcher::Attempt(TPatternToken* Chain, const TVXDataCursor& Start, bool RejectEmpty,
                              TVXDataCursor& End) {
  FChoices.clear();
  FFrames.clear();
  FCurFrame = -1;
  FPrevToken = nullptr;
  TAttempt A(*this, Chain, Start, RejectEmpty);
  return A.Run(End);
}

}  // namespace scandroft
