// Typing and inserting: characters, strings, column blocks, line and page
// breaks, Tab, and the block indent, outdent and prefix commands. Typing is
// an immediate change: each insertion updates the tables at once.
#include <algorithm>
#include <memory>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_units_internal.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

namespace {

// MoveCaretOnInsert and MoveLowerBoundOnInsert off while a block command
// inserts at line starts (so the selection grows over what it inserts),
// on again on every way out.
class TKeepLowerEnds {
 public:
  explicit TKeepLowerEnds(TVXEditorText& model) : FModel(model) {
    FModel.MoveCaretOnInsert = false;
    FModel.MoveLowerBoundOnInsert = false;
  }
  // Turns both flags on instead of restoring what they held, so these scopes must not nest: the
  // end of an inner one would switch the flags back on for the rest of the outer one.
  ~TKeepLowerEnds() {
    FModel.MoveCaretOnInsert = true;
    FModel.MoveLowerBoundOnInsert = true;
  }
  TKeepLowerEnds(const TKeepLowerEnds&) = delete;
  TKeepLowerEnds& operator=(const TKeepLowerEnds&) = delete;

 private:
  TVXEditorText& FModel;
};

// A negative count gives an empty string; without the clamp the cast to size_t would make it a
// huge length.
WideString Spaces(std::int32_t count) {
  return WideString(static_cast<std::size_t>(std::max(count, 0)), u' ');
}

bool IsSpaceOrTab(WideChar ch) { return ch == u' ' || ch == u'\t'; }

// Splits column text at its line breaks (CR LF one break); a break at the
// very end gives no further piece.
std::vector<WideString> SplitLines(WideStringView s) {
  // Breaks in the middle keep their empty pieces, since InsertRectangularString gives each piece a
  // line of its own: "a\r\n\nb\n" gives "a", "" and "b".
  std::vector<WideString> pieces;
  WideString piece;
  for (std::size_t i = 0; i < s.size(); ++i) {
    WideChar ch = s[i];
    if (ch == u'\n' || ch == u'\f' || ch == u'\r' || ch == 0x85 || ch == 0x2028 || ch == 0x2029) {
      if (ch == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
      pieces.push_back(std::move(piece));
      // A moved-from string has unspecified content, so it is emptied before the next piece
      // collects into it.
      piece.clear();
    } else {
      piece += ch;
    }
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

}  // namespace

// ---- Characters and strings ----

void TVXEditorText::InsertTypedChar(char c) {
  if (!CanEdit()) return;
  TMacroScope macro(*this, "InsertTypedChar", [&](TMacroParamBuilder& p) {
    p.Char("C", static_cast<unsigned char>(c));
  });
  // Qt hands over Unicode, so the keyboard's code page is the system's.
  const TVXDataFormat format = SystemDataFormat;
  WideString decoded;
  TVXEditorDataBuffered::CreateFromBytes(AnsiString(1, c), format)->GetAllText(decoded);
  // Guards decoded[0] below. Only the first decoded unit is typed.
  if (decoded.empty()) return;
  InsertTypedCharWide(decoded[0]);
}

void TVXEditorText::InsertTypedCharWide(WideChar c) {
  if (!CanEdit()) return;
  TMacroScope macro(*this, "InsertTypedCharWide",
                    [&](TMacroParamBuilder& p) { p.Char("C", c); });
  TypeUnits(WideStringView(&c, 1));
}

void TVXEditorText::InsertTypedText(WideStringView text) {
  if (!CanEdit() || text.empty()) return;
  TMacroScope macro(*this, "InsertTypedText", [&](TMacroParamBuilder& p) { p.Text("S", text); });
  TypeUnits(text);
}

// Overtypes only when a unit follows the caret, that unit is no line break, and no selection is
// waiting to be replaced. At the end of a line it therefore inserts: x typed behind "ab" gives
// "abx" and the break stays. All other cases go through InsertString.
void TVXEditorText::TypeUnits(WideStringView text) {
  TVXEditorData& data = *Data();
  bool overType = TypeOver && FCaret.Offset < data.Size &&
                  (!HasSelection() || (Options() & editPersistentSelection));
  if (overType) {
    TUnitReader reader(data, FCaret.Offset);
    overType = !IsLineBreakChar(reader.PeekNext());
  }
  // Cleared before the edit, so the check at the end sees only losses from this insertion.
  ConversionLostCharacters = false;
  if (overType) {
    TUpdateScope update(*this);
    TBatchScope batch(*this, std::make_unique<TVXEditorUndoTypeOver>(*this));
    // Removes one character however long the text is: "xy" typed at the start of "abc" gives
    // "xybc". The batch makes the deletion and the insertion one undo step.
    data.DeleteRange(FCaret.Offset, NextCharEnd(FCaret.Offset));
    data.InsertTextAt(FCaret.Offset, WideString(text));
  } else {
    InsertString(text);
  }
  if (ConversionLostCharacters && View()) View()->ViewChanged();
}

// Decodes the bytes and goes straight to InsertString, so TypeOver has no effect here, unlike in
// the wide overload.
void TVXEditorText::InsertTypedText(const AnsiString& text, TVXDataFormat format) {
  if (text.empty() || !CanEdit()) return;
  WideString decoded;
  TVXEditorDataBuffered::CreateFromBytes(text, format)->GetAllText(decoded);
  InsertString(decoded);
}

void TVXEditorText::InsertString(WideStringView s) {
  if (s.empty() || !CanEdit()) return;
  TMacroScope macro(*this, "InsertString", [&](TMacroParamBuilder& p) { p.Text("S", s); });
  TUpdateScope update(*this);
  ConversionLostCharacters = false;
  {
    // The batch opens first, so typing over a selection is one step that
    // gives the selection back.
    TBatchScope batch(*this, std::make_unique<TVXEditorUndoTyping>(*this));
    if (!(Options() & editPersistentSelection) && HasSelection()) DeleteSelection();
    // Read after the deletion, which may move the caret. A caret 3 virtual columns past the text
    // of its line gets "x" as three spaces and x, so the text lands where the caret stood.
    WideString text = Spaces(FCaret.VirtualColumns);
    text += s;
    Data()->InsertTextAt(FCaret.Offset, text);
  }
  if (ConversionLostCharacters && View()) View()->ViewChanged();
}

void TVXEditorText::InsertRectangularString(WideStringView s) {
  if (s.empty() || !CanEdit()) return;
  TMacroScope macro(*this, "InsertRectangularString",
                    [&](TMacroParamBuilder& p) { p.Text("S", s); });
  TUpdateScope update(*this);
  // A persistent selection is only cleared and its text stays, while an ordinary one is deleted.
  // Both happen before the column and line are read below, because every later InsertString may
  // move the caret.
  if (Options() & editPersistentSelection)
    ClearSelection();
  else if (HasSelection())
    DeleteSelection();
  const std::int32_t column = FCaret.Column;
  std::int32_t line = FCaret.Line;
  for (const WideString& piece : SplitLines(s)) {
    if (line <= LastLine()) {
      TTextCaretPos pos = FCaret;
      pos.Line = line;
      // Each piece starts at the same column, one line further down. InsertString then fills any
      // virtual columns of the new caret with spaces.
      SetCaretColumn(pos, column, true, true, false);
      SetCaret(pos);
      InsertString(piece);
    } else {
      // Below the last line a piece brings its own line: at column 4, "ab" is appended as a line
      // break, four spaces and "ab".
      ClampOffset(Data()->Size);
      WideString text(LineBreakTexts[FLineBreakKind]);
      text += Spaces(column);
      text += piece;
      InsertString(text);
    }
    ++line;
  }
}

// ---- Breaks ----

void TVXEditorText::NewLine() {
  if (!CanEdit()) return;
  TMacroScope macro(*this, "NewLine");
  WideString text(LineBreakTexts[FLineBreakKind]);
  if (Options() & editAutoIndent) {
    // Copies the leading blanks of the caret's paragraph, but only those before the caret. With
    // the caret behind two of four leading spaces, two are copied and the other two follow the
    // break, so the text keeps its four. This is read before InsertString changes the paragraph.
    std::int64_t start = FParagraphs[CaretParagraph()].Start;
    for (TUnitReader reader(*Data(), start);
         reader.Position() < FCaret.Offset && IsSpaceOrTab(reader.PeekNext()); reader.Next())
      text += reader.PeekNext();
  }
  TUpdateScope update(*this);
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoNewLine>(*this));
  // Without this InsertString would turn the virtual columns into spaces, left hanging in front of
  // the break.
  ClearVirtualSpace(FCaret);
  InsertString(text);
}

void TVXEditorText::InsertPageBreak() {
  if (!AllowPageBreak || !CanEdit()) return;
  TMacroScope macro(*this, "InsertPageBreak");
  TUpdateScope update(*this);
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoPageBreak>(*this));
  // As in NewLine, keeps InsertString from padding in front of the break.
  ClearVirtualSpace(FCaret);
  InsertString(u"\f");
}

// ---- Tab and the block commands ----

void TVXEditorText::Tab(bool backward) {
  if (!CanEdit()) return;
  TMacroScope macro(*this, "Tab", [&](TMacroParamBuilder& p) { p.Flag("Backward", backward); });
  TUpdateScope update(*this);
  // A selection within one line is no block: it falls through to the plain Tab handling below.
  if (HasSelection() && FSelection.Start.Line != FSelection.End.Line) {
    if (backward)
      OutdentSelection(IndentSize);
    else
      IndentSelection(IndentSize, Options() & editUseTabChars);
    return;
  }
  if (backward) {
    if (FCaret.Column <= 0) return;
    // The nearest tab stop strictly left of the caret: with a tab size of 4, column 6 gives 4 and
    // column 8 also gives 4.
    const std::int32_t target = (FCaret.Column - 1) / FTabSize * FTabSize;
    // Erases blanks only and stops at the first other character, even short of the target.
    while (FCaret.Column > target && FCaret.Offset > 0 &&
           IsSpaceOrTab(TUnitReader(*Data(), FCaret.Offset).PeekPrevious())) {
      std::int32_t before = FCaret.Column;
      Backspace();
      // Ends the loop if Backspace did not bring the caret to a smaller column; otherwise it could
      // run forever.
      if (FCaret.Column >= before) break;
    }
    return;
  }
  if (Options() & editUseTabChars) {
    InsertString(u"\t");
    return;
  }
  std::int32_t column = FCaret.Column;
  // The next tab stop strictly right of the caret: with a tab size of 4, column 5 gives 8, so
  // three spaces.
  std::int32_t next = (column / FTabSize + 1) * FTabSize;
  for (std::int32_t leader : FColumnLeaders)
    if (leader > column) {
      // A leader beyond the caret overrides the tab stop, even when it lies further away. The
      // first match wins, so it is the nearest one only if the list is in ascending order.
      next = leader;
      break;
    }
  InsertString(Spaces(next - column));
}

// Widens the selection to whole paragraphs, or takes the caret's paragraph if nothing is selected.
// The result is half-open: callers work on first up to last - 1. FParagraphs[last] is read too, so
// the table needs an entry behind the last paragraph.
void TVXEditorText::SelectWholeParagraphs(std::int32_t& first, std::int32_t& last) {
  TUndoDisabled noUndo(*this);
  std::int64_t low = FCaret.Offset, high = FCaret.Offset;
  if (HasSelection()) FSelection.GetOrderedOffsets(low, high);
  first = ParagraphFromOffset(low);
  std::int32_t lastParagraph = ParagraphFromOffset(high);
  // A selection that ends exactly at a paragraph's start does not take that paragraph in: from
  // inside paragraph 2 to the start of 5 gives first 2 and last 5, so 2 to 4. The test against
  // first keeps at least one paragraph.
  if (lastParagraph > first && FParagraphs[lastParagraph].Start == high) {
    last = lastParagraph;
  } else {
    last = lastParagraph + 1;
  }
  std::int64_t from = FParagraphs[first].Start, to = FParagraphs[last].Start;
  // Keeps the direction of the selection, so the caret, set to its end below, stays on the same
  // side.
  bool forward = !HasSelection() || FSelection.IsForward();
  SelectOffsets(false, forward ? from : to, forward ? to : from);
  TTextCaretPos end = FSelection.End;
  SetCaret(end);
}

void TVXEditorText::IndentSelection(std::int32_t width, bool useTabs) {
  if (!CanEdit()) return;
  TUpdateScope update(*this);
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoIndentSelection>(*this, false, false));
  // PrefixSelection does nothing without a selection, so one is made first.
  if (!HasSelection()) SelectFullParas();
  // The division drops a remainder: with a tab size of 4, width 8 gives two tabs and width 6 gives
  // one.
  PrefixSelection(useTabs ? WideString(static_cast<std::size_t>(width / FTabSize), u'\t')
                          : Spaces(width));
}

