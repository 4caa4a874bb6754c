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

namespace {

enum class TKind : std::uint8_t {
  Alternative,  // enter T (the next branch) at Pos
  CondElse,     // else-branch of a condition: dropped when the condition holds
  GiveBack,     // greedy single-character run: give back one character
  ResumeAfter,  // greedy run of longer tokens: stop after Count repetitions
  LazyToken,    // lazy token: try one more repetition
  GroupStop,    // greedy group: stop iterating and leave the group
  GroupMore,    // lazy group: one more iteration
  NegLook,      // negative lookaround: its body found no match, so it holds
};

}  // namespace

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

bool TPatternMatcher::PushChoice(const TChoice& C) {
  if (Full()) return false;
  FChoices.push_back(C);
  FChoices.back().Frame = FCurFrame;
  FChoices.back().FrameSize = FFrames.size();
  FChoices.back().TrailSize = FTrail.size();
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

bool TPatternMatcher::Attempt(TPatternToken* Chain, const TVXDataCursor& Start, bool RejectEmpty,
                              TVXDataCursor& End) {
  FChoices.clear();
  FFrames.clear();
  FCurFrame = -1;
  FPrevToken = nullptr;
  const std::size_t TrailBase = FTrail.size();
  std::int64_t Steps = 0;
  std::uint32_t Ticks = 0;

  TVXDataCursor Pos = Start;
  TPatternToken* T = Chain;
  // What Matched records: where the token began and ended, its repetitions
  // and where its last repetition began.
  TVXDataCursor MEntry, MEnd, MLast;
  std::int32_t MCount = 0;
  WideString Value;
  TBackTrackInfo Info;

  auto Report = [&](TPatternToken* Tok, const TVXDataCursor& E, const TVXDataCursor& F, std::int32_t Count,
                    const TVXDataCursor& Last) -> TBackTrackInfo& {
    Info.FToken = Tok;
    Info.FEntryPos = E;
    Info.FEndPos = F;
    Info.FIterStart = Last;
    Info.FLastIterStart = Last;
    Info.FCount = Count;
    return Info;
  };
  auto Succeed = [&](const TVXDataCursor& At) {
    End = At;
    FChoices.clear();
    return true;
  };
  auto Failed = [&]() {
    UndoTrail(TrailBase);
    FChoices.clear();
    return false;
  };
  auto PopCondElse = [&]() {
    if (!FChoices.empty() && FChoices.back().K == TKind::CondElse) FChoices.pop_back();
  };
  auto Matched = [&](std::int32_t Count, const TVXDataCursor& E, const TVXDataCursor& F,
                     const TVXDataCursor& Last) {
    MCount = Count;
    MEntry = E;
    MEnd = F;
    MLast = Last;
  };
  // Moves a cursor back over one character of a run matched in direction
  // Backward (so forward for a backward token).
  auto Unstep = [&](TVXDataCursor& P, bool Backward) {
    if (Backward) FData->ReadNext(P);
    else FData->ReadPrevious(P);
  };

  TStep S = T ? TStep::Enter : TStep::After;
  if (!T) {
    if (RejectEmpty) return Failed();
    return Succeed(Pos);
  }

  for (;;) {
    if (FTooComplex) return Failed();
    switch (S) {
      case TStep::Enter: {
        if ((++Ticks & 0x3FF) == 0 && Aborted()) return Failed();
        if (T->FBranchChars) {
          // Alternatives that cannot begin with the next character fail
          // without a trace; none of them calls back on failing. Each still
          // counts as a step, so the limit stays where trying them puts it.
          TVXDataCursor Q = Pos;
          WideChar C = 0;
          const bool Any = ReadFwd(Q, C);
          while (T && T->FBranchChars && !(Any && T->FBranchChars->Contains(C))) {
            T = T->FAlternative;
            if (T && ++Steps > MaxBackTrackSteps) {
              FTooComplex = true;
              return Failed();
            }
          }
          if (!T) {
            S = TStep::Fail;
            break;
          }
        }
        if (T->FAlternative) {
          TChoice C;
          C.K = T->FIsCondition ? TKind::CondElse : TKind::Alternative;
          C.T = T->FAlternative;
          C.Pos = Pos;
          if (!PushChoice(C)) return Failed();
        }
        if (T->FSubPattern) {
          if (T->FZeroWidth && T->FMin == 0) {  // an optional lookaround tests nothing
            Matched(0, Pos, Pos, Pos);
            S = TStep::Matched;
            break;
          }
          if (T->FNegative) {
            TChoice C;
            C.K = TKind::NegLook;
            C.T = T;
            C.Pos = Pos;
            if (!PushChoice(C)) return Failed();
          }
          TFrame F;
          F.G = T;
          F.Parent = FCurFrame;
          F.EntryPos = F.IterStart = F.LastIterStart = Pos;
          F.EntryCut = F.IterCut = FChoices.size();
          F.TrailAtEntry = FTrail.size();
          if (!PushFrame(F)) return Failed();
          S = TStep::GroupIterate;
          break;
        }
        if (T->FFail) {
          MEntry = Pos;
          S = TStep::FailToken;
          break;
        }
        if (T->FEmpty) {
          Matched(1, Pos, Pos, Pos);
          S = TStep::Matched;
          break;
        }
        if (T->FConditionGroup) {
          const bool Holds = T->FConditionGroup->GetLastStart() >= 0;
          if (Holds) {
            if (T->FIsCondition) PopCondElse();
            Matched(1, Pos, Pos, Pos);
            S = TStep::Matched;
          } else {
            MEntry = Pos;
            S = TStep::FailToken;
          }
          break;
        }
        if (T->FZeroWidth || T->FAnchor) {
          if (T->FMin == 0 || TestZeroWidth(T, Pos)) {
            if (T->FIsCondition) PopCondElse();
            Matched(T->FMin == 0 ? 0 : 1, Pos, Pos, Pos);
            S = TStep::Matched;
          } else {
            MEntry = Pos;
            S = TStep::FailToken;
          }
          break;
        }
        // A token that consumes characters.
        const WideString* Val = nullptr;
        if (T->FBackrefGroup || T->FPlaceholder) {
          if (!TokenValue(T, Value)) {
            if (T->FMin == 0) {
              Matched(0, Pos, Pos, Pos);
              S = TStep::Matched;
            } else {
              MEntry = Pos;
              S = TStep::FailToken;
            }
            break;
          }
          // An empty value matches every repetition at once, at the edge
          // of the text too.
          if (Value.empty()) {
            Matched(T->FMin, Pos, Pos, Pos);
            S = TStep::Matched;
            break;
          }
          Val = &Value;
        }
        std::int32_t Count = 0;
        TVXDataCursor P = Pos, Last = Pos;
        bool Ok = true;
        while (Count < T->FMin) {
          TVXDataCursor Q = P;
          if (!MatchOne(T, Q, Val)) {
            Ok = false;
            break;
          }
          Last = P;
          P = Q;
          ++Count;
        }
        if (!Ok) {
          MEntry = Pos;
          S = TStep::FailToken;
          break;
        }
        if (T->FMax > T->FMin) {
          if (T->FLazy) {
            TChoice C;
            C.K = TKind::LazyToken;
            C.T = T;
            C.Pos = P;
            C.Entry = Pos;
            C.Aux = Last;
            C.Count = Count;
            if (!PushChoice(C)) return Failed();
          } else if (T->FPossessive || T->FSingleChar) {
            const TVXDataCursor Floor = P;
            while (Count < T->FMax) {
              TVXDataCursor Q = P;
              if (!MatchOne(T, Q, Val) || Q.Position == P.Position) break;
              Last = P;
              P = Q;
              ++Count;
            }
            if (!T->FPossessive && Count > T->FMin) {
              // One record gives the whole run back a character at a time.
              TChoice C;
              C.K = TKind::GiveBack;
              C.T = T;
              C.Pos = P;
              C.Entry = Pos;
              C.Aux = Floor;
              C.Count = Count;
              if (!PushChoice(C)) return Failed();
            }
          } else {
            while (Count < T->FMax) {
              TVXDataCursor Q = P;
              if (!MatchOne(T, Q, Val) || Q.Position == P.Position) break;
              TChoice C;
              C.K = TKind::ResumeAfter;
              C.T = T;
              C.Pos = P;
              C.Entry = Pos;
              C.Aux = Last;
              C.Count = Count;
              if (!PushChoice(C)) return Failed();
              Last = P;
              P = Q;
              ++Count;
            }
          }
        }
        Matched(Count, Pos, P, Last);
        S = TStep::Matched;
        break;
      }

      case TStep::Matched: {
        FPrevToken = T;
        if (T->FCaptureGroup) {
          bool Pushed;
          if (MCount == 0) Pushed = PushNoCapture(T->FCaptureGroup);
          else if (!T->FBackward) Pushed = PushCapture(T->FCaptureGroup, T->FCaptureAll ? MEntry : MLast, MEnd);
          else Pushed = PushCapture(T->FCaptureGroup, MEnd, T->FCaptureAll ? MEntry : MLast);
          if (!Pushed) return Failed();
        }
        Pos = T->FZeroWidth ? MEntry : MEnd;
        S = TStep::After;
        if (T->FOnMatch) {
          switch (T->FOnMatch(*T, Report(T, MEntry, MEnd, MCount, MLast))) {
            case perAccept: return Succeed(Pos);
            case perReject: S = TStep::FailToken; break;
            case perAbandon: return Failed();
            default: break;
          }
        }
        break;
      }

      case TStep::After:
        if (T->FNext) {
          T = T->FNext;
          S = TStep::Enter;
        } else if (T->FParent) {
          T = T->FParent;
          S = TStep::GroupReturn;
        } else if (RejectEmpty && Pos.Position == Start.Position) {
          // No empty match right where a non-empty one ended; the attempt's
          // other choices may still give a non-empty one.
          S = TStep::Fail;
        } else {
          return Succeed(Pos);
        }
        break;

      case TStep::FailToken: {
        S = TStep::Fail;
        if (T->FOnFail) {
          switch (T->FOnFail(*T, Report(T, MEntry, Pos, 0, MEntry))) {
            case perNotImplemented: throw Exception("not yet implemented");
            case perAccept:
              if (T->FOnMatch) T->FOnMatch(*T, Report(T, MEntry, Pos, 0, MEntry));
              return Succeed(Pos);
            case perAbandon: return Failed();
            default: break;
          }
        }
        break;
      }

      case TStep::Fail: {
        if (FTooComplex || FChoices.empty()) return Failed();
        TChoice& C = FChoices.back();
        if (C.T != FPrevToken && ++Steps > MaxBackTrackSteps) {
          FTooComplex = true;
          return Failed();
        }
        UndoTrail(C.TrailSize);
        FFrames.resize(C.FrameSize);
        FCurFrame = C.Frame;
        T = C.T;
        switch (C.K) {
          case TKind::Alternative:
          case TKind::CondElse:
            Pos = C.Pos;
            FChoices.pop_back();
            S = TStep::Enter;
            break;
          case TKind::GiveBack: {
            TVXDataCursor P = C.Pos;
            Unstep(P, T->FBackward);
            const std::int32_t Count = --C.Count;
            const TVXDataCursor Entry = C.Entry;
            C.Pos = P;
            if (Count <= T->FMin || P.Position == C.Aux.Position) FChoices.pop_back();
            TVXDataCursor Last = Entry;
            if (Count > 0 && (T->FCaptureGroup || T->FOnMatch)) {
              Last = P;
              Unstep(Last, T->FBackward);
            }
            Matched(Count, Entry, P, Last);
            S = TStep::Matched;
            break;
          }
          case TKind::ResumeAfter:
            Matched(C.Count, C.Entry, C.Pos, C.Aux);
            FChoices.pop_back();
            S = TStep::Matched;
            break;
          case TKind::LazyToken: {
            const TVXDataCursor P = C.Pos, Entry = C.Entry;
            const std::int32_t Count = C.Count;
            FChoices.pop_back();
            const WideString* Val = nullptr;
            if (T->FBackrefGroup || T->FPlaceholder) {
              if (!TokenValue(T, Value)) break;  // S stays Fail
              Val = &Value;
            }
            TVXDataCursor Q = P;
            if (Count >= T->FMax || !MatchOne(T, Q, Val)) {
              MEntry = Entry;
              S = TStep::FailToken;
              break;
            }
            if (Q.Position != P.Position && Count + 1 < T->FMax) {
              TChoice N;
              N.K = TKind::LazyToken;
              N.T = T;
              N.Pos = Q;
              N.Entry = Entry;
              N.Aux = P;
              N.Count = Count + 1;
              if (!PushChoice(N)) return Failed();
            }
            Matched(Count + 1, Entry, Q, P);
            S = TStep::Matched;
            break;
          }
          case TKind::GroupStop:
            Pos = C.Pos;
            FChoices.pop_back();
            S = TStep::GroupExit;
            break;
          case TKind::GroupMore:
            Pos = C.Pos;
            FChoices.pop_back();
            S = TStep::EnterBody;
            break;
          case TKind::NegLook:
            Pos = C.Pos;
            FChoices.pop_back();
            if (T->FIsCondition) PopCondElse();
            Matched(1, Pos, Pos, Pos);
            S = TStep::Matched;
            break;
        }
        break;
      }

      case TStep::GroupIterate: {
        const TFrame& F = FFrames[FCurFrame];
        if (T->FZeroWidth) {
          S = F.Count == 0 ? TStep::EnterBody : TStep::LookDone;
        } else if (F.Count < T->FMin) {
          S = TStep::EnterBody;
        } else if (F.Count < T->FMax) {
          TChoice C;
          C.K = T->FLazy ? TKind::GroupMore : TKind::GroupStop;
          C.T = T;
          C.Pos = Pos;
          if (!PushChoice(C)) return Failed();
          S = T->FLazy ? TStep::GroupExit : TStep::EnterBody;
        } else {
          S = TStep::GroupExit;
        }
        break;
      }

      case TStep::EnterBody: {
        if (T->FOnEnter) {
          const TFrame& F = FFrames[FCurFrame];
          switch (T->FOnEnter(*T, Report(T, F.EntryPos, Pos, F.Count, F.LastIterStart))) {
            case perAccept: return Succeed(Pos);
            case perReject:
              MEntry = Pos;
              S = TStep::FailToken;
              continue;
            case perAbandon: return Failed();
            default: break;
          }
        }
        TFrame& M = MutableFrame();
        M.IterStart = Pos;
        M.IterCut = FChoices.size();
        T = T->FSubPattern;
        S = TStep::Enter;
        break;
      }

      case TStep::GroupReturn: {
        if (FCurFrame < 0 || FFrames[FCurFrame].G != T) {
          S = TStep::Fail;
          break;
        }
        if (T->FZeroWidth) {
          S = TStep::LookDone;
          break;
        }
        // An atomic group keeps no choice of an iteration once it completed.
        if (T->FAtomic) FChoices.resize(FFrames[FCurFrame].IterCut);
        TFrame& M = MutableFrame();
        ++M.Count;
        M.LastIterStart = M.IterStart;
        if (M.IterStart.Position == Pos.Position) {
          // An empty iteration ends the loop: more of them would only repeat it.
          if (M.Count < T->FMin) M.Count = T->FMin;
          S = TStep::GroupExit;
        } else {
          S = TStep::GroupIterate;
        }
        break;
      }

      case TStep::LookDone: {
        const TFrame F = FFrames[FCurFrame];
        if (T->FNegative) {
          // The body matched, so the negative lookaround fails; its barrier
          // goes too.
          FChoices.resize(F.EntryCut - 1);
          UndoTrail(F.TrailAtEntry);
          S = TStep::Fail;
          break;
        }
        FChoices.resize(F.EntryCut);
        FCurFrame = F.Parent;
        if (T->FIsCondition) PopCondElse();
        Matched(1, F.EntryPos, F.EntryPos, F.EntryPos);
        S = TStep::Matched;
        break;
      }

      case TStep::GroupExit: {
        const TFrame F = FFrames[FCurFrame];
        if (T->FPossessive) FChoices.resize(F.EntryCut);
        // Drop the frame when no choice point can come back to it.
        const std::size_t Floor = FChoices.empty() ? 0 : FChoices.back().FrameSize;
        if (static_cast<std::size_t>(FCurFrame) + 1 == FFrames.size() && static_cast<std::size_t>(FCurFrame) >= Floor)
          FFrames.pop_back();
        FCurFrame = F.Parent;
        Matched(F.Count, F.EntryPos, Pos, F.LastIterStart);
        S = TStep::Matched;
        break;
      }
    }
  }
}

}  // namespace scandroft
