// The text model's answers to changes of its data: tables, tracked
// positions and the screen kept in step. Outside commands each change is
// handled at once; inside a command only offsets move and the touched region
// grows, rescanned once when the command ends.
#include <algorithm>
#include <cassert>
#include <vector>

#include "editor_model/base_view.h"
#include "editor_model/text/editor_text.h"
#include "editor_model/text/line_break_scan.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_scan.h"
#include "editor_model/undo.h"
#include "editor_model/update_scope.h"

namespace scandroft {

// ---- Recording ----

void TVXEditorText::RecordChange(const std::shared_ptr<TVXEditorData>& data, std::int64_t offset,
                                 bool insertion) {
  if (!CanAddUndo()) return;
  if (FUndoBatch) {
    if (insertion)
      FUndoBatch->AddInsertion(data, offset);
    else
      FUndoBatch->AddDeletion(data, offset);
    return;
  }
  // No step holds this change, so older steps would replay at shifted
  // offsets: they go.
  assert(!"a change of the data outside an undo batch");
  Undo->Clear();
}

bool TVXEditorText::InsertionMovesBoundary(std::int64_t offset) const {
  if (FSelection.IsEmpty()) return true;
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  if (offset == low) return MoveLowerBoundOnInsert;
  if (offset == high) return MoveUpperBoundOnInsert;
  return true;
}

bool TVXEditorText::MovesAtInsertion(const TTextCaretPos& pos, std::int64_t offset) const {
  for (const TTextSelectionRange* range : {&FSelection, &FSearchRange}) {
    if (&pos != &range->Start && &pos != &range->End) continue;
    if (range->IsEmpty()) return true;
    const TTextCaretPos& other = &pos == &range->Start ? range->End : range->Start;
    bool lower = pos.Offset < other.Offset || (pos.Offset == other.Offset && &pos == &range->Start);
    return lower ? MoveLowerBoundOnInsert : MoveUpperBoundOnInsert;
  }
  return MoveCaretOnInsert || InsertionMovesBoundary(offset);
}

std::vector<bool> TVXEditorText::MovesAtInsertion(std::int64_t offset) {
  // Decided for all before any moves: moving one end of an empty range
  // first would make the other its lower end.
  std::vector<bool> moves;
  ForEachTrackedPos([&](TTextCaretPos& pos) {
    moves.push_back(pos.Offset > offset ||
                    (pos.Offset == offset && MovesAtInsertion(pos, offset)));
  });
  return moves;
}

const TTextSelectionRange* TVXEditorText::RangeOf(const TTextCaretPos& pos) const {
  for (const TTextSelectionRange* range : {&FSelection, &FSearchRange})
    if (&pos == &range->Start || &pos == &range->End) return range;
  return nullptr;
}

// ---- The listener ----

void TVXEditorText::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) {
  std::shared_ptr<TVXEditorData> data = std::move(inserted);
  const std::int64_t size = data->Size;
  KeepMarksBefore(offset, size);
  RecordChange(data, offset, true);
  if (SearchStart >= offset) SearchStart += size;
  if (!TablesComplete())
    ChangedWhileScanning(*data, offset, true);
  else if (NotInCommand())
    InsertedNow(*data, offset);
  else
    DeferInsertion(offset, size);
}

void TVXEditorText::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) {
  std::shared_ptr<TVXEditorData> data = std::move(removed);
  const std::int64_t size = data->Size;
  KeepMarksBefore(offset, -size);
  RecordChange(data, offset, false);
  if (SearchStart > offset) SearchStart = std::max(offset, SearchStart - size);
  if (!TablesComplete())
    ChangedWhileScanning(*data, offset, false);
  else if (NotInCommand())
    DeletedNow(*data, offset);
  else
    DeferDeletion(offset, size);
  if (MovingSelection) {
    MovedData = std::move(data);
    MovingSelection = false;
  }
}

void TVXEditorText::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  ForgetColumnMarks();
  TVXEditorData& data = *Data();
  if (data.Size == inserted->Size) {
    BuildParagraphTable(false);
    WrapWidthChanged();
    if (ViewHasWindow()) SelectionChanged();
    return;
  }
  std::int64_t oldSize = data.Size - inserted->Size;
  LinesInserted(*inserted, oldSize);
  std::int32_t paragraph = ParagraphFromOffset(oldSize);
  std::int32_t from = std::max(LineFromOffset(FParagraphs[paragraph].Start), FTopLine);
  std::int32_t to = MoveVisibleLine(FTopLine, FLinesPerPage, LineRecCount() - 2);
  if (from <= to) PaintLine(from, to);
}

