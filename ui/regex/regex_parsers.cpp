/*
 * Turns the text of a search or replacement box into coloured runs, and answers clicks and bracket
 * look-ups from the result. The placeholder parser looks for percent signs itself and can resume
 * at a run inside the text. The replacement and regex parsers take the whole text each time:
 * NewTree empties the state, TokenizeWith fills a token tree through the shared front-end, and a
 * walk over that tree adds runs at rising positions. Clicks and bracket matching read the same
 * tree later, so it must go once it no longer fits the text.
 */
#include "ui/regex/regex_parsers.h"

#include <algorithm>

#include "editor_model/linear_editor.h"
#include "foundations/editdata/editor_data.h"
#include "pattern/syntax/regex_text.h"
#include "ui/colors/regex_colors.h"

namespace scandroft {

namespace {

// Indexed directly by run style, so the order must follow the rc constants: entry 7 is the first
// nesting level, 11 the fifth and 12 the list delimiter. The repeated entry 1 keeps the later ones
// in place.
const char* const kNames[] = {
    "Literal text",          "Literal text",          "Regex token",
    "Syntax error",          "Comment",               "Character class",
    "Character class token", "Regex nesting level 1", "Regex nesting level 2",
    "Regex nesting level 3", "Regex nesting level 4", "Regex nesting level 5",
    "List delimiter",
};

const TSyntaxColorsRegex* AsRegexSet(const TSyntaxColors& colors) {
  // Null for a set that is not a regex one; AssignColors uses that to choose between copying by rc
  // index and taking over single entries.
  return dynamic_cast<const TSyntaxColorsRegex*>(&colors);
}

// Five colours repeat with depth: Level 0 gives style 7, Level 4 gives 11, and Level 5 is back at
// 7.
std::int32_t NestStyle(const TSyntaxRegexToken& t) { return rcNest1 + t.Level % 5; }

// The style of a closing part.
std::int32_t CloseStyle(const TSyntaxRegexToken& t) {
  return t.Kind == tkClass ? rcCharClass : NestStyle(t);
}

}  // namespace

// A class or group without its closing part shows the error at its opening only. Its children keep
// their own styles, because ColorRegexTokens asks for each token separately.
std::int32_t RegexTokenStyle(const TSyntaxRegexToken& t) {
  switch (t.Kind) {
    case tkLiteral:
    case tkEscapedLiteral:
      return rcPlainText;
    case tkClass:
      return t.Closed() ? rcCharClass : rcSyntaxError;
    case tkClassLiteral:
    case tkClassRange:
      return rcCharClass;
    case tkClassEscape:
    case tkClassProperty:
    case tkClassNotProperty:
      return rcCharClassToken;
    case tkComment:
      return rcComment;
    case tkGroup:
    case tkConditional:
      return t.Closed() && !t.Refused ? NestStyle(t) : rcSyntaxError;
    case tkAlternation:
      // At the top there is no enclosing bracket whose colour the bar could share.
      return t.Parent ? NestStyle(t) : rcRegexToken;
    case tkError:
    case tkBadQuantifier:
    case tkEmptyAlternative:
      return rcSyntaxError;
    // Kinds without a case count as valid syntax, so a new kind of fault needs a case above or it
    // is coloured like a correct token.
    default:
      return rcRegexToken;
  }
}

// ---- TSyntaxDataRegex ----

std::unique_ptr<TSyntaxData> TSyntaxDataRegex::CreateCopy() const {
  auto copy = std::make_unique<TSyntaxDataRegex>();
  copy->Assign(*this);
  return copy;
}

void TSyntaxDataRegex::Clear() {
  TSyntaxData::Clear();
  Tree.reset();
}

void TSyntaxDataRegex::EndParse(std::int64_t start, std::int64_t stop) {
  // NewTree sets Walked, so a tree rebuilt in this round stays. With an edit (EditPos not
  // negative) and no rebuild, the token positions may no longer match the text.
  if (!Walked && EditPos >= 0) Tree.reset();
  // Cleared for the next round; left set, it would keep a stale tree after an edit that no parse
  // has read.
  Walked = false;
  TSyntaxData::EndParse(start, stop);
}

// ---- TSyntaxParserPlaceholders ----

TSyntaxParserPlaceholders::TSyntaxParserPlaceholders() { TSyntaxParserPlaceholders::ResetColors(); }

// Subclasses answer the indexes they add and pass the rest down to here, so a style without a
// colour of its own, such as 12, comes out plain.
TSyntaxColor& TSyntaxParserPlaceholders::GetSyntaxColors(int index) {
  return index == rcRegexToken ? ColorSpecial : ColorPlain;
}

std::string TSyntaxParserPlaceholders::GetSyntaxColorNames(int index) const {
  return index == rcRegexToken ? kNames[rcRegexToken] : kNames[rcPlainText];
}

// During construction a virtual call reaches only the class being built. Each constructor
// therefore resets again, to fill the colours its own class adds.
void TSyntaxParserPlaceholders::ResetColors() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsRegex>());
}

