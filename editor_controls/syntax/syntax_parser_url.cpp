#include "editor_controls/syntax/syntax_parser_url.h"

#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"

namespace scandroft {

// Unquoted addresses end in a letter, a digit or one of -+&@#/%=~_| (a
// closing full stop or comma stays outside); group 1 holds an e-mail
// address; quoted ones run to their closing quote or the end of the line.
const char16_t* const TSyntaxParserURL::LinkExpression =
    uR"re(\b(?:(?:https?|ftp|file)://[-A-Z0-9+&@#/%?=~_|!:,.;]*[-A-Z0-9+&@#/%=~_|]|((?:mailto:)?[A-Z0-9._%-]+@[A-Z0-9._%-]+\.[A-Z]{2,4})\b)|"(?:https?|ftp|file)://[^"\r\n]+"?|'(?:https?|ftp|file)://[^'\r\n]+'?)re";

TSyntaxParserURL::TSyntaxParserURL() {
  TRegexParser compiler(false, false);
  FMatcher = std::make_unique<TPatternMatcher>(
      compiler.Parse(false, true, false, TRegexText(WideStringView(LinkExpression))));
  FMailGroup = FMatcher->FPattern->FGroups->FNext;
  LineRestartable = true;
  ResetColors();
}

TSyntaxParserURL::~TSyntaxParserURL() = default;

TSyntaxColor& TSyntaxParserURL::GetSyntaxColors(int index) {
  if (index == kURL) return ColorURL;
  if (index == kMail) return ColorMail;
  return ColorPlain;
}

std::string TSyntaxParserURL::GetSyntaxColorNames(int index) const {
  if (index == kURL) return "URL";
  if (index == kMail) return "email address";
  return "Plain text";
}

void TSyntaxParserURL::ResetColors() {
  ColorPlain = TSyntaxColor();
  ColorPlain.SpellCheck = true;
  for (TSyntaxColor* link : {&ColorURL, &ColorMail}) {
    *link = TSyntaxColor();
    link->FGColor = 0xFF0000;
    link->Style = fsUnderline;
    link->Cursor = crSyntaxHandPoint;
  }
}

void TSyntaxParserURL::AssignColors(const TSyntaxColors& colors) {
  ColorPlain.AssignColors(colors.GetColors(0));
  ColorURL.AssignColors(colors.GetColors(2));
  ColorMail.AssignColors(colors.GetColors(2));
}

namespace {

// What an address may hold before its first "://" or "@": letters, digits,
// . _ % - : and quotes; and every character beyond ASCII, which the
// case-blind letter class may take.
bool MayLead(WideChar c) {
  return c >= 0x80 || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
         (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'%' || c == u'-' ||
         c == u':' || c == u'"' || c == u'\'';
}

}  // namespace

void TSyntaxParserURL::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t,
                             std::int64_t) {
  TSyntaxData& data = *SyntaxData;
  data.GetParseRange(start, stop);
  if (stop <= start) return;
  TVXEditorData& text = *EditorData;
  // Every address holds "://" or "@", and only characters that MayLead
  // (never a "/" or "@") lie between its start and the first of them. So
  // the text is read once for those keys, and the matcher tries only the
  // starts in the run of such characters before each: trying every start
  // costs most on text without addresses. Each run holds one key at most.
  std::int64_t pos = start;       // where the next address may start
  std::int64_t runStart = start;  // of the characters that MayLead before the reader
  TVXDataCursor reader(start);
  text.LocateCursor(reader);
  while (reader.Position < stop) {
    const std::int64_t at = reader.Position;
    const WideChar c = text.ReadNext(reader);
    bool key = c == u'@';
    if (c == u':' && reader.Position < stop) {
      TVXDataCursor ahead = reader;
      key = text.ReadNext(ahead) == u'/' && ahead.Position < stop && text.ReadNext(ahead) == u'/';
    }
    if (key) {
      TVXDataCursor from(std::max(runStart, pos)), to(at);
      text.LocateCursor(from);
      text.LocateCursor(to);
      if (FMatcher->FindInRange(from, to, start, stop, &text, false)) {
        const std::int64_t matchStart = FMatcher->MatchStart();
        if (pos < matchStart) data.AddRun(kPlain, pos);
        data.AddRun(FMailGroup->GetLastLength() > 0 ? kMail : kURL, matchStart);
        pos = runStart = FMatcher->MatchEnd();
        reader = TVXDataCursor(pos);
        text.LocateCursor(reader);
        continue;
      }
    }
    if (!MayLead(c)) runStart = reader.Position;
  }
  FMatcher->DetachData();
  if (pos < stop) data.AddRun(kPlain, pos);
}

bool TSyntaxParserURL::FireAt(TVXLinearEditor& editor, std::int64_t position,
                              const TSyntaxParserEvent& onURL,
                              const TSyntaxParserEvent& onMail) const {
  const TSyntaxData& data = *SyntaxData;
  WideString text;
  int style;
  {
    TSyntaxDataLock lock(data);
    if (data.Count() == 0) return false;
    const int index = data.FindRun(position);
    style = data.GetRun(index).Style;
    if (style != kURL && style != kMail) return false;
    const std::int64_t start = data.GetRun(index).Position;
    const std::int64_t stop =
        index + 1 < data.Count() ? data.GetRun(index + 1).Position : EditorData->Size;
    EditorData->GetRangeText(text, start, stop);
  }
  const TSyntaxParserEvent& event = style == kURL ? onURL : onMail;
  if (event) event(editor, text);
  return true;
}

bool TSyntaxParserURL::ClickAt(TVXLinearEditor& editor, std::int64_t position) {
  return FireAt(editor, position, OnClickURL, OnClickMail);
}

bool TSyntaxParserURL::HintAt(TVXLinearEditor& editor, std::int64_t position) {
  return FireAt(editor, position, OnHintURL, OnHintMail);
}

}  // namespace scandroft