void TVXEditorText::StopThreads() { StopParagraphThread(); }

// ---- Immediate changes ----

void TVXEditorText::InsertedNow(TVXEditorData& inserted, std::int64_t offset) {
  const std::int64_t size = inserted.Size;
  if (size == Data()->Size) {
    ReloadLines();
    return;
  }
  std::int32_t line = std::min(LineFromOffset(offset), LastLine());
  std::int64_t oldLength = LineStart(line + 1) - LineStart(line);
  std::int32_t oldCount = LineRecCount();
  LinesInserted(inserted, offset);
  {
    TUpdateScope update(*this);
    TUndoDisabled noUndo(*this);
    std::vector<bool> moves = MovesAtInsertion(offset);
    std::size_t i = 0;
    ForEachTrackedPos([&](TTextCaretPos& pos) {
      const TTextSelectionRange* range = RangeOf(pos);
      ShiftForInsert(pos, moves[i++], offset, size, range && range->Rectangular);
    });
    RememberEditPos();
  }
  // The screen: from the changed line (its paragraph's first while
  // wrapping, the rescan's first line when a break before it changed).
  if (Wrapping()) line = LineFromOffset(FParagraphs[ParagraphFromOffset(offset)].Start);
  line = std::min(line, FRescanFirstLine);
  std::int32_t pageBottom = MoveVisibleLine(FTopLine, FLinesPerPage, LineRecCount() - 2);
  if (pageBottom < line) return;
  line = std::max(line, FTopLine);
  std::int32_t bottom = pageBottom;
  if (LineRecCount() == oldCount && LineStart(line + 1) - LineStart(line) == oldLength + size) {
    if (!Wrapping()) {
      bottom = line;
    } else {
      std::int32_t paragraph = ParagraphFromOffset(LineStart(line));
      std::int32_t last = LineFromOffset(FParagraphs[paragraph + 1].Start) - 1;
      bottom = std::min(std::max(last, line), pageBottom);
    }
  }
  PaintLine(line, bottom);
}

void TVXEditorText::DeletedNow(TVXEditorData& deleted, std::int64_t offset) {
  const std::int64_t size = deleted.Size;
  if (Data()->Size == 0) {
    TUndoDisabled noUndo(*this);
    DataReset();
    return;
  }
  std::int32_t line = LineFromOffset(offset);
  std::int32_t pageBottom = MoveVisibleLine(FTopLine, FLinesPerPage, LineRecCount() - 2);
  bool beyondLine = offset + size > LineTextEnd(line);
  std::int32_t bottom = Wrapping() || beyondLine ? pageBottom : line;
  std::int32_t oldCount = LineRecCount();
  LinesDeleted(deleted, offset);
  {
    TUpdateScope update(*this);
    TUndoDisabled noUndo(*this);
    ForEachTrackedPos([&](TTextCaretPos& pos) {
      const TTextSelectionRange* range = RangeOf(pos);
      ShiftForDelete(pos, range && range->Rectangular, offset, size);
    });
    RememberEditPos();
  }
  std::int32_t maxTop = MoveVisibleLine(LineRecCount() - 1, -FLinesPerPage, -1);
  if (maxTop < FTopLine) {
    SetTopLine(maxTop);  // the text became shorter than the page
    return;
  }
  line = std::min(line, LastLine());
  if (Wrapping() && line > 0 && LineStart(line) >= offset) line = MoveVisibleLine(line, -1, -1);
  line = std::min(line, FRescanFirstLine);
  pageBottom = MoveVisibleLine(FTopLine, FLinesPerPage, LineRecCount() - 2);
  bottom = LineRecCount() < oldCount ? pageBottom : std::min(bottom, pageBottom);
  line = std::max(line, FTopLine);
  if (line <= bottom) PaintLine(line, bottom);
}

void TVXEditorText::ShiftForInsert(TTextCaretPos& pos, bool moveAtEqual, std::int64_t offset,
                                   std::int64_t size, bool rectangular) {
  std::int32_t column = pos.Column;
  bool keepPreferred = Options() & editKeepColDesired;
  if (pos.Offset > offset)
    SetCaretOffset(pos, true, pos.Offset + size, keepPreferred);
  else if (pos.Offset == offset && moveAtEqual)
    SetCaretOffset(pos, false, offset + size, keepPreferred);
  else if (Wrapping() || pos.Offset >= FRescanFrom)
    UpdatePosLine(pos, keepPreferred);
  if (rectangular) SetCaretColumn(pos, column, true, false, false);
}