void TSyntaxParserPlaceholders::AssignColors(const TSyntaxColors& colors) {
  if (AsRegexSet(colors)) {
    ColorPlain = colors.GetColors(rcPlainText);
    ColorSpecial = colors.GetColors(rcRegexToken);
  } else {
    ColorPlain.AssignColors(colors.GetColors(rcPlainText));
  }
}

// Replacing matters when a token has no width: the next one starts at the same position and takes
// over its run. Lower positions are not caught, so callers must go through the text in order.
void TSyntaxParserPlaceholders::AddRun(std::int32_t style, std::int64_t position) {
  TSyntaxData& data = *SyntaxData;
  if (!data.NewRuns.empty() && data.NewRuns.back().Position == position)
    data.NewRuns.back().Style = style;
  else
    data.AddRun(style, position);
}

// Tries each "%" with the next one. In "50%%name%" the pair "%%" at 2 is refused, the search
// resumes at 3 and finds "%name%". If that is accepted, the runs are plain at 0 and special at 3,
// with none after it because the text ends there.
void TSyntaxParserPlaceholders::ColorPlaceholders(std::int64_t a, std::int64_t b) {
  if (a >= b) return;
  const TRegexText text = TRegexText::FromData(*EditorData, a, b);
  const WideString& units = text.Units();
  std::size_t plain = 0;
  std::size_t i = 0;
  while (i < units.size()) {
    const std::size_t open = units.find(u'%', i);
    if (open == WideString::npos) break;
    const std::size_t close = units.find(u'%', open + 1);
    if (close == WideString::npos) break;
    if (OnCheckPlaceholder && OnCheckPlaceholder(units.substr(open, close + 1 - open))) {
      // Skipped when a placeholder starts the text or directly follows another, as there is no
      // plain text between.
      if (plain < open) AddRun(rcPlainText, text.Pos(plain));
      AddRun(rcRegexToken, text.Pos(open));
      plain = i = close + 1;
    } else {
      i = close;  // the second "%" may open the next one
    }
  }
  if (plain < units.size()) AddRun(rcPlainText, text.Pos(plain));
}

void TSyntaxParserPlaceholders::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                      std::int64_t max) {
  TSyntaxData& data = *SyntaxData;
  data.GetParseRange(start, stop);
  if (stop <= start) return;
  // A placeholder found again decides how the rest of the text reads, so
  // colouring goes on to the end. It starts where a run of the valid range
  // starts, else at the text's start.
  if (data.ParsedFrom >= 0 && start >= data.ParsedFrom && start <= data.ParsedTo)
    data.GetRunAt(start, start);
  else
    start = min;
  stop = max;
  ColorPlaceholders(start, stop);
}

void TSyntaxParserPlaceholders::SelectRange(TVXLinearEditor& editor, std::int64_t start,
                                            std::int64_t end) {
  editor.SelectOffsets(false, start, end);
  editor.ClampOffset(end);
}

bool TSyntaxParserPlaceholders::SelectRunAt(TVXLinearEditor& editor, std::int64_t position,
                                            std::int32_t style) const {
  const TSyntaxData& data = *SyntaxData;
  if (data.Count() == 0) return false;
  const int index = data.FindRunShifted(position);
  const TSyntaxRun run = data.GetRun(index);
  if (run.Style != style) return false;
  // A run stores only where it starts; it ends at the next run, or at the end of the data for the
  // last one.
  const std::int64_t end =
      index + 1 < data.Count() ? data.GetRun(index + 1).Position : EditorData->Size;
  SelectRange(editor, run.Position, end);
  return true;
}

bool TSyntaxParserPlaceholders::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  return SelectRunAt(editor, position, rcRegexToken);
}

// ---- TSyntaxParserRegexReplace ----

TSyntaxParserRegexReplace::TSyntaxParserRegexReplace() { TSyntaxParserRegexReplace::ResetColors(); }

