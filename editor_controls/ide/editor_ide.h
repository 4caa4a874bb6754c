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
// and step over the hidden lines through an index of the hidden stretches,
// built from the collapsed folds as far as a walk reaches and dropped when
// the folds or the line tables change: the first walk after a change costs
// the folds up to where it goes, the next ones a binary search.
//
// A file navigator (editor_ide_navigator.cpp) may outline the text: its
// fold ranges become the folds, a tree shows the outline, and JumpToItem
// steps through the ranges of the outline node at the caret.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "editor_controls/ide/column_header.h"
#include "editor_controls/syntax/editor_syntax.h"
#include "platform/threads.h"

namespace scandroft {

class INavigatorTree;
class ITimer;
class TFileNavigatorData;
class TFileNavigatorDataNode;
class TFileNavigatorDefinition;
class TNavigatorTreeItem;
class TOffsetCorrector;
class TVXEditorFoldingIndentThread;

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
  static constexpr int kLineMarkCount = 10;
  // The fold sources start at the fifth tick, two seconds after the last edit.
  static constexpr int kFoldTimerInterval = 400;
  static constexpr int kFoldTimerTicks = 5;

  ~TVXEditorIDE() override;

  // ---- Settings ----
  // The model folds at all (gates the fold timer).
  bool FoldingEnabled = true;
  // Fold ranges come from the indentation of the text.
  bool FoldByIndentation = false;
  // Minimum width of the folding area at the margin's right end.
  std::int32_t FoldAreaWidth = 12;
  // The margin's folding area: right end of the margin, below the header strip.
  TRect FoldArea() const;
  // 0: no header strip; > 0: captions and a ruler numbered every that many
  // columns; < 0: captions only.
  std::int32_t ColumnHeaderMode() const { return FColumnHeaderMode; }
  // Margin with the folding area (when the view has one), header strip.
  void WrapWidthChanged() override;

  // ---- Column headers ----
  // Number of the first text column in the header strip.
  std::int32_t FirstColumnNumber = 1;
  const TVXEditorColumnHeaders& ColumnHeaders() const { return FColumnHeaders; }
  // Copies of headers (none for null); the strip is laid out again.
  void SetColumnHeaders(const TVXEditorColumnHeaders* headers);
  // 0 hides the header strip, -1 shows the captions, N > 0 adds a ruler
  // numbered every N columns.
  void SetShowColumnHeaders(std::int32_t mode);
  // The headers' columns become the tab stops.
  void UpdateColumnTabStops();
  // The strip's text by column: captions on "·", then the ruler as far as
  // painting needed it.
  const WideString& HeaderText() const { return FHeaderText; }
  void LayoutColumnHeaders();

  // ---- Painting ----
  // A paragraph's style word: its mark number (high word, unless mark is
  // set) and background (StyleColors by the low word).
  virtual void DecodeStyle(std::uint32_t style, TColor& textColor, TColor& backColor,
                           TFontStyles fontStyle, std::int32_t& mark);
  void PaintLine(std::int32_t fromLine, std::int32_t toLine) override;
  // The colours DecodeStyle gives the line's paragraph.
  void LineColors(std::int32_t line, TColor& text, TColor& back) override;
  bool HasLineColors() const override { return !FParagraphStyles.empty(); }
  // Line numbers, marks and the folding gutter, in step with the folds.
  void PaintMargin(std::int32_t fromLine, std::int32_t toLine, std::int32_t top,
                   std::int32_t bottom) override;
  void DrawColumnLeaders(const TRect& band) override;
  // The header strip.
  void PaintMarginExtras() override;
  void InvalidateCaretLine(const TRect& rect) override;
  void SelectionChanged() override;

  // ---- Line marks and paragraph styles ----
  // Paragraph of each numbered mark (1..10 at index 0..9); -1 when unset.
  std::array<std::int32_t, kLineMarkCount> LineMarks;
  // The smallest mark number on paragraph, else 0.
  std::int32_t LineMarkNumber(std::int32_t paragraph) const;
  void SetLineMark(std::int32_t number, std::int32_t paragraph);
  // Empties the paragraph styles and, with clearMarks, the marks; repaints.
  void ResetLineMarks(bool clearMarks);
  // A style word per paragraph (high word: a mark number, low word: an
  // index into StyleColors); empty unless set, then kept in step with the
  // paragraphs.
  const std::vector<std::uint32_t>& ParagraphStyles() const { return FParagraphStyles; }
  void SetParagraphStyle(std::int32_t paragraph, std::uint32_t style);
  std::vector<TColor> StyleColors;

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
  // The folds or the line tables changed: what the visible-line walks
  // know of the hidden lines goes. Callers that change a fold directly
  // call it.
  void FoldsChanged();

  // While set the visible-line operations ignore folds (a printout of
  // every line).
  bool FoldMappingOff = false;

