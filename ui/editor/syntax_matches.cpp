/*
 * Finds the occurrences of one search text and lays a highlight over the styles of the plugged-in
 * parser. Parse lets that parser work first, then walks the window, adding runs with offset 0 for
 * the text between occurrences and with offset n for the occurrences themselves. The word tests
 * read the characters next to an occurrence to decide whether it stands alone. The highlighted
 * styles are copies built by PlugInChanged, so a change to ColorMatch shows only after the next
 * rebuild.
 */
#include "ui/editor/syntax_matches.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_data.h"
#include "foundations/editdata/editor_data.h"
#include "foundations/unicode/unicode_astral.h"
#include "foundations/unicode/unicode_tables.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

bool IsHighSurrogate(WideChar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(WideChar c) { return c >= 0xDC00 && c <= 0xDFFF; }
char32_t Combine(WideChar high, WideChar low) {
  // For example, D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
  return 0x10000 + ((char32_t(high) - 0xD800) << 10) + (char32_t(low) - 0xDC00);
}

}  // namespace

bool IsWordCodePoint(char32_t codePoint) {
  switch (UnicodeCategoryOf(codePoint)) {
    case ucLu: case ucLl: case ucLt: case ucLm: case ucLo:
    case ucNd: case ucNl: case ucNo:
    // Connector punctuation includes the underscore, so the end of "cat" in "cat_1" is no word
    // boundary, while in "cat-1" it is.
    case ucPc:
      return true;
    default:
      return false;
  }
}

bool WordCharAt(TVXEditorData& data, std::int64_t position) {
  // The end of the data counts as a boundary, so an occurrence touching it can still be a whole
  // word.
  if (position < 0 || position >= data.Size) return false;
  TVXDataCursor cursor(position);
  data.LocateCursor(cursor);
  const WideChar c = data.ReadNext(cursor);
  // ReadNext has moved the cursor on, so the check keeps the second read inside the data. A high
  // surrogate without its partner is judged by itself below.
  if (IsHighSurrogate(c) && cursor.Position < data.Size) {
    const WideChar low = data.ReadNext(cursor);
    if (IsLowSurrogate(low)) return IsWordCodePoint(Combine(c, low));
  }
  return IsWordCodePoint(c);
}

bool WordCharBefore(TVXEditorData& data, std::int64_t position) {
  if (position <= 0 || position > data.Size) return false;
  TVXDataCursor cursor(position);
  data.LocateCursor(cursor);
  const WideChar c = data.ReadPrevious(cursor);
  // Reading backwards meets the low half first, so the high half is the second read and the
  // arguments of Combine stay in text order.
  if (IsLowSurrogate(c) && cursor.Position > 0) {
    const WideChar high = data.ReadPrevious(cursor);
    if (IsHighSurrogate(high)) return IsWordCodePoint(Combine(high, c));
  }
  return IsWordCodePoint(c);
}

TSyntaxParserMatchesPlugIn::TSyntaxParserMatchesPlugIn() { ResetColors(); }

void TSyntaxParserMatchesPlugIn::SetDefaultMatchColor() {
  ColorMatch.FGColor = clDefault;
  ColorMatch.BGColor = 0x00F0FF;  // yellow: red 255, green 240
  ColorMatch.Style = fsUnderline;
  ColorMatch.Cursor = 0;
  ColorMatch.SpellCheck = true;
}

void TSyntaxParserMatchesPlugIn::SetMatchText(WideStringView text) {
  FMatchText = FCaseless ? WideLowerCase(text) : WideString(text);
}

void TSyntaxParserMatchesPlugIn::SetCaseless(bool value) {
  FCaseless = value;
  if (value) FMatchText = WideLowerCase(FMatchText);
}

int TSyntaxParserMatchesPlugIn::GetSyntaxColorCount() const { return 2 * FPlugInColorCount; }

