// Editing commands of the hexadecimal model on whole bytes: deleting,
// duplicating, moving, dropping, replacing and case conversion. Each runs in
// one undo bracket and one view update.
#include <algorithm>

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/hex/hex_bracket_internal.h"
#include "editor_model/macro.h"
#include "editor_model/update_scope.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

// Checks neither Data() nor the read-only state, so callers must have done both. Empty input makes
// no change to the data.
void TVXEditorHex::InsertRawBytes(std::int64_t offset, const AnsiString& bytes) {
  if (bytes.empty()) return;
  Data()->InsertBytesAt(offset, TBytes(bytes.begin(), bytes.end()));
}

// ---- Deleting ----

void TVXEditorHex::Backspace() {
  TMacroScope macro(*this, "Backspace");
  // Tested before the bracket opens, so a refused command starts no undo step. Offset 0 has no
  // byte before it.
  if (GetReadOnly() || !Data() || FCaret.Offset == 0) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoBackspace>(*this));
  TUpdateScope update(*this);
  // A whole byte goes, whichever of its two digits the caret stands on.
  Data()->DeleteRange(FCaret.Offset - 1, FCaret.Offset);
}

void TVXEditorHex::DeleteChar() {
  TMacroScope macro(*this, "DeleteChar");
  // The caret may stand behind the last byte, where there is nothing to delete.
  if (GetReadOnly() || !Data() || FCaret.Offset >= DataSize()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDelete>(*this));
  TUpdateScope update(*this);
  Data()->DeleteRange(FCaret.Offset, FCaret.Offset + 1);
}

void TVXEditorHex::DeleteLine() {
  TMacroScope macro(*this, "DeleteLine");
  const std::int64_t start = CaretRowStart();
  if (GetReadOnly() || !Data() || start >= DataSize()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDeleteLine>(*this));
  TUpdateScope update(*this);
  if (!(Options() & editPersistentSelection)) ClearSelection();
  // The last row can be short: with 16 bytes per row, a start of 32 and a size of 40, bytes 32 to
  // 39 go.
  Data()->DeleteRange(start, std::min(start + FBytesPerRow, DataSize()));
}

// Does nothing without a selection, which lets ReplaceSelection call it unconditionally.
// MoveSelection and ConvertCase also run it inside brackets of their own.
void TVXEditorHex::DeleteSelection() {
  if (!HasSelection() || GetReadOnly() || !Data()) return;
  TMacroScope macro(*this, "DeleteSelection");
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDeleteSelection>(*this));
  TUpdateScope update(*this);
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  // The offsets are taken first because clearing the selection would lose them.
  ClearSelection();
  Data()->DeleteRange(low, high);
}

// Rows and words have no ends to cut to: only a selection goes.
void TVXEditorHex::BeheadLine() { DeleteSelection(); }
void TVXEditorHex::BeheadWord() { DeleteSelection(); }
void TVXEditorHex::TruncateLine() { DeleteSelection(); }
void TVXEditorHex::TruncateWord() { DeleteSelection(); }

// ---- Duplicating and moving ----

void TVXEditorHex::DuplicateLine() {
  TMacroScope macro(*this, "DuplicateLine");
  const std::int64_t start = CaretRowStart();
  if (GetReadOnly() || !Data() || start >= DataSize()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDuplicateLine>(*this));
  TUpdateScope update(*this);
  const std::int64_t end = std::min(start + FBytesPerRow, DataSize());
  const std::int64_t caret = FCaret.Offset;
  // Copied before the insertion, while start and end still enclose the row. The copy goes in
  // behind the row, so the row's own bytes keep their offsets.
  std::unique_ptr<TVXEditorData> copy = Data()->CopyRange(start, end);
  Data()->InsertDataCopyAt(end, *copy);
  // A caret at the row's end already moved behind the copy.
  if (FCaret.Offset == caret) ClampOffset(caret + (end - start));
  if (!(Options() & editPersistentSelection)) ClearSelection();
}

