/*
 * Builds, compares, queries and frees the token graph of a compiled pattern, and keeps the capture
 * stacks that matching fills. Tokens form a graph through FNext, FAlternative and FSubPattern. An
 * FNext flagged FNextIsLink points into a chain owned elsewhere, so the walks either skip such
 * links or remember the tokens they have seen. The factories set the flags by which the later
 * queries and comparisons recognise a token's kind. A group's cached text belongs to its latest
 * capture, so a change to the capture stack drops it. TPattern owns both chains and the groups,
 * and frees the chains first.
 */
#include "pattern/engine/pattern_graph.h"

#include <atomic>
#include <new>
#include <unordered_set>
#include <utility>

#include "pattern/engine/pattern_char.h"
#include "pattern/engine/placeholder.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::IsBreakChar;
using pattern_detail::LowerOf;
using pattern_detail::UpperOf;

// ---------------------------------------------------------------- tokens

TPatternToken::~TPatternToken() {
  // Shared sets belong to someone else, for branch sets the pattern's FBranchSets. Shared is read
  // through the pointer, so a shared set must outlive the tokens that point to it.
  if (FCharClass && !FCharClass->Shared) delete FCharClass;
  if (FBranchChars && !FBranchChars->Shared) delete FBranchChars;
}

namespace {

// The plain constructor leaves FMin and FMax at 0, which would mean a token repeated zero times; a
// token built here matches exactly once until SetRepeat says otherwise.
TPatternToken* NewKind() {
  auto* t = new TPatternToken;
  t->FMin = 1;
  t->FMax = 1;
  return t;
}

WideString LowerText(const WideString& text) {
  WideString r(text);
  for (auto& c : r) c = LowerOf(c);
  return r;
}

bool HasCaseVariants(const WideString& text) {
  for (WideChar c : text)
    if (LowerOf(c) != UpperOf(c)) return true;
  return false;
}

}  // namespace

TPatternToken* TPatternToken::CreateFail() {
  auto* t = NewKind();
  t->FFail = true;
  return t;
}

TPatternToken* TPatternToken::CreateEmpty() {
  auto* t = NewKind();
  t->FEmpty = true;
  return t;
}

// Shares FAnchor and FBackward with the text-start anchor from CreateTextAnchor(true);
// FMatchStartAnchor is what tells the two apart.
TPatternToken* TPatternToken::CreateMatchStart() {
  auto* t = NewKind();
  t->FAnchor = true;
  t->FBackward = true;
  t->FMatchStartAnchor = true;
  return t;
}

TPatternToken* TPatternToken::CreateAnyChar() {
  auto* t = NewKind();
  t->FAnyChar = true;
  t->FSingleChar = true;
  return t;
}

TPatternToken* TPatternToken::CreateCombiningSequence() {
  auto* t = NewKind();
  t->FCombiningSequence = true;
  t->FSingleChar = true;
  return t;
}

TPatternToken* TPatternToken::CreateBackreference(TPatternGroup* group, bool caseInsensitive) {
  auto* t = NewKind();
  t->FBackrefGroup = group;
  t->FCaseInsensitive = caseInsensitive;
  // FUsed records that something reads this group's capture; with it clear, DropUnusedCaptures may
  // take the capture away and the reference would find nothing.
  if (group) group->FUsed = true;
  return t;
}

TPatternToken* TPatternToken::CreateConditional(TPatternGroup* group) {
  auto* t = NewKind();
  t->FConditionGroup = group;
  t->FZeroWidth = true;
  if (group) group->FUsed = true;
  return t;
}

// The token takes over charClass and deletes it with itself, unless the class is marked Shared. An
// unshared class must therefore not be given to two tokens.
TPatternToken* TPatternToken::CreateCharClass(TPatternChar* charClass, bool negated) {
  auto* t = NewKind();
  t->FCharClass = charClass;
  t->FNegated = negated;
  t->FSingleChar = true;
  return t;
}

