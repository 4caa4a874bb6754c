// Deleting: Backspace with smart unindent, Delete, the behead and truncate
// commands, whole lines and the selection. A surrogate pair always goes
// whole, so no deletion leaves half a character in the data.
#include <algorithm>
#include <memory>

#include "editor_model/code_units.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_units_internal.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

namespace {

// Narrower than the blank test in TruncateWord: other control characters count as text when
// indentation is measured.
bool IsSpaceOrTab(WideChar ch) { return ch == u' ' || ch == u'\t'; }

}  // namespace

// ---- Characters ----

std::int64_t TVXEditorText::NextCharEnd(std::int64_t offset) {
  TVXEditorData& data = *Data();
  TUnitReader reader(data, offset);
  if (reader.Position() >= data.Size) return reader.Position();
  WideChar ch = reader.PeekNext();
  reader.Next();
  // A high surrogate takes the following unit along only if that is a low one; an unpaired one
  // counts as a character by itself. The size is tested before each peek. Positions come from the
  // reader, so no unit width is assumed here.
  if (IsHighSurrogate(ch) && reader.Position() < data.Size && IsLowSurrogate(reader.PeekNext()))
    reader.Next();
  return reader.Position();
}

// Mirror of NextCharEnd: steps back over one unit, or two for a complete pair, and stays at 0 at
// the start of the text.
std::int64_t TVXEditorText::PreviousCharStart(std::int64_t offset) {
  TUnitReader reader(*Data(), offset);
  if (reader.Position() <= 0) return 0;
  WideChar ch = reader.PeekPrevious();
  reader.Previous();
  if (IsLowSurrogate(ch) && reader.Position() > 0 && IsHighSurrogate(reader.PeekPrevious()))
    reader.Previous();
  return reader.Position();
}

std::int32_t TVXEditorText::ColumnOfOffset(std::int32_t line, std::int64_t offset) {
  std::int64_t start = LineStart(line);
  std::int32_t indent = LineIndent(line);
  // Offsets at or before the line's start give its indent, and those past its text are capped at
  // the text end, so a line break never adds columns.
  if (offset <= start) return indent;
  return ColumnAt(indent, start, std::min(offset, LineTextEnd(line)));
}

void TVXEditorText::ClearVirtualSpace(TTextCaretPos& pos) {
  if (pos.VirtualColumns == 0) return;
  // The address tells the live caret from a copy. A copy can be changed in place, while the caret
  // must go through SetCaret. Either way column 12 with 4 virtual columns becomes column 8.
  if (&pos != &FCaret) {
    pos.Column -= pos.VirtualColumns;
    pos.VirtualColumns = 0;
    return;
  }
  TTextCaretPos moved = FCaret;
  moved.Column -= moved.VirtualColumns;
  moved.PreferredColumn = moved.Column;
  moved.VirtualColumns = 0;
  SetCaret(moved);
}

// ---- Backspace and Delete ----

std::int32_t TVXEditorText::UnindentTarget(std::int32_t column) {
  // Walks up to the nearest paragraph that has text and is indented less than column. With indents
  // 0, 4 and 8 above the caret and column 8, the 8 is passed over since it is not smaller, and 4
  // is returned. If none fits, the result is 0.
  for (std::int32_t paragraph = CaretParagraph() - 1; paragraph >= 0; --paragraph) {
    const std::int64_t end = ParagraphTextEnd(paragraph);
    std::int32_t indent = 0;
    TUnitReader reader(*Data(), FParagraphs[paragraph].Start);
    // A tab advances to the next tab stop instead of by one, so the indent is a column and not a
    // character count.
    for (; reader.Position() < end && IsSpaceOrTab(reader.PeekNext()); reader.Next())
      indent = reader.PeekNext() == u'\t' ? NextTabStop(indent) : indent + 1;
    if (reader.Position() >= end) continue;  // empty or blank only
    if (indent < column) return indent;
  }
  return 0;
}

// Returns true when it has done the whole job and false when Backspace should go on with its
// ordinary steps. It changes nothing before returning false.
bool TVXEditorText::SmartBackspace() {
  if (!(Options() & editAutoIndent) || FCaret.Column < 2) return false;
  // Blanks from the paragraph start up to the caret, but for the last one.
  const std::int64_t start = FParagraphs[CaretParagraph()].Start;
  TUnitReader reader(*Data(), start);
  while (reader.Position() < FCaret.Offset && IsSpaceOrTab(reader.PeekNext())) reader.Next();
  // One character after the blanks is allowed, two are not. With four spaces and "x" before the
  // caret, the blanks end at 4 and the next character ends at 5, the caret, so this goes on; with
  // "xy" the caret is at 6 and it gives up.
  if (reader.Position() < FCaret.Offset && NextCharEnd(reader.Position()) < FCaret.Offset)
    return false;
  const std::int32_t target = UnindentTarget(FCaret.Column);
  // The target lies within the virtual space, so moving the caret is enough and no undo batch is
  // opened. At column 10 with 6 virtual columns and target 4, 6 >= 6 holds.
  if (FCaret.VirtualColumns >= FCaret.Column - target) {
    SetCaretColumn(FCaret, target, true, true, false);
    return true;
  }
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoBackspace>(*this));
  // Must follow the computation of target, which needs the column with its virtual part.
  ClearVirtualSpace(FCaret);
  const std::int32_t line = FCaret.Line;
  const std::int64_t lineStart = LineStart(line);
  std::int64_t from = PreviousCharStart(FCaret.Offset);
  // If the character before the caret is not a blank, it goes alone. Otherwise blanks are taken
  // back to the target: with eight spaces and target 4, from runs from 7 down to 4 and 4 to 8 is
  // deleted. A tab reaching across the target goes whole, so the caret can end up left of it.
  if (IsSpaceOrTab(TUnitReader(*Data(), from).PeekNext())) {
    while (from > lineStart && ColumnOfOffset(line, from) > target &&
           IsSpaceOrTab(TUnitReader(*Data(), from).PeekPrevious()))
      from = PreviousCharStart(from);
  }
  Data()->DeleteRange(from, FCaret.Offset);
  return true;
}