TSyntaxColor& TSyntaxParserMatchesPlugIn::GetSyntaxColors(int index) {
  // Without plugged-in styles the count is 0 and every index throws, so the lookups below are not
  // reached.
  if (index < 0 || index >= GetSyntaxColorCount())
    throw Exception("TSyntaxParserMatchesPlugIn.GetSyntaxColors: Index out of range");
  // With n = 10, index 13 is style 3 under the highlight, FDerived[3].
  if (index >= FPlugInColorCount)
    return FDerived[static_cast<std::size_t>(index - FPlugInColorCount)];
  return PlugIn()->GetSyntaxColors(index);
}

std::string TSyntaxParserMatchesPlugIn::GetSyntaxColorNames(int index) const {
  if (!PlugIn() || FPlugInColorCount == 0) return {};
  return PlugIn()->GetSyntaxColorNames(index % FPlugInColorCount);
}

void TSyntaxParserMatchesPlugIn::ResetColors() {
  // The plug-in is reset before the rebuild, so that the copies are taken from its default
  // colours. When the constructor calls this there is no plug-in yet, and only ColorMatch is set.
  if (PlugIn()) PlugIn()->ResetColors();
  SetDefaultMatchColor();
  if (PlugIn()) PlugInChanged();
}

void TSyntaxParserMatchesPlugIn::AssignColors(const TSyntaxColors& colors) {
  if (!PlugIn()) return;
  PlugIn()->AssignColors(colors);
  PlugInChanged();
}

void TSyntaxParserMatchesPlugIn::PlugInChanged() {
  TSyntaxParserPlugIn::PlugInChanged();
  FDerived.clear();
  FPlugInColorCount = PlugIn() ? PlugIn()->GetSyntaxColorCount() : 0;
  FDerived.reserve(static_cast<std::size_t>(FPlugInColorCount));
  for (int i = 0; i < FPlugInColorCount; ++i) {
    FDerived.push_back(PlugIn()->GetSyntaxColors(i));
    FDerived.back().Overlay(ColorMatch);
  }
}

void TSyntaxParserMatchesPlugIn::Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                                       std::int64_t max) {
  TSyntaxParserPlugIn::Parse(start, stop, min, max);
  auto* data = dynamic_cast<TSyntaxDataPlugIn*>(SyntaxData);
  TSyntaxData* wrapped = data ? data->PlugInData() : nullptr;
  if (!wrapped || !PlugIn() || !EditorData) return;
  data->GetParseRange(start, stop, min, max);
  // The window must not begin before the part the plugged-in parser has covered, as the runs refer
  // to its styles.
  start = std::max(start, std::max(wrapped->ParsedFrom, min));
  if (start >= stop) {
    stop = start;
    return;
  }
  std::int64_t last = start;
  if (!FMatchText.empty()) {
    TVXDataCursor cursor(start);
    EditorData->LocateCursor(cursor);
    while (cursor.Position < stop) {
      // The search is limited by max and not by stop, so that an occurrence beginning inside the
      // window and ending after it is found.
      const std::int64_t found = FCaseless ? EditorData->FindTextIgnoreCase(FMatchText, cursor, max)
                                           : EditorData->FindText(FMatchText, cursor, max);
      // An occurrence that starts at or after stop belongs to a later window.
      if (found < 0 || found >= stop) break;
      const std::int64_t end = cursor.Position;
      // A rejected occurrence adds no run and leaves last where it was, so its text joins the next
      // plain run. The search goes on from its end, since the word tests use cursors of their own.
      if (WholeWords && (WordCharAt(*EditorData, end) || WordCharBefore(*EditorData, found)))
        continue;
      // Adjacent occurrences leave no gap, and then no empty run is added.
      if (last < found) data->AddOverlayRun(0, last, found);
      data->AddOverlayRun(FPlugInColorCount, found, end);
      last = end;
    }
  }
  // For a window of 0 to 10 and an occurrence from 8 to 12, the runs are 0 to 8 and 8 to 12; last
  // is 12, so stop moves from 10 to 12.
  if (last < stop)
    data->AddOverlayRun(0, last, stop);
  else
    stop = last;  // the caller repaints to the end of the occurrence
}

}  // namespace scandroft
