// The hexadecimal model's life, its positions and ranges, the undo bracket,
// its answers to changes of the data, and pagination.
#include "editor_controls/hex/editor_hex.h"

#include <algorithm>
#include <climits>

#include "editor_controls/hex/hex_bracket_internal.h"
#include "editor_model/base_view.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/text/text_undo.h"
#include "editor_model/undo.h"
#include "editor_model/update_scope.h"

namespace scandroft {

TVXEditorHex::TVXEditorHex(TVXEditorBaseView* view) : TVXLinearEditor(view) {
  if (ViewHasWindow()) {
    UpdateMetrics();
  } else {
    // Without a window a fixed layout stands in for measured metrics. FBytesPerRow must be
    // positive in either case, since row calculations divide by it.
    FBytesPerRow = 8;
    FRowWidth = FAddressDigits + 35;
    FMaxLeftColumn = 0;
  }
  SetOptions(editCtrlScroll);
}

TVXEditorHex::~TVXEditorHex() = default;

bool TVXEditorHex::ViewHasWindow() const { return View() && View()->WindowExists(); }

std::int64_t TVXEditorHex::DataSize() const { return Data() ? Data()->Size : 0; }

// With 16 bytes at 8 per row this gives 2, an empty row after the full rows 0 and 1, because the
// caret may stand behind the last byte.
std::int64_t TVXEditorHex::LastRow() const { return DataSize() / FBytesPerRow; }

std::int64_t TVXEditorHex::CaretRowStart() const {
  // Offset 13 at 8 bytes per row gives 13 - 5 = 8.
  return FCaret.Offset - FCaret.Offset % FBytesPerRow;
}

// ---- Positions and ranges ----

void TVXEditorHex::SetCaret(const TCaretPos& pos) {
  // Handing the model its own caret changes nothing and must not leave an undo step.
  if (&pos == &FCaret) return;
  const THexCaretPos& hex = AsHexCaretPos(pos);
  SetCaretTo(hex.InHex, hex.SecondNibble, hex.Offset);
}

void TVXEditorHex::SetSearchRange(const TSelectionRange& range) {
  if (&range == &FSearchRange) return;
  FSearchRange.AssignRange(AsHexSelectionRange(range));
  SelectionChanged();
}

void TVXEditorHex::SetSelection(const TSelectionRange& range) {
  if (&range == &FSelection) return;
  // Start and end are passed unsorted, so a backward selection keeps its direction.
  Select(range.GetStart(), range.GetEnd(), range.Rectangular);
}

void TVXEditorHex::Select(const TCaretPos& from, const TCaretPos& to, bool) {
  SelectOffsets(false, AsHexCaretPos(from).Offset, AsHexCaretPos(to).Offset);
}

void TVXEditorHex::SelectionToSearchRange() {
  FSearchRange.AssignRange(FSelection);
  SelectionChanged();
}

void TVXEditorHex::ClampOffset(std::int64_t offset) {
  SetCaretTo(FCaret.InHex, FCaret.SecondNibble, offset);
}

void TVXEditorHex::SwitchCaretColumn(bool inHex) {
  // The second digit has meaning only in the digits' column, so going to the characters' column
  // clears it. SetCaretTo stores the flag as given, which leaves this rule to its callers.
  SetCaretTo(inHex, inHex && FCaret.SecondNibble, FCaret.Offset);
}

void TVXEditorHex::SetCaretNibble(bool second) {
  SetCaretTo(FCaret.InHex, second && FCaret.InHex, FCaret.Offset);
}

void TVXEditorHex::SetCaretTo(bool inHex, bool secondNibble, std::int64_t offset) {
  // The upper limit is the size itself, not the last byte, so that the append position can be
  // reached.
  offset = std::clamp<std::int64_t>(offset, 0, DataSize());
  std::unique_ptr<TVXEditorUndoCaretMove> item;
  // Made before FCaret changes, to hold the old position. Inside a command no step is made,
  // because the command's own record already keeps the caret from before and after.
  if (CanAddUndo() && !FEditUndoItem) item = std::make_unique<TVXEditorUndoCaretMove>(*this, FCaret);
  const std::int64_t oldRow = FCaret.Offset / FBytesPerRow;
  FCaret = THexCaretPos(offset, inHex, secondNibble);
  if (item) {
    item->SetNewCaret(FCaret);
    Undo->AddUndoItem(std::move(item));
  }
  if (DataSize() > 0) {
    // Both columns mark the caret's byte, so both rows change.
    const std::int64_t newRow = offset / FBytesPerRow;
    // The old row can lie behind the end when the data has just shrunk, hence the check against
    // LastRow. The range takes in one row beyond the full page.
    auto visible = [&](std::int64_t row) {
      return row >= FTopRow && row <= FTopRow + FRowsPerPage && row <= LastRow();
    };
    if (visible(oldRow)) PaintRows(oldRow, oldRow);
    if (newRow != oldRow && visible(newRow)) PaintRows(newRow, newRow);
  }
  UpdateCaretRect();
  NotifyCaretMoved();
}

void TVXEditorHex::SelectOffsets(bool, std::int64_t anchor, std::int64_t caretEnd) {
  const std::int64_t size = DataSize();
  anchor = std::clamp<std::int64_t>(anchor, 0, size);
  caretEnd = std::clamp<std::int64_t>(caretEnd, 0, size);
  std::int64_t oldLow = 0, oldHigh = 0;
  // Read before the fields are overwritten; the choice of rows to repaint below depends on the old
  // bounds.
  FSelection.GetOrderedOffsets(oldLow, oldHigh);
  std::unique_ptr<TVXEditorUndoSelection> item;
  if (CanAddUndo() && !FEditUndoItem)
    item = std::make_unique<TVXEditorUndoSelection>(*this, FSelection, FCaret);
  FSelection.StartOffset = anchor;
  FSelection.EndOffset = caretEnd;
  FSelection.Rectangular = false;
  if (item) {
    item->SetAfter(FCaret, FSelection);
    Undo->AddUndoItem(std::move(item));
  }
  const std::int64_t newLow = std::min(anchor, caretEnd);
  const std::int64_t newHigh = std::max(anchor, caretEnd);
  // If one end stayed, only the stretch the other end crossed is repainted: going from 10..20 to
  // 10..30 repaints 20..30. If both moved, the span covering the old and the new range is
  // repainted.
  if (oldLow == newLow)
    RepaintOffsets(oldHigh, newHigh);
  else if (oldHigh == newHigh)
    RepaintOffsets(oldLow, newLow);
  else
    RepaintOffsets(std::min(oldLow, newLow), std::max(oldHigh, newHigh));
  NotifySelectionMoved();
}

// ---- Clones ----

std::unique_ptr<TVXViewableEditor> TVXEditorHex::Clone(TVXEditorBaseView* view) const {
  auto clone = std::make_unique<TVXEditorHex>(view);
  clone->SetOptions(Options());
  clone->UpdateMetrics();
  // The clone shows the same data, but this model's caret, selection and scroll position are not
  // carried over.
  clone->ShareData(Data());
  return clone;
}

std::unique_ptr<TVXViewableEditor> TVXEditorHex::CloneSettings(TVXEditorBaseView* view) const {
  auto clone = std::make_unique<TVXEditorHex>(view);
  clone->SetOptions(Options());
  clone->UpdateMetrics();
  return clone;
}

// ---- Undo bracket ----

void TVXEditorHex::BeginSelectionUndo(std::unique_ptr<TVXEditorUndoEdit> item) {
  // While this item is set, SetCaretTo and SelectOffsets add no steps of their own and data
  // changes are collected in it.
  FEditUndoItem = std::move(item);
  FEditSelectionItem = std::make_unique<TVXEditorUndoSelection>(*this, FSelection, FCaret);
}

void TVXEditorHex::EndSelectionUndo() {
  // Both members are emptied first, so the bracket is already closed when the step reaches the
  // undo list, and a second call finds no item and does nothing.
  std::unique_ptr<TVXEditorUndoEdit> item = std::move(FEditUndoItem);
  std::unique_ptr<TVXEditorUndoSelection> selection = std::move(FEditSelectionItem);
  if (!item) return;
  selection->SetAfter(FCaret, FSelection);
  item->SetSelectionItem(std::move(selection));
  if (Undo) Undo->AddUndoItem(std::move(item));
}

// ---- Changes of the data ----

namespace {

void RecordChange(TVXEditorHex& model, TVXEditorUndoEdit* item,
                  const std::shared_ptr<TVXEditorData>& data, std::int64_t offset,
                  bool insertion) {
  if (!model.CanAddUndo()) return;
  if (item) {
    if (insertion)
      item->AddInsertion(data, offset);
    else
      item->AddDeletion(data, offset);
    return;
  }
  // No step holds this change, so older steps would replay at shifted
  // offsets and damage the data: they go.
  model.Undo->Clear();
}

}  // namespace

void TVXEditorHex::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) {
  // Shared ownership lets the undo step and FRemovedData hold the same bytes without a copy.
  std::shared_ptr<TVXEditorData> data = std::move(removed);
  const std::int64_t count = data->Size;
  RecordChange(*this, FEditUndoItem.get(), data, position, false);
  // For 5 bytes removed at 10, a search start of 20 becomes 15, and one of 12, inside the removed
  // part, becomes 10.
  if (SearchStart > position) SearchStart = std::max(position, SearchStart - count);
  {
    TUpdateScope update(*this);
    // DataSize must already be the reduced size here. With a last row of 10 and 4 rows per page, a
    // top row of 9 goes back to 7, so the page shows rows 7 to 10.
    if (FTopRow > LastRow() + 1 - FRowsPerPage) SetTopRow(LastRow() - FRowsPerPage + 1);
    // For 5 bytes removed at 10, position 20 becomes 15, 12 falls back to 10 and 8 stays. Order is
    // preserved, so a range keeps its direction or becomes empty.
    auto moved = [&](std::int64_t p) {
      if (p > position + count) return p - count;
      return p > position ? position : p;
    };
    {
      // The caret is only following the data; a navigation step for this would be wrong beside the
      // recorded deletion.
      TUndoDisabled noUndo(*this);
      ClampOffset(moved(FCaret.Offset));
    }
    for (THexSelectionRange* range : {&FSelection, &FSearchRange}) {
      range->StartOffset = moved(range->StartOffset);
      range->EndOffset = moved(range->EndOffset);
    }
    if (TCaretPos* anchor = MutableSelectionAnchor()) {
      auto& pos = static_cast<TLinearCaretPos&>(*anchor);
      pos.Offset = moved(pos.Offset);
    }
    for (int i = 0; i < EditPositionCount(); ++i) {
      auto& pos = static_cast<TLinearCaretPos&>(*MutableEditPosition(i));
      pos.Offset = moved(pos.Offset);
    }
    RememberEditPos();
    if (DataSize() > 0) {
      // Bytes after the change have shifted, so painting runs from the changed row, or the top row
      // if that is lower, to the end of the page. A change below the page paints nothing.
      const std::int64_t row = position / FBytesPerRow;
      const std::int64_t to = std::min(FTopRow + FRowsPerPage, LastRow());
      if (row <= FTopRow + FRowsPerPage && std::max(row, FTopRow) <= to)
        PaintRows(std::max(row, FTopRow), to);
    } else if (ViewHasWindow()) {
      SelectionChanged();
    }
  }
  // The request holds for a single deletion: the bytes are kept for whoever set the flag, and the
  // flag is cleared.
  if (FKeepRemovedData) {
    FRemovedData = std::move(data);
    FKeepRemovedData = false;
  }
}

