// The search set-up, replacing matches and the instant search. The set-up
// matches nothing itself: it hands a search front end the windows to run
// its matcher over and remembers where a series began, so that the wrapped
// pass can end there.
#include <algorithm>
#include <memory>

#include "editor_model/text/editor_text.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_units_internal.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

// ---- Helpers ----

void TVXEditorText::PrepareCursors(TVXDataCursor& start, std::int64_t startAt,
                                   TVXDataCursor& limit, std::int64_t limitAt) {
  // Both cursors are rebuilt from plain offsets, so whatever position the caller's cursors held
  // before is lost.
  start = TVXDataCursor(startAt);
  limit = TVXDataCursor(limitAt);
  Data()->LocateCursor(start);
  Data()->LocateCursor(limit);
}

// Picks the offset a search begins at. With a selection from 10 to 20 and the caret at either end,
// a forward search that skips the selection starts at 20 and one that does not at 10; backward it
// is 10 and 20.
std::int64_t TVXEditorText::SearchFromCaret(bool backward, bool skipSelection) const {
  if (!HasSelection()) return FCaret.Offset;
  std::int64_t low, high;
  FSelection.GetOrderedOffsets(low, high);
  // A caret that has left both ends of the selection counts for itself, and the selection is
  // ignored.
  if (FCaret.Offset != low && FCaret.Offset != high) return FCaret.Offset;
  // With skipSelection from the selection's far side, so the selected text
  // is not found again; else from its near side.
  return backward == skipSelection ? low : high;
}

// A selection lying inside the present range leaves that range alone; otherwise selecting a match
// would shrink the range to that match.
void TVXEditorText::SelectionIntoSearchRange() {
  if (HasSelection() && (!HasSearchRange() || !FSearchRange.ContainsRange(FSelection)))
    SelectionToSearchRange();
}

// Gives the block's first and last line, both inclusive. LineFromOffset waits for the scan to
// reach each offset, so the tables need not be complete beforehand.
void TVXEditorText::BlockLines(std::int32_t& top, std::int32_t& bottom) {
  std::int64_t low, high;
  FSearchRange.GetOrderedOffsets(low, high);
  top = LineFromOffset(low);
  bottom = LineFromOffset(high);
}

// Finds the next line of a rectangular range that has text to search and sets the window to its
// piece between the block's columns. Lines are tried from line to lastLine, both inclusive,
// upwards when backward. A from or stop of -1 means no bound on that side.
bool TVXEditorText::BlockWindow(bool backward, std::int32_t line, std::int32_t lastLine,
                                std::int64_t from, std::int64_t stop, TVXDataCursor& start,
                                TVXDataCursor& limit, std::int64_t& rangeFirst,
                                std::int64_t& rangeLast) {
  std::int32_t left, right, bottom, top;
  FSearchRange.GetColumnRange(left, right, bottom, top);
  const int step = backward ? -1 : 1;
  for (; backward ? line >= lastLine : line <= lastLine; line += step) {
    std::int64_t pieceStart, pieceEnd;
    std::int32_t gap, pad;
    MeasureLine(line, left, right, pieceStart, pieceEnd, gap, pad);
    // Lines with a gap or an empty piece offer nothing to match and are passed over.
    if (gap != 0 || pieceStart >= pieceEnd) continue;
    std::int64_t near = backward ? pieceEnd : pieceStart;
    std::int64_t far = backward ? pieceStart : pieceEnd;
    // The bounds are applied on each line but cut only the one they fall in. Forward with from 45,
    // a piece 40 to 50 is searched from 45, while the next piece, 70 to 80, keeps its start at 70.
    if (from >= 0) near = backward ? std::min(near, from) : std::max(near, from);
    if (stop >= 0) far = backward ? std::max(far, stop) : std::min(far, stop);
    if (backward ? near <= far : near >= far) {
      // Past the stop nothing is left; short of it the line was used up.
      if (stop >= 0 && (backward ? stop >= pieceEnd : stop <= pieceStart)) break;
      continue;
    }
    PrepareCursors(start, near, limit, far);
    // The range values report the line's whole piece, while the cursors hold only the part of it
    // left between from and stop.
    rangeFirst = backward ? pieceEnd : pieceStart;
    rangeLast = backward ? pieceStart : pieceEnd;
    return true;
  }
  // With no line left the cursors and the range values all become -1, so callers that ignore the
  // result still get a recognisable state.
  start = TVXDataCursor(-1);
  limit = TVXDataCursor(-1);
  rangeFirst = rangeLast = -1;
  return false;
}

// ---- Set-up ----