void TVXEditorText::PrefixSelection(WideStringView prefix) {
  if (!CanEdit() || !HasSelection() || prefix.empty()) return;
  // Built once in the format of the data, so every line can take a copy of the same object.
  std::shared_ptr<TVXEditorData> prefixData =
      TVXEditorDataBuffered::CreateFromText(prefix, Data()->Format);
  TBatchScope batch(*this,
                    std::make_unique<TVXEditorUndoPrefixSelection>(*this, WideToUtf8(prefix)));
  TUpdateScope update(*this);
  TKeepLowerEnds keep(*this);
  PrefixLines(prefixData, prefix);
}

void TVXEditorText::PrefixLines(const std::shared_ptr<TVXEditorData>& prefix,
                                WideStringView text) {
  TVXEditorData& data = *Data();
  // The records of one command share the one prefix object.
  std::size_t firstRecord = SIZE_MAX;
  auto insert = [&](std::int64_t offset) {
    data.InsertDataCopyAt(offset, *prefix);
    if (!FUndoBatch) return;
    // The first insertion leaves its record last in the batch. Its index is kept, and the record
    // of each later insertion is tied to it.
    if (firstRecord == SIZE_MAX)
      firstRecord = FUndoBatch->Changes().size() - 1;
    else
      FUndoBatch->ShareLastChangeWith(firstRecord);
  };
  if (!FSelection.Rectangular) {
    std::int32_t first, last;
    SelectWholeParagraphs(first, last);
    TCommandScope command(*this, false, false);
    // From the bottom up, so the offsets still to come stay valid.
    for (std::int32_t paragraph = last - 1; paragraph >= first; --paragraph)
      insert(FParagraphs[paragraph].Start);
    return;
  }
  std::int32_t left, right, bottom, top;
  FSelection.GetColumnRange(left, right, bottom, top);
  TCommandScope command(*this, false, false);
  for (std::int32_t line = bottom; line >= top; --line) {
    std::int64_t start, end;
    std::int32_t gap, pad;
    // Left is passed for both edges, as only the insertion point at the block's left edge is
    // wanted.
    MeasureLine(line, left, left, start, end, gap, pad);
    // The line ends before the left edge. With left at 6 and text up to column 4, gap is 2 and two
    // spaces go in front of the prefix. This text differs from the prefix, so its record is not
    // shared.
    if (gap > 0) {
      WideString padded = Spaces(gap);
      padded += text;
      data.InsertTextAt(start, padded);
    } else {
      insert(start);
    }
  }
}

