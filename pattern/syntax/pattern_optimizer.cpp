// The optimiser: rewrites a compiled pattern so that the matcher does less
// work, without changing which matches (and captures) are found. Every
// rewrite is limited to the shapes where that holds.
#include <cstring>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft {

namespace {

using TCharSet = std::vector<std::uint8_t>;  // one entry per code unit

bool HasEvents(const TPatternToken* T) { return T->FOnMatch || T->FOnFail || T->FOnEnter || T->FItem; }

void FreeToken(TPatternToken* T) {
  T->FNext = T->FAlternative = T->FSubPattern = nullptr;
  delete T;
}

// Tokens that consume exactly one character per repetition and whose test
// depends only on that character (a literal text: its first character).
bool IsCharTest(const TPatternToken* T) {
  if (T->FSubPattern || T->FZeroWidth || T->FAnchor || T->FBackrefGroup || T->FPlaceholder ||
      T->FCombiningSequence || T->FConditionGroup || T->FEmpty || T->FFail)
    return false;
  return T->FAnyChar || T->FCharClass || T->FCategories || T->FChar || !T->FText.empty();
}

bool CharMatches(const TPatternToken* T, WideChar D) {
  if (T->FAnyChar) return true;
  if (!T->FText.empty()) {
    const WideChar C = T->FText[0];
    return (T->FCaseInsensitive ? UnicodeLowerTable[D] : D) == C;
  }
  if (T->FCharClass) return T->FCharClass->Contains(D) != T->FNegated;
  if (T->FCategories) return (((T->FCategories >> UnicodeCategories[D]) & 1u) != 0) != T->FNegated;
  if (T->FChar) return ((T->FCaseInsensitive ? UnicodeLowerTable[D] : D) == T->FChar) != T->FNegated;
  return true;
}

// The code units whose lower case is C.
std::span<const WideChar> LowerCasedTo(WideChar C) {
  struct TIndex {
    std::vector<std::uint32_t> Start;  // of each lower case in Units
    std::vector<WideChar> Units;
  };
  static const TIndex Index = [] {
    TIndex I;
    I.Start.assign(0x10001, 0);
    for (unsigned D = 0; D < 0x10000; ++D) ++I.Start[UnicodeLowerTable[D] + 1u];
    for (unsigned K = 0; K < 0x10000; ++K) I.Start[K + 1] += I.Start[K];
    I.Units.resize(0x10000);
    std::vector<std::uint32_t> Next(I.Start.begin(), I.Start.end() - 1);
    for (unsigned D = 0; D < 0x10000; ++D) I.Units[Next[UnicodeLowerTable[D]]++] = WideChar(D);
    return I;
  }();
  return {Index.Units.data() + Index.Start[C], Index.Start[C + 1u] - Index.Start[C]};
}

// Adds every code unit a character test accepts; the common tests without
// a pass over all code units.
void AddCharsOf(const TPatternToken* T, TCharSet& S) {
  const bool Literal = !T->FText.empty() || (T->FChar && !T->FNegated && !T->FCharClass && !T->FCategories);
  if (Literal && !T->FAnyChar) {
    const WideChar C = T->FText.empty() ? T->FChar : T->FText[0];
    if (!T->FCaseInsensitive) {
      S[C] = 1;
    } else {
      for (WideChar D : LowerCasedTo(C)) S[D] = 1;
    }
    return;
  }
  if (T->FCharClass && !T->FNegated && !T->FAnyChar) {
    const TPatternChar& K = *T->FCharClass;
    for (unsigned D = K.Lo; D <= K.Hi && K.Lo <= K.Hi; ++D)
      if (K.Members[D - K.Lo]) S[D] = 1;
    return;
  }
  for (unsigned D = 0; D < 0x10000; ++D)
    if (CharMatches(T, WideChar(D))) S[D] = 1;
}

// Every code unit a character test accepts.
TCharSet CharsOf(const TPatternToken* T) {
  TCharSet S(0x10000, 0);
  AddCharsOf(T, S);
  return S;
}

// The two tests never accept the same character.
bool Disjoint(const TPatternToken* A, const TPatternToken* B) {
  if (!IsCharTest(A) || !IsCharTest(B) || A->FBackward != B->FBackward) return false;
  for (unsigned D = 0; D < 0x10000; ++D)
    if (CharMatches(A, WideChar(D)) && CharMatches(B, WideChar(D))) return false;
  return true;
}

TPatternChar* ClassOf(const TCharSet& S) {
  // Members are 0 or 1.
  const void* First = std::memchr(S.data(), 1, S.size());
  if (!First) return nullptr;
  const auto Lo = static_cast<unsigned>(static_cast<const std::uint8_t*>(First) - S.data());
  const auto Hi = static_cast<unsigned>(static_cast<const std::uint8_t*>(memrchr(S.data(), 1, S.size())) - S.data());
  auto* C = TPatternChar::CreateRange(WideChar(Lo), WideChar(Hi));
  for (unsigned D = Lo; D <= Hi; ++D) C->Members[D - Lo] = S[D];
  return C;
}

// Visits every chain of the graph once: Fn(Slot) for each place that holds
// a token (the chain start, FNext, FAlternative, FSubPattern); Fn may
// replace *Slot and returns the token to descend into.
template <class Fn>
void ForEachSlot(TPatternToken** Root, Fn&& Visit) {
  std::vector<TPatternToken**> Work{Root};
  while (!Work.empty()) {
    TPatternToken** Slot = Work.back();
    Work.pop_back();
    if (!*Slot) continue;
    TPatternToken* T = Visit(Slot);
    if (!T) continue;
    if (T->FAlternative) Work.push_back(&T->FAlternative);
    if (T->FSubPattern) Work.push_back(&T->FSubPattern);
    if (T->FNext && !T->FNextIsLink) Work.push_back(&T->FNext);
  }
}

// ---- 1. Factor alternatives: a|b where both start with the same fixed token.

bool ListHasCondition(const TPatternToken* T) {
  for (; T; T = T->FAlternative)
    if (T->FIsCondition) return true;
  return false;
}

bool Factorable(const TPatternToken* T) {
  return !T->FSubPattern && T->FMin == T->FMax && !T->FCaptureGroup && !HasEvents(T) &&
         !T->FIsCondition && !T->FNextIsLink && T->FNext && !ListHasCondition(T->FNext);
}

void FactorAlternatives(TPatternToken** Root) {
  ForEachSlot(Root, [](TPatternToken** Slot) {
    TPatternToken* A = *Slot;
    if (!ListHasCondition(A))
      for (TPatternToken* X = A; X; X = X->FAlternative) {
        while (X->FAlternative && Factorable(X) && Factorable(X->FAlternative) &&
               TPatternToken::SameToken(X, X->FAlternative)) {
          TPatternToken* B = X->FAlternative;
          TPatternToken* Last = X->FNext;
          while (Last->FAlternative) Last = Last->FAlternative;
          Last->FAlternative = B->FNext;  // B's continuation after X's
          X->FAlternative = B->FAlternative;
          B->FNext = nullptr;
          FreeToken(B);
        }
      }
    return A;
  });
}

// ---- 2. Flatten groups.

bool PlainGroup(const TPatternToken* T) {
  return T->FSubPattern && T->FMin == 1 && T->FMax == 1 && !T->FAtomic && !T->FNegative &&
         !T->FZeroWidth && !T->FAnchor && !HasEvents(T) && !T->FIsCondition && !T->FBackward &&
         !T->FSubPattern->FIsCondition;
}

// The body of T when it is one chain without alternatives; nil otherwise.
TPatternToken* SimpleBodyEnd(const TPatternToken* T) {
  TPatternToken* B = T->FSubPattern;
  for (;; B = B->FNext) {
    if (B->FAlternative) return nullptr;
    if (!B->FNext) return B->FParent == T ? B : nullptr;
    if (B->FNextIsLink) return nullptr;
  }
}

void FlattenGroups(TPatternToken** Root) {
  ForEachSlot(Root, [](TPatternToken** Slot) {
    for (;;) {
      TPatternToken* T = *Slot;
      if (!PlainGroup(T)) return T;
      TPatternToken* First = T->FSubPattern;
      TPatternToken* Last = SimpleBodyEnd(T);
      if (!Last) return T;
      if (T->FCaptureGroup) {
        // (a+) is a+ capturing all its repetitions; only for a body of one
        // token that takes part whenever the group does.
        if (First != Last || First->FSubPattern || First->FCaptureGroup || HasEvents(First) ||
            First->FZeroWidth || First->FMin < 1 || First->FBackward)
          return T;
        First->FCaptureGroup = T->FCaptureGroup;
        First->FCaptureAll = true;
      }
      Last->FNext = T->FNext;
      Last->FNextIsLink = T->FNextIsLink;
      Last->FParent = T->FParent;
      First->FAlternative = T->FAlternative;
      *Slot = First;
      T->FSubPattern = T->FNext = T->FAlternative = nullptr;
      delete T;
    }
  });
}

// ---- 3. Lookbehinds and word boundaries at the start are tested after the
// main chain matched (they depend only on the start position).

bool MovableLookbehind(const TPatternToken* T) {
  return T->FSubPattern && T->FZeroWidth && T->FBackward && !T->FAlternative && !T->FCaptureGroup &&
         !TPatternToken::ContainsCapture(T->FSubPattern) && !HasEvents(T) && !T->FIsCondition &&
         T->FMin == 1 && T->FMax == 1 && T->FNext && !T->FNextIsLink && !T->FParent;
}

void MoveLookbehinds(TPattern& P) {
  while (P.FMainChain && MovableLookbehind(P.FMainChain)) {
    TPatternToken* T = P.FMainChain;
    P.FMainChain = T->FNext;
    T->FNext = nullptr;
    TPatternToken** End = &P.FLookbehindChain;
    while (*End) End = &(*End)->FNext;
    *End = T;
  }
  TPatternToken* T = P.FMainChain;
  if (T && T->FWordBoundary && !T->FAlternative && !HasEvents(T) && !T->FIsCondition && T->FNext &&
      !T->FNextIsLink && !T->FNext->FAlternative && (T->FNext->FChar || !T->FNext->FText.empty()) &&
      !T->FNext->FNegated && T->FNext->FMin >= 1) {
    P.FMainChain = T->FNext;
    T->FNext = P.FLookbehindChain;
    P.FLookbehindChain = T;
  }
}

// ---- 4. Leading literal characters become one text for the text search.

bool JoinableChar(const TPatternToken* T) {
  return T->FChar && !T->FNegated && T->FMin == T->FMax && !T->FAlternative && !T->FZeroWidth &&
         !T->FBackward && !HasEvents(T) && !T->FCaptureGroup && !T->FSubPattern && !T->FIsCondition &&
         !T->FParent;
}

void JoinLiterals(TPattern& P) {
  TPatternToken* First = P.FMainChain;
  if (!First || !JoinableChar(First) || First->FMin < 1) return;
  WideString Text(std::size_t(First->FMin), First->FChar);
  while (First->FNext && !First->FNextIsLink && JoinableChar(First->FNext) &&
         First->FNext->FCaseInsensitive == First->FCaseInsensitive) {
    TPatternToken* N = First->FNext;
    Text.append(std::size_t(N->FMin), N->FChar);
    First->FNext = N->FNext;
    First->FNextIsLink = N->FNextIsLink;
    First->FParent = N->FParent;
    N->FNext = nullptr;
    FreeToken(N);
  }
  if (Text.size() < 2 && First->FMin == 1) return;
  First->FText = Text;
  First->FChar = 0;
  First->FSingleChar = false;
  First->FMin = First->FMax = 1;
}

// ---- 5, 6. Patterns that can only match at the first start position.

void Anchor(TPattern& P, const TOptimizeSwitches& S) {
  const TPatternToken* T = P.FMainChain;
  if (!T) return;
  if (S.AnchorDotStar && !P.FLookbehindChain && T->FAnyChar && T->FMax == MaxRepeat &&
      !T->FAlternative && !T->FCaptureGroup && !HasEvents(T) && !T->FBackward &&
      (!T->FLazy || T->FMin >= 1))
    P.FAnchored = true;  // a later start reaches nothing that this one does not
  if (S.AnchorStart) {
    bool All = true;
    for (const TPatternToken* A = T; A && All; A = A->FAlternative)
      All = A->FAnchor && (A->FMatchStartAnchor || (A->FBackward && !A->FLineStart)) &&
            !A->FSubPattern;
    if (All) P.FAnchored = true;
  }
}

// ---- 7. Repetitions that can never give back usefully become possessive.

void MakePossessive(TPatternToken** Root) {
  ForEachSlot(Root, [](TPatternToken** Slot) {
    TPatternToken* T = *Slot;
    const TPatternToken* N = T->FNext;
    if (N && IsCharTest(T) && !T->FLazy && !T->FPossessive && T->FMin < T->FMax && !HasEvents(T) &&
        !T->FBackward && !N->FAlternative && N->FMin >= 1 && !HasEvents(N) && !N->FIsCondition &&
        !N->FBackward && IsCharTest(N) && Disjoint(T, N))
      T->FPossessive = true;
    return T;
  });
}

// ---- 8. The characters a match can start with.

// Adds the characters that T (one branch, without its alternatives) can
// begin with; false when it can begin otherwise. With Quiet, no token on the
// way may call back on entering or failing.
bool AddBranchFirstChars(const TPatternToken* T, TCharSet& Set, bool Quiet);

bool AddFirstChars(const TPatternToken* T, TCharSet& Set, bool Quiet = false) {
  for (; T; T = T->FAlternative)
    if (!AddBranchFirstChars(T, Set, Quiet)) return false;
  return true;
}

bool AddBranchFirstChars(const TPatternToken* T, TCharSet& Set, bool Quiet) {
  if (T->FMin < 1 || T->FBackward || T->FZeroWidth || T->FIsCondition) return false;
  if (Quiet && (T->FOnEnter || T->FOnFail)) return false;
  if (T->FSubPattern) return !T->FNegative && AddFirstChars(T->FSubPattern, Set, Quiet);
  if (!IsCharTest(T) || T->FAnyChar) return false;
  AddCharsOf(T, Set);
  return true;
}

// The first two code units of a match, one pair of sets per way to begin:
// a character test taken twice, or a character test and the token after
// it. False when some way begins otherwise. The first token may carry no
// events: an attempt that matched its first character is only skipped when
// nothing could have seen it.
constexpr std::size_t kMaxStartPairs = 256;

bool AddStartPairs(const TPatternToken* T, std::vector<std::pair<TCharSet, TCharSet>>& Pairs) {
  for (; T; T = T->FAlternative) {
    if (T->FMin < 1 || T->FBackward || T->FZeroWidth || T->FIsCondition) return false;
    if (Pairs.size() >= kMaxStartPairs) return false;
    if (T->FSubPattern) {
      if (T->FNegative || !AddStartPairs(T->FSubPattern, Pairs)) return false;
      continue;
    }
    if (!IsCharTest(T) || T->FAnyChar || HasEvents(T)) return false;
    if (!T->FText.empty()) return false;  // joined texts only lead the main chain
    TCharSet Second(0x10000, 0);
    if (T->FMin >= 2) {
      Second = CharsOf(T);
    } else {
      const TPatternToken* N = T->FNext;
      if (!N || T->FNextIsLink || !AddFirstChars(N, Second)) return false;  // N and its alternatives
      if (T->FMax > 1) {
        const TCharSet Again = CharsOf(T);
        for (unsigned D = 0; D < 0x10000; ++D) Second[D] |= Again[D];
      }
    }
    Pairs.emplace_back(CharsOf(T), std::move(Second));
  }
  return true;
}

// The first three code units of a match, listed one by one, where every way
// to begin is a chain of single characters with few case variants (as lists
// of words are); false otherwise or when there are too many.
constexpr std::size_t kMaxStartTriples = 4096;

bool SmallCharList(const TPatternToken* T, std::vector<WideChar>& Out) {
  Out.clear();
  if (T->FAnyChar || !T->FText.empty() || T->FCategories || T->FNegated) return false;
  if (T->FCharClass) {
    const TPatternChar& K = *T->FCharClass;
    for (unsigned D = K.Lo; D <= K.Hi && K.Lo <= K.Hi; ++D)
      if (K.Members[D - K.Lo] && Out.size() < 5) Out.push_back(WideChar(D));
  } else if (T->FChar) {
    if (!T->FCaseInsensitive) Out.push_back(T->FChar);
    else
      for (WideChar D : LowerCasedTo(T->FChar)) Out.push_back(D);
  }
  return !Out.empty() && Out.size() <= 4;
}

bool AddStartTriples(const TPatternToken* T, WideString& Prefix, std::vector<WideString>& Out) {
  for (; T; T = T->FAlternative) {
    if (T->FMin != 1 || T->FMax != 1 || T->FBackward || T->FZeroWidth || T->FIsCondition || T->FSubPattern ||
        T->FOnEnter || T->FOnFail || !IsCharTest(T))
      return false;
    std::vector<WideChar> Chars;
    if (!SmallCharList(T, Chars)) return false;
    const TPatternToken* N = T->FNextIsLink ? nullptr : T->FNext;
    for (WideChar C : Chars) {
      Prefix.push_back(C);
      const bool Ok = Prefix.size() == 3 ? (Out.push_back(Prefix), Out.size() <= kMaxStartTriples)
                                         : N && AddStartTriples(N, Prefix, Out);
      Prefix.pop_back();
      if (!Ok) return false;
    }
  }
  return true;
}

void FirstChars(TPattern& P) {
  const TPatternToken* T = P.FMainChain;
  if (P.FAnchored || !T || (!T->FAlternative && !T->FSubPattern)) return;
  TCharSet Set(0x10000, 0);
  if (!AddFirstChars(T, Set)) return;
  TPatternChar* C = ClassOf(Set);
  if (!C) return;
  delete P.FFirstChars;
  P.FFirstChars = C;
  P.FFirstCharsNegated = false;

  WideString Prefix;
  if (!AddStartTriples(T, Prefix, P.FStartTriples)) P.FStartTriples.clear();

  std::vector<std::pair<TCharSet, TCharSet>> Pairs;
  if (!AddStartPairs(T, Pairs)) return;
  for (const auto& [First, Second] : Pairs) {
    TPatternChar* A = ClassOf(First);
    TPatternChar* B = ClassOf(Second);
    if (A && B) {
      P.FStartPairs.push_back({A, B});
    } else {  // a way that can never match
      delete A;
      delete B;
    }
  }
}

// ---- 9. A zero-width test repeated is the test once.

void ZeroWidthRepeats(TPatternToken** Root) {
  ForEachSlot(Root, [](TPatternToken** Slot) {
    TPatternToken* T = *Slot;
    if (T->FZeroWidth && !T->FCaptureGroup && T->FMin >= 1 &&
        !(T->FSubPattern && TPatternToken::ContainsCapture(T->FSubPattern)))
      T->FMax = T->FMin;
    return T;
  });
}

// ---- 10, 11. Start positions the matcher may pass over.

void StartHints(TPattern& P, const TOptimizeSwitches& S) {
  const TPatternToken* T = P.FMainChain;
  if (!T || P.FAnchored || P.FFirstChars || T->FAlternative || HasEvents(T) || T->FIsCondition) return;
  if (S.LineStartScan && T->FLineStart && T->FMin >= 1) P.FScanLineStarts = true;
  // A lookbehind at the start, or a capture of the run, would make one
  // attempt differ from the next.
  if (S.SkipFailedRuns && !P.FLookbehindChain && IsCharTest(T) && T->FText.empty() &&
      T->FMax == MaxRepeat && !T->FBackward && !T->FCaptureGroup) {
    P.FSkipFailedRuns = true;
    // The literal characters right after the run.
    for (const TPatternToken* N = T->FNextIsLink ? nullptr : T->FNext; N && JoinableChar(N) && N->FMin >= 1;
         N = N->FNextIsLink ? nullptr : N->FNext) {
      if (!P.FRunText.empty() && N->FCaseInsensitive != P.FRunTextIgnoreCase) break;
      P.FRunTextIgnoreCase = N->FCaseInsensitive;
      P.FRunText.append(std::size_t(N->FMin), N->FChar);
    }
  }
}

// ---- 12. Each alternative's first characters, so that the matcher can pass
// over alternatives that cannot begin with the next character.

void BranchChars(TPatternToken** Root) {
  std::unordered_set<const TPatternToken*> Done;  // alternatives of a chain seen
  ForEachSlot(Root, [&](TPatternToken** Slot) {
    TPatternToken* T = *Slot;
    // Once per chain of alternatives; conditions are left alone.
    if (T->FAlternative && !T->FIsCondition && Done.insert(T).second) {
      for (TPatternToken* B = T; B; B = B->FAlternative) {
        Done.insert(B);
        if (B->FIsCondition) break;
        TCharSet Set(0x10000, 0);
        if (AddBranchFirstChars(B, Set, true)) B->FBranchChars = ClassOf(Set);
      }
    }
    return T;
  });
}

}  // namespace

void OptimizePattern(TPattern& P, const TOptimizeSwitches& S) {
  if (S.FactorAlternatives) FactorAlternatives(&P.FMainChain);
  if (S.FlattenGroups) FlattenGroups(&P.FMainChain);
  if (S.MoveLookbehinds) MoveLookbehinds(P);
  if (S.JoinLiterals) JoinLiterals(P);
  Anchor(P, S);
  if (S.MakePossessive) {
    MakePossessive(&P.FMainChain);
    MakePossessive(&P.FLookbehindChain);
  }
  if (S.FirstChars) FirstChars(P);
  if (S.ZeroWidthRepeats) {
    ZeroWidthRepeats(&P.FMainChain);
    ZeroWidthRepeats(&P.FLookbehindChain);
  }
  StartHints(P, S);
  if (S.BranchChars) BranchChars(&P.FMainChain);
}

}  // namespace scandroft