void TVXEditorText::Find(bool backward, bool skipSelection, TVXDataCursor& start,
                         TVXDataCursor& limit, std::int64_t& rangeFirst, std::int64_t& rangeLast,
                         bool& canWrap, bool& inRange) {
  // Set before the data check, so that the caller gets a defined value even without data.
  canWrap = false;
  if (!Data()) return;
  const std::int64_t size = Data()->Size;
  // A search in the range needs a range or a selection to make one from; with neither, the whole
  // text is searched and inRange is handed back as false.
  if (inRange && (HasSearchRange() || HasSelection())) {
    SelectionIntoSearchRange();
    std::int64_t low, high;
    FSearchRange.GetOrderedOffsets(low, high);
    std::int64_t from = -1;
    // A selection other than the range itself sets the start if the caret is at one of its ends.
    // Failing that, a caret accepted by ContainsAfter does. Otherwise from stays -1, which stands
    // for the range's near edge.
    if (HasSelection() && !FSelection.Equals(FSearchRange) &&
        (FCaret.Offset == FSelection.Start.Offset || FCaret.Offset == FSelection.End.Offset))
      from = SearchFromCaret(backward, skipSelection);
    else if (FSearchRange.ContainsAfter(FCaret))
      from = FCaret.Offset;
    if (FSearchRange.Rectangular) {
      std::int32_t top, bottom;
      BlockLines(top, bottom);
      std::int32_t line = backward ? bottom : top;
      // The caret's line may lie outside the block, so it is clamped to the block's lines before
      // the walk begins.
      if (from >= 0) line = std::clamp(LineFromOffset(from), top, bottom);
      // If this finds no window, the start is -1 and so is SearchStart below. A wrapped pass then
      // runs without a stop and covers the whole block.
      BlockWindow(backward, line, backward ? top : bottom, from, -1, start, limit, rangeFirst,
                  rangeLast);
      canWrap = true;
    } else {
      if (from < 0) from = backward ? high : low;
      rangeFirst = backward ? high : low;
      rangeLast = backward ? low : high;
      // Wrapping pays only if part of the range was left out. Forward in 100 to 200, a start at
      // 150 leaves 100 to 150 for the second pass; a start at 100 leaves nothing.
      canWrap = backward ? high > from : low < from;
      PrepareCursors(start, from, limit, rangeLast);
    }
  } else {
    inRange = false;
    ClearSearchRange();
    const std::int64_t from = SearchFromCaret(backward, skipSelection);
    rangeFirst = backward ? size : 0;
    rangeLast = backward ? 0 : size;
    canWrap = backward ? from < size : from > 0;
    PrepareCursors(start, from, limit, rangeLast);
  }
  // Read from the cursor after PrepareCursors has placed it. FindNext and FindPrevious use this
  // position as the limit of their wrapped pass.
  SearchStart = start.Position;
  SearchWrapped = false;
}

// Sets up a forward pass from the top of the range or the text. Unwrapped, it begins a new series
// there; wrapped, it finishes the old one. In a text of 1000 with a series begun at 300, the
// wrapped window is 0 to 300.
void TVXEditorText::FindNext(TVXDataCursor& start, TVXDataCursor& limit,
                             std::int64_t& rangeFirst, std::int64_t& rangeLast, bool wrapped,
                             bool& inRange) {
  if (!Data()) return;
  const std::int64_t size = Data()->Size;
  if (!inRange || (!HasSearchRange() && !HasSelection())) {
    inRange = false;
    ClearSearchRange();
    rangeFirst = 0;
    rangeLast = size;
    // Only a new series moves SearchStart; the wrapped pass still needs the old value as its
    // limit.
    if (!wrapped) SearchStart = 0;
    SearchWrapped = wrapped;
    PrepareCursors(start, 0, limit, wrapped ? SearchStart : size);
    return;
  }
  // The wrapped pass keeps the range as it is, since the selection may by now be a match from the
  // first pass.
  if (!wrapped) SelectionIntoSearchRange();
  std::int64_t low, high;
  FSearchRange.GetOrderedOffsets(low, high);
  if (!FSearchRange.Rectangular) {
    rangeFirst = low;
    rangeLast = high;
    PrepareCursors(start, low, limit, wrapped ? SearchStart : high);
  } else {
    std::int32_t top, bottom;
    BlockLines(top, bottom);
    std::int64_t stop = wrapped ? SearchStart : -1;
    // The line holding the stop is still visited; BlockWindow cuts its piece at the stop.
    std::int32_t last = stop >= 0 ? std::clamp(LineFromOffset(stop), top, bottom) : bottom;
    if (!BlockWindow(false, top, last, -1, stop, start, limit, rangeFirst, rangeLast) &&
        !wrapped) {
      // No line of the block holds text: an empty window at 0.
      inRange = false;
      ClearSearchRange();
      PrepareCursors(start, 0, limit, 0);
    }
  }
  if (!wrapped) SearchStart = rangeFirst;
  SearchWrapped = wrapped;
}

