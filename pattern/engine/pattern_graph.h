// The pattern graph: tokens linked into chains, the capture groups they fill
// and the pattern that owns them.  Builders (the regex and replacement
// compilers, file masks) put graphs together; the matcher walks them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundations/editdata/editor_data.h"
#include "platform/strings.h"

namespace scandroft {

class TPatternChar;
class TPatternGroup;
class TPatternPlaceholder;
class TPatternToken;
struct TBackTrackInfo;

// Result codes of the event hooks.
enum TPatternEventResult : std::uint8_t {
  perContinue = 0,
  perNotImplemented = 1,
  perAccept = 2,
  perReject = 3,
  perAbandon = 4,
};

// A method reference: code plus the object it runs on.  Two events are the
// same handler when their code is the same.
struct TPatternEvent {
  using Code = TPatternEventResult (*)(void* self, TPatternToken& token, TBackTrackInfo& record);
  Code FCode = nullptr;
  void* FSelf = nullptr;

  explicit operator bool() const { return FCode != nullptr; }
  TPatternEventResult operator()(TPatternToken& token, TBackTrackInfo& record) const {
    return FCode(FSelf, token, record);
  }
  // TPatternEvent::Of<&TMyClass::OnToken>(this); virtual methods dispatch.
  template <auto Method, class C>
  static TPatternEvent Of(C* self) {
    return {[](void* s, TPatternToken& t, TBackTrackInfo& r) -> TPatternEventResult {
              return static_cast<TPatternEventResult>((static_cast<C*>(s)->*Method)(t, r));
            },
            self};
  }
};

// What an event sees of the token that matched (or failed): where it
// started and ended and how many repetitions it took.
struct TBackTrackInfo {
  TPatternToken* FToken = nullptr;
  TVXDataCursor FEntryPos;
  TVXDataCursor FEndPos;
  TVXDataCursor FIterStart;
  TVXDataCursor FLastIterStart;
  std::int32_t FCount = 0;
};

constexpr std::int32_t MaxRepeat = 2147483647;  // FMax value meaning "unbounded"

class TPatternToken {
 public:
  // The flags are bits: a list of many words holds hundreds of thousands
  // of tokens.
  bool FSingleChar : 1 = false;
  bool FZeroWidth : 1 = false;
  bool FAnchor : 1 = false;
  bool FNegative : 1 = false;
  bool FAnyChar : 1 = false;
  bool FNegated : 1 = false;
  bool FLineStart : 1 = false;
  bool FLineEnd : 1 = false;
  bool FTextEndZ : 1 = false;
  bool FMatchStartAnchor : 1 = false;
  bool FWordBoundary : 1 = false;
  bool FNotWordBoundary : 1 = false;
  bool FCombiningSequence : 1 = false;
  bool FCaseInsensitive : 1 = false;
  bool FBackward : 1 = false;
  bool FLazy : 1 = false;
  bool FPossessive : 1 = false;
  bool FAtomic : 1 = false;
  bool FNextIsLink : 1 = false;  // FNext is not owned
  bool FIsCondition : 1 = false;
  bool FCaptureAll : 1 = false;
  bool FEmpty : 1 = false;
  bool FFail : 1 = false;
  // A repeated group whose body refers to its own capture: each pass
  // captures as it ends, so the next pass sees it.
  bool FCaptureEachPass : 1 = false;
  // A greedy group loop that no later token can take characters back from:
  // each pass is kept once it ended (no choice point per pass), so a long
  // run costs one step per pass and no records.
  bool FKeepsPasses : 1 = false;
  WideChar FChar = 0;
  std::uint32_t FCategories = 0;
  std::int32_t FMin = 0;
  std::int32_t FMax = 0;
  std::int32_t FBranchSlot = 0;
  TPatternToken* FSubPattern = nullptr;  // group body (owned)
  WideString FText;
  TPatternPlaceholder* FPlaceholder = nullptr;  // not owned
  TPatternChar* FCharClass = nullptr;           // owned unless Shared
  TPatternGroup* FBackrefGroup = nullptr;
  TPatternGroup* FConditionGroup = nullptr;
  TPatternToken* FParent = nullptr;  // group token a body's last token returns to
  TPatternToken* FNext = nullptr;
  TPatternToken* FAlternative = nullptr;  // owned
  // In a chain of alternatives: the characters this one can begin with,
  // when the optimiser knows them (owned unless Shared: then the pattern's).
  TPatternChar* FBranchChars = nullptr;
  // In a long stretch of alternatives that all know their first characters:
  // the stretch's index (owned by the pattern) and this one's place in it
  // (FBranchSlot, above).
  const struct TBranchIndex* FBranchIndex = nullptr;
  TPatternGroup* FCaptureGroup = nullptr;
  TPatternEvent FOnMatch;
  TPatternEvent FOnFail;
  TPatternEvent FOnEnter;
  void* FItem = nullptr;  // free tag for the builder

  // The plain constructor (group tokens): every field zero, FMin/FMax too.
  TPatternToken() = default;
  TPatternToken(const TPatternToken&) = delete;
  TPatternToken& operator=(const TPatternToken&) = delete;
  // Frees the class unless it is shared; nothing else.
  ~TPatternToken();