void TVXEditorHex::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) {
  std::shared_ptr<TVXEditorData> data = std::move(inserted);
  const std::int64_t count = data->Size;
  RecordChange(*this, FEditUndoItem.get(), data, position, true);
  if (SearchStart >= position) SearchStart += count;
  TUpdateScope update(*this);
  TUndoDisabled noUndo(*this);
  for (THexSelectionRange* range : {&FSelection, &FSearchRange}) {
    std::int64_t& start = range->StartOffset;
    std::int64_t& end = range->EndOffset;
    // With 5 bytes inserted, the range 10..20 becomes 15..25 for position 10, 10..25 for position
    // 15, and stays as it is for position 20.
    if (start < end) {
      // An insertion at the end of a forward range does not extend it.
      if (start >= position) start += count;
      if (end > position) end += count;
    } else if (start > end) {
      // The mirror case, where start is the upper end: 20..10 stays for an insertion at 20 and
      // becomes 25..15 for one at 10.
      if (start > position) start += count;
      if (end >= position) end += count;
    } else if (start >= position) {
      // Both ends of an empty range move together, so it stays empty.
      start += count;
      end += count;
    }
  }
  // A caret exactly at the insertion goes behind the new bytes, while the anchor and edit
  // positions below stay in front of them. The clamp relies on DataSize already including the
  // insertion.
  if (FCaret.Offset >= position) ClampOffset(FCaret.Offset + count);
  if (TCaretPos* anchor = MutableSelectionAnchor()) {
    auto& pos = static_cast<TLinearCaretPos&>(*anchor);
    if (pos.Offset > position) pos.Offset += count;
  }
  for (int i = 0; i < EditPositionCount(); ++i) {
    auto& pos = static_cast<TLinearCaretPos&>(*MutableEditPosition(i));
    if (pos.Offset > position) pos.Offset += count;
  }
  RememberEditPos();
  const std::int64_t row = position / FBytesPerRow;
  const std::int64_t to = std::min(FTopRow + FRowsPerPage, LastRow());
  if (row <= FTopRow + FRowsPerPage && std::max(row, FTopRow) <= to)
    PaintRows(std::max(row, FTopRow), to);
}