// The mirror of FindNext, running from the end towards the start. In a text of 1000 with a series
// begun at 300, the wrapped window runs from 1000 down to 300.
void TVXEditorText::FindPrevious(TVXDataCursor& start, TVXDataCursor& limit,
                                 std::int64_t& rangeFirst, std::int64_t& rangeLast, bool wrapped,
                                 bool& inRange) {
  if (!Data()) return;
  const std::int64_t size = Data()->Size;
  if (!inRange || (!HasSearchRange() && !HasSelection())) {
    inRange = false;
    ClearSearchRange();
    rangeFirst = size;
    rangeLast = 0;
    if (!wrapped) SearchStart = size;
    SearchWrapped = wrapped;
    PrepareCursors(start, size, limit, wrapped ? SearchStart : 0);
    return;
  }
  if (!wrapped) SelectionIntoSearchRange();
  std::int64_t low, high;
  FSearchRange.GetOrderedOffsets(low, high);
  if (!FSearchRange.Rectangular) {
    rangeFirst = high;
    rangeLast = low;
    PrepareCursors(start, high, limit, wrapped ? SearchStart : low);
  } else {
    std::int32_t top, bottom;
    BlockLines(top, bottom);
    std::int64_t stop = wrapped ? SearchStart : -1;
    // Going up, the last line to visit is the upper one: the stop's line when wrapped, else the
    // block's top.
    std::int32_t last = stop >= 0 ? std::clamp(LineFromOffset(stop), top, bottom) : top;
    BlockWindow(true, bottom, last, -1, stop, start, limit, rangeFirst, rangeLast);
  }
  if (!wrapped) SearchStart = rangeFirst;
  SearchWrapped = wrapped;
}

// Moves on to the next window of a block once the present one is used up. A stream range has just
// one window, so the answer for it is false.
bool TVXEditorText::FindNextInRange(TVXDataCursor& start, TVXDataCursor& limit,
                                    std::int64_t from, std::int64_t& rangeFirst,
                                    std::int64_t& rangeLast) {
  if (!Data() || !FSearchRange.Rectangular || !HasSearchRange()) return false;
  std::int32_t top, bottom;
  BlockLines(top, bottom);
  // The wrapped pass ends where the series began.
  std::int64_t stop = SearchWrapped ? SearchStart : -1;
  std::int32_t last = stop >= 0 ? std::clamp(LineFromOffset(stop), top, bottom) : bottom;
  std::int32_t line = LineFromOffset(from);
  // Returns with the cursors untouched, whereas a failure inside BlockWindow sets them to -1.
  if (line > last) return false;
  // An offset above the block says nothing about a place within it, so the top line is searched
  // from its piece's start.
  if (line < top) {
    line = top;
    from = -1;
  }
  return BlockWindow(false, line, last, from, stop, start, limit, rangeFirst, rangeLast);
}

bool TVXEditorText::FindPreviousInRange(TVXDataCursor& start, TVXDataCursor& limit,
                                        std::int64_t from, std::int64_t& rangeFirst,
                                        std::int64_t& rangeLast) {
  if (!Data() || !FSearchRange.Rectangular || !HasSearchRange()) return false;
  std::int32_t top, bottom;
  BlockLines(top, bottom);
  std::int64_t stop = SearchWrapped ? SearchStart : -1;
  std::int32_t last = stop >= 0 ? std::clamp(LineFromOffset(stop), top, bottom) : top;
  std::int32_t line = LineFromOffset(from);
  // Here last is the topmost line allowed, so a line above it ends the pass.
  if (line < last) return false;
  if (line > bottom) {
    line = bottom;
    from = -1;
  }
  return BlockWindow(true, line, last, from, stop, start, limit, rangeFirst, rangeLast);
}

// ---- Replacing ----

void TVXEditorText::BeginReplaceAll() {
  // The mode is stored because EndReplaceAll must close what was opened here, even if the search
  // range has changed by then.
  ReplaceAllWholeText = !HasSearchRange();
  // A batch already open belongs to someone else; the flag makes EndReplaceAll close only a batch
  // opened here.
  FReplaceAllBatch = CanAddUndo() && !FUndoBatch;
  if (ReplaceAllWholeText) {
    // Replaying runs in a command level too and reports a change.
    if (FReplaceAllBatch)
      BeginUndoBatch(std::make_unique<TVXEditorUndoReplaceMatchAll>(*this, true, false));
    BeginUpdate();
    BeginCommand(true);  // stops the background scan
    return;
  }
  if (FReplaceAllBatch) BeginUndoBatch(std::make_unique<TVXEditorUndoReplaceMatchAll>(*this));
  BeginUpdate();
  // These three values hold only while matches in a range are replaced; EndReplaceAll sets each to
  // its opposite.
  MoveLowerBoundOnInsert = false;
  MoveUpperBoundOnInsert = true;
  MoveCaretOnInsert = false;
}