TPatternToken* TPatternToken::CreateLineEnd() {
  auto* t = NewKind();
  t->FAnchor = true;
  t->FLineEnd = true;
  t->FZeroWidth = true;
  return t;
}

TPatternToken* TPatternToken::CreateTextEnd() {
  auto* t = NewKind();
  t->FAnchor = true;
  t->FTextEndZ = true;
  t->FZeroWidth = true;
  return t;
}

// Case-insensitive text is stored in lower case, but the flag is set only when some character has
// two cases. "Ab1" becomes "ab1" with FCaseInsensitive set; "12" stays "12" with it clear, so it
// counts as an exact text.
TPatternToken* TPatternToken::CreateLiteralString(const WideString& text, bool caseInsensitive) {
  auto* t = NewKind();
  if (caseInsensitive) {
    t->FText = LowerText(text);
    t->FCaseInsensitive = HasCaseVariants(text);
  } else {
    t->FText = text;
  }
  return t;
}

namespace {

// Writes only the fields a literal needs and clears none, so t must come fresh from a constructor.
// As with strings, a character without case variants, such as '7', leaves FCaseInsensitive clear.
TPatternToken* LiteralChar(TPatternToken* t, WideChar character, bool negated, bool caseInsensitive) {
  t->FNegated = negated;
  t->FSingleChar = true;
  if (caseInsensitive) {
    t->FChar = LowerOf(character);
    t->FCaseInsensitive = LowerOf(character) != UpperOf(character);
  } else {
    t->FChar = character;
  }
  return t;
}

}  // namespace

TPatternToken* TPatternToken::CreateLiteralChar(WideChar character, bool negated, bool caseInsensitive) {
  return LiteralChar(NewKind(), character, negated, caseInsensitive);
}

TPatternToken* TPatternToken::RemakeLiteralChar(TPatternToken* t, WideChar character, bool negated,
                                                bool caseInsensitive) {
  // Ending the old object frees its unshared character sets, and constructing anew in the same
  // memory resets the remaining fields without a new allocation. The destructor does not follow
  // FNext, FAlternative or FSubPattern, so whatever still hung there would be lost.
  t->~TPatternToken();
  new (t) TPatternToken;
  t->FMin = t->FMax = 1;
  return LiteralChar(t, character, negated, caseInsensitive);
}

TPatternToken* TPatternToken::CreateNotWordBoundary() {
  auto* t = NewKind();
  t->FWordBoundary = true;
  // FWordBoundary is set here as well, so a test of that one flag, as in CanRunBackward, covers
  // both boundary kinds; FNotWordBoundary then inverts the sense.
  t->FNotWordBoundary = true;
  t->FZeroWidth = true;
  return t;
}

TPatternToken* TPatternToken::CreatePlaceholder(TPatternPlaceholder* placeholder, bool caseInsensitive) {
  auto* t = NewKind();
  t->FPlaceholder = placeholder;
  t->FCaseInsensitive = caseInsensitive;
  return t;
}

TPatternToken* TPatternToken::CreateCategorySet(std::uint32_t categories) {
  auto* t = NewKind();
  t->FCategories = categories;
  t->FSingleChar = true;
  return t;
}

TPatternToken* TPatternToken::CreateLineStart() {
  auto* t = NewKind();
  t->FAnchor = true;
  t->FLineStart = true;
  t->FBackward = true;
  t->FZeroWidth = true;
  return t;
}

// No flag names this kind: it is an anchor with FLineStart, FLineEnd, FTextEndZ and
// FMatchStartAnchor all clear, and FBackward alone separates text start (true) from text end
// (false).
TPatternToken* TPatternToken::CreateTextAnchor(bool atStart) {
  auto* t = NewKind();
  t->FAnchor = true;
  t->FBackward = atStart;
  return t;
}

TPatternToken* TPatternToken::CreateWordBoundary() {
  auto* t = NewKind();
  t->FWordBoundary = true;
  t->FZeroWidth = true;
  return t;
}

void TPatternToken::SetRepeat(std::int32_t min, std::int32_t max, bool lazy, bool possessive) {
  FMin = min;
  FMax = max;
  FLazy = lazy;
  FPossessive = possessive;
}