void TVXEditorText::OutdentSelection(std::int32_t width) {
  if (!CanEdit()) return;
  TVXEditorData& data = *Data();
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoOutdentSelection>(*this, false, true));
  TUpdateScope update(*this);
  TKeepLowerEnds keep(*this);
  if (!FSelection.Rectangular) {
    std::int32_t first, last;
    SelectWholeParagraphs(first, last);
    if (last - 1 > first && FParagraphs[last - 1].Start >= data.Size) --last;
    TCommandScope command(*this, false, true);
    for (std::int32_t paragraph = last - 1; paragraph >= first; --paragraph) {
      const std::int64_t start = FParagraphs[paragraph].Start;
      const std::int64_t end = ParagraphTextEnd(paragraph);
      std::int32_t count = 0;
      TUnitReader reader(data, start);
      // Counts columns, not characters, and stops at the first non-blank, so a line with less
      // indent than width loses just what it has.
      for (; count < width && reader.Position() < end; reader.Next()) {
        WideChar ch = reader.PeekNext();
        if (ch == u' ')
          ++count;
        else if (ch == u'\t')
          count = NextTabStop(count);
        else
          break;
      }
      if (reader.Position() > start) data.DeleteRange(start, reader.Position());
      // A tab can overshoot the width, and the excess comes back as spaces: with width 2 and a tab
      // stop at 4, a leading tab is deleted and two spaces are inserted.
      if (count > width) data.InsertTextAt(start, Spaces(count - width));
    }
    return;
  }
  std::int32_t left, right, bottom, top;
  FSelection.GetColumnRange(left, right, bottom, top);
  // The block form removes blanks to the left of the block, and at column 0 there are none.
  if (left == 0) return;
  TCommandScope command(*this, false, true);
  for (std::int32_t line = bottom; line >= top; --line) {
    const std::int64_t lineStart = LineStart(line);
    const std::int64_t lineEnd = LineTextEnd(line);
    if (lineEnd <= lineStart) continue;
    std::int32_t column;
    std::int64_t at =
        OffsetFromColumn(LineIndent(line), left, lineStart, lineEnd, column, false);
    // Skips lines whose text ends width or more columns before the left edge: there is nothing
    // within reach.
    if (at <= lineStart || column <= left - width) continue;
    TUnitReader reader(data, at);
    // Walks back from the left edge over blanks. With left 8 and width 4, spaces at columns 5 to 7
    // behind a letter at 4 are all removed; the limit would have been column 4.
    while (reader.Position() > lineStart && column > left - width &&
           IsSpaceOrTab(reader.PeekPrevious())) {
      reader.Previous();
      --column;
    }
    if (reader.Position() < at) data.DeleteRange(reader.Position(), at);
  }
}

}  // namespace scandroft