TSyntaxColor& TSyntaxParserRegexReplace::GetSyntaxColors(int index) {
  return index == rcSyntaxError ? ColorError : TSyntaxParserPlaceholders::GetSyntaxColors(index);
}

std::string TSyntaxParserRegexReplace::GetSyntaxColorNames(int index) const {
  return index == rcSyntaxError ? kNames[index] : TSyntaxParserPlaceholders::GetSyntaxColorNames(index);
}

void TSyntaxParserRegexReplace::ResetColors() {
  AssignColors(*TSyntaxColors::Create<TSyntaxColorsRegex>());
}

void TSyntaxParserRegexReplace::AssignColors(const TSyntaxColors& colors) {
  TSyntaxParserPlaceholders::AssignColors(colors);
  ColorError = colors.GetColors(rcSyntaxError);
}

std::unique_ptr<TSyntaxData> TSyntaxParserRegexReplace::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataRegex>();
}

template <class TFrontEnd>
void TSyntaxParserRegexReplace::TokenizeWith(TFrontEnd& frontEnd, TSyntaxRegex& tree,
                                             std::int64_t from, std::int64_t to) {
  // The destructor also clears the check when Tokenize throws. The front-end outlives this call
  // and serves other boxes, which must not inherit this parser's check.
  struct Handler {
    TFrontEnd& F;
    ~Handler() { F.OnCheckPlaceholder = nullptr; }
  } handler{frontEnd};
  frontEnd.OnCheckPlaceholder = OnCheckPlaceholder;
  frontEnd.Tokenize(*EditorData, from, tree, to);
}

// The template body is visible only in this source file, so parsers compiled elsewhere can link to
// these two front-ends and no others.
template void TSyntaxParserRegexReplace::TokenizeWith(TRegexParserSyntax&, TSyntaxRegex&,
                                                      std::int64_t, std::int64_t);
template void TSyntaxParserRegexReplace::TokenizeWith(TRegexReplaceParserSyntax&, TSyntaxRegex&,
                                                      std::int64_t, std::int64_t);

// SyntaxData must come from CreateSyntaxData, since the cast is unchecked. Clear frees the old
// tree, so it has to run before the new one is stored. The returned tree belongs to the data and
// lasts until the next Clear or a dropping EndParse.
TSyntaxRegex& TSyntaxParserRegexReplace::NewTree(std::int64_t& start, std::int64_t& stop,
                                                 std::int64_t min, std::int64_t max) {
  auto& data = static_cast<TSyntaxDataRegex&>(*SyntaxData);
  start = min;
  stop = max;
  data.Clear();
  data.Walked = true;
  data.Tree = std::make_unique<TSyntaxRegex>();
  return *data.Tree;
}

void TSyntaxParserRegexReplace::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                      std::int64_t max) {
  TSyntaxRegex& tree = NewTree(start, stop, min, max);
  TokenizeWith(ReplaceSyntax(), tree, min, max);
  ColorReplaceTokens(tree.First);
}

// Follows Next alone, as a replacement has no nested tokens. Kinds not listed are coloured as
// errors, the opposite of the default in RegexTokenStyle.
void TSyntaxParserRegexReplace::ColorReplaceTokens(const TSyntaxRegexToken* t) {
  for (; t; t = t->Next) {
    switch (t->Kind) {
      case tkLiteral:
        AddRun(rcPlainText, t->Start);
        break;
      case tkEscapedLiteral:
      case tkShorthand:
      case tkReference:
      case tkPlaceholder:
        AddRun(rcRegexToken, t->Start);
        break;
      default:
        AddRun(rcSyntaxError, t->Start);
    }
  }
}

bool TSyntaxParserRegexReplace::SelectToken(TVXLinearEditor& editor, const TSyntaxRegex* tree,
                                            std::int64_t position) {
  const TSyntaxRegexToken* token = tree ? FindToken(*tree, position) : nullptr;
  if (!token) return false;
  SelectRange(editor, token->Start, token->End);
  return true;
}

// Tree is null after an edit that was not parsed; the click then selects nothing and returns
// false.
bool TSyntaxParserRegexReplace::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  return SelectToken(editor, static_cast<TSyntaxDataRegex&>(*SyntaxData).Tree.get(), position);
}

// ---- TSyntaxParserRegex ----

TSyntaxParserRegex::TSyntaxParserRegex() {
  HasBrackets = true;
  TSyntaxParserRegex::ResetColors();
}