// Uses its own stack in place of recursion, so long chains and deep nesting cannot exhaust the
// call stack. The three pointers are read before the delete because the token is gone afterwards.
void TPatternToken::FreeChain(TPatternToken* token) {
  std::vector<TPatternToken*> work;
  if (token) work.push_back(token);
  while (!work.empty()) {
    TPatternToken* t = work.back();
    work.pop_back();
    if (t->FSubPattern) work.push_back(t->FSubPattern);
    if (t->FAlternative) work.push_back(t->FAlternative);
    // The target of a link is freed through the chain that owns it; following the link too would
    // delete it twice.
    if (t->FNext && !t->FNextIsLink) work.push_back(t->FNext);
    delete t;
  }
}

namespace {

// Visits every token reachable from start through FNext, FAlternative and
// (when bodies) FSubPattern, each once, until visit returns true.
template <class F>
bool AnyReachable(const TPatternToken* start, bool bodies, F visit) {
  std::vector<const TPatternToken*> work;
  std::unordered_set<const TPatternToken*> seen;
  if (start) work.push_back(start);
  while (!work.empty()) {
    const TPatternToken* t = work.back();
    work.pop_back();
    // Links let several paths join in one tail, or lead back to a token already visited. Without
    // this check a shared tail would be walked once per path, and a cycle would never end.
    if (!seen.insert(t).second) continue;
    if (visit(t)) return true;
    if (bodies && t->FSubPattern) work.push_back(t->FSubPattern);
    if (t->FAlternative) work.push_back(t->FAlternative);
    if (t->FNext) work.push_back(t->FNext);
  }
  return false;
}

// A class takes c when Contains(c) differs from negated. A negated class holding just \n still
// answers true: \n is excluded, but \v is not contained, and false != true.
bool ClassHasBreak(const TPatternChar* charClass, bool negated) {
  for (WideChar c : {u'\n', u'\v', u'\f', u'\r', char16_t(0x85), char16_t(0x2028), char16_t(0x2029)})
    if (charClass->Contains(c) != negated) return true;
  return false;
}

}  // namespace

// The walk also follows FNext and FAlternative from token, so captures in what comes after it
// count too, not just those in its own body. A null token gives false.
bool TPatternToken::ContainsCapture(const TPatternToken* token) {
  return AnyReachable(token, true, [](const TPatternToken* t) { return t->FCaptureGroup != nullptr; });
}

bool TPatternToken::HasEventsOrCapture(const TPatternToken* token) {
  return token->FOnMatch || token->FOnFail || token->FOnEnter || token->FCaptureGroup;
}

// Judges this one token and not its body or followers, so a caller that needs the answer for a
// whole chain must ask for each token.
bool TPatternToken::CanRunBackward(const TPatternToken* token) {
  return !(token->FLineStart || token->FLineEnd || token->FTextEndZ || token->FWordBoundary);
}

bool TPatternToken::CanMatchLineBreak(const TPatternToken* token) {
  // Cc, Zl, Zp: the categories of the line-break characters.
  constexpr std::uint32_t breakCategories = (1u << 25) | (1u << 23) | (1u << 24);
  return AnyReachable(token, true, [](const TPatternToken* t) {
    if (t->FSubPattern || t->FZeroWidth) return false;  // a body is visited on its own
    if (t->FCharClass) return ClassHasBreak(t->FCharClass, t->FNegated);
    if (!t->FText.empty()) {
      for (WideChar c : t->FText)
        if (IsBreakChar(c)) return true;
      return false;
    }
    if (t->FAnyChar || t->FCombiningSequence) return true;
    if (t->FCategories) return (t->FCategories & breakCategories) != 0;
    // A captured or placeholder text may hold anything.
    if (t->FBackrefGroup || t->FPlaceholder) return true;
    // A negated character takes the other breaks.
    if (t->FChar) return t->FNegated || IsBreakChar(t->FChar);
    // Reached by tokens that take no character, such as empty, fail and text anchors, whose
    // factories leave FZeroWidth clear.
    return false;
  });
}