// A null position means the copy goes in at the caret.
void TVXEditorHex::DuplicateSelection(const TCaretPos* position) {
  if (!HasSelection() || GetReadOnly() || !Data()) return;
  TMacroScope macro(*this, "DuplicateSelection");
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDuplicateSelection>(*this));
  TUpdateScope update(*this);
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  // Taken before the caret or the data changes, while low and high still describe the source.
  std::unique_ptr<TVXEditorData> copy = Data()->CopyRange(low, high);
  if (position) SetCaret(*position);
  const std::int64_t at = FCaret.Offset;
  Data()->InsertDataCopyAt(at, *copy);
  // Selects the copy instead of the source: bytes 10 to 14 duplicated at 30 leave 30 to 34
  // selected.
  SelectOffsets(false, at, at + (high - low));
}

// Deletes the selection and inserts the removed bytes at the new place within one undo step. A
// null position stands for the caret.
void TVXEditorHex::MoveSelection(const TCaretPos* position) {
  if (!HasSelection() || GetReadOnly() || !Data()) return;
  // A target within the selection would be deleted along with it, so such a move is refused before
  // anything changes.
  if (FSelection.Contains(position ? *position : static_cast<const TCaretPos&>(FCaret))) return;
  TMacroScope macro(*this, "MoveSelection");
  TBracket bracket(*this, std::make_unique<TVXEditorUndoMoveSelection>(*this));
  TUpdateScope update(*this);
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  // The index that the deletion's change will get in the undo item; needed below to pair it with
  // the insertion.
  const std::size_t deletion = EditUndoItem() ? EditUndoItem()->Changes().size() : 0;
  // Set just for the deletion, which is to leave the removed bytes in FRemovedData, and reset
  // straight after so that later deletions do not keep theirs.
  FKeepRemovedData = true;
  DeleteSelection();
  FKeepRemovedData = false;
  // Moving the pointer out leaves the field empty for the next move.
  std::shared_ptr<TVXEditorData> moved = std::move(FRemovedData);
  if (!moved) return;
  // The drop point names a byte of the data before the deletion.
  std::int64_t target = FCaret.Offset;
  if (position) {
    target = AsHexCaretPos(*position).Offset;
    // Bytes behind the selection slide down by its length: with 10 to 14 removed, a drop at 20
    // lands at 16, while a drop at 5 stays at 5.
    if (target > high) target -= high - low;
    SetCaretTo(FCaret.InHex, false, target);
  }
  Data()->InsertDataCopyAt(target, *moved);
  // Deletion and insertion carry the same bytes, so the undo item can hold them once. The size
  // test makes sure that both changes were recorded: with the deletion at index 0, two entries are
  // needed.
  if (EditUndoItem() && EditUndoItem()->Changes().size() > deletion + 1)
    EditUndoItem()->ShareLastChangeWith(deletion);
  SelectOffsets(false, target, target + moved->Size);
}

// ---- Dropping ----

bool TVXEditorHex::CanDropFrom(TVXViewableEditor& source, const TCaretPos&) {
  // The cast gives null for an editor of another kind, which refuses the drop.
  auto* hex = dynamic_cast<TVXEditorHex*>(&source);
  return !GetReadOnly() && hex && hex->HasSelection();
}