TSyntaxColor& TSyntaxParserRegex::GetSyntaxColors(int index) {
  switch (index) {
    case rcComment: return ColorComment;
    case rcCharClass: return ColorCharClass;
    case rcCharClassToken: return ColorCharClassSpecial;
    default:
      if (index >= rcNest1 && index < rcNest1 + 5) return ColorNest[index - rcNest1];
      return TSyntaxParserRegexReplace::GetSyntaxColors(index);
  }
}

std::string TSyntaxParserRegex::GetSyntaxColorNames(int index) const {
  if (index >= rcComment && index < rcNest1 + 5) return kNames[index];
  return TSyntaxParserRegexReplace::GetSyntaxColorNames(index);
}

void TSyntaxParserRegex::ResetColors() { AssignColors(*TSyntaxColors::Create<TSyntaxColorsRegex>()); }

void TSyntaxParserRegex::AssignColors(const TSyntaxColors& colors) {
  TSyntaxParserRegexReplace::AssignColors(colors);
  // A general set supplies just the comment colour here; the class and nesting colours keep their
  // values.
  if (!AsRegexSet(colors)) {
    ColorComment.AssignColors(colors.GetColors(6));  // "Comment" of a general set
    return;
  }
  ColorComment = colors.GetColors(rcComment);
  ColorCharClass = colors.GetColors(rcCharClass);
  ColorCharClassSpecial = colors.GetColors(rcCharClassToken);
  for (int i = 0; i < 5; ++i) ColorNest[i] = colors.GetColors(rcNest1 + i);
}

void TSyntaxParserRegex::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                               std::int64_t max) {
  TSyntaxRegex& tree = NewTree(start, stop, min, max);
  TokenizeWith(RegexSyntax(), tree, min, max);
  ColorRegexTokens(tree.First);
}

// Walks depth first without recursion. For "((a))" the openings and the literal give runs at 0, 1
// and 2; climbing back through Parent then adds the closing parts at 3 and 4, so positions keep
// rising. A group without children gets one run for its whole length.
void TSyntaxParserRegex::ColorRegexTokens(const TSyntaxRegexToken* t) {
  while (t) {
    AddRun(RegexTokenStyle(*t), t->Start);
    if (t->FirstChild) {
      t = t->FirstChild;
      continue;
    }
    // Climbs until an ancestor has a next sibling. Each group left on the way gets its closing run
    // before that sibling is coloured.
    while (t && !t->Next) {
      t = t->Parent;
      if (t && t->Closed()) AddRun(CloseStyle(*t), t->End - t->CloseLen);
    }
    if (t) t = t->Next;
  }
}

// On entry start holds the position to look up; on return -1 in start and matchStart means no
// bracket there, and stop and matchStop are then untouched. In "(a)+b", at one byte per character,
// the closing part ")+" covers 2 to 4, so position 2 or 3 yields 2 to 4 with partner 0 to 1.
void TSyntaxParserRegex::FindBracketIn(const TSyntaxRegex* tree, std::int64_t& start,
                                       std::int64_t& stop, std::int64_t& matchStart,
                                       std::int64_t& matchStop) {
  const std::int64_t position = start;
  start = matchStart = -1;
  // Goes down one level per round: siblings ending at or before the position are passed over, and
  // the first one left is tested and then entered. Ends are exclusive, so a position at a token's
  // End belongs to the next token.
  for (const TSyntaxRegexToken* t = tree ? tree->First : nullptr; t; t = t->FirstChild) {
    while (t && t->End <= position) t = t->Next;
    if (!t) return;
    if (t->Closed()) {
      if (t->Start <= position && position < t->Start + t->OpenLen) {
        start = t->Start;
        stop = t->Start + t->OpenLen;
        matchStart = t->End - t->CloseLen;
        matchStop = t->End;
        return;
      }
      if (t->End - t->CloseLen <= position && position < t->End) {
        start = t->End - t->CloseLen;
        stop = t->End;
        matchStart = t->Start;
        matchStop = t->Start + t->OpenLen;
        return;
      }
    }
  }
}

void TSyntaxParserRegex::FindBracketMatch(std::int64_t& start, std::int64_t& stop,
                                          std::int64_t& matchStart, std::int64_t& matchStop) {
  FindBracketIn(static_cast<TSyntaxDataRegex&>(*SyntaxData).Tree.get(), start, stop, matchStart,
                matchStop);
}

}  // namespace scandroft