  // ---- Visible lines ----
  std::int32_t CountVisibleLines(std::int32_t fromLine, std::int32_t toLine) override;
  std::int32_t MoveVisibleLine(std::int32_t line, std::int32_t count, std::int32_t limit) override;
  // The line is hidden by a collapsed fold.
  bool LineHidden(std::int32_t line);

  void PaintFrom(int firstLine, int lastLine, bool honourFolds) override;

  // ---- Collapsing and expanding ----
  // Expands every collapsed fold that hides the caret (not the one whose
  // header line holds it).
  void ExpandFoldsAtCaret();
  // A left press on a fold box toggles the fold (the second press of a
  // double click does nothing); true when it hit a box.
  bool MarginMouseDown(TMouseButton button, TShift shift, int x, int y) override;
  TCursorKind GetCursorAt(int x, int y) override;
  void NotifyCaretMoved() override;
  void UpdateView(bool redraw) override;

  // ---- Fold timer ----
  // Ticks since the last restart; the timer runs.
  std::int32_t FoldTimerTicks() const { return FFoldTimerTicks; }
  bool FoldTimerActive() const;
  void FoldTimerTick();

  // ---- Indentation folding ----
  // Starts a background run that replaces the expanded folds with the
  // blocks of the text's indentation (FoldByIndentation); a model not
  // shown starts it when its line scan resumes.
  void StartIndentFolding();
  TVXEditorFoldingIndentThread* IndentThread() const { return FIndentThread; }
  // Main thread: a run's ranges, dropped when the text changed since it
  // started (generation).
  void TakeIndentFolds(std::uint64_t generation, const std::vector<std::int64_t>& firsts,
                       const std::vector<std::int64_t>& lasts);
  // The thread is being freed (by the model or by its data).
  void IndentThreadGone(const TVXEditorFoldingIndentThread* thread);
  void PauseParagraphThread() override;
  void StartParagraphThread() override;
  void StopThreads() override;

