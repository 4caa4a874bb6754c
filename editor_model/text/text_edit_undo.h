// Undo steps that change text: a list of the insertions and deletions a
// command made, in order, each holding the bytes it moved as editor data in
// the data's own format, so a replay copies no text and converts nothing.
// Redo replays the list forwards, undo backwards, optionally inside a
// command level; the batch's selection item puts caret and selection back.
//
// Typing, type-over, Backspace and Delete steps merge with a following step
// of their own kind at the adjacent position, so one undo takes back a burst.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/text/text_undo.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

// One recorded change. Records that share one data object (the same bytes
// inserted twice, or reinserted after their own deletion) hold it jointly.
struct TVXEditorUpdate {
  std::int64_t Offset = 0;
  std::shared_ptr<TVXEditorData> Data;
  bool Insertion = false;
  bool Shared() const { return Data.use_count() > 1; }
};

// A step with the batch's selection item: caret and selection before and
// after the command.
class TVXEditorUndoTask : public TVXEditorUndoItem {
 public:
  using TVXEditorUndoItem::TVXEditorUndoItem;
  ~TVXEditorUndoTask() override;

  TVXEditorUndoSelection* SelectionItem() const { return FSelectionItem.get(); }
  void SetSelectionItem(std::unique_ptr<TVXEditorUndoSelection> item);

 protected:
  std::unique_ptr<TVXEditorUndoSelection> FSelectionItem;
};

class TVXEditorUndoEdit : public TVXEditorUndoTask {
 public:
  explicit TVXEditorUndoEdit(TVXLinearEditor& editor) : TVXEditorUndoTask(editor) {}
  // A step replayed inside a command level closed with these arguments.
  TVXEditorUndoEdit(TVXLinearEditor& editor, bool commandChanged, bool commandParam);
  ~TVXEditorUndoEdit() override;

  bool WithCommand() const { return FWithCommand; }
  const std::vector<TVXEditorUpdate>& Changes() const { return FChanges; }

  void AddInsertion(std::shared_ptr<TVXEditorData> data, std::int64_t offset);
  void AddDeletion(std::shared_ptr<TVXEditorData> data, std::int64_t offset);
  // The last record holds the data object of `record` (an earlier one)
  // instead of its own copy.
  void ShareLastChangeWith(std::size_t record);
  // The text of the first deletion / insertion for the descriptions: at
  // most 40 characters, then "..."; empty when there is none.
  std::string FirstDeletedText() const;
  std::string FirstInsertedText() const;

  bool IsNavigationOnly() const override { return false; }
  void Redo() override;
  void Undo() override;

 protected:
  // The caption's and description's texts with the record text filled in.
  std::string Describe(const char* format, bool inserted) const;
  // The data as one object: a's bytes followed by b's.
  static std::shared_ptr<TVXEditorData> Joined(TVXEditorData& a, TVXEditorData& b);
  // The insertion record of a typing step (behind a deletion of the
  // selection it replaced); null when there is none.
  TVXEditorUpdate* TypedInsertion();
  // `next` is an edit of the same editor whose first record is an insertion
  // starting where this step's insertion ends.
  bool ContinuesTyping(TVXEditorUndoEdit& next);
  void TakeSelectionAfter(const TVXEditorUndoEdit& next);
  // The changes applied forwards, or taken back backwards, inside a command
  // level when the step has one.
  void Replay(bool forward);

  std::vector<TVXEditorUpdate> FChanges;

 private:
  bool FWithCommand = false;
  bool FCommandChanged = false;
  bool FCommandParam = false;
};

// The steps without merging: caption and description only.
#define SCANDROFT_UNDO_EDIT(Name)                                \
  class Name : public TVXEditorUndoEdit {                        \
   public:                                                       \
    using TVXEditorUndoEdit::TVXEditorUndoEdit;                  \
    std::string GetCaption() const override;                     \
    std::string GetDescription() const override;                 \
  };
