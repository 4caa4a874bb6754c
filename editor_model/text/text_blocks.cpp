// Duplicating and moving text, case conversions and replacing the
// selection's text.
#include <algorithm>
#include <memory>

#include "editor_model/text/editor_text.h"
#include "editor_model/macro.h"
#include "editor_model/text/text_batch_internal.h"
#include "editor_model/text/text_edit_undo.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft {

namespace {

// TrackedPos for the life of a scope.
class TTracking {
 public:
  // TrackedPos holds a single address and is cleared, not restored, at the end, so two of these
  // scopes must not overlap on one model. The position has to outlive the scope.
  TTracking(TVXEditorText& model, TTextCaretPos& pos) : FModel(model) { FModel.TrackedPos = &pos; }
  ~TTracking() { Release(); }
  void Release() { FModel.TrackedPos = nullptr; }
  TTracking(const TTracking&) = delete;
  TTracking& operator=(const TTracking&) = delete;

 private:
  TVXEditorText& FModel;
};

}  // namespace

void TVXEditorText::DuplicateLine() {
  if (!CanEdit() || LineRecCount() < 2) return;
  TVXEditorData& data = *Data();
  const std::int32_t paragraph = CaretParagraph();
  const std::int64_t start = FParagraphs[paragraph].Start;
  const std::int64_t next = FParagraphs[paragraph + 1].Start;
  // Checked before the scopes below are opened, so a caret there leaves no undo step.
  if (start >= data.Size) return;  // the empty last paragraph
  TMacroScope macro(*this, "DuplicateLine");
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDuplicateLine>(*this));
  TUpdateScope update(*this);
  if (!(Options() & editPersistentSelection)) ClearSelection();
  // A separate copy of the caret, shifted by hand below, so the result does not depend on how the
  // insertion moves FCaret.
  TTextCaretPos caret = FCaret;
  std::unique_ptr<TVXEditorData> copy = data.CopyRange(start, next);
  std::int64_t at = next;
  // The last record only marks the end of the text, so the last paragraph is at the count less
  // two. Without a closing break its copy would run on in the same line, so a break goes in first.
  // With "ab" and a break of size 1, the copy goes in at 3 and a caret at 1 ends at 4.
  const bool lastWithoutBreak =
      paragraph == ParagraphRecCount() - 2 && FParagraphs[paragraph + 1].BreakBefore == lbkNone;
  if (lastWithoutBreak) {
    data.InsertTextAt(data.Size, LineBreakTexts[FLineBreakKind]);
    at = data.Size;
  }
  data.InsertDataAt(at, copy);
  SetCaretOffset(caret, true, caret.Offset + (at - start), false);
  SetCaret(caret);
  if (!(Options() & editPersistentSelection)) ClearSelection();
}

void TVXEditorText::DuplicateSelection(const TCaretPos* position) {
  if (!CanEdit() || !HasSelection()) return;
  TMacroScope macro(*this, "DuplicateSelection");
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoDuplicateSelection>(*this));
  TUpdateScope update(*this);
  const bool rectangular = FSelection.Rectangular;
  WideString text;
  std::unique_ptr<TVXEditorData> copy;
  if (rectangular) {
    GetSelectedText(text);
  } else {
    std::int64_t low, high;
    FSelection.GetOrderedOffsets(low, high);
    // Taken before the caret moves and the selection is cleared, as its bounds come from that
    // selection.
    copy = Data()->CopyRange(low, high);
  }
  if (position) SetCaret(*position);
  // This copy stays at the front of the inserted text while FCaret moves behind it, so the two
  // enclose the duplicate.
  TTextCaretPos insertion = FCaret;
  ClearSelection();
  if (rectangular)
    InsertRectangularString(text);
  else
    Data()->InsertDataAt(FCaret.Offset, copy);
  // The insertion can wrap the paragraph anew, so the line of the front position is worked out
  // again before it becomes the anchor.
  if (Wrapping()) UpdatePosLine(insertion, true);
  Select(insertion, FCaret, rectangular);
}