  // ---- File navigator (editor_ide_navigator.cpp) ----
  // Texts this large are not outlined.
  static constexpr std::int64_t kNavigatorSizeLimit = 20000000;
  // The definition that outlines the text (not owned; it serves this model
  // only) or none; the old outline goes and a parse starts.
  void SetNavigator(TFileNavigatorDefinition* navigator);
  TFileNavigatorDefinition* Navigator() const { return FNavigator; }
  // The tree that shows the outline (not owned) or none.
  void SetNavigatorTree(INavigatorTree* tree);
  INavigatorTree* NavigatorTree() const { return FNavigatorTree; }
  // The last outline delivered for the text (null before the first).
  TFileNavigatorData* NavigatorOutline() const { return FNavigatorOutline.get(); }
  // The outline node selected in the tree before its last refill.
  TFileNavigatorDataNode* NavigatorSelectedItem() const { return FNavigatorSelectedItem; }
  bool NavigatorParsePending() const { return FNavigatorParsePending; }
  // Maps offsets of the outlined text to the current text; null before the
  // first outline.
  const TOffsetCorrector* OffsetCorrector() const { return FOffsetCorrector.get(); }
  // Starts the navigator's parse when a navigator is attached, the text is
  // neither empty nor too large and its folds or a tree are wanted; a
  // model not shown starts it when its line scan resumes.
  void StartNavigatorParse();
  // Main thread: a finished parse (the outline in the navigator), dropped
  // when the text changed since it started (generation).
  void NavigatorParsed(std::uint64_t generation);
  void FillNavigatorTree();
  void AddNavigatorNodes(TFileNavigatorDataNode* node, TNavigatorTreeItem* parent);
  void NavigatorExpanding(TNavigatorTreeItem* item);
  void NavigatorCollapsed(TNavigatorTreeItem* item);
  // With an outline: the caret moves to the next (or previous) range of the
  // outline node at the caret, cycling through the node's ranges; else the
  // token at the caret acts as if clicked.
  void JumpToItem(bool upward) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) override;

  // ---- Model operations ----
  void DataReset() override;
  void DataModified(bool keepStructure) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void ReloadLines() override;
  void BuildParagraphTable(bool background) override;
  void BuildWrapTable(bool background) override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;

  // ---- Edits move the folds ----
  // Folds never come from an edit: they move, grow or shrink with the text
  // inside them, or go (a removed header, a joined last paragraph).
  void LinesInserted(TVXEditorData& inserted, std::int64_t offset) override;
  void LinesDeleted(TVXEditorData& deleted, std::int64_t offset) override;
  void LinesChanged(std::int32_t first, std::int32_t oldCount, std::int32_t newCount) override;
  // A change while the tables are incomplete: folds, marks and styles move
  // at once as with complete tables, numbered as the scan will number the
  // paragraphs again.
  void ChangedBeforeCut(TVXEditorData& piece, std::int64_t offset, bool insertion) override;
  void LinesRestarted() override { FoldsChanged(); }

 protected:
  explicit TVXEditorIDE(TVXEditorBaseView* view);

  // Out of a fold just collapsed: the top line, the selection and the
  // caret leave its hidden part.
  void MoveOutOfFold(std::int32_t first, std::int32_t last);
  // Repaints from the first line of paragraph to the page's end, or
  // scrolls back when the text no longer fills the page.
  void RepaintFromParagraph(std::int32_t paragraph);
  void RestartFoldTimer();
  // Starts the background fold sources (the timer's fifth tick, resets).
  void StartFoldSources();

 private:
  // A stretch of display lines hidden by collapsed folds, both ends
  // included.
  struct THiddenLines {
    std::int32_t First;
    std::int32_t Last;
  };
  // The hidden stretches in order, merged where they touch, with the hidden
  // lines before each: built from the collapsed folds as far as queries
  // need, so a walk costs the folds it crosses once, then a binary search.
  // Guarded by FoldLock; dropped by every change of the folds or tables.
  struct THiddenIndex {
    bool Started = false;
    std::vector<THiddenLines> Stretches;
    std::vector<std::int64_t> HiddenBefore;  // per stretch
    TFoldingPoint* Next = nullptr;  // the next fold to take in (start order)
  };
  // Takes folds in until every stretch touching lines 0..line is final.
  void ExtendHiddenIndex(std::int32_t line);
  // Hidden lines in 0 .. line - 1 (the index reaches line - 1).
  std::int64_t HiddenBelow(std::int32_t line) const;
  // The visible line with that many visible lines before it (the index
  // reaches it; the result may lie past the text).
  std::int64_t NthVisibleLine(std::int64_t n) const;
  // The stretch holding line, or null (the index reaches line).
  const THiddenLines* StretchAt(std::int32_t line) const;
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

  // Folds, marks and styles after paragraphs [first, first + removed)
  // went and `added` new ones came in their place.
  void MoveMarksAndStyles(std::int32_t first, std::int32_t removed, std::int32_t added);
  // LinesChanged of a rescan: folds, marks and styles move as a direct
  // edit of the same text moves them.
  void FollowRescan(std::int32_t first, std::int32_t oldCount, std::int32_t newCount);
  // Paragraphs from first on moved down by added.
  void GrowFolds(std::int32_t first, std::int32_t added);
  // The fold whose header is paragraph, or null.
  TFoldingPoint* FoldWithHeader(std::int32_t paragraph) const;
  void FitParagraphStyles();
  bool LineMarkNumberSet() const;

  // Inside LinesInserted / LinesDeleted, which move the folds themselves.
  bool FInLineEdit = false;
  bool FExpandPending = false;
  std::vector<std::uint32_t> FParagraphStyles;
  std::unique_ptr<ITimer> FFoldTimer;
  std::int32_t FFoldTimerTicks = 0;
  std::int32_t FColumnHeaderMode = 0;
  // Owned; also freed by the data's Clear, whose delete clears this.
  TVXEditorFoldingIndentThread* FIndentThread = nullptr;
  bool FIndentFoldingPending = false;
  // Counts the changes of the text, so that a run's late result is dropped.
  std::uint64_t FEditGeneration = 0;
  void FreeIndentThread();
  // The navigator's parse stops; tree, outline and colour runs are reset.
  void ResetNavigator();
  TFileNavigatorDefinition* FNavigator = nullptr;
  INavigatorTree* FNavigatorTree = nullptr;
  std::unique_ptr<TFileNavigatorData> FNavigatorOutline;
  TFileNavigatorDataNode* FNavigatorSelectedItem = nullptr;
  TNavigatorTreeItem* FNavigatorNodeToSelect = nullptr;
  bool FNavigatorParsePending = false;
  bool FFillingTree = false;
  std::unique_ptr<TOffsetCorrector> FOffsetCorrector;
  // Settings, column headers and header strip (both clones).
  void CopyFoldSettingsTo(TVXEditorIDE& clone) const;
  TVXEditorColumnHeaders FColumnHeaders;
  WideString FHeaderText;
  // Colours of the margin as drawn.
  TColor MarginBackColor() const;
  // Fills rect (the area below the lines): margin and text parts.
  void PaintEmptyArea(const TRect& rect);
  // The ruler appended to HeaderText until it holds columns characters.
  void ExtendRuler(std::int64_t columns);
  // Taken after the text model's command lock; no lock is held awaiting its scan.
  mutable TCriticalSection FFoldLock;
  THiddenIndex FHidden;
  TFoldingPoint* FFirstFold = nullptr;
  TFoldingPoint* FFirstFoldByEnd = nullptr;
};

}  // namespace scandroft
