// The optimiser: rewrites a compiled pattern so that the matcher does less
// work, without changing which matches (and captures) are found. Every
// rewrite is limited to the shapes where that holds.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundations/unicode/unicode_tables.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/engine/unicode_access.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/unit_set_internal.h"

namespace scandroft {

namespace {

using pattern_detail::CategoriesReachAstral;
using pattern_detail::LowerCasedTo;
using TCharSet = pattern_detail::TUnitSet;

bool HasEvents(const TPatternToken* t) { return t->FOnMatch || t->FOnFail || t->FOnEnter || t->FItem; }

void FreeToken(TPatternToken* t) {
  t->FNext = t->FAlternative = t->FSubPattern = nullptr;
  delete t;
}

// Tokens that consume exactly one character per repetition and whose test
// depends only on that character (a literal text: its first character).
bool IsCharTest(const TPatternToken* t) {
  if (t->FSubPattern || t->FZeroWidth || t->FAnchor || t->FBackrefGroup || t->FPlaceholder ||
      t->FCombiningSequence || t->FConditionGroup || t->FEmpty || t->FFail)
    return false;
  return t->FAnyChar || t->FCharClass || t->FCategories || t->FChar || !t->FText.empty();
}

bool CharMatches(const TPatternToken* t, WideChar d) {
  if (t->FAnyChar) return true;
  if (!t->FText.empty()) {
    const WideChar c = t->FText[0];
    return (t->FCaseInsensitive ? UnicodeLowerTable[d] : d) == c;
  }
  // A high surrogate stands for the characters above U+FFFF it begins; a
  // negated class may hold some of them whatever its units.
  if (t->FCharClass)
    return (t->FCharClass->Contains(d) != t->FNegated) ||
           (d >= 0xD800 && d <= 0xDBFF && (t->FNegated || t->FCharClass->MayHoldPairOf(d)));
  if (t->FCategories)
    return ((((t->FCategories >> UnicodeCategories[d]) & 1u) != 0) != t->FNegated) ||
           (d >= 0xD800 && d <= 0xDBFF && CategoriesReachAstral(t->FNegated ? ~t->FCategories : t->FCategories));
  if (t->FChar) return ((t->FCaseInsensitive ? UnicodeLowerTable[d] : d) == t->FChar) != t->FNegated;
  return true;
}

// Adds every code unit but those of out.
void AddAllBut(const TCharSet& out, TCharSet& s) {
  std::uint8_t* bits = s.Bits.data();
  const std::uint8_t* gone = out.Bits.data();
  for (unsigned d = 0; d < 0x10000; ++d) bits[d] |= std::uint8_t(!gone[d]);
  s.Lo = 0;
  s.Hi = 0xFFFF;
  s.Tighten();
}

// Adds every code unit a character test accepts (those CharMatches takes),
// each kind of test by its own members rather than by a pass over all units.
void AddCharsOf(const TPatternToken* t, TCharSet& s) {
  const bool literal = !t->FText.empty() || (t->FChar && !t->FNegated && !t->FCharClass && !t->FCategories);
  auto addLiteral = [&](WideChar c) {
    if (!t->FCaseInsensitive) {
      s.Set(c);
    } else {
      for (WideChar d : LowerCasedTo(c)) s.Set(d);
    }
  };
  if (t->FAnyChar) {
    s.Fill();
  } else if (literal) {
    addLiteral(t->FText.empty() ? t->FChar : t->FText[0]);
  } else if (t->FCharClass) {
    // A high surrogate stands for the characters above U+FFFF it begins.
    const TPatternChar& k = *t->FCharClass;
    if (!t->FNegated) {
      for (unsigned d = k.Lo; d <= k.Hi && k.Lo <= k.Hi; ++d)
        if (k.Members[d - k.Lo]) s.Set(d);
      for (unsigned d = 0xD800; d <= 0xDBFF && !k.Astral.empty(); ++d)
        if (k.MayHoldPairOf(WideChar(d))) s.Set(d);
      return;
    }
    TCharSet members;
    for (unsigned d = k.Lo; d <= k.Hi && k.Lo <= k.Hi; ++d)
      if (k.Members[d - k.Lo] && (d < 0xD800 || d > 0xDBFF)) members.Set(d);
    AddAllBut(members, s);
  } else if (t->FCategories) {
    s.AddCategories(t->FCategories, t->FNegated);
  } else if (t->FChar) {  // negated
    TCharSet members;
    if (!t->FCaseInsensitive) members.Set(t->FChar);
    else
      for (WideChar d : LowerCasedTo(t->FChar)) members.Set(d);
    AddAllBut(members, s);
  } else {
    s.Fill();
  }
}

// Every code unit a character test accepts.
TCharSet CharsOf(const TPatternToken* t) {
  TCharSet s;
  AddCharsOf(t, s);
  return s;
}

// A test that accepts few code units (a literal, a plain class): only those
// need checking against another test.
bool HasFewChars(const TPatternToken* t) {
  return !t->FAnyChar && !t->FNegated && !t->FCategories && (t->FChar || !t->FText.empty() || t->FCharClass);
}

// The two tests never accept the same character.
bool Disjoint(const TPatternToken* a, const TPatternToken* b) {
  if (!IsCharTest(a) || !IsCharTest(b) || a->FBackward != b->FBackward) return false;
  if (HasFewChars(b)) std::swap(a, b);
  if (HasFewChars(a)) {
    const TCharSet chars = CharsOf(a);
    for (unsigned d = chars.Lo; d <= chars.Hi && chars.Lo <= chars.Hi; ++d)
      if (chars.Has(d) && CharMatches(b, WideChar(d))) return false;
    return true;
  }
  const TCharSet x = CharsOf(a), y = CharsOf(b);
  for (unsigned d = std::max(x.Lo, y.Lo); d <= std::min(x.Hi, y.Hi); ++d)
    if (x.Bits[d] & y.Bits[d]) return false;
  return true;
}

TPatternChar* ClassOf(const TCharSet& s) {
  if (s.Lo > s.Hi) return nullptr;
  auto* c = TPatternChar::CreateRange(WideChar(s.Lo), WideChar(s.Hi));
  std::copy(s.Bits.begin() + s.Lo, s.Bits.begin() + s.Hi + 1, c->Members.begin());
  return c;
}

// Visits every chain of the graph once: Fn(slot) for each place that holds
// a token (the chain start, FNext, FAlternative, FSubPattern); Fn may
// replace *slot and returns the token to descend into.
template <class Fn>
void ForEachSlot(TPatternToken** root, Fn&& visit) {
  std::vector<TPatternToken**> work{root};
  while (!work.empty()) {
    TPatternToken** slot = work.back();
    work.pop_back();
    if (!*slot) continue;
    TPatternToken* t = visit(slot);
    if (!t) continue;
    if (t->FAlternative) work.push_back(&t->FAlternative);
    if (t->FSubPattern) work.push_back(&t->FSubPattern);
    if (t->FNext && !t->FNextIsLink) work.push_back(&t->FNext);
  }
}

// Visits every chain of alternatives once, by the slot that holds its first
// alternative (Fn may replace it), then the chains below each alternative.
template <class Fn>
void ForEachChain(TPatternToken** root, Fn&& visit) {
  std::vector<TPatternToken**> work{root};
  while (!work.empty()) {
    TPatternToken** slot = work.back();
    work.pop_back();
    if (!*slot) continue;
    visit(slot);
    for (TPatternToken* t = *slot; t; t = t->FAlternative) {
      if (t->FSubPattern) work.push_back(&t->FSubPattern);
      if (t->FNext && !t->FNextIsLink) work.push_back(&t->FNext);
    }
  }
}

// ---- 1. Factor alternatives: a|b where both start with the same fixed token.

bool ListHasCondition(const TPatternToken* t) {
  for (; t; t = t->FAlternative)
    if (t->FIsCondition) return true;
  return false;
}

bool Factorable(const TPatternToken* t) {
  return !t->FSubPattern && t->FMin == t->FMax && !t->FCaptureGroup && !HasEvents(t) &&
         !t->FIsCondition && !t->FNextIsLink && t->FNext && !ListHasCondition(t->FNext);
}

// A literal character needed at least once: the key under which it is
// looked for among later alternatives (those of other keys never match the
// same character, so the search may pass them).
bool LiteralKey(const TPatternToken* t, WideChar& key) {
  if (!t->FChar || t->FNegated || t->FCharClass || t->FCategories || t->FAnyChar || t->FSubPattern ||
      t->FZeroWidth || t->FAnchor || t->FMin < 1 || t->FBackward)
    return false;
  key = UnicodeLowerTable[t->FChar];
  return true;
}

// Merges b into a: b's continuation becomes the last branch after a. tail
// is a branch of a's continuation, kept near its end so that long lists
// merge in linear time.
void MergeInto(TPatternToken* b, TPatternToken*& tail) {
  while (tail->FAlternative) tail = tail->FAlternative;
  tail->FAlternative = b->FNext;
  b->FNext = nullptr;
  FreeToken(b);
}

TPatternToken* LastBranch(TPatternToken* t) {
  while (t->FAlternative) t = t->FAlternative;
  return t;
}

// One chain of alternatives, in one pass: an alternative merges into an
// earlier one that is the same token when only alternatives that never
// match the same character stand between them.
void FactorList(TPatternToken** head) {
  struct TOpen {
    TPatternToken* Token;
    TPatternToken* Tail;
  };
  std::vector<TPatternToken*> kept;
  std::unordered_map<WideChar, TOpen> open;  // literal characters by key
  TOpen last{nullptr, nullptr};               // the previous kept alternative
  for (TPatternToken* t = *head; t;) {
    TPatternToken* next = t->FAlternative;
    t->FAlternative = nullptr;
    WideChar key = 0;
    const bool literal = LiteralKey(t, key);
    TOpen* into = nullptr;
    if (literal) {
      const auto it = open.find(key);
      if (it != open.end()) into = &it->second;
    } else {
      open.clear();  // nothing is passed over a token that may match anything
      if (last.Token) into = &last;
    }
    if (into && Factorable(t) && TPatternToken::SameToken(into->Token, t)) {
      if (!into->Tail) into->Tail = LastBranch(into->Token->FNext);
      MergeInto(t, into->Tail);
    } else {
      kept.push_back(t);
      last = {Factorable(t) ? t : nullptr, nullptr};
      if (literal) {
        if (last.Token) open[key] = last;
        else open.erase(key);
      }
    }
    t = next;
  }
  for (std::size_t i = 0; i + 1 < kept.size(); ++i) kept[i]->FAlternative = kept[i + 1];
  *head = kept.front();
}

void FactorAlternatives(TPatternToken** root) {
  ForEachChain(root, [](TPatternToken** slot) {
    if ((*slot)->FAlternative && !ListHasCondition(*slot)) FactorList(slot);
  });
}

// ---- 2. Flatten groups.

bool PlainGroup(const TPatternToken* t) {
  return t->FSubPattern && t->FMin == 1 && t->FMax == 1 && !t->FAtomic && !t->FNegative &&
         !t->FZeroWidth && !t->FAnchor && !HasEvents(t) && !t->FIsCondition && !t->FBackward &&
         !t->FSubPattern->FIsCondition;
}

// The body of t when it is one chain without alternatives; nil otherwise.
TPatternToken* SimpleBodyEnd(const TPatternToken* t) {
  TPatternToken* b = t->FSubPattern;
  for (;; b = b->FNext) {
    if (b->FAlternative) return nullptr;
    if (!b->FNext) return b->FParent == t ? b : nullptr;
    if (b->FNextIsLink) return nullptr;
  }
}

void FlattenGroups(TPatternToken** root) {
  ForEachSlot(root, [](TPatternToken** slot) {
    for (;;) {
      TPatternToken* t = *slot;
      if (!PlainGroup(t)) return t;
      TPatternToken* first = t->FSubPattern;
      TPatternToken* last = SimpleBodyEnd(t);
      if (!last) return t;
      if (t->FCaptureGroup) {
        // (a+) is a+ capturing all its repetitions; only for a body of one
        // token that takes part whenever the group does.
        if (first != last || first->FSubPattern || first->FCaptureGroup || HasEvents(first) ||
            first->FZeroWidth || first->FMin < 1 || first->FBackward)
          return t;
        first->FCaptureGroup = t->FCaptureGroup;
        first->FCaptureAll = true;
      }
      last->FNext = t->FNext;
      last->FNextIsLink = t->FNextIsLink;
      last->FParent = t->FParent;
      first->FAlternative = t->FAlternative;
      // The branch still begins with the same characters.
      if (first->FBranchChars && !first->FBranchChars->Shared) delete first->FBranchChars;
      first->FBranchChars = t->FBranchChars;
      t->FBranchChars = nullptr;
      *slot = first;
      t->FSubPattern = t->FNext = t->FAlternative = nullptr;
      delete t;
    }
  });
}

// ---- 3. Lookbehinds and word boundaries at the start are tested after the
// main chain matched (they depend only on the start position).

bool MovableLookbehind(const TPatternToken* t) {
  return t->FSubPattern && t->FZeroWidth && t->FBackward && !t->FAlternative && !t->FCaptureGroup &&
         !TPatternToken::ContainsCapture(t->FSubPattern) && !HasEvents(t) && !t->FIsCondition &&
         t->FMin == 1 && t->FMax == 1 && t->FNext && !t->FNextIsLink && !t->FParent;
}

void MoveLookbehinds(TPattern& p) {
  while (p.FMainChain && MovableLookbehind(p.FMainChain)) {
    TPatternToken* t = p.FMainChain;
    p.FMainChain = t->FNext;
    t->FNext = nullptr;
    TPatternToken** end = &p.FLookbehindChain;
    while (*end) end = &(*end)->FNext;
    *end = t;
  }
  TPatternToken* t = p.FMainChain;
  if (t && t->FWordBoundary && !t->FAlternative && !HasEvents(t) && !t->FIsCondition && t->FNext &&
      !t->FNextIsLink && !t->FNext->FAlternative && (t->FNext->FChar || !t->FNext->FText.empty()) &&
      !t->FNext->FNegated && t->FNext->FMin >= 1) {
    p.FMainChain = t->FNext;
    t->FNext = p.FLookbehindChain;
    p.FLookbehindChain = t;
  }
}

// ---- 4. Leading literal characters become one text for the text search.

bool JoinableChar(const TPatternToken* t) {
  return t->FChar && !t->FNegated && t->FMin == t->FMax && !t->FAlternative && !t->FZeroWidth &&
         !t->FBackward && !HasEvents(t) && !t->FCaptureGroup && !t->FSubPattern && !t->FIsCondition &&
         !t->FParent;
}

// A joined text longer than this would cost memory before any input is
// read (a{999999999}); the repeat stays a token instead.
constexpr std::int32_t kMaxJoinedText = 4096;

void JoinLiterals(TPattern& p) {
  TPatternToken* first = p.FMainChain;
  if (!first || !JoinableChar(first) || first->FMin < 1 || first->FMin > kMaxJoinedText) return;
  WideString text(std::size_t(first->FMin), first->FChar);
  // A text once (a list's words join stretches below their first
  // characters) joins as its characters would.
  auto joinable = [](const TPatternToken* n) {
    return JoinableChar(n) || (!n->FText.empty() && n->FMin == 1 && n->FMax == 1 && !n->FAlternative &&
                               !n->FZeroWidth && !n->FBackward && !HasEvents(n) && !n->FCaptureGroup &&
                               !n->FSubPattern && !n->FIsCondition && !n->FParent && !n->FPlaceholder);
  };
  auto length = [](const TPatternToken* n) { return n->FText.empty() ? std::size_t(n->FMin) : n->FText.size(); };
  while (first->FNext && !first->FNextIsLink && joinable(first->FNext) &&
         first->FNext->FCaseInsensitive == first->FCaseInsensitive &&
         text.size() + length(first->FNext) <= std::size_t(kMaxJoinedText)) {
    TPatternToken* n = first->FNext;
    if (n->FText.empty()) text.append(std::size_t(n->FMin), n->FChar);
    else text += n->FText;
    first->FNext = n->FNext;
    first->FNextIsLink = n->FNextIsLink;
    first->FParent = n->FParent;
    n->FNext = nullptr;
    FreeToken(n);
  }
  if (text.size() < 2 && first->FMin == 1) return;
  first->FText = text;
  first->FChar = 0;
  first->FSingleChar = false;
  first->FMin = first->FMax = 1;
}

// ---- 5, 6. Patterns that can only match at the first start position.

void Anchor(TPattern& p, const TOptimizeSwitches& s) {
  const TPatternToken* t = p.FMainChain;
  if (!t) return;
  if (s.AnchorDotStar && !p.FLookbehindChain && t->FAnyChar && t->FMax == MaxRepeat &&
      !t->FAlternative && !t->FCaptureGroup && !HasEvents(t) && !t->FBackward &&
      (!t->FLazy || t->FMin >= 1))
    p.FAnchored = true;  // a later start reaches nothing that this one does not
  if (s.AnchorStart) {
    bool all = true;
    for (const TPatternToken* a = t; a && all; a = a->FAlternative)
      all = a->FAnchor && (a->FMatchStartAnchor || (a->FBackward && !a->FLineStart)) &&
            !a->FSubPattern;
    if (all) p.FAnchored = true;
  }
}

// ---- 7. Repetitions that can never give back usefully become possessive.

void MakePossessive(TPatternToken** root) {
  ForEachSlot(root, [](TPatternToken** slot) {
    TPatternToken* t = *slot;
    const TPatternToken* n = t->FNext;
    if (n && IsCharTest(t) && !t->FLazy && !t->FPossessive && t->FMin < t->FMax && !HasEvents(t) &&
        !t->FBackward && !n->FAlternative && n->FMin >= 1 && !HasEvents(n) && !n->FIsCondition &&
        !n->FBackward && IsCharTest(n) && Disjoint(t, n))
      t->FPossessive = true;
    return t;
  });
}

// ---- 8. The characters a match can start with.

// Adds the characters that t (one branch, without its alternatives) can
// begin with; false when it can begin otherwise. With quiet, no token on the
// way may call back on entering or failing.
bool AddBranchFirstChars(const TPatternToken* t, TCharSet& set, bool quiet);

bool AddFirstChars(const TPatternToken* t, TCharSet& set, bool quiet = false) {
  for (; t; t = t->FAlternative)
    if (!AddBranchFirstChars(t, set, quiet)) return false;
  return true;
}

bool AddBranchFirstChars(const TPatternToken* t, TCharSet& set, bool quiet) {
  if (t->FMin < 1 || t->FBackward || t->FZeroWidth || t->FIsCondition) return false;
  if (quiet && (t->FOnEnter || t->FOnFail)) return false;
  if (t->FSubPattern) return !t->FNegative && AddFirstChars(t->FSubPattern, set, quiet);
  if (!IsCharTest(t) || t->FAnyChar) return false;
  AddCharsOf(t, set);
  return true;
}

// The first two code units of a match, one pair of sets per way to begin:
// a character test taken twice, or a character test and the token after
// it. False when some way begins otherwise. The first token may carry no
// events: an attempt that matched its first character is only skipped when
// nothing could have seen it.
constexpr std::size_t kMaxStartPairs = 256;

// The sets are made as classes at once, in two scratch sets: a list of
// many ways stays cheap.
struct TPairScratch {
  TCharSet First, Second;
};

bool AddStartPairs(const TPatternToken* t, std::vector<TStartPair>& pairs, TPairScratch& scratch) {
  for (; t; t = t->FAlternative) {
    if (t->FMin < 1 || t->FBackward || t->FZeroWidth || t->FIsCondition) return false;
    if (pairs.size() >= kMaxStartPairs) return false;
    if (t->FSubPattern) {
      if (t->FNegative || !AddStartPairs(t->FSubPattern, pairs, scratch)) return false;
      continue;
    }
    if (!IsCharTest(t) || t->FAnyChar || HasEvents(t)) return false;
    if (!t->FText.empty()) return false;  // joined texts only lead the main chain
    TCharSet& first = scratch.First;
    TCharSet& second = scratch.Second;
    first.Clear();
    second.Clear();
    AddCharsOf(t, first);
    if (t->FMin >= 2) {
      second.Unite(first);
    } else {
      const TPatternToken* n = t->FNext;
      if (!n || t->FNextIsLink || !AddFirstChars(n, second)) return false;  // n and its alternatives
      if (t->FMax > 1) second.Unite(first);
    }
    TPatternChar* a = ClassOf(first);
    TPatternChar* b = ClassOf(second);
    if (a && b) {
      pairs.push_back({a, b});
    } else {  // a way that can never match
      delete a;
      delete b;
    }
  }
  return true;
}

// The first three code units of a match, listed one by one, where every way
// to begin is a chain of single characters with few case variants (as lists
// of words are); false otherwise or when there are too many.
constexpr std::size_t kMaxStartTriples = 4096;

bool SmallCharList(const TPatternToken* t, std::vector<WideChar>& out) {
  out.clear();
  if (t->FAnyChar || !t->FText.empty() || t->FCategories || t->FNegated) return false;
  if (t->FCharClass && !t->FCharClass->Astral.empty()) return false;
  if (t->FCharClass) {
    const TPatternChar& k = *t->FCharClass;
    for (unsigned d = k.Lo; d <= k.Hi && k.Lo <= k.Hi; ++d)
      if (k.Members[d - k.Lo] && out.size() < 5) out.push_back(WideChar(d));
  } else if (t->FChar) {
    if (!t->FCaseInsensitive) out.push_back(t->FChar);
    else
      for (WideChar d : LowerCasedTo(t->FChar)) out.push_back(d);
  }
  return !out.empty() && out.size() <= 4;
}

bool AddStartTriples(const TPatternToken* t, WideString& prefix, std::vector<WideString>& out) {
  for (; t; t = t->FAlternative) {
    if (t->FMin != 1 || t->FMax != 1 || t->FBackward || t->FZeroWidth || t->FIsCondition || t->FSubPattern ||
        t->FOnEnter || t->FOnFail || !IsCharTest(t))
      return false;
    std::vector<WideChar> chars;
    if (!SmallCharList(t, chars)) return false;
    const TPatternToken* n = t->FNextIsLink ? nullptr : t->FNext;
    for (WideChar c : chars) {
      prefix.push_back(c);
      const bool ok = prefix.size() == 3 ? (out.push_back(prefix), out.size() <= kMaxStartTriples)
                                         : n && AddStartTriples(n, prefix, out);
      prefix.pop_back();
      if (!ok) return false;
    }
  }
  return true;
}

void FirstChars(TPattern& p) {
  const TPatternToken* t = p.FMainChain;
  if (p.FAnchored || !t || (!t->FAlternative && !t->FSubPattern)) return;
  TCharSet set;
  if (!AddFirstChars(t, set)) return;
  TPatternChar* c = ClassOf(set);
  if (!c) return;
  delete p.FFirstChars;
  p.FFirstChars = c;
  p.FFirstCharsNegated = false;

  WideString prefix;
  if (!AddStartTriples(t, prefix, p.FStartTriples)) p.FStartTriples.clear();

  std::vector<TStartPair> pairs;
  TPairScratch scratch;
  if (AddStartPairs(t, pairs, scratch)) {
    p.FStartPairs = std::move(pairs);
    return;
  }
  for (TStartPair& pair : pairs) {
    delete pair.First;
    delete pair.Second;
  }
}

// ---- 9. A zero-width test repeated is the test once.

void ZeroWidthRepeats(TPatternToken** root) {
  ForEachSlot(root, [](TPatternToken** slot) {
    TPatternToken* t = *slot;
    if (t->FZeroWidth && !t->FCaptureGroup && t->FMin >= 1 &&
        !(t->FSubPattern && TPatternToken::ContainsCapture(t->FSubPattern)))
      t->FMax = t->FMin;
    return t;
  });
}

// ---- 10, 11. Start positions the matcher may pass over.

void StartHints(TPattern& p, const TOptimizeSwitches& s) {
  const TPatternToken* t = p.FMainChain;
  if (!t || p.FAnchored || p.FFirstChars || t->FAlternative || HasEvents(t) || t->FIsCondition) return;
  if (s.LineStartScan && t->FLineStart && t->FMin >= 1) p.FScanLineStarts = true;
  // A lookbehind at the start, or a capture of the run, would make one
  // attempt differ from the next.
  if (s.SkipFailedRuns && !p.FLookbehindChain && IsCharTest(t) && t->FText.empty() &&
      t->FMax == MaxRepeat && !t->FBackward && !t->FCaptureGroup) {
    p.FSkipFailedRuns = true;
    // The literal characters right after the run.
    for (const TPatternToken* n = t->FNextIsLink ? nullptr : t->FNext; n && JoinableChar(n) && n->FMin >= 1;
         n = n->FNextIsLink ? nullptr : n->FNext) {
      if (!p.FRunText.empty() && n->FCaseInsensitive != p.FRunTextIgnoreCase) break;
      if (p.FRunText.size() + std::size_t(n->FMin) > std::size_t(kMaxJoinedText)) break;
      p.FRunTextIgnoreCase = n->FCaseInsensitive;
      p.FRunText.append(std::size_t(n->FMin), n->FChar);
    }
  }
}

// ---- 12. Each alternative's first characters, so that the matcher can pass
// over alternatives that cannot begin with the next character.

// A set of few units, shared by every alternative that begins alike (a
// list of words has hundreds of thousands of alternatives, few sets).
class TBranchSets {
 public:
  explicit TBranchSets(TPattern& p) : FPattern(p) {}
  TPatternChar* Of(const TCharSet& set) {
    if (set.Lo > set.Hi || set.Hi - set.Lo >= 64) return ClassOf(set);
    std::string key(1, char(set.Lo >> 8));
    key += char(set.Lo & 0xFF);
    key.append(set.Bits.begin() + set.Lo, set.Bits.begin() + set.Hi + 1);
    TPatternChar*& c = FSets[key];
    if (!c) {
      c = ClassOf(set);
      c->Shared = true;
      FPattern.FBranchSets.emplace_back(c);
    }
    return c;
  }