void TVXEditorHex::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  if (!ViewHasWindow()) return;
  if (DataSize() == 0) {
    SelectionChanged();
    return;
  }
  // No position shifts, as the new bytes come last. If 6 bytes bring the size to 20 at 8 per row,
  // painting starts at row 14 / 8 = 1, which was partly filled before.
  const std::int64_t first = (DataSize() - inserted->Size) / FBytesPerRow;
  const std::int64_t to = std::min(FTopRow + FRowsPerPage, LastRow());
  if (first <= FTopRow + FRowsPerPage && std::max(first, FTopRow) <= to)
    PaintRows(std::max(first, FTopRow), to);
}

void TVXEditorHex::DataReset() {
  ClearEditPositions();
  // Steps recorded on the old content would replay on the new one.
  if (CanAddUndo()) Undo->Clear();
  TUndoDisabled noUndo(*this);
  const std::int64_t size = DataSize();
  if (FCaret.Offset > size) SetCaretTo(FCaret.InHex, false, size);
  // For 100 bytes at 8 per row and 10 rows per page, the top row is at most 12 + 1 - 10 = 3; the
  // maximum with 0 covers data shorter than a page.
  if (FTopRow > size / FBytesPerRow + 1 - FRowsPerPage)
    FTopRow = std::max<std::int64_t>(size / FBytesPerRow + 1 - FRowsPerPage, 0);
  // The old ranges mean nothing in the new content, so both collapse at the caret.
  FSelection.StartOffset = FSelection.EndOffset = FCaret.Offset;
  FSearchRange.AssignRange(FSelection);
  if (ViewHasWindow()) {
    NotifyCaretMoved();
    UpdateCaretRect();
    SelectionChanged();
  }
  NotifyDataChanged();
}

// ---- Pagination ----

void TVXEditorHex::RebuildLines(std::vector<int>& pages, const TSelectionRange* range, bool) {
  const std::int64_t b = FBytesPerRow;
  std::int64_t first = 0, last = 0;
  if (range) {
    std::int64_t low = 0, high = 0;
    AsHexSelectionRange(*range).GetOrderedOffsets(low, high);
    // The start rounds down and the end rounds up: bytes 10..20 at 8 per row give first = 1 and
    // last = 3, the row after the last one printed.
    first = low / b;
    last = (high + b - 1) / b;
  } else {
    last = (DataSize() + b - 1) / b;
  }
  // Rows are 64-bit but the page list holds int, so larger rows are capped instead of wrapping.
  auto row = [](std::int64_t r) { return static_cast<int>(std::min<std::int64_t>(r, INT_MAX)); };
  pages.clear();
  // Rows 0 to 25 at 10 per page give 0, 10, 20 and the closing 25; empty data gives a single 0.
  // The loop needs FRowsPerPage above zero to end.
  for (std::int64_t start = first; start < last; start += FRowsPerPage) pages.push_back(row(start));
  pages.push_back(row(last));
}

}  // namespace scandroft
