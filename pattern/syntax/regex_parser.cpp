/*
 * Compiles regex text into a graph of linked tokens. Parse creates the pattern and runs the
 * grammar over the text; the grammar's callbacks build the graph through AddToken, OpenGroup and
 * CloseGroup, which share the current token, the stack of open groups and the pending flags. Only
 * after that walk can Parse number the named groups, reject what was left open, put the trie's
 * tokens into the chain and run the optimiser. Reset then clears the state of the compile, so one
 * parser can serve many regexes, one at a time.
 */
#include "pattern/syntax/regex_parser.h"

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/syntax/literal_trie_internal.h"
#include "pattern/syntax/regex_messages.h"

namespace scandroft {

namespace {

using namespace regex_messages;

constexpr std::size_t kMaxGroupDepth = 1000;  // deeper nesting would exhaust the stack

const char* const kNoRegex = "Please enter a regular expression to search for";
const char* const kTooDeep = "The regex nests round brackets more than 1000 levels deep";

}  // namespace

AnsiString RegexUtf8(WideStringView text) { return WideToUtf8(text); }

TRegexParser::TRegexParser(bool allowPlaceholders, bool sharedNamedGroups)
    : TRegexParserBase(allowPlaceholders), FSharedMode(sharedNamedGroups) {
  // Without shared mode FOwnShared stays null, and so does FShared until a caller sets one.
  if (FSharedMode) {
    FOwnShared = std::make_unique<TSharedNamedGroups>();
    FShared = FOwnShared.get();
  }
}

TRegexParser::~TRegexParser() {
  ClassClear();
  // These tokens were taken out of their patterns by EndTopBranch and belong to the parser. Reset
  // leaves them alone, so they carry over from one compile to the next.
  for (TPatternToken* t : FSpareChars) delete t;
}

// Null goes back to the parser's own set, which exists only in shared mode.
void TRegexParser::SetSharedGroups(TSharedNamedGroups* groups) {
  FShared = groups ? groups : FOwnShared.get();
}

TPatternPlaceholder* TRegexParser::GetPlaceholder(const WideString&) { return nullptr; }

// first and last are code-unit indexes into the text; the exception carries byte positions.
void TRegexParser::Fail(const std::string& message, const std::string& help, std::size_t first,
                        std::size_t last) const {
  throw ERegexParser(message, help, std::int32_t(Text().Pos(first)), std::int32_t(Text().Pos(last)));
}

TPattern* TRegexParser::Parse(bool dotAll, bool caseInsensitive, bool multiLine,
                              TVXEditorData& source, std::int64_t startPos, std::int64_t endPos) {
  return Parse(dotAll, caseInsensitive, multiLine, TRegexText::FromData(source, startPos, endPos));
}

TPattern* TRegexParser::Parse(bool dotAll, bool caseInsensitive, bool multiLine,
                              const TRegexText& source) {
  FOptions = TRegexOptions{dotAll, caseInsensitive, multiLine};
  FResult = new TPattern();
  // Runs on return and on throw alike. A failed compile frees the half-built pattern here; a
  // successful one has set FResult to null by then, so nothing is deleted.
  struct Guard {
    TRegexParser* P;
    ~Guard() {
      delete P->FResult;
      P->Reset();
    }
  } cleanup{this};
  RunInto(source);
  // Named groups are numbered after the walk and continue from the counter: if it stands at 2, the
  // first named group becomes 3.
  for (TPatternGroup* g : FNamedGroups) g->FNumber = ++FGroupCounter;
  if (!FGroupStack.empty())
    throw ERegexParser(Format(kOpenGroups, std::to_string(FGroupStack.size())), "brackets.html",
                       std::int32_t(source.Pos(source.Length())),
                       std::int32_t(source.Pos(source.Length())));
  // Still pending because no token came to start the branch. Open groups were ruled out above, so
  // this "|" is at the top level.
  if (FAlternationPending)  // a "|" at the end
    throw ERegexParser(kEmptyAlternative, "alternation.html", std::int32_t(source.Pos(FAlternationAt)),
                       std::int32_t(source.Pos(FAlternationAt + 1)));
  if (!FResult->FMainChain)
    throw ERegexParser(kNoRegex, "comments.html", std::int32_t(source.Pos(0)),
                       std::int32_t(source.Pos(source.Length())));
  // No "|" follows the last branch to end it, so it is handed over here. FlushTrie must come
  // before the optimiser, which would otherwise see the mark instead of the words.
  if (FTrieMark) EndTopBranch(FTopAlternative, FTopPrevious);
  FlushTrie();
  OptimizePattern(*FResult, Optimize);
  TPattern* result = FResult;
  FResult = nullptr;
  return result;
}

void TRegexParser::RunInto(const TRegexText& source) {
  FLastPos = 0;
  FLowHalfAt = SIZE_MAX;
  FLowEscapeAt = SIZE_MAX;
  FNumbered.assign(1, FResult->FGroups);
  RunGrammar(source);
}

void TRegexParser::Reset() {
  FResult = nullptr;
  FCurrentToken = FTopAlternative = FTopPrevious = nullptr;
  FTrie.reset();
  FTrieMark = FTrieBefore = nullptr;
  FAlternationPending = FConditionPending = false;
  FNamedGroups.clear();
  FNumbered.clear();
  FGroupStack.clear();
  FGroupCounter = 0;
  ClassClear();
}

// Each open group holds its own copy of the options, so a change made inside it ends when the
// group is popped.
const TRegexOptions& TRegexParser::CurrentOptions() const {
  return FGroupStack.empty() ? FOptions : FGroupStack.back().Options;
}

TPatternGroup* TRegexParser::FindNumbered(std::int32_t number) const {
  if (number >= 0 && std::size_t(number) < FNumbered.size() && FNumbered[number])
    return FNumbered[number];
  return TPatternGroup::FindByNumber(FResult->FGroups, number);
}

TPatternGroup* TRegexParser::FindNamed(const AnsiString& name) const {
  if (TPatternGroup* g = TPatternGroup::FindByName(FResult->FGroups, name)) return g;
  // The lookup runs on along the chain from g, so a hit counts only if it is g itself; a later
  // group in the chain may be one this pattern does not use.
  for (TPatternGroup* g : FResult->FGroupNames)  // shared groups this pattern uses
    if (TPatternGroup::FindByName(g, name) == g) return g;
  return nullptr;
}

// ---- Linking ----

void TRegexParser::AddToken(TPatternToken* token) {
  TOpenGroup* top = FGroupStack.empty() ? nullptr : &FGroupStack.back();
  TPatternToken* g = top ? top->Group : nullptr;
  const bool backward = top && top->Backward;
  // A pending "|" makes the token the head of a new branch. Otherwise the first token starts the
  // main chain, and later ones follow the current token. An open group that is itself the current
  // token has no body yet.
  if (FAlternationPending) {
    if (!g) {
      FTopAlternative->FAlternative = token;
      FTopPrevious = FTopAlternative;
      FTopAlternative = token;
    } else {
      top->Alternative->FAlternative = token;
      top->PreviousAlternative = top->Alternative;
      top->Alternative = token;
      if (!backward) {
        // The last token of the branch just ended points up to its group; CloseGroup does this for
        // the final branch.
        FCurrentToken->FParent = g;
      } else {
        if (TPatternToken::CanRunBackward(token)) token->FBackward = true;
        token->FParent = g;
        top->Backward = token;
      }
    }
    FAlternationPending = false;
  } else if (!FResult->FMainChain) {
    FResult->FMainChain = token;
    FTopAlternative = token;
    FTopPrevious = nullptr;
  } else if (!g) {
    FCurrentToken->FNext = token;
  } else if (g == FCurrentToken) {
    g->FSubPattern = token;
    top->Alternative = token;
    if (backward) {
      if (TPatternToken::CanRunBackward(token)) token->FBackward = true;
      token->FParent = g;
      top->Backward = token;
    }
  } else if (!backward) {
    FCurrentToken->FNext = token;
  } else {
    // Inside a lookbehind each branch is built right to left.
    if (TPatternToken::CanRunBackward(token)) token->FBackward = true;
    // In "(?<=abc)" the tokens arrive as a, b, c and end up linked c, b, a. The new token becomes
    // the branch's head, so it takes over the condition flag and the link from the group or the
    // previous branch.
    token->FNext = top->Backward;
    if (top->Backward->FIsCondition) {
      top->Backward->FIsCondition = false;
      token->FIsCondition = true;
    }
    if (top->PreviousAlternative)
      top->PreviousAlternative->FAlternative = token;
    else
      g->FSubPattern = token;
    top->Backward = token;
    top->Alternative = token;
  }
  FCurrentToken = token;
}

void TRegexParser::EndTopBranch(TPatternToken* first, TPatternToken* previous) {
  if (!Optimize.LiteralTrie || !TLiteralTrie::Holds(first)) return FlushTrie();
  // The trie stands for one unbroken run of branches; a branch that does not directly follow the
  // mark starts a new run.
  if (FTrieMark && previous != FTrieMark) FlushTrie();
  if (!FTrie) FTrie = std::make_unique<TLiteralTrie>();
  FTrie->Add(first);
  if (!FTrieMark) {
    FTrieMark = TPatternToken::CreateEmpty();
    FTrieBefore = previous;
    (previous ? previous->FAlternative : FResult->FMainChain) = FTrieMark;
  } else {
    FTrieMark->FAlternative = nullptr;  // previous is the mark: a branch in the trie ends the chain
  }
  for (; first; first = first->FNext) FSpareChars.push_back(first);
  // With the mark as current alternative, the next branch is hung on it by AddToken and comes back
  // here with the mark as previous.
  FTopAlternative = FCurrentToken = FTrieMark;
  FTopPrevious = FTrieBefore;
}

void TRegexParser::FlushTrie() {
  if (!FTrieMark) return;
  TPatternToken* last = nullptr;
  TPatternToken* first = FTrie->Build(last);
  (FTrieBefore ? FTrieBefore->FAlternative : FResult->FMainChain) = first;
  last->FAlternative = FTrieMark->FAlternative;
  // Pointers that still name the mark must move to the last built token before the mark is
  // deleted, or the next AddToken would write through a dangling one.
  if (FTopAlternative == FTrieMark) FTopAlternative = last;
  if (FTopPrevious == FTrieMark) FTopPrevious = last;
  if (FCurrentToken == FTrieMark) FCurrentToken = last;
  FTrieMark->FAlternative = nullptr;
  delete FTrieMark;
  FTrieMark = FTrieBefore = nullptr;
}

void TRegexParser::OpenGroup(bool forwardBody) {
  if (FGroupStack.size() >= kMaxGroupDepth) Fail(kTooDeep, "brackets.html", FLastPos, FLastPos + 1);
  auto* token = new TPatternToken();
  token->FMin = token->FMax = 1;
  if (FConditionPending) {
    token->FIsCondition = true;
    FConditionPending = false;
  }
  const TRegexOptions options = CurrentOptions();
  const bool outerBackward = !FGroupStack.empty() && FGroupStack.back().Backward;
  AddToken(token);
  TOpenGroup open;
  open.Group = token;
  open.Options = options;
  // A lookahead inside a lookbehind still looks to the right.
  if (outerBackward && !forwardBody) {
    // The group's own token serves as a non-null sign of backward building until AddToken puts the
    // first body token here.
    open.Backward = token;
    token->FBackward = true;
  }
  FGroupStack.push_back(open);
}

void TRegexParser::CloseGroup() {
  TPatternToken* g = FGroupStack.back().Group;
  const bool backward = FGroupStack.back().Backward != nullptr;
  // An empty body, as in "()", gets an empty token, so FSubPattern is not null when it is read
  // below.
  if (g == FCurrentToken) AddToken(TPatternToken::CreateEmpty());
  TPatternToken* first = g->FSubPattern;
  if (first->FIsCondition) {
    // Also true for a "|" with nothing after it, since a branch is linked only when its first
    // token arrives.
    if (!first->FAlternative) {
      FAlternationPending = true;  // the empty else-branch
      AddToken(TPatternToken::CreateEmpty());
    } else if (FAlternationPending) {
      AddToken(TPatternToken::CreateEmpty());
    }
  } else if (FAlternationPending) {
    // "(a|)" gets an empty last branch, whereas Parse rejects a trailing "|" at the top level.
    AddToken(TPatternToken::CreateEmpty());
  }
  if (!backward) FCurrentToken->FParent = g;
  // What comes next, a quantifier included, applies to the whole group.
  FCurrentToken = g;
  FGroupStack.pop_back();
}

bool TRegexParser::CanRepeat() const {
  if (FAlternationPending || !FCurrentToken) return false;
  const TPatternToken* t = FCurrentToken;
  // Limits other than 1 and 1 mean the token already has a quantifier.
  if (t->FZeroWidth || t->FAnchor || t->FMin != 1 || t->FMax != 1) return false;
  // Right after the opening bracket the current token is the open group itself, with nothing in it
  // to repeat.
  if (!FGroupStack.empty() && FGroupStack.back().Group == t) return false;
  if (t->FSubPattern && t->FSubPattern->FIsCondition) return false;  // a conditional
  return true;
}

void TRegexParser::ApplyModifiers(TRegexOptions& options, std::size_t first, std::size_t last) {
  bool on = true;
  for (std::size_t i = first; i < last; ++i) {
    switch (Text().At(i)) {
      // Stays off for the remaining letters: "i-sm" turns i on and both s and m off.
      case u'-': on = false; break;
      case u'i': options.CaseInsensitive = on; break;
      case u'm': options.MultiLine = on; break;
      case u's': options.DotAll = on; break;
      default: {
        // An unsupported mode ("x" among them) would silently change the
        // meaning of the regex.
        const std::size_t start = FLastPos;
        Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(start, last + 1))), "", start, last + 1);
      }
    }
  }
}

}  // namespace scandroft