void TVXEditorText::ShiftForDelete(TTextCaretPos& pos, bool rectangular, std::int64_t offset,
                                   std::int64_t size) {
  std::int32_t column = pos.Column;
  bool keepPreferred = Options() & editKeepColDesired;
  if (pos.Offset >= offset + size)
    SetCaretOffset(pos, true, pos.Offset - size, keepPreferred);
  else if (pos.Offset > offset)
    SetCaretOffset(pos, false, offset, keepPreferred);
  else if (Wrapping() || pos.Offset >= FRescanFrom)
    UpdatePosLine(pos, keepPreferred);
  if (rectangular) SetCaretColumn(pos, column, true, false, false);
}

// ---- Changes while the scan has work left ----

namespace {

// Breaks of a text read in consecutive ranges, by the scanner's rule (a CR
// ending one range and an LF starting the next are one break).
struct TBreakTally {
  std::int64_t Count = 0;
  std::int64_t EndingInside = 0;  // of the last range, those ending before its end
  bool EndsInCR = false;

  void Add(TVXEditorData& data, std::int64_t from, std::int64_t to) {
    if (from >= to) return;
    const std::int64_t lfEnd = from + data.LineBreakLengths[lbkLF];
    bool endsInCR = false;
    EndingInside = 0;
    TVXLineBreakScanner scanner(data, from, to);
    for (TVXLineRec rec; scanner.Next(rec);) {
      if (!(EndsInCR && rec.BreakBefore == lbkLF && rec.Start == lfEnd)) ++Count;
      if (rec.Start < to) ++EndingInside;
      // A CR at the end pairs with nothing yet, even where the data goes
      // on with an LF.
      endsInCR = rec.Start > to || (rec.Start == to && rec.BreakBefore == lbkCR);
    }
    EndsInCR = endsInCR;
  }
};

}  // namespace

TVXEditorText::TParagraphShift TVXEditorText::ShiftOfChange(TVXEditorData& piece,
                                                            std::int64_t offset, bool insertion) {
  TVXEditorData& data = *Data();
  // Records before the change are those of the old text too (a break
  // ending before it lies wholly before it); the last of them starts the
  // region. Behind the first break after the change both texts are the
  // same, so the region's breaks tell the difference.
  std::int32_t low = 0, high = FParagraphs.Count();
  while (low < high) {
    const std::int32_t mid = low + (high - low) / 2;
    if (FParagraphs[mid].Start < offset) low = mid + 1;
    else high = mid;
  }
  const std::int32_t before = low;  // records starting before the change
  const std::int64_t from = FParagraphs[std::max(before - 1, 0)].Start;
  const std::int64_t editEnd = insertion ? offset + piece.Size : offset;
  std::int64_t to = data.Size;
  {
    TVXLineBreakScanner tail(data, editEnd, data.Size);
    TVXLineRec rec;
    if (tail.Next(rec)) to = rec.Start;
  }
  TBreakTally head;
  head.Add(data, from, offset);
  // With and without the piece.
  TBreakTally with = head, without = head;
  if (insertion)
    with.Add(data, offset, editEnd);
  else
    with.Add(piece, 0, piece.Size);
  with.Add(data, editEnd, to);
  without.Add(data, editEnd, to);
  TParagraphShift shift;
  // The paragraph a break ending at the change starts, and a CR ending the
  // head that may pair with what follows, start at or after it.
  shift.First = before + static_cast<std::int32_t>(head.EndingInside);
  const auto delta = static_cast<std::int32_t>(with.Count - without.Count);
  shift.Delta = insertion ? delta : -delta;
  return shift;
}

void TVXEditorText::ChangedBeforeCut(TVXEditorData&, std::int64_t, bool) {}