namespace {

bool SameText(const TPatternToken* a, const TPatternToken* b) {
  if (a->FCaseInsensitive && b->FCaseInsensitive) {
    if (a->FText.size() != b->FText.size()) return false;
    for (std::size_t i = 0; i < a->FText.size(); ++i)
      if (LowerOf(a->FText[i]) != LowerOf(b->FText[i])) return false;
    return true;
  }
  return a->FText == b->FText;
}

// Every field but the body.
bool SameShallow(const TPatternToken* a, const TPatternToken* b) {
  if (a->FMin != b->FMin || a->FMax != b->FMax || a->FLazy != b->FLazy || a->FPossessive != b->FPossessive)
    return false;
  if (a->FCaptureGroup != b->FCaptureGroup || a->FCaptureAll != b->FCaptureAll) return false;
  // Handlers are compared by code and not by FSelf. The builder's tag FItem counts only when one
  // of the tokens has an event, so tokens without events can be equal despite different tags.
  const bool events = a->FOnMatch || a->FOnFail || a->FOnEnter || b->FOnMatch || b->FOnFail || b->FOnEnter;
  if (events && (a->FOnMatch.FCode != b->FOnMatch.FCode || a->FOnFail.FCode != b->FOnFail.FCode ||
                 a->FOnEnter.FCode != b->FOnEnter.FCode || a->FItem != b->FItem))
    return false;
  if (a->FEmpty != b->FEmpty || a->FFail != b->FFail || a->FZeroWidth != b->FZeroWidth ||
      a->FAnchor != b->FAnchor || a->FBackward != b->FBackward)
    return false;
  if ((a->FSubPattern != nullptr) != (b->FSubPattern != nullptr)) return false;
  if (a->FSubPattern && (a->FNegative != b->FNegative || a->FAtomic != b->FAtomic)) return false;
  if (a->FAnyChar != b->FAnyChar) return false;
  if (a->FChar || b->FChar) {
    if (a->FCaseInsensitive != b->FCaseInsensitive || a->FNegated != b->FNegated) return false;
    if (a->FCaseInsensitive ? LowerOf(a->FChar) != LowerOf(b->FChar) : a->FChar != b->FChar) return false;
  }
  if (!SameText(a, b)) return false;
  if (a->FPlaceholder != b->FPlaceholder) return false;
  if ((a->FCharClass != nullptr) != (b->FCharClass != nullptr)) return false;
  // Classes are compared by content, since equal classes may be separate objects. Groups and
  // placeholders are compared by address, because two of them with equal content still are
  // different ones.
  if (a->FCharClass && (!TPatternChar::Equals(a->FCharClass, b->FCharClass) || a->FNegated != b->FNegated))
    return false;
  if (a->FLineStart != b->FLineStart || a->FLineEnd != b->FLineEnd || a->FTextEndZ != b->FTextEndZ ||
      a->FMatchStartAnchor != b->FMatchStartAnchor)
    return false;
  if (a->FWordBoundary != b->FWordBoundary || a->FNotWordBoundary != b->FNotWordBoundary) return false;
  if (a->FCategories != b->FCategories || a->FCombiningSequence != b->FCombiningSequence) return false;
  if (a->FBackrefGroup != b->FBackrefGroup) return false;
  if (a->FBackrefGroup && a->FCaseInsensitive != b->FCaseInsensitive) return false;
  if (a->FConditionGroup != b->FConditionGroup) return false;
  return true;
}

}  // namespace

// Leaves FNext and FAlternative out, so two tokens in different places can be equal; their bodies,
// however, must agree as whole chains.
bool TPatternToken::SameToken(const TPatternToken* a, const TPatternToken* b) {
  if (!SameShallow(a, b)) return false;
  return !a->FSubPattern || SameChain(a->FSubPattern, b->FSubPattern);
}

