// The regular-expression compiler: turns regex text into a TPattern for the
// matcher, raising ERegexParser with message, help topic and byte range for
// a faulty regex.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pattern/engine/pattern_graph.h"
#include "platform/exceptions.h"
#include "pattern/syntax/regex_grammar.h"

namespace scandroft {

class TLiteralTrie;
class TPatternPlaceholder;
class TVXEditorData;

struct TRegexOptions {
  bool DotAll = false;           // "s": "." also matches line breaks
  bool CaseInsensitive = false;  // "i"
  bool MultiLine = false;        // "m": "^" and "$" match at line breaks
  TRegexOptions Clone() const { return *this; }
};

// A regex (or mask) that does not compile: message, help page and the byte
// range of the faulty text.
class ERegexParser : public Exception {
 public:
  ERegexParser(std::string message, std::string helpTopic, std::int32_t errorStart,
               std::int32_t errorEnd)
      : Exception(std::move(message)), HelpTopic(std::move(helpTopic)),
        ErrorStart(errorStart), ErrorEnd(errorEnd) {}

  std::string HelpTopic;  // empty when none
  std::int32_t ErrorStart, ErrorEnd;
  std::int32_t StartPos() const { return ErrorStart; }
  std::int32_t EndPos() const { return ErrorEnd; }
};

// Named groups shared by every pattern compiled with them, so that the
// patterns of several search items refer to one group per name. The owner
// creates the set, hands it to the parser, and frees it after the last
// pattern compiled with it (the patterns point into it).
class TSharedNamedGroups {
 public:
  TSharedNamedGroups() = default;
  ~TSharedNamedGroups() { TPatternGroup::FreeChain(FChain); }
  TSharedNamedGroups(const TSharedNamedGroups&) = delete;
  TSharedNamedGroups& operator=(const TSharedNamedGroups&) = delete;

  TPatternGroup* Chain() const { return FChain; }
  TPatternGroup* Find(const AnsiString& name) const { return TPatternGroup::FindByName(FChain, name); }
  void Add(TPatternGroup* group) { TPatternGroup::Append(FChain, group); }

 private:
  TPatternGroup* FChain = nullptr;
};

// Which rewrites the optimiser runs (all by default).
struct TOptimizeSwitches {
  bool FactorAlternatives = true;
  bool FlattenGroups = true;
  bool MoveLookbehinds = true;
  bool JoinLiterals = true;
  bool AnchorDotStar = true;
  bool AnchorStart = true;
  bool MakePossessive = true;
  bool FirstChars = true;
  bool ZeroWidthRepeats = true;
  bool LineStartScan = true;
  bool SkipFailedRuns = true;
  bool BranchChars = true;
  bool RequiredTexts = true;
  bool StartTexts = true;
  bool BranchIndex = true;  // with BranchChars
  bool DfaFilter = true;
  bool KeyByData = true;         // with RequiredTexts
  bool PackedStartTexts = true;  // with StartTexts
  // Top-level branches of plain characters are gathered into a trie while
  // parsing (literal_trie_internal.h).
  bool LiteralTrie = true;
  // With StartTexts: when they are the whole pattern, a place found is the
  // match, without an attempt.
  bool WholeStartTexts = true;
  static TOptimizeSwitches None() {
    return {false, false, false, false, false, false, false, false, false, false,
            false, false, false, false, false, false, false, false, false, false};
  }
};

class TRegexParser : public TRegexParserBase {
 public:
  // sharedNamedGroups: named groups live in a TSharedNamedGroups set (see
  // SetSharedGroups); the parser makes its own set when none is given.
  TRegexParser(bool allowPlaceholders, bool sharedNamedGroups);
  TRegexParser(bool allowPlaceholders, bool sharedNamedGroups, TSharedNamedGroups* shared)
      : TRegexParser(allowPlaceholders, sharedNamedGroups) {
    SetSharedGroups(shared);
  }
  ~TRegexParser() override;

  // Compiles the regex; the caller owns the result. Raises ERegexParser.
  TPattern* Parse(bool dotAll, bool caseInsensitive, bool multiLine, const TRegexText& source);
  TPattern* Parse(bool dotAll, bool caseInsensitive, bool multiLine, TVXEditorData& source,
                  std::int64_t startPos, std::int64_t endPos);
  TPattern* Parse(const TRegexOptions& options, WideStringView regex) {
    return Parse(options.DotAll, options.CaseInsensitive, options.MultiLine, TRegexText(regex));
  }

  bool SharedNamedGroups() const { return FSharedMode; }
  // The shared set in use (shared mode); the owner may swap in its own set
  // between compiles and keeps ownership of it.
  TSharedNamedGroups* SharedGroups() const { return FShared; }
  void SetSharedGroups(TSharedNamedGroups* groups);

  // Optimiser switches for the patterns compiled from now on.
  TOptimizeSwitches Optimize;

  // Resolves "%" name "%"; nil keeps the text literal. Overridden by the
  // action engine.
  virtual TPatternPlaceholder* GetPlaceholder(const WideString& text);

#define SCANDROFT_OVERRIDE_CALLBACK(Name) TGrammarResult Do##Name(const TRegexElement& E) override;
  SCANDROFT_REGEX_CALLBACKS(SCANDROFT_OVERRIDE_CALLBACK)
#undef SCANDROFT_OVERRIDE_CALLBACK