 private:
  TPattern& FPattern;
  std::unordered_map<std::string, TPatternChar*> FSets;
};

void BranchChars(TPattern& p) {
  TCharSet set;
  TBranchSets sets(p);
  ForEachChain(&p.FMainChain, [&](TPatternToken** slot) {
    // Conditions are left alone; each stretch between them of two
    // alternatives or more gets its characters.
    bool stretchStart = true, on = false;
    for (TPatternToken* b = *slot; b; b = b->FAlternative) {
      if (stretchStart) on = b->FAlternative && !b->FIsCondition;
      stretchStart = b->FIsCondition;
      if (!on || b->FIsCondition) continue;
      set.Clear();
      if (AddBranchFirstChars(b, set, true)) b->FBranchChars = sets.Of(set);
    }
  });
}

// ---- 13. Long stretches of such alternatives get an index by first
// character (word lists: thousands of alternatives, few of which can begin
// with a given character).

constexpr std::size_t kIndexedStretch = 4;  // shorter ones are walked

void IndexStretch(TPattern& p, TPatternToken* first, std::size_t length) {
  auto index = std::make_unique<TBranchIndex>();
  TPatternToken* b = first;
  for (std::size_t k = 0; k < length; ++k, b = b->FAlternative) {
    index->Tokens.push_back(b);
    b->FBranchIndex = index.get();
    b->FBranchSlot = static_cast<std::int32_t>(k);
  }
  index->End = b;
  // By character, each alternative's ASCII members counted, then placed.
  auto asciiMembers = [&](std::size_t k, auto&& fn) {
    const TPatternChar& c = *index->Tokens[k]->FBranchChars;
    for (unsigned d = c.Lo; d <= c.Hi && d < 128; ++d)
      if (c.Members[d - c.Lo]) fn(d);
  };
  std::array<std::uint32_t, 129> next{};
  for (std::size_t k = 0; k < length; ++k) asciiMembers(k, [&](unsigned d) { ++next[d + 1]; });
  for (std::size_t c = 0; c < 128; ++c) next[c + 1] += next[c];
  index->First = next;
  index->Slots.resize(next[128]);
  for (std::size_t k = 0; k < length; ++k)
    asciiMembers(k, [&](unsigned d) { index->Slots[next[d]++] = static_cast<std::int32_t>(k); });
  p.FBranchIndexes.push_back(std::move(index));
}

void IndexBranches(TPattern& p) {
  ForEachSlot(&p.FMainChain, [](TPatternToken** slot) {
    (*slot)->FBranchIndex = nullptr;
    return *slot;
  });
  p.FBranchIndexes.clear();
  ForEachChain(&p.FMainChain, [&](TPatternToken** slot) {
    TPatternToken* first = nullptr;
    std::size_t length = 0;
    for (TPatternToken* b = *slot;; b = b->FAlternative) {
      if (b && b->FBranchChars) {
        if (!length++) first = b;
        continue;
      }
      if (length >= kIndexedStretch) IndexStretch(p, first, length);
      length = 0;
      if (!b) break;
    }
  });
}

// ---- Captures that nothing reads.

void DropCaptures(TPatternToken** root) {
  ForEachSlot(root, [](TPatternToken** slot) {
    TPatternToken* t = *slot;
    if (t->FCaptureGroup && !t->FCaptureGroup->FUsed && t->FCaptureGroup->FNumber != 0) {
      t->FCaptureGroup = nullptr;
      t->FCaptureAll = false;
    }
    return t;
  });
}

// ---- 14. Repeated groups that refer to themselves capture every pass.

void MarkSelfReferences(TPatternToken** root) {
  ForEachSlot(root, [](TPatternToken** slot) {
    TPatternToken* t = *slot;
    if (t->FCaptureGroup && t->FSubPattern && t->FMax > 1 && !t->FZeroWidth) {
      const TPatternGroup* g = t->FCaptureGroup;
      ForEachSlot(&t->FSubPattern, [&](TPatternToken** inner) {
        TPatternToken* u = *inner;
        if (u->FBackrefGroup == g || u->FConditionGroup == g) t->FCaptureEachPass = true;
        return u;
      });
    }
    return t;
  });
}

// ---- 15. A greedy group loop whose passes each match one way, and whose
// next token cannot begin where a pass can, keeps every pass it made: giving
// one back would leave the next token before a character it refuses.

// Each alternative of the body is a fixed run of character tests, and no two
// can begin with the same character.
bool OneWayPasses(const TPatternToken* loop) {
  for (const TPatternToken* a = loop->FSubPattern; a; a = a->FAlternative) {
    for (const TPatternToken* u = a;; u = u->FNext) {
      if (!IsCharTest(u) || u->FMin != u->FMax || u->FMin < 1 || u->FBackward || HasEvents(u) ||
          u->FIsCondition || (u != a && u->FAlternative))
        return false;
      if (!u->FNext) {
        if (u->FParent != loop) return false;
        break;
      }
      if (u->FNextIsLink) return false;
    }
    for (const TPatternToken* b = a->FAlternative; b; b = b->FAlternative)
      if (!Disjoint(a, b)) return false;
  }
  return true;
}

void KeepPasses(TPatternToken** root, bool top) {
  ForEachSlot(root, [top](TPatternToken** slot) {
    TPatternToken* t = *slot;
    if (!t->FSubPattern || t->FZeroWidth || t->FBackward || t->FLazy || t->FMax <= t->FMin || t->FMax < 2 ||
        t->FNegative || t->FIsCondition || t->FCaptureEachPass || HasEvents(t) || t->FNextIsLink ||
        t->FSubPattern->FIsCondition || !OneWayPasses(t))
      return t;
    const TPatternToken* n = t->FNext;
    bool keeps = false;
    if (!n) {
      // The end of the whole regex: nothing after it can fail.
      keeps = top && !t->FParent;
    } else if (IsCharTest(n) && n->FMin >= 1 && !n->FBackward && !n->FAlternative && !HasEvents(n) &&
               !n->FIsCondition) {
      keeps = true;
      for (const TPatternToken* a = t->FSubPattern; a && keeps; a = a->FAlternative) keeps = Disjoint(a, n);
    }
    if (keeps) t->FKeepsPasses = true;
    return t;
  });
}

}  // namespace

void TPattern::DropUnusedCaptures() {
  DropCaptures(&FMainChain);
  DropCaptures(&FLookbehindChain);
  FlattenGroups(&FMainChain);
  ZeroWidthRepeats(&FMainChain);
  ZeroWidthRepeats(&FLookbehindChain);
  // Flattening may have replaced indexed alternatives.
  if (!FBranchIndexes.empty()) IndexBranches(*this);
}

void OptimizePattern(TPattern& p, const TOptimizeSwitches& s) {
  if (s.FactorAlternatives) FactorAlternatives(&p.FMainChain);
  if (s.FlattenGroups) FlattenGroups(&p.FMainChain);
  if (s.MoveLookbehinds) MoveLookbehinds(p);
  if (s.JoinLiterals) JoinLiterals(p);
  Anchor(p, s);
  if (s.MakePossessive) {
    MakePossessive(&p.FMainChain);
    MakePossessive(&p.FLookbehindChain);
  }
  if (s.FirstChars) FirstChars(p);
  if (s.ZeroWidthRepeats) {
    ZeroWidthRepeats(&p.FMainChain);
    ZeroWidthRepeats(&p.FLookbehindChain);
  }
  StartHints(p, s);
  if (s.BranchChars) BranchChars(p);
  if (s.BranchChars && s.BranchIndex) IndexBranches(p);
  if (s.RequiredTexts) FindRequiredTexts(p, s.KeyByData);
  if (s.StartTexts) FindStartTexts(p);
  if (!s.WholeStartTexts) p.FWholeTexts.clear();
  p.FPackedStartTexts = s.PackedStartTexts;
  p.FDfaFilter = s.DfaFilter;
  MarkSelfReferences(&p.FMainChain);
  MarkSelfReferences(&p.FLookbehindChain);
  if (s.MakePossessive) KeepPasses(&p.FMainChain, true);
}

}  // namespace scandroft
