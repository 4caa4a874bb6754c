/*
 * Undoes and redoes digits typed in the hexadecimal column, and gathers consecutive ones into a
 * single step. One step type holds inserted bytes, the other holds replaced bytes with their old
 * values. Merge takes in the following step when it continues at the right offset and nibble, and
 * HalfTyped tells whether the last byte still waits for its low digit. Undo and Redo change the
 * data first, then the selection, and after the update scope has closed they scroll and set the
 * modified flag.
 */
#include "editor_controls/hex/hex_undo.h"

#include "editor_controls/hex/editor_hex.h"
#include "editor_model/update_scope.h"

namespace scandroft {

namespace {

constexpr const char* kCaption = "hex typing";
constexpr const char* kDescription = "typing hexadecimal characters";

// The data's modified flag after a replay, as the text model's steps set it:
// a save point decides when there is one.
void SetModified(TVXEditorHex& model, std::uint8_t modifiedState, bool undone) {
  // Without a save point, a redo always marks the data as modified. An undo does so unless the
  // step recorded that the data was unmodified before it.
  TUndoBase* undo = model.Undo;
  bool modified = true;
  if (undo && undo->HasSavePoint())
    modified = !undo->AtSavePoint();
  else if (undone)
    modified = modifiedState != TVXEditorUndoItem::kWasUnmodified;
  model.Data()->Modified = modified;
}

TBytes ToBytes(const std::vector<std::uint8_t>& bytes) { return TBytes(bytes.begin(), bytes.end()); }

}  // namespace

// ---- Insert mode ----

TVXEditorUndoHexTyping::TVXEditorUndoHexTyping(TVXEditorHex& model,
                                               std::unique_ptr<TVXEditorUndoSelection> selection,
                                               bool halfTyped, std::uint8_t byte,
                                               std::int64_t offset)
    : TVXEditorUndoItem(model),
      Offset(offset),
      HalfTyped(halfTyped),
      Bytes{byte},
      FModel(model),
      FSelectionItem(std::move(selection)) {}

TVXEditorUndoHexTyping::~TVXEditorUndoHexTyping() = default;

std::string TVXEditorUndoHexTyping::GetCaption() const { return kCaption; }
std::string TVXEditorUndoHexTyping::GetDescription() const { return kDescription; }

// Returns this step when it has taken in the next one, and null when the next must stay separate.
// Typing A, 7, B at offset 10 in insert mode gives A0, then a type-over at 10 that makes it A7,
// then B0 inserted at 11: one step with two bytes.
TUndoItem* TVXEditorUndoHexTyping::Merge(TUndoItem& next) {
  const std::int64_t end = Offset + static_cast<std::int64_t>(Bytes.size());
  if (auto* typing = dynamic_cast<TVXEditorUndoHexTyping*>(&next)) {
    // A new byte may follow only a finished one, directly behind it.
    if (&typing->FModel != &FModel || HalfTyped || typing->Offset != end) return nullptr;
    Bytes.push_back(typing->Bytes.front());
    HalfTyped = typing->HalfTyped;
    FSelectionItem->AssignFrom(*typing->FSelectionItem);
    return this;
  }
  if (auto* over = dynamic_cast<TVXEditorUndoHexTypeOver*>(&next)) {
    // The only type-over accepted is the low digit that completes the last inserted byte.
    if (&over->FModel != &FModel || !over->StartedOnSecondNibble || over->HalfTyped ||
        over->Offset != end - 1)
      return nullptr;
    HalfTyped = false;
    Bytes.back() = over->NewBytes.front();
    FSelectionItem->AssignFrom(*over->FSelectionItem);
    return this;
  }
  return nullptr;
}

void TVXEditorUndoHexTyping::Undo() {
  {
    TUpdateScope update(FModel);
    FModel.Data()->DeleteRange(Offset, Offset + static_cast<std::int64_t>(Bytes.size()));
    // The selection follows the data, so that its offsets refer to the restored bytes.
    FSelectionItem->Undo();
  }
  FModel.ScrollToCaret();
  SetModified(FModel, ModifiedState, true);
}

void TVXEditorUndoHexTyping::Redo() {
  {
    TUpdateScope update(FModel);
    FModel.Data()->InsertBytesAt(Offset, ToBytes(Bytes));
    FSelectionItem->Redo();
  }
  FModel.ScrollToCaret();
  SetModified(FModel, ModifiedState, false);
}

// ---- Type-over mode ----

TVXEditorUndoHexTypeOver::TVXEditorUndoHexTypeOver(
    TVXEditorHex& model, std::unique_ptr<TVXEditorUndoSelection> selection, std::uint8_t newByte,
    std::uint8_t oldByte, bool secondNibble, std::int64_t offset)
    : TVXEditorUndoItem(model),
      Offset(offset),
      StartedOnSecondNibble(secondNibble),
      HalfTyped(!secondNibble),
      NewBytes{newByte},
      FModel(model),
      FSelectionItem(std::move(selection)) {
  // TypeHexDigit builds the step before it deletes the old byte. Built afterwards, a step on the
  // last byte would find its offset at the end of the data and keep no old value.
  if (offset < model.DataSize()) OldBytes.push_back(oldByte);
}

TVXEditorUndoHexTypeOver::~TVXEditorUndoHexTypeOver() = default;

std::string TVXEditorUndoHexTypeOver::GetCaption() const { return kCaption; }
std::string TVXEditorUndoHexTypeOver::GetDescription() const { return kDescription; }

// High and low digits must alternate. Typing A, 7, B over 3C 5D gives AC, A7 and then BD in the
// second byte, all in one step that still holds 3C 5D as the old bytes.
TUndoItem* TVXEditorUndoHexTypeOver::Merge(TUndoItem& next) {
  auto* over = dynamic_cast<TVXEditorUndoHexTypeOver*>(&next);
  if (!over || &over->FModel != &FModel || over->HalfTyped == HalfTyped) return nullptr;
  const std::int64_t end = Offset + static_cast<std::int64_t>(NewBytes.size());
  // A high-order digit starts the next byte; a low-order one completes the last.
  if (over->HalfTyped ? over->Offset != end : over->Offset + 1 != end) return nullptr;
  HalfTyped = !HalfTyped;
  if (over->HalfTyped) {
    // Only a high digit brings a new old byte. For a low digit the old value is the half-typed
    // one, and the original is already stored.
    if (!over->OldBytes.empty()) OldBytes.push_back(over->OldBytes.front());
    // The zero only makes room; the new value replaces it just below.
    NewBytes.push_back(0);
  }
  NewBytes.back() = over->NewBytes.front();
  FSelectionItem->AssignFrom(*over->FSelectionItem);
  return this;
}

void TVXEditorUndoHexTypeOver::Undo() {
  {
    TUpdateScope update(FModel);
    TVXEditorData& data = *FModel.Data();
    data.DeleteRange(Offset, Offset + static_cast<std::int64_t>(NewBytes.size()));
    if (!OldBytes.empty())
      data.InsertBytesAt(Offset, ToBytes(OldBytes));
    else
      FModel.SelectionChanged();
    FSelectionItem->Undo();
  }
  FModel.ScrollToCaret();
  SetModified(FModel, ModifiedState, true);
}

void TVXEditorUndoHexTypeOver::Redo() {
  {
    TUpdateScope update(FModel);
    TVXEditorData& data = *FModel.Data();
    // Redo removes as many bytes as were there originally, which may be fewer than the new ones.
    data.DeleteRange(Offset, Offset + static_cast<std::int64_t>(OldBytes.size()));
    data.InsertBytesAt(Offset, ToBytes(NewBytes));
    FSelectionItem->Redo();
  }
  FModel.ScrollToCaret();
  SetModified(FModel, ModifiedState, false);
}

}  // namespace scandroft
