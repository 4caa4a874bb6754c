// The full editor model: the syntax-coloured text model with folds.
//
// A fold hides the paragraphs after its header paragraph up to its last
// paragraph while it is collapsed; its header stays visible (the first
// display line of the header paragraph). Folds are kept twice, in one list
// ascending by header (never two folds with one header) and in one
// descending by last paragraph, so that forward walks over the lines follow
// the first list and backward walks the second with one cursor each. Both
// lists and every fold are read and written under FoldLock, which the
// indentation thread takes too.
//
// The visible-line operations (CountVisibleLines, MoveVisibleLine) count
// and step over the hidden lines: they cost the lines of the page plus the
// folds before it, never the whole text.
#pragma once

#include <cstdint>
#include <vector>

#include "editor_controls/editor_syntax.h"
#include "platform/threads.h"

namespace scandroft {

class TFoldingPoint {
 public:
  TFoldingPoint(std::int32_t first, std::int32_t last, std::int32_t level, bool collapsed)
      : FirstParagraph(first), LastParagraph(last), Collapsed(collapsed), Level(level) {}

  std::int32_t FirstParagraph;  // the header; stays visible
  std::int32_t LastParagraph;   // the last paragraph hidden (inclusive)
  bool Collapsed;
  std::int32_t Level;           // folds enclosing this one (0 .. 63); -1 until computed
  TFoldingPoint* NextByStart = nullptr;
  TFoldingPoint* NextByEnd = nullptr;
};

class TVXEditorIDE : public TVXEditorSyntax {
 public:
  static constexpr int kMaxFoldDepth = 64;

  ~TVXEditorIDE() override;

  // Re-entrant; guards the fold lists and every fold.
  TCriticalSection& FoldLock() const { return FFoldLock; }
  TFoldingPoint* FirstFold() const { return FFirstFold; }
  TFoldingPoint* FirstFoldByEnd() const { return FFirstFoldByEnd; }

  // One fold per pair of byte offsets: from the paragraph holding starts[i]
  // to the one holding the last character before ends[i]; pairs with
  // starts[i] >= ends[i] are left out.
  void SetFoldRanges(const std::vector<std::int64_t>& starts, const std::vector<std::int64_t>& ends,
                     bool collapsed);
  // Adds a fold per pair of paragraphs (last > first), or updates the fold
  // with that header: it takes the new last paragraph and, with collapsed,
  // collapses (an existing fold is never expanded here). A fold never ends
  // on the header of another. Then the levels, and the page is repainted.
  // May run on a fold-source thread.
  void ApplyFoldRanges(const std::vector<std::int64_t>& firsts, const std::vector<std::int64_t>& lasts,
                       bool collapsed);
  // Frees every fold whose Collapsed equals state.
  void RemoveFolds(bool state);
  void ClearFolds();
  // Levels from the nesting; a fold 64 deep is dropped.
  void ComputeFoldLevels();

  // While set the visible-line operations ignore folds (a printout of
  // every line).
  bool FoldMappingOff = false;

  // ---- Visible lines ----
  std::int32_t CountVisibleLines(std::int32_t fromLine, std::int32_t toLine) override;
  std::int32_t MoveVisibleLine(std::int32_t line, std::int32_t count, std::int32_t limit) override;
  // The line is hidden by a collapsed fold.
  bool LineHidden(std::int32_t line);

  void PaintFrom(int firstLine, int lastLine, bool honourFolds) override;

  // ---- Edits move the folds ----
  // Folds never come from an edit: they move, grow or shrink with the text
  // inside them, or go (a removed header, a joined last paragraph).
  void LinesInserted(TVXEditorData& inserted, std::int64_t offset) override;
  void LinesDeleted(TVXEditorData& deleted, std::int64_t offset) override;
  void LinesChanged(std::int32_t first, std::int32_t oldCount, std::int32_t newCount) override;

 protected:
  explicit TVXEditorIDE(TVXEditorBaseView* view);

 private:
  // A stretch of display lines hidden by collapsed folds, both ends
  // included.
  struct THiddenLines {
    std::int32_t First;
    std::int32_t Last;
  };
  // The hidden stretches in order, merged where they touch, up to the
  // first that starts after line `upTo` (all when upTo is negative).
  void HiddenStretches(std::int32_t upTo, std::vector<THiddenLines>& out);
  std::int32_t FirstLineOfParagraph(std::int32_t paragraph);
  bool FoldsMatter() const { return FFirstFold && !FoldMappingOff; }
  // Unlinks fold (after prevByStart in the start order, or at the head)
  // from both lists and frees it.
  void RemoveFold(TFoldingPoint* fold, TFoldingPoint* prevByStart);
  void LevelsAfterRemoval();
  // A fold never ends on the header of another: folds ending on header
  // end one paragraph earlier.
  void TrimFoldsEndingOn(std::int32_t header);

  // The first paragraph starting at or after offset (old tables).
  std::int32_t ParagraphAtOrAfter(std::int64_t offset);
  // Paragraphs from first on moved by delta; folds starting in
  // [first, removedEnd) go, and so do folds that end there and start before.
  void MoveFolds(std::int32_t first, std::int32_t removedEnd, std::int32_t delta);

  // Inside LinesInserted / LinesDeleted, which move the folds themselves.
  bool FInLineEdit = false;
  mutable TCriticalSection FFoldLock;
  TFoldingPoint* FFirstFold = nullptr;
  TFoldingPoint* FFirstFoldByEnd = nullptr;
};

}  // namespace scandroft