void TVXEditorText::EndReplaceAll() {
  MoveLowerBoundOnInsert = true;
  MoveUpperBoundOnInsert = false;
  MoveCaretOnInsert = true;
  if (ReplaceAllWholeText) {
    RestoreRectColumns = true;
    EndCommand(false, false);
  }
  if (FReplaceAllBatch) EndUndoBatch();
  FReplaceAllBatch = false;
  EndUpdate();
}

// Replaces one match and writes the aligned offsets back to the caller. A null replacement only
// deletes; an empty match only inserts.
void TVXEditorText::ReplaceMatch(std::int64_t& matchStart, std::int64_t& matchEnd,
                                 std::unique_ptr<TVXEditorData> replacement) {
  if (!Data()) return;
  // The scopes are destroyed in reverse order, so the update ends before the batch does.
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoReplaceMatch>(*this));
  TUpdateScope update(*this);
  matchStart = ConvertOffset(false, matchStart);
  matchEnd = ConvertOffset(true, matchEnd);
  // The data-change handling moves SearchStart; nothing more is added here.
  const std::int64_t low = std::min(matchStart, matchEnd);
  // The two offsets may come in either order, as a backward match can start at its higher end.
  const std::int64_t high = std::max(matchStart, matchEnd);
  if (low < high) Data()->DeleteRange(low, high);
  if (replacement) Data()->InsertDataAt(low, replacement);
}

void TVXEditorText::ReplaceSelection(std::unique_ptr<TVXEditorData> replacement) {
  if (!Data()) return;
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoReplaceMatch>(*this));
  TUpdateScope update(*this);
  // DeleteSelection is to start with the caret at the selection's end. SetCaret gets a copy, not a
  // reference into the selection.
  if (FCaret.Offset != FSelection.End.Offset) {
    TTextCaretPos end = FSelection.End;
    SetCaret(end);
  }
  DeleteSelection();
  // Read after the deletion and before the insertion: the insertion moves the caret, and the span
  // between the two places is then selected as the new text.
  const std::int64_t at = FCaret.Offset;
  if (!replacement) return;
  Data()->InsertDataAt(at, replacement);
  SelectOffsets(false, at, FCaret.Offset);
}

// ---- Instant search ----

void TVXEditorText::InstantSearch(bool backward) {
  if (!Data() || Data()->Size == 0) return;
  TMacroScope macro(*this, "InstantSearch",
                    [&](TMacroParamBuilder& p) { p.Flag("Backward", backward); });
  TUpdateScope update(*this);
  TVXEditorData& data = *Data();
  // Caret or single-line selection, the span grows over word characters on both sides. In "foo
  // bar" with the caret at 5 it becomes 4 to 7, and "bar" is sought.
  std::int64_t a = FCaret.Offset, b = FCaret.Offset;
  if (HasSelection() && !FSelection.IsMultiLine() && FSelection.Contains(FCaret))
    FSelection.GetOrderedOffsets(a, b);
  TUnitReader back(data, a);
  while (back.Position() > 0 && IsWordChar(back.PeekPrevious())) back.Previous();
  TUnitReader ahead(data, b);
  while (ahead.Position() < data.Size && IsWordChar(ahead.PeekNext())) ahead.Next();
  a = back.Position();
  b = ahead.Position();
  if (a == b) return;
  WideString needle;
  data.GetRangeText(needle, a, b);
  needle = WideLowerCase(needle);
  std::int64_t foundAt = -1, cursorEnd = -1;
  // The search leaves from the word's far side, so the word does not find itself. It does not
  // wrap; without a hit, caret and selection stay put.
  if (!data.FindTextFromIgnoreCase(needle, foundAt, backward ? a : b, backward ? 0 : data.Size,
                                   cursorEnd))
    return;
  // Forward: found at the match's start, the cursor behind it; backward
  // the other way round. The caret goes to the far end.
  ClampOffset(cursorEnd);
  // Select leaves the caret alone, which is why it was placed separately just before.
  SelectOffsets(false, foundAt, cursorEnd);
  ScrollToCaretCentered(true);
}

}  // namespace scandroft