void TVXEditorText::ChangedWhileScanning(TVXEditorData& piece, std::int64_t offset,
                                         bool insertion) {
  if (Data()->Size == 0) {
    TUndoDisabled noUndo(*this);
    DataReset();
    return;
  }
  const std::int64_t size = piece.Size;
  ChangedBeforeCut(piece, offset, insertion);
  // The scan is paused (or gone) while the data changes; it goes on from
  // the tables cut back before the change.
  CutTablesForScan(offset);
  if (insertion) {
    std::vector<bool> moves = MovesAtInsertion(offset);
    std::size_t i = 0;
    ForEachTrackedPos([&](TTextCaretPos& pos) {
      if (moves[i++]) pos.Offset += size;
    });
  } else {
    ForEachTrackedPos([&](TTextCaretPos& pos) {
      if (pos.Offset >= offset + size)
        pos.Offset -= size;
      else if (pos.Offset > offset)
        pos.Offset = offset;
    });
  }
  if (!NotInCommand()) {
    // The region is rescanned by the scan, not by the follow-up.
    if (FEditStart < 0) FEditStart = FEditEnd = offset;
    FEditStart = std::min(FEditStart, offset);
  }
  FRecalcAfterScan = true;
  if (ViewHasWindow()) View()->InvalidateText();
}

// ---- Deferred changes ----

void TVXEditorText::DeferInsertion(std::int64_t offset, std::int64_t size) {
  FEditsDeferred = true;
  if (FEditStart < 0) {
    FEditStart = offset;
    FEditEnd = offset + size;
    FEditDelta = size;
  } else {
    FEditStart = std::min(FEditStart, offset);
    FEditEnd = std::max(FEditEnd, offset) + size;
    FEditDelta += size;
  }
  std::vector<bool> moves = MovesAtInsertion(offset);
  std::size_t i = 0;
  ForEachTrackedPos([&](TTextCaretPos& pos) {
    if (moves[i++]) pos.Offset += size;
  });
}

void TVXEditorText::DeferDeletion(std::int64_t offset, std::int64_t size) {
  FEditsDeferred = true;
  if (FEditStart < 0) {
    FEditStart = FEditEnd = offset;
    FEditDelta = -size;
  } else {
    FEditStart = std::min(FEditStart, offset);
    FEditEnd = offset + size > FEditEnd ? offset : FEditEnd - size;
    FEditEnd = std::max(FEditEnd, FEditStart);
    FEditDelta -= size;
  }
  std::int64_t dataSize = Data()->Size;
  if (FEditEnd >= dataSize) {
    FEditEnd = dataSize;
    FEditStart = std::min(FEditStart, dataSize);
  }
  ForEachTrackedPos([&](TTextCaretPos& pos) {
    if (pos.Offset >= offset + size)
      pos.Offset -= size;
    else if (pos.Offset > offset)
      pos.Offset = offset;
  });
}

// ---- Tables ----

void TVXEditorText::LinesInserted(TVXEditorData& inserted, std::int64_t offset) {
  RescanEdit(offset, offset + inserted.Size, inserted.Size);
}

void TVXEditorText::LinesDeleted(TVXEditorData& deleted, std::int64_t offset) {
  RescanEdit(offset, offset, -deleted.Size);
}

void TVXEditorText::LinesChanged(std::int32_t, std::int32_t, std::int32_t) {}