void TVXEditorHex::DropText(const TCaretPos& position, WideStringView text, bool select,
                            bool rectangular, bool indent) {
  TMacroScope macro(*this, "DropText", [&](TMacroParamBuilder& p) {
    p.Text("Before", text).Flag("Rectangular", rectangular).Flag("Select", select);
    p.Flag("Indent", indent);
  });
  if (text.empty() || GetReadOnly() || !Data()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TUpdateScope update(*this);
  ClearSelection();
  SetCaret(position);
  // Read back from the caret, since the position passed in need not be the one that SetCaret
  // settles on.
  const std::int64_t at = FCaret.Offset;
  InsertString(text);
  // The caret marks the end of the inserted bytes, whose number can differ from the number of
  // characters in text.
  if (select || (Options() & editPersistentSelection)) SelectOffsets(false, at, FCaret.Offset);
}

void TVXEditorHex::DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                                       WideStringView after, bool select, bool indent) {
  TMacroScope macro(*this, "DropTextBeforeAfter", [&](TMacroParamBuilder& p) {
    if (!before.empty()) p.Text("Before", before);
    if (!after.empty()) p.Text("After", after);
    p.Flag("Select", select).Flag("Indent", indent);
  });
  if ((before.empty() && after.empty()) || GetReadOnly() || !Data()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TUpdateScope update(*this);
  const bool selectResult = select || (Options() & editPersistentSelection);
  // A drop on the selection wraps it, and the selected bytes stay in place between the two texts.
  if (FSelection.Contains(position)) {
    // Around the selection: before its lower end, after its upper end.
    std::int64_t low = 0, high = 0;
    FSelection.GetOrderedOffsets(low, high);
    SetCaretTo(FCaret.InHex, false, low);
    ClearSelection();
    InsertString(before);
    // Steps over the selected bytes to their old upper end. With 10 to 14 selected, 2 bytes before
    // and 3 after, the caret goes from 10 to 12, 16 and 19, and 10 to 19 is the result.
    ClampOffset(FCaret.Offset + (high - low));
    InsertString(after);
    if (selectResult) SelectOffsets(false, low, FCaret.Offset);
    return;
  }
  ClearSelection();
  SetCaret(position);
  const std::int64_t at = FCaret.Offset;
  InsertString(before);
  if (!after.empty()) {
    InsertString(after);
    ClampOffset(at);
  } else if (selectResult) {
    SelectOffsets(false, at, FCaret.Offset);
  }
}

void TVXEditorHex::DropMove(TVXViewableEditor& source, const TCaretPos& position, bool move) {
  auto* hex = dynamic_cast<TVXEditorHex*>(&source);
  if (!hex || GetReadOnly() || !Data()) return;
  // Copied before this editor changes, so the source's bytes are in hand whatever the insertion
  // does to offsets.
  std::unique_ptr<TVXEditorData> copy = hex->GetSelectedData();
  if (!copy) return;
  {
    TUpdateScope update(*this);
    TBracket bracket(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
    SetCaret(position);
    Data()->InsertDataCopyAt(FCaret.Offset, *copy);
  }
  // Runs outside the block because the source opens its own bracket and update for the deletion. A
  // read-only source keeps its bytes, which turns the move into a copy.
  if (move && !hex->GetReadOnly()) hex->DeleteSelection();
}

// ---- Whole data objects ----

void TVXEditorHex::InsertDataAt(const TCaretPos& pos, std::unique_ptr<TVXEditorData>& data,
                                bool select, bool, bool asCopy) {
  if (GetReadOnly() || !Data() || !data) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoDragDrop>(*this));
  TUpdateScope update(*this);
  SetCaret(pos);
  ClearSelection();
  const std::int64_t start = FCaret.Offset;
  // With asCopy the caller's object stays its own. Otherwise the pointer itself is handed on by
  // reference, and the caller must not count on still holding the data.
  if (asCopy)
    Data()->InsertDataCopyAt(start, *data);
  else
    Data()->InsertDataAt(start, data);
  if (select || (Options() & editPersistentSelection)) SelectOffsets(false, start, FCaret.Offset);
}

void TVXEditorHex::InsertData(std::unique_ptr<TVXEditorData>& data, const std::string& name) {
  if (GetReadOnly() || !Data() || !data) return;
  // The name serves the undo item alone; the data goes in at the caret.
  TBracket bracket(*this, std::make_unique<TVXEditorUndoInsertData>(*this, name));
  TUpdateScope update(*this);
  Data()->InsertDataAt(FCaret.Offset, data);
}

void TVXEditorHex::InsertFile(std::unique_ptr<TVXEditorData>& data, const std::string& fileName) {
  if (GetReadOnly() || !Data() || !data) return;
  // The contents arrive already loaded in data, and fileName is not opened here.
  TBracket bracket(*this, std::make_unique<TVXEditorUndoInsertFile>(*this, fileName));
  TUpdateScope update(*this);
  Data()->InsertDataAt(FCaret.Offset, data);
}

// ---- Replacing ----

void TVXEditorHex::BeginReplaceAll() {
  if (GetReadOnly()) return;
  // Remembers whether this call opened the undo item, so that EndReplaceAll closes no item that
  // was already open. ReplaceMatch calls in between then gather in one step.
  FReplaceAllOpened = CanAddUndo() && !FEditUndoItem;
  if (FReplaceAllOpened) BeginSelectionUndo(std::make_unique<TVXEditorUndoReplaceMatchAll>(*this));
  BeginUpdate();
}

void TVXEditorHex::EndReplaceAll() {
  // The same test as in BeginReplaceAll keeps BeginUpdate and EndUpdate paired, so the read-only
  // state must not change between the two calls.
  if (GetReadOnly()) return;
  if (FReplaceAllOpened) EndSelectionUndo();
  FReplaceAllOpened = false;
  EndUpdate();
}

void TVXEditorHex::ReplaceMatch(std::int64_t& matchStart, std::int64_t& matchEnd,
                                std::unique_ptr<TVXEditorData> replacement) {
  if (GetReadOnly() || !Data()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoReplaceMatch>(*this));
  TUpdateScope update(*this);
  if (FCaret.Offset != FSelection.EndOffset)
    SetCaretTo(FCaret.InHex, FCaret.SecondNibble, FSelection.EndOffset);
  // The data-change handling moves SearchStart; nothing more is added here.
  const std::int64_t low = std::min(matchStart, matchEnd);
  // A backward search may deliver its ends in reverse, hence the ordering. A match of no length
  // deletes nothing and just receives the replacement.
  const std::int64_t high = std::max(matchStart, matchEnd);
  if (low < high) Data()->DeleteRange(low, high);
  if (replacement) Data()->InsertDataAt(low, replacement);
}

void TVXEditorHex::ReplaceSelection(std::unique_ptr<TVXEditorData> replacement) {
  if (GetReadOnly() || !Data()) return;
  TBracket bracket(*this, std::make_unique<TVXEditorUndoReplaceMatch>(*this));
  TUpdateScope update(*this);
  DeleteSelection();
  // A null replacement amounts to a plain deletion.
  if (!replacement) return;
  // Read after the deletion, which can move the caret. Without a selection this is simply the
  // caret's place.
  const std::int64_t at = FCaret.Offset;
  Data()->InsertDataAt(at, replacement);
  SelectOffsets(false, at, FCaret.Offset);
}

// Returns a copy that the caller owns, or null when nothing is selected.
std::unique_ptr<TVXEditorData> TVXEditorHex::GetSelectedData() {
  if (!HasSelection() || !Data()) return nullptr;
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  return Data()->CopyRange(low, high);
}

// ---- Case ----

namespace {

enum TCaseConversion { ccUpper, ccLower, ccTitle, ccInvert };

// Upper and lower case touch just the ASCII letters, one byte for one byte: 'b' becomes 'B', and
// bytes above 127 stay. Title case and inversion are left to the string helpers.
AnsiString ConvertedCase(const AnsiString& bytes, int mode) {
  AnsiString result = bytes;
  switch (mode) {
    case ccUpper:
      for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      return result;
    case ccLower:
      for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      return result;
    case ccTitle:
      return TitleCaseAnsi(bytes);
    default:
      return InvertCaseAnsi(bytes);
  }
}

}  // namespace

// Converts by reading the selected bytes, deleting them and inserting the result at the same
// offset. Without a selection it makes one for the time of the command and afterwards restores the
// caret.
void TVXEditorHex::ConvertCase(std::unique_ptr<TVXEditorUndoEdit> item, int mode) {
  if (GetReadOnly() || !Data()) return;
  TBracket bracket(*this, std::move(item));
  TUpdateScope update(*this);
  const bool madeSelection = !HasSelection();
  const std::int64_t caret = FCaret.Offset;
  if (madeSelection) SelectFullParas();
  if (!HasSelection()) {
    // Nothing to convert: no step is left behind.
    if (bracket.Opened()) FEditUndoItem.reset();
    return;
  }
  std::int64_t low = 0, high = 0;
  FSelection.GetOrderedOffsets(low, high);
  AnsiString bytes;
  // Must come before the deletion, which removes these bytes from the data.
  Data()->GetRangeBytesInFormat(dfBytes, bytes, low, high);
  DeleteSelection();
  // Back where they were, wherever the caret stands.
  InsertRawBytes(low, ConvertedCase(bytes, mode));
  // The old offsets are used again, which counts on the conversion keeping the number of bytes.
  SetCaretTo(FCaret.InHex, false, madeSelection ? caret : high);
  if (madeSelection)
    ClearSelection();
  else
    SelectOffsets(false, low, high);
}

void TVXEditorHex::ConvertUppercase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertUppercase>(*this), ccUpper);
}
void TVXEditorHex::ConvertLowercase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertLowercase>(*this), ccLower);
}
void TVXEditorHex::ConvertTitleCase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertTitleCase>(*this), ccTitle);
}
void TVXEditorHex::ConvertInvertCase() {
  ConvertCase(std::make_unique<TVXEditorUndoConvertInvertCase>(*this), ccInvert);
}

}  // namespace scandroft
