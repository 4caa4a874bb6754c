// Undo steps of the models over editor data: the base, which knows its
// model and whether the data was modified when the step began, and the two
// navigation steps, a caret move and a selection change. Positions are kept
// as offsets only (CloneOffset), so a replay computes their lines and
// columns in the text as it stands then. A run of navigation steps merges
// into one, and a move that went nowhere vanishes when the next step comes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editor_model/undo.h"

namespace scandroft {

class TCaretPos;
class TSelectionRange;
class TVXLinearEditor;

class TVXEditorUndoItem : public TUndoItem {
 public:
  static constexpr std::uint8_t kWasModified = 0;
  static constexpr std::uint8_t kWasUnmodified = 1;
  static constexpr std::uint8_t kNavigation = 3;

  explicit TVXEditorUndoItem(TVXLinearEditor& editor);

  TVXLinearEditor& Editor() const { return FEditor; }
  // kWasModified, kWasUnmodified (the data's flag when the step began) or
  // kNavigation.
  std::uint8_t ModifiedState;

 private:
  TVXLinearEditor& FEditor;
};

class TVXEditorUndoCaretMove : public TVXEditorUndoItem {
 public:
  // Records `caret` as the position before the move.
  TVXEditorUndoCaretMove(TVXLinearEditor& editor, const TCaretPos& caret);
  ~TVXEditorUndoCaretMove() override;

  void SetNewCaret(const TCaretPos& caret);
  const TCaretPos& CaretBefore() const { return *FCaretBefore; }
  // Null until SetNewCaret.
  const TCaretPos* CaretAfter() const { return FCaretAfter.get(); }

  std::string GetCaption() const override;
  std::string GetDescription() const override;
  bool IsNavigationOnly() const override { return true; }
  TUndoItem* Merge(TUndoItem& next) override;
  void Redo() override;
  void Undo() override;

 protected:
  // Both ends known and equal.
  bool CaretUnchanged() const;
  void PlaceCaret(const TCaretPos& caret);

  std::unique_ptr<TCaretPos> FCaretBefore;
  std::unique_ptr<TCaretPos> FCaretAfter;

 private:
  friend class TVXEditorUndoSelection;
};

class TVXEditorUndoSelection : public TVXEditorUndoCaretMove {
 public:
  TVXEditorUndoSelection(TVXLinearEditor& editor, const TSelectionRange& selection,
                         const TCaretPos& caret);
  ~TVXEditorUndoSelection() override;

  void SetAfter(const TCaretPos& caret, const TSelectionRange& selection);
  const TSelectionRange& SelectionBefore() const { return *FSelectionBefore; }
  const TSelectionRange* SelectionAfter() const { return FSelectionAfter.get(); }
  // Takes the caret and selection after `other` (an editing step that
  // merged a later one ends where the later one ended).
  virtual void AssignFrom(const TVXEditorUndoSelection& other);

  std::string GetCaption() const override;
  std::string GetDescription() const override;
  TUndoItem* Merge(TUndoItem& next) override;
  void Redo() override;
  void Undo() override;

 private:
  std::unique_ptr<TSelectionRange> FSelectionBefore;
  std::unique_ptr<TSelectionRange> FSelectionAfter;
};

}  // namespace scandroft
