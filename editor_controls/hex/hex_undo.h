// Undo steps of hexadecimal digit typing. Each digit leaves one step; a
// step merges with the next digit's when that continues it, so one undo
// takes back a burst of typed bytes. Both change the data directly while the
// undo list is busy, so the model records nothing meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "editor_model/text/text_undo.h"

namespace scandroft {

class TVXEditorHex;

// Digits typed in insert mode: the bytes inserted from Offset on.
class TVXEditorUndoHexTyping final : public TVXEditorUndoItem {
 public:
  TVXEditorUndoHexTyping(TVXEditorHex& model, std::unique_ptr<TVXEditorUndoSelection> selection,
                         bool halfTyped, std::uint8_t byte, std::int64_t offset);
  ~TVXEditorUndoHexTyping() override;

  std::int64_t Offset;
  bool HalfTyped;  // the last byte has only its high-order digit
  std::vector<std::uint8_t> Bytes;
  TVXEditorUndoSelection& SelectionItem() const { return *FSelectionItem; }

  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
  void Redo() override;
  void Undo() override;

 private:
  TVXEditorHex& FModel;
  std::unique_ptr<TVXEditorUndoSelection> FSelectionItem;
};

// Digits typed over existing bytes (or past the end, which inserts).
class TVXEditorUndoHexTypeOver final : public TVXEditorUndoItem {
 public:
  TVXEditorUndoHexTypeOver(TVXEditorHex& model, std::unique_ptr<TVXEditorUndoSelection> selection,
                           std::uint8_t newByte, std::uint8_t oldByte, bool secondNibble,
                           std::int64_t offset);
  ~TVXEditorUndoHexTypeOver() override;

  std::int64_t Offset;
  bool StartedOnSecondNibble;
  bool HalfTyped;
  std::vector<std::uint8_t> NewBytes;
  std::vector<std::uint8_t> OldBytes;  // shorter when the typing ran past the end
  TVXEditorUndoSelection& SelectionItem() const { return *FSelectionItem; }

  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
  void Redo() override;
  void Undo() override;

 private:
  friend class TVXEditorUndoHexTyping;
  TVXEditorHex& FModel;
  std::unique_ptr<TVXEditorUndoSelection> FSelectionItem;
};

}  // namespace scandroft