 protected:
  // What placeholder overrides may read: the byte position of the element
  // being handled and the source's character width.
  std::int64_t LastPos() const { return Text().Pos(FLastPos); }
  int SourceCharWidth() const { return Text().MinBytesPerChar(); }

  virtual void AddToken(TPatternToken* token);
  const TRegexOptions& CurrentOptions() const;
  void OpenGroup(bool forwardBody = false);
  void CloseGroup();
  bool CanRepeat() const;
  void Reset();
  // Runs the grammar over source into FResult (which must exist).
  void RunInto(const TRegexText& source);
  [[noreturn]] void Fail(const std::string& message, const std::string& help,
                         std::size_t first, std::size_t last) const;
  // A top-level branch is complete (previous: the alternative before it, nil
  // when it is the first): a plain one goes into the trie, standing in the
  // chain as a mark; any other ends the trie's stretch.
  void EndTopBranch(TPatternToken* first, TPatternToken* previous);
  // Puts the trie's tokens in place of its mark.
  void FlushTrie();
  virtual TPatternGroup* FindNumbered(std::int32_t number) const;
  TPatternGroup* FindNamed(const AnsiString& name) const;
  TGrammarResult Accept(const TRegexElement& e) {
    FLastPos = e.Last;
    return grContinue;
  }

  struct TOpenGroup {
    TPatternToken* Group = nullptr;
    TRegexOptions Options;
    TPatternToken* Alternative = nullptr;          // first token of the current branch
    TPatternToken* Backward = nullptr;             // branch start in a lookbehind
    TPatternToken* PreviousAlternative = nullptr;  // previous branch start (lookbehind)
  };

  bool FSharedMode;
  TSharedNamedGroups* FShared = nullptr;
  std::unique_ptr<TSharedNamedGroups> FOwnShared;
  TRegexOptions FOptions;
  TPattern* FResult = nullptr;
  TPatternToken* FCurrentToken = nullptr;
  TPatternToken* FTopAlternative = nullptr;
  TPatternToken* FTopPrevious = nullptr;  // the top-level alternative before FTopAlternative
  // Branches end into the trie at each top-level "|" (a list item's
  // callbacks are attached only once the whole item is read).
  bool FTrieAtAlternation = true;
  std::unique_ptr<TLiteralTrie> FTrie;
  TPatternToken* FTrieMark = nullptr;    // in the chain of alternatives
  TPatternToken* FTrieBefore = nullptr;  // the alternative before the mark
  // The tokens of branches the trie took, for the next literals: a list of
  // many words would otherwise allocate and free a token per character.
  std::vector<TPatternToken*> FSpareChars;
  std::vector<TOpenGroup> FGroupStack;
  bool FAlternationPending = false;
  std::size_t FAlternationAt = 0;  // the pending "|"
  bool FConditionPending = false;
  std::int32_t FGroupCounter = 0;
  std::vector<TPatternGroup*> FNamedGroups;
  // Groups by number in this regex (index = number), shared ones included.
  std::vector<TPatternGroup*> FNumbered;
  std::size_t FLastPos = 0;  // code-unit index: end of the previous element

 private:
  void ApplyModifiers(TRegexOptions& options, std::size_t first, std::size_t last);
  TGrammarResult Quantifier(const TRegexElement& e, const std::string& text, bool interval);
  TGrammarResult NamedGroup(const TRegexElement& e, bool numbered);
  TPatternToken* EscapeToken(char16_t c, bool& known);
  void ClassAddSet(TPatternChar* set);
  void ClassFlush();
  void ClassFlushRangeStart();
  void ClassCharacter(char32_t c);
  void ClassClear();
  // The code point at i of the regex text: a surrogate pair is one, and
  // the low half's own element is then passed over.
  char32_t CodePointAt(std::size_t i);
  // The character of a hex escape: "\\u" escapes of a high and a low
  // surrogate in a row are one, and the low one's element then gives
  // kTakenEscape.
  static constexpr char32_t kTakenEscape = 0xFFFFFFFF;
  char32_t EscapedCodePoint(const TRegexElement& e);
  std::uint32_t PropertyMask(const TRegexElement& e);

  TPatternChar* FClassSet = nullptr;
  bool FClassNegated = false;
  bool FClassCharPending = false;
  char32_t FClassChar = 0;
  bool FClassRangePending = false;
  char32_t FClassRangeStart = 0;
  std::size_t FClassStart = 0;
  std::size_t FLowHalfAt = SIZE_MAX;  // the low half of a pair already taken
  std::size_t FLowEscapeAt = SIZE_MAX;  // the digits of a low surrogate escape already taken
};

// Runs the optimiser's rewrites that switches allow.
void OptimizePattern(TPattern& pattern, const TOptimizeSwitches& switches = {});
// Fills the pattern's required texts, key, lead characters and line flag
// (required_texts.cpp; the last step of OptimizePattern). keyByData: the
// matcher may take another key whose bytes are rarer in the data.
void FindRequiredTexts(TPattern& pattern, bool keyByData);
// Fills the texts that every match begins with one of (required_texts.cpp).
void FindStartTexts(TPattern& pattern);

// UTF-8 of a UTF-16 string (group names are UTF-8).
AnsiString RegexUtf8(WideStringView text);

}  // namespace scandroft