SCANDROFT_UNDO_EDIT(TVXEditorUndoDeleteSelection)
SCANDROFT_UNDO_EDIT(TVXEditorUndoTruncateLine)
SCANDROFT_UNDO_EDIT(TVXEditorUndoTruncateWord)
SCANDROFT_UNDO_EDIT(TVXEditorUndoBeheadLine)
SCANDROFT_UNDO_EDIT(TVXEditorUndoBeheadWord)
SCANDROFT_UNDO_EDIT(TVXEditorUndoDeleteLine)
SCANDROFT_UNDO_EDIT(TVXEditorUndoPaste)
SCANDROFT_UNDO_EDIT(TVXEditorUndoPasteSwap)
SCANDROFT_UNDO_EDIT(TVXEditorUndoDuplicateLine)
SCANDROFT_UNDO_EDIT(TVXEditorUndoReplaceMatch)
SCANDROFT_UNDO_EDIT(TVXEditorUndoReplaceMatchAll)
SCANDROFT_UNDO_EDIT(TVXEditorUndoDragDrop)
SCANDROFT_UNDO_EDIT(TVXEditorUndoDuplicateSelection)
SCANDROFT_UNDO_EDIT(TVXEditorUndoMoveSelection)
SCANDROFT_UNDO_EDIT(TVXEditorUndoNewLine)
SCANDROFT_UNDO_EDIT(TVXEditorUndoPageBreak)
SCANDROFT_UNDO_EDIT(TVXEditorUndoConvertUppercase)
SCANDROFT_UNDO_EDIT(TVXEditorUndoConvertLowercase)
SCANDROFT_UNDO_EDIT(TVXEditorUndoConvertTitleCase)
SCANDROFT_UNDO_EDIT(TVXEditorUndoConvertInvertCase)
SCANDROFT_UNDO_EDIT(TVXEditorUndoIndentSelection)
SCANDROFT_UNDO_EDIT(TVXEditorUndoOutdentSelection)
#undef SCANDROFT_UNDO_EDIT

class TVXEditorUndoTyping : public TVXEditorUndoEdit {
 public:
  using TVXEditorUndoEdit::TVXEditorUndoEdit;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
};

// Each holds the deletion of what was typed over, then the insertion.
class TVXEditorUndoTypeOver : public TVXEditorUndoTyping {
 public:
  using TVXEditorUndoTyping::TVXEditorUndoTyping;
  TUndoItem* Merge(TUndoItem& next) override;
};

class TVXEditorUndoBackspace : public TVXEditorUndoEdit {
 public:
  using TVXEditorUndoEdit::TVXEditorUndoEdit;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
};

class TVXEditorUndoDelete : public TVXEditorUndoEdit {
 public:
  using TVXEditorUndoEdit::TVXEditorUndoEdit;
  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
};

class TVXEditorUndoInsertData : public TVXEditorUndoEdit {
 public:
  TVXEditorUndoInsertData(TVXLinearEditor& editor, std::string name)
      : TVXEditorUndoEdit(editor), FName(std::move(name)) {}
  std::string GetCaption() const override;
  std::string GetDescription() const override;

 private:
  std::string FName;
};

class TVXEditorUndoInsertFile : public TVXEditorUndoEdit {
 public:
  TVXEditorUndoInsertFile(TVXLinearEditor& editor, std::string fileName)
      : TVXEditorUndoEdit(editor), FFileName(std::move(fileName)) {}
  std::string GetCaption() const override;
  std::string GetDescription() const override;

 private:
  std::string FFileName;
};

class TVXEditorUndoPrefixSelection : public TVXEditorUndoEdit {
 public:
  TVXEditorUndoPrefixSelection(TVXLinearEditor& editor, std::string prefix)
      : TVXEditorUndoEdit(editor, false, false), FPrefix(std::move(prefix)) {}
  const std::string& Prefix() const { return FPrefix; }
  std::string GetCaption() const override;
  std::string GetDescription() const override;

 private:
  std::string FPrefix;
};

}  // namespace scandroft