// Walks both graphs in step, holding pairs of tokens still to compare. A pair of nulls ends a path
// and one null against a token means a difference. Links are compared by address and not followed,
// which keeps joined tails from being compared repeatedly and loops from running forever.
bool TPatternToken::SameChain(const TPatternToken* a, const TPatternToken* b) {
  std::vector<std::pair<const TPatternToken*, const TPatternToken*>> work{{a, b}};
  while (!work.empty()) {
    auto [X, Y] = work.back();
    work.pop_back();
    if (!X && !Y) continue;
    if (!X || !Y) return false;
    if (!SameShallow(X, Y)) return false;
    work.emplace_back(X->FSubPattern, Y->FSubPattern);
    work.emplace_back(X->FAlternative, Y->FAlternative);
    if (X->FNextIsLink != Y->FNextIsLink) return false;
    // A link leads into a chain compared on its own path.
    if (!X->FNextIsLink) work.emplace_back(X->FNext, Y->FNext);
    else if (X->FNext != Y->FNext) return false;
  }
  return true;
}

// ---------------------------------------------------------------- groups

TPatternGroup::TPatternGroup(const AnsiString& name, std::int32_t number) : FName(name), FNumber(number) {}

TPatternGroup::~TPatternGroup() { delete FCachedCopy; }

void TPatternGroup::Append(TPatternGroup*& chain, TPatternGroup* group) {
  if (!chain) {
    chain = group;
    return;
  }
  TPatternGroup* g = chain;
  while (g->FNext) g = g->FNext;
  g->FNext = group;
}

TPatternGroup* TPatternGroup::FindByNumber(TPatternGroup* chain, std::int32_t number) {
  for (TPatternGroup* g = chain; g; g = g->FNext)
    if (g->FNumber == number) return g;
  return nullptr;
}