  // Kind constructors: each gives FMin = FMax = 1.
  static TPatternToken* CreateFail();
  static TPatternToken* CreateEmpty();
  static TPatternToken* CreateMatchStart();
  static TPatternToken* CreateAnyChar();
  static TPatternToken* CreateCombiningSequence();
  static TPatternToken* CreateBackreference(TPatternGroup* group, bool caseInsensitive);
  static TPatternToken* CreateConditional(TPatternGroup* group);
  static TPatternToken* CreateCharClass(TPatternChar* charClass, bool negated);
  static TPatternToken* CreateLineEnd();
  static TPatternToken* CreateTextEnd();
  static TPatternToken* CreateLiteralString(const WideString& text, bool caseInsensitive);
  static TPatternToken* CreateLiteralChar(WideChar character, bool negated, bool caseInsensitive);
  // Makes t, a token no longer linked anywhere, what CreateLiteralChar
  // makes: a parser reuses the tokens of branches it has taken apart.
  static TPatternToken* RemakeLiteralChar(TPatternToken* t, WideChar character, bool negated,
                                          bool caseInsensitive);
  static TPatternToken* CreateNotWordBoundary();
  static TPatternToken* CreatePlaceholder(TPatternPlaceholder* placeholder, bool caseInsensitive);
  static TPatternToken* CreateCategorySet(std::uint32_t categories);
  static TPatternToken* CreateLineStart();
  static TPatternToken* CreateTextAnchor(bool atStart);
  static TPatternToken* CreateWordBoundary();

  void SetRepeat(std::int32_t min, std::int32_t max, bool lazy, bool possessive);

  // The walks below never recurse along FNext or FAlternative, so chains of
  // any length are safe; they recurse only as deep as groups nest.
  static void FreeChain(TPatternToken* token);
  static bool ContainsCapture(const TPatternToken* token);
  static bool HasEventsOrCapture(const TPatternToken* token);
  static bool CanRunBackward(const TPatternToken* token);
  static bool CanMatchLineBreak(const TPatternToken* token);
  static bool SameToken(const TPatternToken* a, const TPatternToken* b);
  static bool SameChain(const TPatternToken* a, const TPatternToken* b);
};

class TPatternGroup {
 public:
  std::vector<TVXDataCursor> FStarts;
  std::vector<TVXDataCursor> FEnds;
  std::vector<std::int64_t> FLengths;
  std::int32_t FCount = 0;
  WideString FCachedText;
  bool FHasCachedText = false;
  TVXEditorData* FCachedCopy = nullptr;  // owned
  TPatternGroup* FNext = nullptr;
  bool FUsed = false;
  AnsiString FName;  // UTF-8; empty for numbered groups
  std::int32_t FNumber = 0;

  TPatternGroup(const AnsiString& name, std::int32_t number);
  TPatternGroup(const TPatternGroup&) = delete;
  TPatternGroup& operator=(const TPatternGroup&) = delete;
  ~TPatternGroup();

  static void Append(TPatternGroup*& chain, TPatternGroup* group);
  static TPatternGroup* FindByNumber(TPatternGroup* chain, std::int32_t number);
  // Names compare without regard to case.
  static TPatternGroup* FindByName(TPatternGroup* chain, const AnsiString& name);
  static void FreeChain(TPatternGroup* chain);

  void PushCapture(const TVXDataCursor& start, const TVXDataCursor& end);
  void PushNoCapture();
  void PopCapture();
  void ClearCaptures();
  // Capacity of the capture arrays: 0, then 16, then doubling.
  std::size_t Capacity() const { return FStarts.size(); }

  std::int64_t GetLastStart() const { return FCount ? FStarts[FCount - 1].Position : -1; }
  std::int64_t GetLastEnd() const { return FCount ? FEnds[FCount - 1].Position : -1; }
  std::int64_t GetLastLength() const { return FCount ? FLengths[FCount - 1] : 0; }
  const TVXDataCursor* LastStartCursor() const { return FCount ? &FStarts[FCount - 1] : nullptr; }
  const TVXDataCursor* LastEndCursor() const { return FCount ? &FEnds[FCount - 1] : nullptr; }

  static struct TPatternGroupSaved* SaveAll(TPatternGroup* chain);
  static void RestoreAll(TPatternGroup* chain, TVXEditorData* data, const struct TPatternGroupSaved* saved);

  void DropCache();
};

// Snapshot of one group's last capture (kept by the colouring across runs).
struct TPatternGroupSaved {
  std::int64_t FStart = -1;
  std::int64_t FEnd = -1;
  std::int64_t FLength = 0;
  AnsiString FName;
  std::int32_t FNumber = 0;
  WideString FText;
  TPatternGroupSaved* FNext = nullptr;