void TVXEditorText::MoveSelection(const TCaretPos* position) {
  if (!CanEdit() || !HasSelection()) return;
  TTextCaretPos target = position ? AsTextCaretPos(*position) : FCaret;
  if (target.Recalculate) UpdatePosLine(target, false);
  // A target within the selection ends the command here, before a macro entry or an undo step is
  // begun.
  if (FSelection.Contains(target)) return;
  TMacroScope macro(*this, "MoveSelection");
  TBatchScope batch(*this, std::make_unique<TVXEditorUndoMoveSelection>(*this));
  TUpdateScope update(*this);
  // The target has to follow the deletion: when 5 to 10 is moved to 20, the text must go in at 15.
  TTracking tracking(*this, target);
  if (FSelection.Rectangular) {
    WideString text;
    GetSelectedText(text);
    DeleteSelection();
    // Released before the insertion, which must leave the target at the front of the moved text
    // for the final selection.
    tracking.Release();
    SetCaret(target);
    InsertRectangularString(text);
    if (Wrapping()) UpdatePosLine(target, true);
    Select(target, FCaret, true);
    return;
  }
  // The deleted object itself goes in again, its undo records sharing it.
  MovingSelection = true;
  DeleteSelection();
  // DataDeleted drops the flag itself once it has put the removed piece into MovedData. Clearing
  // it here covers a deletion that removed no data, so that a later one is not caught.
  MovingSelection = false;
  tracking.Release();
  std::shared_ptr<TVXEditorData> moved = std::move(MovedData);
  if (!moved) return;
  // The deletion is the newest change in the batch at this point. Its index is taken before the
  // padding can add another change, so that the final insertion is linked to the right record.
  const std::size_t deletion = FUndoBatch ? FUndoBatch->Changes().size() - 1 : 0;
  // A target behind the line's end is made real with spaces. The step forward is measured by the
  // growth of the data, not by the count of spaces: three spaces stored in 2 units each move the
  // target by 6.
  if (target.VirtualColumns > 0) {
    const std::int64_t size = Data()->Size;
    Data()->InsertTextAt(target.Offset, WideString(target.VirtualColumns, u' '));
    SetCaretOffset(target, false, target.Offset + (Data()->Size - size), false);
  }
  SetCaret(target);
  Data()->InsertDataCopyAt(FCaret.Offset, *moved);
  if (FUndoBatch) FUndoBatch->ShareLastChangeWith(deletion);
  if (Wrapping()) UpdatePosLine(target, true);
  Select(target, FCaret, false);
}

// ---- Case ----

void TVXEditorText::ConvertCase(std::unique_ptr<TVXEditorUndoEdit> item,
                                WideString (*convert)(WideStringView), bool wholeWords) {
  if (!CanEdit()) return;
  TBatchScope batch(*this, std::move(item));
  TUpdateScope update(*this);
  const bool hadSelection = HasSelection();
  const std::int64_t caret = FCaret.Offset;
  // With nothing selected the command works on whole paragraphs, and the selection made for it is
  // taken away again at the end.
  if (!hadSelection) {
    SelectFullParas();
    if (!HasSelection()) return;
  } else if (wholeWords) {
    // Without this, a selection that begins inside a word would hand convert the rest of that word
    // as if it were a whole one.
    SelectFullUnits();
  }
  WideString text;
  GetSelectedText(text);
  ReplaceSelectionText(convert(text));
  if (!hadSelection) {
    // Conversion may shorten the text, so the old offset is limited: a caret at 10 goes to 9 if
    // only 9 units are left.
    ClampOffset(std::min(caret, Data()->Size));
    ClearSelection();
  }
}

void TVXEditorText::ConvertUppercase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertUppercase>(*this), WideUpperCase, false);
}

void TVXEditorText::ConvertLowercase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertLowercase>(*this), WideLowerCase, false);
}

void TVXEditorText::ConvertTitleCase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertTitleCase>(*this), TitleCase, true);
}

void TVXEditorText::ConvertInvertCase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertInvertCase>(*this), InvertCase, false);
}

void TVXEditorText::ReplaceSelectionText(WideStringView text) {
  if (!CanEdit()) return;
  TUpdateScope update(*this);
  // Direction, shape and end are read first, because the deletion takes the selection away.
  const bool forward = FSelection.IsForward();
  const bool rectangular = FSelection.Rectangular;
  TTextCaretPos end = FSelection.End;
  SetCaret(end);
  ClearVirtualSpace(FCaret);
  DeleteSelection();
  if (text.empty()) return;
  TTextCaretPos insertion = FCaret;
  if (rectangular)
    InsertRectangularString(text);
  else
    InsertString(text);
  if (Wrapping()) UpdatePosLine(insertion, true);
  if (forward) {
    Select(insertion, FCaret, rectangular);
  } else {
    // A backward selection is rebuilt backward: the anchor goes behind the new text and the caret
    // returns to its front, so the caret is again at the selection's End.
    TTextCaretPos after = FCaret;
    Select(after, insertion, rectangular);
    SetCaret(insertion);
  }
}

}  // namespace scandroft
