#include "pattern/syntax/regex_parser.h"

#include "foundations/editdata/editor_data.h"
#include "pattern/engine/pattern_char.h"
#include "pattern/syntax/regex_messages.h"

namespace scandroft {

namespace {

using namespace regex_messages;

constexpr std::size_t kMaxGroupDepth = 1000;  // deeper nesting would exhaust the stack

const char* const kNoRegex = "Please enter a regular expression to search for";
const char* const kTooDeep = "The regex nests round brackets more than 1000 levels deep";

}  // namespace

AnsiString RegexUtf8(WideStringView Text) { return WideToUtf8(Text); }

TRegexParser::TRegexParser(bool AllowPlaceholders, bool SharedNamedGroups)
    : TRegexParserBase(AllowPlaceholders), FSharedMode(SharedNamedGroups) {
  if (FSharedMode) {
    FOwnShared = std::make_unique<TSharedNamedGroups>();
    FShared = FOwnShared.get();
  }
}

TRegexParser::~TRegexParser() { ClassClear(); }

void TRegexParser::SetSharedGroups(TSharedNamedGroups* Groups) {
  FShared = Groups ? Groups : FOwnShared.get();
}

TPatternPlaceholder* TRegexParser::GetPlaceholder(const WideString&) { return nullptr; }

void TRegexParser::Fail(const std::string& Message, const std::string& Help, std::size_t First,
                        std::size_t Last) const {
  throw ERegexParser(Message, Help, std::int32_t(Text().Pos(First)), std::int32_t(Text().Pos(Last)));
}

TPattern* TRegexParser::Parse(bool DotAll, bool CaseInsensitive, bool MultiLine,
                              TVXEditorData& Source, std::int64_t StartPos, std::int64_t EndPos) {
  return Parse(DotAll, CaseInsensitive, MultiLine, TRegexText::FromData(Source, StartPos, EndPos));
}

TPattern* TRegexParser::Parse(bool DotAll, bool CaseInsensitive, bool MultiLine,
                              const TRegexText& Source) {
  FOptions = TRegexOptions{DotAll, CaseInsensitive, MultiLine};
  FResult = new TPattern();
  struct Guard {
    TRegexParser* P;
    ~Guard() {
      delete P->FResult;
      P->Reset();
    }
  } Cleanup{this};
  RunInto(Source);
  for (TPatternGroup* G : FNamedGroups) G->FNumber = ++FGroupCounter;
  if (!FGroupStack.empty())
    throw ERegexParser(Format(kOpenGroups, std::to_string(FGroupStack.size())), "brackets.html",
                       std::int32_t(Source.Pos(Source.Length())),
                       std::int32_t(Source.Pos(Source.Length())));
  if (FAlternationPending)  // a "|" at the end
    throw ERegexParser(kEmptyAlternative, "alternation.html", std::int32_t(Source.Pos(FAlternationAt)),
                       std::int32_t(Source.Pos(FAlternationAt + 1)));
  if (!FResult->FMainChain)
    throw ERegexParser(kNoRegex, "comments.html", std::int32_t(Source.Pos(0)),
                       std::int32_t(Source.Pos(Source.Length())));
  OptimizePattern(*FResult, Optimize);
  TPattern* Result = FResult;
  FResult = nullptr;
  return Result;
}

void TRegexParser::RunInto(const TRegexText& Source) {
  FLastPos = 0;
  FNumbered.assign(1, FResult->FGroups);
  RunGrammar(Source);
}

void TRegexParser::Reset() {
  FResult = nullptr;
  FCurrentToken = FTopAlternative = nullptr;
  FAlternationPending = FConditionPending = false;
  FNamedGroups.clear();
  FNumbered.clear();
  FGroupStack.clear();
  FGroupCounter = 0;
  ClassClear();
}

const TRegexOptions& TRegexParser::CurrentOptions() const {
  return FGroupStack.empty() ? FOptions : FGroupStack.back().Options;
}

TPatternGroup* TRegexParser::FindNumbered(std::int32_t Number) const {
  if (Number >= 0 && std::size_t(Number) < FNumbered.size() && FNumbered[Number])
    return FNumbered[Number];
  return TPatternGroup::FindByNumber(FResult->FGroups, Number);
}

TPatternGroup* TRegexParser::FindNamed(const AnsiString& Name) const {
  if (TPatternGroup* G = TPatternGroup::FindByName(FResult->FGroups, Name)) return G;
  for (TPatternGroup* G : FResult->FGroupNames)  // shared groups this pattern uses
    if (TPatternGroup::FindByName(G, Name) == G) return G;
  return nullptr;
}

// ---- Linking ----

void TRegexParser::AddToken(TPatternToken* Token) {
  TOpenGroup* Top = FGroupStack.empty() ? nullptr : &FGroupStack.back();
  TPatternToken* G = Top ? Top->Group : nullptr;
  const bool Backward = Top && Top->Backward;
  if (FAlternationPending) {
    if (!G) {
      FTopAlternative->FAlternative = Token;
      FTopAlternative = Token;
    } else {
      Top->Alternative->FAlternative = Token;
      Top->PreviousAlternative = Top->Alternative;
      Top->Alternative = Token;
      if (!Backward) {
        FCurrentToken->FParent = G;
      } else {
        if (TPatternToken::CanRunBackward(Token)) Token->FBackward = true;
        Token->FParent = G;
        Top->Backward = Token;
      }
    }
    FAlternationPending = false;
  } else if (!FResult->FMainChain) {
    FResult->FMainChain = Token;
    FTopAlternative = Token;
  } else if (!G) {
    FCurrentToken->FNext = Token;
  } else if (G == FCurrentToken) {
    G->FSubPattern = Token;
    Top->Alternative = Token;
    if (Backward) {
      if (TPatternToken::CanRunBackward(Token)) Token->FBackward = true;
      Token->FParent = G;
      Top->Backward = Token;
    }
  } else if (!Backward) {
    FCurrentToken->FNext = Token;
  } else {
    // Inside a lookbehind each branch is built right to left.
    if (TPatternToken::CanRunBackward(Token)) Token->FBackward = true;
    Token->FNext = Top->Backward;
    if (Top->Backward->FIsCondition) {
      Top->Backward->FIsCondition = false;
      Token->FIsCondition = true;
    }
    if (Top->PreviousAlternative)
      Top->PreviousAlternative->FAlternative = Token;
    else
      G->FSubPattern = Token;
    Top->Backward = Token;
    Top->Alternative = Token;
  }
  FCurrentToken = Token;
}

void TRegexParser::OpenGroup(bool ForwardBody) {
  if (FGroupStack.size() >= kMaxGroupDepth) Fail(kTooDeep, "brackets.html", FLastPos, FLastPos + 1);
  auto* Token = new TPatternToken();
  Token->FMin = Token->FMax = 1;
  if (FConditionPending) {
    Token->FIsCondition = true;
    FConditionPending = false;
  }
  const TRegexOptions Options = CurrentOptions();
  const bool OuterBackward = !FGroupStack.empty() && FGroupStack.back().Backward;
  AddToken(Token);
  TOpenGroup Open;
  Open.Group = Token;
  Open.Options = Options;
  // A lookahead inside a lookbehind still looks to the right.
  if (OuterBackward && !ForwardBody) {
    Open.Backward = Token;
    Token->FBackward = true;
  }
  FGroupStack.push_back(Open);
}

void TRegexParser::CloseGroup() {
  TPatternToken* G = FGroupStack.back().Group;
  const bool Backward = FGroupStack.back().Backward != nullptr;
  if (G == FCurrentToken) AddToken(TPatternToken::CreateEmpty());
  TPatternToken* First = G->FSubPattern;
  if (First->FIsCondition) {
    if (!First->FAlternative) {
      FAlternationPending = true;  // the empty else-branch
      AddToken(TPatternToken::CreateEmpty());
    } else if (FAlternationPending) {
      AddToken(TPatternToken::CreateEmpty());
    }
  } else if (FAlternationPending) {
    AddToken(TPatternToken::CreateEmpty());
  }
  if (!Backward) FCurrentToken->FParent = G;
  FCurrentToken = G;
  FGroupStack.pop_back();
}

bool TRegexParser::CanRepeat() const {
  if (FAlternationPending || !FCurrentToken) return false;
  const TPatternToken* T = FCurrentToken;
  if (T->FZeroWidth || T->FAnchor || T->FMin != 1 || T->FMax != 1) return false;
  if (!FGroupStack.empty() && FGroupStack.back().Group == T) return false;
  if (T->FSubPattern && T->FSubPattern->FIsCondition) return false;  // a conditional
  return true;
}

void TRegexParser::ApplyModifiers(TRegexOptions& Options, std::size_t First, std::size_t Last) {
  bool On = true;
  for (std::size_t I = First; I < Last; ++I) {
    switch (Text().At(I)) {
      case u'-': On = false; break;
      case u'i': Options.CaseInsensitive = On; break;
      case u'm': Options.MultiLine = On; break;
      case u's': Options.DotAll = On; break;
      default: {
        // An unsupported mode ("x" among them) would silently change the
        // meaning of the regex.
        const std::size_t Start = FLastPos;
        Fail(Format(kUnknownToken, RegexUtf8(Text().Slice(Start, Last + 1))), "", Start, Last + 1);
      }
    }
  }
}

}  // namespace scandroft
