// Caret and selection commands of the hexadecimal model: by digit in the
// digits' column, by byte, row, page or the whole data otherwise.
#include <algorithm>

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/macro.h"
#include "editor_model/update_scope.h"

namespace scandroft {

// The fixed end for extending: with 10 to 20 selected and the caret at 20, it is 10. With the
// caret elsewhere, a new selection starts from the caret. Callers must read it before they move
// the caret.
std::int64_t TVXEditorHex::MoveAnchor() const {
  return HasSelection() && FSelection.EndOffset == FCaret.Offset ? FSelection.StartOffset
                                                                  : FCaret.Offset;
}

// When not extending, the persistent option keeps an existing selection. An empty one is still
// reset to the caret by row, page and whole-data moves, but not by horizontal ones.
void TVXEditorHex::FinishCaretMove(bool expandSel, std::int64_t anchor, bool horizontal) {
  const bool persistent = Options() & editPersistentSelection;
  if (expandSel)
    SelectOffsets(false, anchor, FCaret.Offset);
  else if (!persistent || (!horizontal && !HasSelection()))
    ClearSelection();
}

// By digit, the caret goes from the low-order digit of byte 5 to its high-order digit, then to the
// low-order digit of byte 4. Extending and whole-unit moves go byte by byte and land on the
// high-order digit.
void TVXEditorHex::CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretLeft", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  if (!expandSel && !wholeUnit && FCaret.InHex && FCaret.SecondNibble)
    SetCaretTo(true, false, FCaret.Offset);
  else if (FCaret.Offset > 0)
    SetCaretTo(FCaret.InHex, FCaret.InHex && !expandSel && !wholeUnit, FCaret.Offset - 1);
  FinishCaretMove(expandSel, anchor, true);
}

// Past the last byte lies the append position, whose offset is the size: with 10 bytes, 9 goes to
// 10, and 10 stays where it is.
void TVXEditorHex::CaretRight(bool wholeUnit, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretRight", [&](TMacroParamBuilder& p) {
    p.Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel).Flag("Rectangular", rectangular);
  });
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  const std::int64_t size = DataSize();
  // The append position has no low-order digit to stand on.
  if (!expandSel && !wholeUnit && FCaret.InHex && !FCaret.SecondNibble && FCaret.Offset < size)
    SetCaretTo(true, true, FCaret.Offset);
  else
    SetCaretTo(FCaret.InHex, false, std::min(FCaret.Offset + 1, size));
  FinishCaretMove(expandSel, anchor, true);
}

void TVXEditorHex::CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretHome", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  const std::int64_t c = FCaret.Offset, b = FBytesPerRow;
  std::int64_t target = c - c % b;
  if (wholeText)
    target = 0;
  else if (wholePage)
    target = std::min(FTopRow * b + c % b, DataSize());
  SetCaretTo(FCaret.InHex, false, target);
  FinishCaretMove(expandSel, anchor, false);
}

void TVXEditorHex::CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) {
  TMacroScope macro(*this, "CaretEnd", [&](TMacroParamBuilder& p) {
    p.Flag("WholeText", wholeText).Flag("WholePage", wholePage).Flag("ExpandSel", expandSel);
    p.Flag("Rectangular", rectangular);
  });
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  const std::int64_t c = FCaret.Offset, b = FBytesPerRow, size = DataSize();
  // The row's last byte, or the append position when the row is not full: at 16 per row, offset 37
  // gives 47 with 100 bytes but 40 with 40.
  std::int64_t target = std::min((c / b + 1) * b - 1, size);
  if (wholeText)
    target = size;
  else if (wholePage)
    target = std::min((FTopRow + FRowsPerPage - 1) * b + c % b, size);
  SetCaretTo(FCaret.InHex, false, target);
  FinishCaretMove(expandSel, anchor, false);
}