void TVXEditorText::Backspace() {
  if (!CanEdit() || FCaret.Offset == 0) return;
  TMacroScope macro(*this, "Backspace");
  TUpdateScope update(*this);
  if (SmartBackspace()) return;
  // In virtual space there is no character to remove; the caret just moves one column left,
  // without an undo step.
  if (FCaret.VirtualColumns > 0) {
    SetCaretColumn(FCaret, FCaret.Column - 1, true, true, false);
    return;
  }
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoBackspace>(*this));
  std::int64_t from = PreviousCharStart(FCaret.Offset);
  TUnitReader reader(*Data(), from);
  // CR LF counts as one break. In "a", CR, LF, "b" with the caret at 3, from goes from 2 to 1 and
  // both units are deleted.
  if (reader.PeekNext() == u'\n' && from > 0 && reader.PeekPrevious() == u'\r')
    from = PreviousCharStart(from);
  Data()->DeleteRange(from, FCaret.Offset);
}

void TVXEditorText::DeleteChar() {
  if (!CanEdit() || FCaret.Offset >= Data()->Size) return;
  TMacroScope macro(*this, "DeleteChar");
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDelete>(*this));
  TUpdateScope update(*this);
  // Filling the gap with spaces keeps the text that is pulled up from the next line at the caret's
  // visible column. The offset is read again below because this insertion may move the caret.
  if (FCaret.VirtualColumns > 0)
    Data()->InsertTextAt(FCaret.Offset, WideString(FCaret.VirtualColumns, u' '));
  const std::int64_t at = FCaret.Offset;
  // While the tables fill, the line's end may not be there yet (and a
  // change that cut them back left the caret's line stale): it is waited for.
  const std::int32_t line = TablesComplete() ? FCaret.Line : LineFromOffset(at);
  std::int64_t to;
  // The second test matters where a line ends without a break: its text end is then the next
  // line's start, and an ordinary character is deleted. In "ab", CR, LF, "cd" at offset 2, the
  // text ends at 2 and the next line starts at 4, so 2 to 4 goes.
  if (at >= LineTextEnd(line) && at < LineStart(line + 1))
    to = LineStart(line + 1);  // the line's break, CR LF as one
  else
    to = NextCharEnd(at);
  Data()->DeleteRange(at, to);
}

// ---- Words and lines ----

namespace {

// Deletes from .. to as one step of item, the selection cleared first
// unless it is persistent.
void DeleteSpan(TVXEditorText& model, std::unique_ptr<TVXEditorUndoEdit> item, std::int64_t from,
                std::int64_t to) {
  TBatchScope batch(model, std::move(item));
  TUpdateScope update(model);
  if (!(model.Options() & editPersistentSelection)) model.ClearSelection();
  model.Data()->DeleteRange(from, to);
}

}  // namespace

// Deletes from the line's start to the caret. At the start it returns before anything is recorded,
// so the break before the line is never taken.
void TVXEditorText::BeheadLine() {
  if (!CanEdit()) return;
  const std::int64_t start = LineStart(FCaret.Line);
  if (FCaret.Offset <= start) return;
  TMacroScope macro(*this, "BeheadLine");
  DeleteSpan(*this, std::make_unique<TVXEditorUndoBeheadLine>(*this), start, FCaret.Offset);
}

// The character before the caret decides what goes: a line break goes alone, anything else takes
// the run of the same kind, word or non-word, up to a break. After "foo" and two spaces, the first
// call removes the spaces and the next one "foo".
void TVXEditorText::BeheadWord() {
  if (!CanEdit() || FCaret.Offset == 0) return;
  TUnitReader reader(*Data(), FCaret.Offset);
  WideChar ch = reader.PeekPrevious();
  reader.Previous();
  if (ch == u'\n') {
    if (reader.Position() > 0 && reader.PeekPrevious() == u'\r') reader.Previous();
  } else if (!IsLineBreakChar(ch)) {
    const bool word = IsWordChar(ch);
    while (reader.Position() > 0) {
      WideChar before = reader.PeekPrevious();
      if (IsLineBreakChar(before) || IsWordChar(before) != word) break;
      reader.Previous();
    }
  }
  // A run that stopped inside a pair would split it.
  std::int64_t from = reader.Position();
  if (from > 0 && IsLowSurrogate(reader.PeekNext()) && IsHighSurrogate(reader.PeekPrevious()))
    from = PreviousCharStart(from);
  TMacroScope macro(*this, "BeheadWord");
  DeleteSpan(*this, std::make_unique<TVXEditorUndoBeheadWord>(*this), from, FCaret.Offset);
}