namespace {

// UTF-8 to lower-cased UTF-16 units, for comparing group names.
WideString FoldName(const AnsiString& s) {
  WideString r;
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    unsigned cp = b;
    std::size_t n = 1;
    // The length checks keep the reads inside the string. A sequence cut off by the end falls
    // through to a shorter form or, failing that, to the single byte taken as a character, so the
    // loop still advances.
    if (b >= 0xF0 && i + 3 < s.size() + 0) {
      cp = ((b & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
      n = 4;
    } else if (b >= 0xE0 && i + 2 < s.size()) {
      cp = ((b & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
      n = 3;
    } else if (b >= 0xC0 && i + 1 < s.size()) {
      cp = ((b & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
      n = 2;
    }
    i += n;
    // Characters beyond 16 bits become a surrogate pair and are not lower-cased. U+1F600 leaves
    // 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      r.push_back(static_cast<WideChar>(0xD800 + (cp >> 10)));
      r.push_back(static_cast<WideChar>(0xDC00 + (cp & 0x3FF)));
    } else {
      r.push_back(LowerOf(static_cast<WideChar>(cp)));
    }
  }
  return r;
}

}  // namespace

// Unnamed groups are passed over, so an empty name finds nothing. Among equal names the earliest
// in the chain wins.
TPatternGroup* TPatternGroup::FindByName(TPatternGroup* chain, const AnsiString& name) {
  const WideString key = FoldName(name);
  for (TPatternGroup* g = chain; g; g = g->FNext)
    if (!g->FName.empty() && FoldName(g->FName) == key) return g;
  return nullptr;
}

void TPatternGroup::FreeChain(TPatternGroup* chain) {
  while (chain) {
    TPatternGroup* next = chain->FNext;
    delete chain;
    chain = next;
  }
}

void TPatternGroup::DropCache() {
  FCachedText.clear();
  FHasCachedText = false;
  delete FCachedCopy;
  FCachedCopy = nullptr;
}

// The three arrays grow together and their size is the capacity; FCount alone tells how many
// entries are live. Growth may move them, so pointers from LastStartCursor and LastEndCursor must
// not be kept across a push.
void TPatternGroup::PushCapture(const TVXDataCursor& start, const TVXDataCursor& end) {
  if (static_cast<std::size_t>(FCount) == FStarts.size()) {
    const std::size_t grown = FStarts.empty() ? 16 : FStarts.size() * 2;
    FStarts.resize(grown);
    FEnds.resize(grown);
    FLengths.resize(grown);
  }
  FStarts[FCount] = start;
  FEnds[FCount] = end;
  // The end may lie before the start, and the length is kept positive: start 9 and end 5 give 4.
  const std::int64_t d = end.Position - start.Position;
  FLengths[FCount] = d < 0 ? -d : d;
  ++FCount;
  if (FHasCachedText || FCachedCopy) DropCache();
}

// The entry reads back as -1 like an empty stack, yet it raises FCount, so one PopCapture undoes
// it and brings the previous capture back into view.
void TPatternGroup::PushNoCapture() {
  TVXDataCursor none;
  none.Position = -1;
  PushCapture(none, none);
}

void TPatternGroup::PopCapture() {
  if (FCount > 0) --FCount;
  if (FHasCachedText || FCachedCopy) DropCache();
}

// The arrays keep their size, so the next captures reuse the memory.
void TPatternGroup::ClearCaptures() {
  FCount = 0;
  if (FHasCachedText || FCachedCopy) DropCache();
}

// Makes a record for each group, captured or not, because RestoreAll pairs records and groups by
// their place in the chain. Text is saved only if it was already cached. The caller frees the
// result with FreeChain.
TPatternGroupSaved* TPatternGroup::SaveAll(TPatternGroup* chain) {
  TPatternGroupSaved* head = nullptr;
  TPatternGroupSaved** tail = &head;
  for (TPatternGroup* g = chain; g; g = g->FNext) {
    auto* s = new TPatternGroupSaved;
    s->FStart = g->GetLastStart();
    s->FEnd = g->GetLastEnd();
    s->FLength = s->FEnd - s->FStart;
    s->FName = g->FName;
    s->FNumber = g->FNumber;
    if (g->FHasCachedText) s->FText = g->FCachedText;
    *tail = s;
    tail = &s->FNext;
  }
  return head;
}

void TPatternGroup::RestoreAll(TPatternGroup* chain, TVXEditorData* data, const TPatternGroupSaved* saved) {
  for (TPatternGroup* g = chain; g; g = g->FNext, saved = saved ? saved->FNext : nullptr) {
    g->ClearCaptures();
    // A group without a record, or whose record holds no capture (-1), stays cleared.
    if (!saved || saved->FStart < 0) continue;
    TVXDataCursor s, e;
    s.Position = saved->FStart;
    e.Position = saved->FEnd;
    data->LocateCursor(s);
    data->LocateCursor(e);
    // Must come before the cached text is set, since PushCapture drops the cache.
    g->PushCapture(s, e);
    // An empty FText over a span such as 3 to 8 means the text was not cached when saved, so the
    // flag stays clear. For an empty capture, 5 to 5, the empty text is the right one.
    if (!saved->FText.empty() || saved->FStart == saved->FEnd) {
      g->FCachedText = saved->FText;
      g->FHasCachedText = true;
    }
  }
}

void TPatternGroupSaved::FreeChain(TPatternGroupSaved* chain) {
  while (chain) {
    TPatternGroupSaved* next = chain->FNext;
    delete chain;
    chain = next;
  }
}

// ---------------------------------------------------------------- pattern

namespace {
// Relaxed order is enough where it is used: the atomic addition alone gives patterns built on
// different threads different serials.
std::atomic<std::uint64_t> gNextPatternSerial{1};
}  // namespace

TPattern::TPattern() : FSerial(gNextPatternSerial.fetch_add(1, std::memory_order_relaxed)) {
  InitSharedCharSets();
  FGroups = new TPatternGroup(AnsiString(), 0);
}

TPattern::~TPattern() {
  // The tokens go while FBranchSets still exists, because their destructor reads Shared through
  // FBranchChars; members are destroyed after this body has run.
  TPatternToken::FreeChain(FMainChain);
  TPatternToken::FreeChain(FLookbehindChain);
  delete FFirstChars;
  for (TStartPair& pair : FStartPairs) {
    delete pair.First;
    delete pair.Second;
  }
  TPatternGroup::FreeChain(FGroups);
}

void TPattern::AddGroup(TPatternGroup* group) {
  // From the last group added: a pattern of many groups builds in linear time.
  if (!FGroups) {
    FGroups = group;
  } else {
    // FGroupsEnd is a starting point and not a guarantee: the loop walks on over groups that were
    // linked behind it by other means. Before the first call it is null and the walk starts at
    // group 0.
    TPatternGroup* g = FGroupsEnd ? FGroupsEnd : FGroups;
    while (g->FNext) g = g->FNext;
    g->FNext = group;
  }
  FGroupsEnd = group;
}

// Looks the group up by address and registers it when absent, so asking for an index can change
// GroupCount. Indexes handed out earlier keep their value.
std::int32_t TPattern::IndexOfGroupName(TPatternGroup* group) {
  for (std::size_t i = 0; i < FGroupNames.size(); ++i)
    if (FGroupNames[i] == group) return static_cast<std::int32_t>(i);
  FGroupNames.push_back(group);
  return static_cast<std::int32_t>(FGroupNames.size() - 1);
}

// Bodies are not entered, since a body's last token returns to its group. Each end gets an anchor
// of its own because FNext owns it: for a|b, two anchors are made. An empty main chain stays
// empty.
void TPattern::AnchorAtEnd() {
  std::vector<TPatternToken*> ends;
  std::vector<TPatternToken*> work;
  std::unordered_set<TPatternToken*> seen;
  if (FMainChain) work.push_back(FMainChain);
  while (!work.empty()) {
    TPatternToken* t = work.back();
    work.pop_back();
    // A tail reached by two paths would otherwise be listed twice, and the second assignment below
    // would leak the first anchor.
    if (!seen.insert(t).second) continue;
    if (t->FAlternative) work.push_back(t->FAlternative);
    if (t->FNext) work.push_back(t->FNext);
    else ends.push_back(t);
  }
  for (TPatternToken* t : ends) t->FNext = TPatternToken::CreateTextAnchor(false);
}

// Meaningful when IsLiteral holds: alternatives and bodies are not looked at. Each token's text is
// repeated FMin times, so 'a' with FMin 3 followed by "bc" gives "aaabc". Case-insensitive parts
// come out in lower case.
WideString TPattern::GetLiteralText() const {
  WideString r;
  for (const TPatternToken* t = FMainChain; t; t = t->FNext)
    for (std::int32_t i = 0; i < t->FMin; ++i) {
      if (t->FChar) r.push_back(t->FChar);
      else r += t->FText;
    }
  return r;
}

// A repeat count must be fixed, since a range such as 2 to 3 has no single text. Captures and
// events rule a pattern out because a plain text search would not carry them out.
bool TPattern::IsLiteral() const {
  if (FLookbehindChain || !FMainChain) return false;
  for (const TPatternToken* t = FMainChain; t; t = t->FNext) {
    if (t->FAlternative || t->FSubPattern) return false;
    if (!t->FChar && t->FText.empty()) return false;
    if (t->FNegated || t->FZeroWidth || t->FAnchor || t->FMin != t->FMax) return false;
    if (t->FCaptureGroup || t->FOnMatch || t->FOnFail || t->FOnEnter) return false;
  }
  return true;
}

bool TPattern::IsLiteral(bool caseInsensitive) const {
  if (!IsLiteral()) return false;
  for (const TPatternToken* t = FMainChain; t; t = t->FNext) {
    const WideString text = t->FChar ? WideString(1, t->FChar) : t->FText;
    // Tokens without case variants fit either mode. With 'a' case-insensitive and '1' not, the
    // pattern is literal for true, as '1' is not held against it, but not for false.
    if (HasCaseVariants(text) && t->FCaseInsensitive != caseInsensitive) return false;
  }
  return true;
}

}  // namespace scandroft