  static void FreeChain(TPatternGroupSaved* chain);
};

// The characters a match's first and second code units can be, for one of
// the ways a match can begin.
struct TStartPair {
  TPatternChar* First = nullptr;   // owned
  TPatternChar* Second = nullptr;  // owned
};

// A stretch of a chain of alternatives, each with FBranchChars, indexed by
// the ASCII character it can begin with, so that the matcher finds the next
// alternative that can begin with a character without walking the others.
struct TBranchIndex {
  std::vector<TPatternToken*> Tokens;  // the stretch, in order
  TPatternToken* End = nullptr;        // the alternative after it (no FBranchChars), or nil
  // The slots in Tokens of those that can begin with c, ascending, are
  // Slots[First[c]] to Slots[First[c + 1] - 1].
  std::array<std::uint32_t, 129> First{};
  std::vector<std::int32_t> Slots;
};

// A text that every match holds (in lower case when IgnoreCase).
struct TRequiredText {
  WideString Text;
  bool IgnoreCase = false;
};

class TPattern {
 public:
  TPatternGroup* FGroups = nullptr;              // group 0 first
  std::vector<TPatternGroup*> FGroupNames;       // named groups, not owned
  TPatternToken* FMainChain = nullptr;
  TPatternToken* FLookbehindChain = nullptr;
  TPatternChar* FFirstChars = nullptr;           // owned
  bool FFirstCharsNegated = false;
  // With FFirstChars, when known: every match begins with the two code units
  // of one of these pairs.
  std::vector<TStartPair> FStartPairs;
  // With FFirstChars, when known: every match begins with one of these
  // three code units.
  std::vector<WideString> FStartTriples;
  // The main chain begins with a line-start test: only line starts need an
  // attempt.
  bool FScanLineStarts = false;
  // The main chain begins with an unbounded repeat of one character test
  // (such as .* or \w+) and no attempt depends on where it starts: after a
  // failed attempt, no start inside the run of characters the test accepts
  // (nor the character after it) can match.
  bool FSkipFailedRuns = false;
  // With FSkipFailedRuns, when known: the text every match continues with
  // right after the run (in lower case when FRunTextIgnoreCase).
  WideString FRunText;
  bool FRunTextIgnoreCase = false;
  bool FAnchored = false;
  // Texts every match holds, in the order a match holds them; before any
  // attempt the matcher looks for the one at FRequiredKey (-1: none) and
  // tries only starts from which a match can reach it.
  std::vector<TRequiredText> FRequiredTexts;
  std::int32_t FRequiredKey = -1;
  // With FRequiredKey: the texts that may be the key in its place, the
  // likeliest to be rare first (FRequiredKey); the matcher takes the one
  // rarest in the data it searches.
  std::vector<std::int32_t> FKeyChoices;
  // For each of FKeyChoices: the characters a match may hold before that
  // text (nil when it may hold anything or its length is not bounded so).
  std::vector<std::unique_ptr<TPatternChar>> FRequiredLeads;
  // No match holds a line break (each lies within one line).
  bool FSingleLine = false;
  // Every match begins with one of these texts (at least two of them, each
  // two characters or more, ASCII only): the matcher looks for them all at
  // once and tries only the places where one lies.
  std::vector<TRequiredText> FStartTexts;
  // With FStartTexts: a few of them may be looked for by their first bytes'
  // halves, sixteen places at a time.
  bool FPackedStartTexts = false;
  // With FStartTexts: every match is one of these texts and nothing else
  // (no capture, test or event), in the order the pattern tries them; the
  // first that lies at a start is the match there.
  std::vector<TRequiredText> FWholeTexts;
  // The matcher may run a DFA ahead of its attempts (lazy_dfa.h), when the
  // pattern allows one.
  bool FDfaFilter = false;
  // The indexes the tokens' FBranchIndex point to.
  std::vector<std::unique_ptr<TBranchIndex>> FBranchIndexes;
  // The FBranchChars that alternatives beginning alike share (Shared set).
  std::vector<std::unique_ptr<TPatternChar>> FBranchSets;

  // Tells this pattern from one built later at the same address.
  const std::uint64_t FSerial;

  TPattern();
  TPattern(const TPattern&) = delete;
  TPattern& operator=(const TPattern&) = delete;
  ~TPattern();

  void AddGroup(TPatternGroup* group);
  std::int32_t IndexOfGroupName(TPatternGroup* group);
  std::int32_t GroupCount() const { return static_cast<std::int32_t>(FGroupNames.size()); }
  TPatternGroup* GetGroup(std::int32_t index) const { return FGroupNames[index]; }
  // Appends \z after the last token of every top-level path.
  void AnchorAtEnd();
  WideString GetLiteralText() const;
  bool IsLiteral() const;
  // IsLiteral, and a plain text search in the given case mode finds the same
  // matches: every token with case variants compares in that mode.
  bool IsLiteral(bool caseInsensitive) const;
  // Once every replacement and reference is compiled: takes the capture off
  // every token whose group nothing reads (FUsed clear), so that matching
  // records nothing for it, and simplifies the groups that leaves plain.
  // The matches found stay the same (pattern_optimizer.cpp).
  void DropUnusedCaptures();

 private:
  TPatternGroup* FGroupsEnd = nullptr;  // the group AddGroup appended last
};

}  // namespace scandroft