// The span stops at the text end, so the line's break stays and the lines are not joined.
void TVXEditorText::TruncateLine() {
  if (!CanEdit()) return;
  const std::int64_t end = LineTextEnd(FCaret.Line);
  if (FCaret.Offset >= end) return;
  TMacroScope macro(*this, "TruncateLine");
  DeleteSpan(*this, std::make_unique<TVXEditorUndoTruncateLine>(*this), FCaret.Offset, end);
}

void TVXEditorText::TruncateWord() {
  if (!CanEdit() || FCaret.Offset >= Data()->Size) return;
  const std::int64_t size = Data()->Size;
  TUnitReader reader(*Data(), FCaret.Offset);
  WideChar ch = reader.PeekNext();
  reader.Next();
  if (IsLineBreakChar(ch)) {
    if (ch == u'\r' && reader.Position() < size && reader.PeekNext() == u'\n') reader.Next();
    // The next line's leading blanks go too: the lines join.
    while (reader.Position() < size) {
      WideChar next = reader.PeekNext();
      // Every unit below 0x21 counts as a blank here, but line breaks stop the run, so an empty
      // line below is not swallowed. With "ab", CR, LF, three spaces, "cd" and the caret at 2, the
      // reader stops at 7 and "abcd" remains.
      if (next >= 0x21 || IsLineBreakChar(next)) break;
      reader.Next();
    }
  } else {
    const bool word = IsWordChar(ch);
    while (reader.Position() < size) {
      WideChar next = reader.PeekNext();
      if (IsLineBreakChar(next) || IsWordChar(next) != word) break;
      reader.Next();
    }
  }
  std::int64_t to = reader.Position();
  // A run that ended between the halves of a pair is extended over the second half; BeheadWord
  // moves its start back for the same reason.
  if (to < size && IsLowSurrogate(reader.PeekNext()) && IsHighSurrogate(reader.PeekPrevious()))
    to = NextCharEnd(to);
  TMacroScope macro(*this, "TruncateWord");
  DeleteSpan(*this, std::make_unique<TVXEditorUndoTruncateWord>(*this), FCaret.Offset, to);
}

void TVXEditorText::DeleteLine() {
  if (!CanEdit() || LineRecCount() < 2) return;
  const std::int32_t line = FCaret.Line;
  // The span runs to the next visible line, so lines skipped by that move are deleted with this
  // one. If the move finds no other line, the following line's start is the end instead.
  std::int32_t next = MoveVisibleLine(line, 1, -1);
  if (next == line) next = line + 1;
  const std::int64_t from = LineStart(line), to = LineStart(next);
  if (to <= from) return;
  TMacroScope macro(*this, "DeleteLine");
  DeleteSpan(*this, std::make_unique<TVXEditorUndoDeleteLine>(*this), from, to);
}

void TVXEditorText::DeleteSelection() {
  if (!CanEdit() || !HasSelection()) return;
  TMacroScope macro(*this, "DeleteSelection");
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDeleteSelection>(*this));
  TUpdateScope update(*this);
  if (!FSelection.Rectangular) {
    std::int64_t low, high;
    // The offsets must be read before ClearSelection, which gives up the selection they come from.
    FSelection.GetOrderedOffsets(low, high);
    ClearSelection();
    Data()->DeleteRange(low, high);
    return;
  }
  std::int32_t left, right, bottom, top;
  FSelection.GetColumnRange(left, right, bottom, top);
  std::int64_t topmost = -1;
  // Works from the bottom line up, so a deletion shifts only text that has already been handled
  // and the lines still to come keep their offsets. Lines too short to reach the columns are
  // skipped, and topmost ends as the start of the highest piece deleted.
  for (std::int32_t line = bottom; line >= top; --line) {
    std::int64_t start, end;
    std::int32_t gap, pad;
    MeasureLine(line, left, right, start, end, gap, pad);
    if (start >= end) continue;
    Data()->DeleteRange(start, end);
    topmost = start;
  }
  ClearSelection();
  TTextCaretPos pos = FCaret;
  // The caret goes to where the uppermost piece was. If no line had text between the columns,
  // nothing was deleted and the caret is set by column to the block's top left corner.
  if (topmost >= 0) {
    SetCaretOffset(pos, false, topmost, false);
  } else {
    pos.Line = top;
    SetCaretColumn(pos, left, true, true, false);
  }
  SetCaret(pos);
  ClearSelection();
}

}  // namespace scandroft