void TVXEditorText::RescanEdit(std::int64_t editStart, std::int64_t editEnd, std::int64_t delta) {
  TVXEditorData& data = *Data();
  TScanWait wait(*this);
  wait.ForEnd();
  std::int32_t first = ParagraphFromOffset(editStart);
  // A break ending right at the edit may pair with what now follows it.
  if (first > 0 && FParagraphs[first].Start == editStart) --first;
  const std::int32_t sentinel = ParagraphRecCount() - 1;
  // One code unit beyond the region's old end, so a break right behind it
  // is read again too.
  std::int64_t oldEnd = editEnd - delta + std::max<std::int32_t>(data.MinBytesPerChar, 1);
  std::int32_t end =
      FParagraphs[sentinel].Start <= oldEnd ? sentinel : ParagraphFromOffset(oldEnd) + 1;
  std::int64_t scanFrom = FParagraphs[first].Start;
  std::int64_t scanTo = data.Size;
  if (end != sentinel) {
    const TVXLineRec& rec = FParagraphs[end];
    scanTo = rec.Start - data.LineBreakLengths[rec.BreakBefore] + delta;
  }
  bool rewrap = Wrapping() && !FLinesShared;
  std::int32_t firstLine = first, endLine = end;
  if (rewrap) {
    firstLine = LineFromOffset(scanFrom);
    endLine = end == sentinel ? LineRecCount() - 1 : LineFromOffset(FParagraphs[end].Start);
  }
  // Breaks can only have changed from the character before the edit (the
  // break it ends, or a CR whose LF it took) to two behind it; the rest of
  // the region is old text inside a paragraph. So a long line is not read
  // whole for a key typed on it.
  std::int64_t scanLow = scanFrom, scanHigh = scanTo;
  {
    const TVXLineRec& atEdit = FParagraphs[first + 1];
    TVXDataCursor cursor(editStart);
    data.LocateCursor(cursor);
    if (first + 1 < end && atEdit.Start == editStart) {
      scanLow = editStart - data.LineBreakLengths[atEdit.BreakBefore];
    } else if (editStart > scanFrom) {
      data.Retreat(cursor, 1);
      scanLow = std::max(scanFrom, cursor.Position);
    }
    cursor.Position = editEnd;
    data.LocateCursor(cursor);
    data.Advance(cursor, 2);
    scanHigh = std::clamp(cursor.Position, scanLow, scanTo);
  }
  std::vector<TVXLineRec> found;
  TVXLineBreakScanner scanner(data, scanLow, scanHigh);
  for (TVXLineRec rec; scanner.Next(rec);) found.push_back(rec);
  const auto count = static_cast<std::int32_t>(found.size());
  const bool changed = count != end - first - 1;
  if (changed) {
    FRescanned.EditStart = editStart;
    FRescanned.OldEditEnd = editEnd - delta;
    FRescanned.Delta = delta;
    FRescanned.OldStarts.clear();
    for (std::int32_t i = first + 1; i < end; ++i) FRescanned.OldStarts.push_back(FParagraphs[i].Start);
  }
  FParagraphs.Splice(first + 1, end, found.data(), count);
  FParagraphs.Shift(first + 1 + count, delta);
  FRescanFrom = scanFrom;
  FRescanFirstLine = firstLine;
  if (rewrap)
    RewrapParagraphs(first, first + count, firstLine, endLine, delta);
  else if (Wrapping())
    BuildWrapTable(false);
  else if (FNumberLines != numNone && NeededMarginDigits() > FMarginDigits)
    WrapWidthChanged();
  if (!changed) return;
  try {
    LinesChanged(first + 1, end - first - 1, count);
  } catch (...) {
    FRescanned.OldStarts.clear();
    throw;
  }
  FRescanned.OldStarts.clear();
}

void TVXEditorText::ReloadLines() {
  BuildParagraphTable(false);
  WrapWidthChanged();
  {
    TUndoDisabled noUndo(*this);
    SetCaretOffset(FCaret, false, Data()->Size, false);
  }
  if (ViewHasWindow()) SelectionChanged();
}

// ---- Command follow-ups ----

void TVXEditorText::CommandDone() {
  if (FEditStart < 0) return;
  if (Data()->Size == 0) {
    TUndoDisabled noUndo(*this);
    DataReset();
    return;
  }
  if (TablesComplete()) RescanEdit(FEditStart, FEditEnd, FEditDelta);
  FinishEdit();
}

void TVXEditorText::DataModified(bool) {
  BuildParagraphTable(ScanInBackground());
  FinishEdit();
}

void TVXEditorText::FinishEdit() {
  {
    TUpdateScope update(*this);
    TUndoDisabled noUndo(*this);
    std::int32_t rangeColumns[] = {FSearchRange.Start.Column, FSearchRange.End.Column};
    std::int32_t selectionColumns[] = {FSelection.Start.Column, FSelection.End.Column};
    FCaret.Line = -1;  // its old line may be gone: no active-line repaint
    ForEachTrackedPos([this](TTextCaretPos& pos) {
      SetCaretOffset(pos, true, ConvertOffset(true, pos.Offset), false);
    });
    if (FSearchRange.Rectangular) {
      SetCaretColumn(FSearchRange.Start, rangeColumns[0], true, false, false);
      SetCaretColumn(FSearchRange.End, rangeColumns[1], true, false, false);
    }
    if (FSelection.Rectangular && RestoreRectColumns) {
      SetCaretColumn(FSelection.Start, selectionColumns[0], true, false, false);
      SetCaretColumn(FSelection.End, selectionColumns[1], true, false, false);
    }
    RememberEditPos();
    FEditStart = -1;
    FEditDelta = 0;
    FEditsDeferred = false;
    if (TablesComplete())
      FTopLine = std::min(FTopLine, MoveVisibleLine(LineRecCount() - 1, -FLinesPerPage, -1));
    ScrollToCaret();
    SelectionChanged();
  }
  RestoreRectColumns = false;
}

}  // namespace scandroft