void TVXEditorHex::CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                             bool rectangular) {
  TMacroScope macro(*this, "CaretDown", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
  const std::int64_t c = FCaret.Offset, b = FBytesPerRow, size = DataSize();
  // The append position can have a row to itself: 48 bytes at 16 per row make row 3 the last, so
  // the caret can still go down from row 2.
  if (c / b == size / b) return;
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  const std::int64_t lastVisible = FTopRow + FRowsPerPage - 1;
  std::int64_t target = c + b;
  if (wholePage) {
    // A page move first goes to the last visible row and moves by a whole page only from there.
    if (!scrollAlong && c / b < lastVisible) {
      target = lastVisible * b + c % b;
    } else {
      target = c + std::int64_t(FRowsPerPage) * b;
      Scroll(sdDown, true, false, 0);
    }
  } else if (scrollAlong) {
    SetTopRow(FTopRow + 1);
  }
  // Going too far lands in the last row, same column: with 40 bytes, caret 5 and 20 rows of 16,
  // 325 becomes 32 + 5, so 37. Column 12 would give 44, still past the end, which is left to
  // ClampOffset.
  if (target > size) target = (size - size % b) + c % b;
  ClampOffset(target);
  FinishCaretMove(expandSel, anchor, false);
}

void TVXEditorHex::CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                           bool rectangular) {
  TMacroScope macro(*this, "CaretUp", [&](TMacroParamBuilder& p) {
    p.Flag("WholePage", wholePage).Flag("WholeUnit", wholeUnit).Flag("ExpandSel", expandSel);
    p.Flag("ScrollAlong", scrollAlong).Flag("Rectangular", rectangular);
  });
  const std::int64_t c = FCaret.Offset, b = FBytesPerRow;
  if (c < b) return;
  TUpdateScope update(*this);
  const std::int64_t anchor = MoveAnchor();
  std::int64_t target = c - b;
  if (wholePage) {
    if (!scrollAlong && c / b > FTopRow) {
      target = FTopRow * b + c % b;
    } else {
      target = c - std::int64_t(FRowsPerPage) * b;
      Scroll(sdUp, true, false, 0);
    }
  } else if (scrollAlong) {
    SetTopRow(FTopRow - 1);
  }
  // Going above the data lands in the first row, same column: 37 less 20 rows of 16 is -283, so
  // the target becomes 5.
  if (target <= 0) target = c % b;
  ClampOffset(target);
  FinishCaretMove(expandSel, anchor, false);
}

void TVXEditorHex::NewLine() {
  TMacroScope macro(*this, "NewLine");
  const std::int64_t target = std::min(CaretRowStart() + FBytesPerRow, DataSize());
  SetCaretTo(FCaret.InHex, false, target);
  ScrollToCaret();
}

void TVXEditorHex::Tab(bool) {
  TMacroScope macro(*this, "Tab");
  SwitchCaretColumn(!FCaret.InHex);
}

// ---- Selection ----

void TVXEditorHex::ClearSearchRange() {
  TMacroScope macro(*this, "ClearSearchRange");
  if (FSearchRange.IsEmpty()) return;
  FSearchRange.StartOffset = FSearchRange.EndOffset = 0;
  SelectionChanged();
}

void TVXEditorHex::ClearSelection() {
  TMacroScope macro(*this, "ClearSelection");
  SelectOffsets(false, FCaret.Offset, FCaret.Offset);
}

void TVXEditorHex::SelectAll() {
  TMacroScope macro(*this, "SelectAll");
  SelectOffsets(false, 0, DataSize());
}

void TVXEditorHex::SelectFullParas() {
  TMacroScope macro(*this, "SelectFullParas");
  const std::int64_t b = FBytesPerRow;
  const std::int64_t start = FSelection.StartOffset, end = FSelection.EndOffset;
  // Both ends move outward to row bounds and the direction is kept: 5 to 37 becomes 0 to 48, and
  // 37 to 5 becomes 48 to 0. The rounded end may exceed the data size; SelectOffsets receives it
  // as it is.
  if (FSelection.IsForward())
    SelectOffsets(false, start - start % b, ((end + b - 1) / b) * b);
  else
    SelectOffsets(false, ((start + b - 1) / b) * b, end - end % b);
}

// The selection is held in byte offsets, so the caret's digit is the one thing to change.
void TVXEditorHex::SelectFullUnits() {
  TMacroScope macro(*this, "SelectFullUnits");
  SetCaretNibble(false);
}

void TVXEditorHex::ExpandSelection(bool fixedStart, bool rectangular) {
  TMacroScope macro(*this, "ExpandSelection", [&](TMacroParamBuilder& p) {
    p.Flag("FixedStart", fixedStart).Flag("Rectangular", rectangular);
  });
  FCaret.SecondNibble = false;
  const std::int64_t start = FSelection.StartOffset, end = FSelection.EndOffset;
  const std::int64_t c = FCaret.Offset;
  std::int64_t anchor = start;
  // The anchor is the end away from the caret: for 10 to 20, a caret at 5 anchors at 20 and one at
  // 25 anchors at 10. A caret in between keeps the start, which shortens the selection.
  if (!fixedStart) {
    if (start <= end)
      anchor = c <= start ? end : start;
    else
      anchor = c >= start ? end : start;
  }
  SelectOffsets(rectangular, anchor, c);
}

}  // namespace scandroft
