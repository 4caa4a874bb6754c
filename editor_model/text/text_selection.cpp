// Setting the caret, the selection and the search range from outside, by
// positions or by offsets.
#include <algorithm>

#include "editor_model/base_view.h"
#include "editor_model/code_units.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/text_undo.h"
#include "editor_model/update_scope.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft {

// Passing the caret itself is a no-op. A position marked Recalculate gets its line worked out
// before it is stored.
void TVXEditorText::SetCaret(const TCaretPos& basePos) {
  if (&basePos == &FCaret) return;
  TTextCaretPos pos = AsTextCaretPos(basePos);
  if (pos.Recalculate) UpdatePosLine(pos, false);
  std::unique_ptr<TVXEditorUndoCaretMove> item;
  // Built before the caret is overwritten, because it records the old place. Inside an open batch
  // no item of its own is made.
  if (!FUndoBatch && CanAddUndo()) item = std::make_unique<TVXEditorUndoCaretMove>(*this, FCaret);
  std::int32_t oldLine = FCaret.Line;
  FCaret.Assign(pos);
  FCaret.Recalculate = false;
  EndCaretMove(std::move(item), oldLine);
}

// Unlike Select, this adds no undo item. Ends marked Recalculate are resolved here, so the stored
// range has usable lines.
void TVXEditorText::SetSearchRange(const TSelectionRange& range) {
  if (&range == &FSearchRange) return;
  FSearchRange.Assign(AsTextSelectionRange(range));
  for (TTextCaretPos* end : {&FSearchRange.Start, &FSearchRange.End}) {
    if (!end->Recalculate) continue;
    UpdatePosLine(*end, false);
    end->Recalculate = false;
  }
  SelectionChanged();
}

void TVXEditorText::SetSelection(const TSelectionRange& range) {
  if (&range == &FSelection) return;
  Select(range.GetStart(), range.GetEnd(), range.Rectangular);
}

// Besides clamping, this moves the caret: in a text of 1000, 5000 puts it at 1000 and -3 at 0.
// Without data it goes to 0.
void TVXEditorText::ClampOffset(std::int64_t offset) {
  offset = std::clamp<std::int64_t>(offset, 0, Data() ? Data()->Size : 0);
  SetCaret(*CaretPosFromOffset(offset));
}

// The order of the offsets is kept, so a backward match yields a selection whose end lies before
// its start.
void TVXEditorText::SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) {
  Select(*CaretPosFromOffset(a), *CaretPosFromOffset(b), rectangular);
}

// Aligns an offset to a character boundary, towards the end if forward, else towards the start.
// With one-byte characters, CR at 10 and LF at 11, offset 11 becomes 12 forward and 10 backward.
std::int64_t TVXEditorText::ConvertOffset(bool forward, std::int64_t offset) {
  TVXEditorData* data = Data();
  if (!data) return 0;
  TVXDataCursor cursor(offset);
  data->AlignPosition(cursor, forward);
  std::int64_t pos = cursor.Position;
  // At either end of the text there is no pair to split, and the reads below need a character on
  // both sides.
  if (pos <= 0 || pos >= data->Size) return pos;
  // Neither CR LF nor a surrogate pair is split.
  TVXDataCursor after(pos);
  data->LocateCursor(after);
  const WideChar next = data->ReadNext(after);
  if (next != u'\n' && !IsLowSurrogate(next)) return pos;
  TVXDataCursor before(pos);
  data->LocateCursor(before);
  const WideChar previous = data->ReadPrevious(before);
  // A lone LF or an unpaired low surrogate is no pair, so the offset stays.
  if (next == u'\n' ? previous != u'\r' : !IsHighSurrogate(previous)) return pos;
  // The reads have moved the cursors: after now stands behind the pair's second half, before in
  // front of its first.
  return forward ? after.Position : before.Position;
}

namespace {

// Lines a range shows as selected; empty (first > last) for an empty range.
void RangeLines(const TTextSelectionRange& range, std::int32_t& first, std::int32_t& last) {
  if (range.IsEmpty()) {
    first = 0;
    last = -1;
    return;
  }
  first = std::min(range.Start.Line, range.End.Line);
  last = std::max(range.Start.Line, range.End.Line);
}

}  // namespace

// Stores the selection, records it for undo and repaints only the lines whose look can change. The
// caret is not moved; callers place it themselves.
void TVXEditorText::Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) {
  TTextCaretPos start = AsTextCaretPos(from);
  TTextCaretPos end = AsTextCaretPos(to);
  if (start.Recalculate) UpdatePosLine(start, false);
  if (end.Recalculate) UpdatePosLine(end, false);
  // The old selection is needed below to work out which lines to repaint.
  TTextSelectionRange old = FSelection;
  std::unique_ptr<TVXEditorUndoSelection> item;
  if (CanAddUndo() && !FUndoBatch)
    item = std::make_unique<TVXEditorUndoSelection>(*this, FSelection, FCaret);
  FSelection.Start = start;
  FSelection.End = end;
  FSelection.Rectangular = rectangular;
  FSelection.Start.Recalculate = FSelection.End.Recalculate = false;
  if (item) {
    item->SetAfter(FCaret, FSelection);
    Undo->AddUndoItem(std::move(item));
  }
  NotifySelectionMoved();
  // An empty text has nothing to repaint, but the listeners have been told already.
  if (!Data() || Data()->Size == 0) return;
  bool streams = !old.Rectangular && !rectangular;
  if (streams && FNumberLines != numParas && !old.IsEmpty() && !FSelection.IsEmpty() &&
      old.Start.Offset == start.Offset) {
    // Only the moving end moved: the lines between its two places.
    RepaintLines(std::min(old.End.Line, end.Line), std::max(old.End.Line, end.Line));
    return;
  }
  std::int32_t oldFirst, oldLast, newFirst, newLast;
  RangeLines(old, oldFirst, oldLast);
  RangeLines(FSelection, newFirst, newLast);
  if (oldFirst > oldLast) {
    RepaintLines(newFirst, newLast);
  } else if (newFirst > newLast || oldLast < newFirst - 1 || newLast < oldFirst - 1) {
    RepaintLines(oldFirst, oldLast);  // apart: each span on its own
    RepaintLines(newFirst, newLast);
  } else {
    RepaintLines(std::min(oldFirst, newFirst), std::max(oldLast, newLast));
  }
}

// Collapses the selection onto the caret but keeps its rectangular flag.
void TVXEditorText::ClearSelection() {
  TMacroScope macro(*this, "ClearSelection");
  Select(FCaret, FCaret, FSelection.Rectangular);
}

void TVXEditorText::SelectionToSearchRange() {
  SetSearchRange(FSelection);
  NotifySelectionMoved();
}

void TVXEditorText::CaretToPoint(int x, int y) {
  std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, false, Options() & editBeyondEOL);
  // Without a position for the point the caret stays where it is.
  if (pos) SetCaret(*pos);
}

std::unique_ptr<TVXEditorData> TVXEditorText::GetSelectedData() {
  if (!HasSelection()) return nullptr;
  // A block over several lines is not one run of the data, so its text is gathered first. A block
  // within one line is contiguous and can be copied as a range.
  if (FSelection.Rectangular && FSelection.IsMultiLine()) {
    WideString text;
    GetSelectedText(text);
    return std::make_unique<TVXEditorDataWideString>(text);
  }
  std::int64_t low, high;
  FSelection.GetOrderedOffsets(low, high);
  return Data()->CopyRange(low, high);
}

}  // namespace scandroft
