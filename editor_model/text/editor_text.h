// The text model behind every text view: editor data shown as lines of
// text, with caret, selection and search range.
//
// On top of the data it keeps two record tables: the paragraphs (one record
// per hard line break) and the display lines after word wrap; without wrap
// the two are one table. Everything that maps offsets to lines, columns and
// pixels, paints, scrolls or edits works through them. Offsets are signed
// 64-bit byte offsets; lines and columns 32-bit. Columns expand tabs (to the
// column leaders, then every TabSize columns); characters of the categories
// Mn and Me, and the low half of a surrogate pair, take no column, no width
// and are never a caret stop.
//
// The implementation is split by concern: editor_text.cpp (construction,
// settings, clones, pages, words), text_tables.cpp (the tables and their
// lookups), text_wrap.cpp (word wrap) and text_wrap_runs.cpp (its
// shortcuts), text_geometry.cpp (columns and caret placement),
// text_points.cpp (pixels), text_scrolling.cpp (the page, scroll
// bars, setting caret and ranges), text_painting.cpp, text_changes.cpp
// (data changes) and text_scan.cpp (the background line scan of data above
// BackgroundScanThreshold, text_scan.h).
//
// Subclasses make it concrete (NewInstance).
// Main thread only; the background scan works on the tables under its locks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_model/canvas.h"
#include "editor_model/caret_pos.h"
#include "editor_model/colors.h"
#include "editor_model/geometry.h"
#include "editor_model/text/line_table.h"
#include "editor_model/linear_editor.h"

namespace scandroft {

class TClip;
class TVXCharReader;
class TThreadVXEditorText;
class TTextWalker;
class TThreadVXEditorTextParagraphs;
struct TVXScanTarget;
struct TVXTextScanState;
class TVXEditorUndoCaretMove;
class TVXEditorUndoEdit;
class TVXEditorUndoSelection;
struct TFontMetricsArray;
struct TFontMetricsOverhangArray;

enum TNumberLines : std::uint8_t {
  numNone = 0,
  numLines = 1,  // a number on every display line
  numParas = 2,  // a number where a paragraph starts
};

// A background threshold no data reaches.
constexpr std::int64_t kNeverInBackground = INT64_MAX;
// The threshold a text model starts with.
constexpr std::int64_t kDefaultBackgroundScanThreshold = 65536;

class TVXEditorText : public TVXLinearEditor {
 public:
  ~TVXEditorText() override;

  // ---- Settings read where they are used ----
  bool AllowPageBreak = true;       // a form feed may be inserted as a page break
  std::int32_t NumberLinesOffset = 1;  // the number shown for index 0
  bool ShowParaMarkers = false;     // "¶" behind every hard line end
  std::int32_t IndentSize = 8;      // columns per step of the indent commands
  // An insertion exactly at the lower / upper end of the selection or search
  // range moves that end; one at the caret moves the caret.
  bool MoveLowerBoundOnInsert = true;
  bool MoveUpperBoundOnInsert = false;
  bool MoveCaretOnInsert = true;
  // After a command the ends of rectangular ranges go back to their columns.
  bool RestoreRectColumns = false;
  bool ReplaceAllWholeText = false;  // the open replace-all covers the whole text
  bool MovingSelection = false;      // the next deletion belongs to a selection move
  // What that deletion removed, for the move to insert again.
  std::shared_ptr<TVXEditorData> MovedData;
  // One more position that data changes move (a running command's target);
  // not owned.
  TTextCaretPos* TrackedPos = nullptr;
  // At a soft wrap one offset ends a line and starts the next: the display
  // line such a position belongs to; -1 for none.
  std::int32_t WrapPointHint = -1;
  // Data larger than this is scanned and wrapped in the background, so the
  // first page shows at once; models built on this one read the tables
  // through TScanWait.
  std::int64_t BackgroundScanThreshold = kDefaultBackgroundScanThreshold;

  // ---- Settings with setters ----
  TNumberLines NumberLines() const { return FNumberLines; }
  // Stores value; with a window: margin, rewrap when wrapping at the view's
  // width, repaint.
  virtual void SetNumberLines(TNumberLines value);
  std::int32_t TabSize() const { return FTabSize; }
  // Ignored unless value > 0. Columns are recomputed; lines are not rewrapped.
  void SetTabSize(std::int32_t value);
  // Ascending columns that are tab stops before the regular ones.
  const std::vector<std::int32_t>& ColumnLeaders() const { return FColumnLeaders; }
  void SetColumnLeaders(std::vector<std::int32_t> value);
  // Spaces shown as "·" and tabs as "»".
  bool ShowSpaces() const { return FShowSpaces; }
  void SetShowSpaces(bool value);
  // 0 no wrap, -1 at the view's width, N > 0 after N columns.
  std::int32_t WordWrap() const { return FWordWrap; }
  // Continuation lines' indent; negative: the first line's leading blanks.
  std::int32_t WordWrapIndent() const { return FWordWrapIndent; }
  void SetWordWrap(std::int32_t mode, std::int32_t indent);

  // ---- State ----
  TVXLineBreakKind LineBreakKind() const { return FLineBreakKind; }
  // Only LineBreakKind was found among CR LF, LF and CR.
  bool UniformLineBreaks() const { return FUniformLineBreaks; }
  const TTextCaretPos& Caret() const { return FCaret; }
  const TTextSelectionRange& Selection() const { return FSelection; }
  const TTextSelectionRange& SearchRange() const { return FSearchRange; }
  const TRect& CaretRect() const { return FCaretRect; }
  std::int32_t TopLine() const { return FTopLine; }
  std::int32_t HorzScroll() const { return FHorzScroll; }
  // The widest display line painted so far, in pixels.
  std::int32_t MaxLineWidth() const { return FMaxLineWidth; }
  std::int32_t MarginWidth() const { return FMarginWidth; }
  // The digits the line-number margin holds.
  std::int32_t MarginDigits() const { return FMarginDigits; }
  std::int32_t HeaderHeight() const { return FHeaderHeight; }
  std::int32_t LinesPerPage() const { return FLinesPerPage; }
  std::int32_t TextAreaWidth() const { return FTextWidth; }
  std::int32_t TextAreaHeight() const { return FTextHeight; }
  std::int32_t PendingFirstLine() const { return FPendingFirstLine; }
  std::int32_t PendingLastLine() const { return FPendingLastLine; }
  // Measurements of the view's font (MeasureFont).
  std::int32_t AvgCharWidth() const { return FAvgCharWidth; }
  std::int32_t LineHeight() const { return FLineHeight; }
  std::int32_t ParaMarkWidth() const { return FParaMarkWidth; }
  std::int32_t SpaceWidth() const { return FSpaceWidth; }
  std::int32_t TabMarkWidth() const { return FTabMarkWidth; }
  std::int32_t DotWidth() const { return FDotWidth; }
  std::int32_t ShownSpaceWidth() const { return FShownSpaceWidth; }
  bool Monospaced() const { return FMonospaced; }

  // ---- Tables ----
  const TVXLineTable& Paragraphs() const { return FParagraphs; }
  // The paragraph table itself when no wrapping applies.
  const TVXLineTable& Lines() const { return FLinesShared ? FParagraphs : FLines; }
  std::int32_t ParagraphRecCount() const { return FParagraphs.Count(); }
  std::int32_t LineRecCount() const { return Lines().Count(); }
  // Per display line its indent in columns, while wrapping with a negative
  // WordWrapIndent; empty otherwise.
  const TStableArray<std::int32_t>& LineIndents() const { return FLineIndents; }
  // The wrapper's output before it is spliced into the line table.
  const TVXLineTable& NewLines() const { return FNewLines; }
  const TStableArray<std::int32_t>& NewLineIndents() const { return FNewLineIndents; }
  // The running background scan, or null (a finished one is freed at the
  // next wait, start or stop).
  TThreadVXEditorText* ScanThread() const { return FScanThread.get(); }
  bool ScanInBackground() const;
  // Both tables hold their end records (no scan has work left).
  bool TablesComplete() const;
  // A scan waits for the view to show this model again.
  bool ScanPending() const { return FScanPending; }
  // Restarts of the background wrap from the first paragraph (margin growth).
  std::int32_t ScanWrapRestarts() const;

  // ---- Tables: building and lookups ----
  // The whole data scanned for line breaks, then the line table rebuilt.
  virtual void BuildParagraphTable(bool background);
  // The line table rebuilt from the paragraph table.
  virtual void BuildWrapTable(bool background);
  virtual void SetParagraphCapacity(std::int32_t count);
  // Display line of offset (a line start belongs to the line it starts;
  // beyond the last line's start: the last line).
  std::int32_t LineFromOffset(std::int64_t offset);
  std::int32_t ParagraphFromOffset(std::int64_t offset);
  // As ParagraphFromOffset, but a paragraph start belongs to the paragraph
  // that ends there.
  std::int32_t ParagraphEndingAt(std::int64_t offset);
  // Hard lines in the text.
  std::int32_t LineCount();
  // Columns a display line starts at: its wrap indent on a continuation
  // line, else 0.
  std::int32_t LineIndent(std::int32_t line) const;
  virtual std::int32_t CountVisibleLines(std::int32_t fromLine, std::int32_t toLine);
  // The line count visible lines from line; a negative result gives 0, one
  // beyond the last line gives limit (limit < 0: the last line).
  virtual std::int32_t MoveVisibleLine(std::int32_t line, std::int32_t count,
                                       std::int32_t limit);
  // Offsets where display line `line` and its text (without its break) end.
  std::int64_t LineStart(std::int32_t line) const { return Lines()[line].Start; }
  std::int64_t LineTextEnd(std::int32_t line) const;
  std::int64_t ParagraphTextEnd(std::int32_t paragraph) const;
  std::int32_t LastLine() const { return LineRecCount() - 2; }
  // Margin width and digits for the current line count, then the text rectangle.
  virtual void WrapWidthChanged();
  // Digits the margin needs for the current line count (at least 4).
  std::int32_t NeededMarginDigits() const;
  // The fewest wrapped lines (end record aside) that need more digits than
  // the margin has.
  std::int32_t LinesOutgrowingMargin() const;
  // The widest digit of the font (needs a view).
  std::int32_t DigitWidth();

  // ---- Word wrap ----
  // Appends {start, kind} (and its indent) to NewLines.
  void AddWrappedLine(std::int64_t start, TVXLineBreakKind kind, std::int32_t indent);
  // Appends the display lines of paragraphs first .. last to NewLines. An
  // error switches wrapping off, leaves plain paragraph records in NewLines
  // and passes on.
  void WrapParagraphs(std::int32_t firstParagraph, std::int32_t lastParagraph);
  // Widths for a pixel wrap off the main thread, which must neither call
  // the font nor write the view's table: a copy taken on the main thread.
  // What the copy lacks is noted in Missing (and taken as the average
  // width), for the main thread to measure before the wrap is done again.
  struct TFrozenWidths {
    std::vector<std::uint16_t> Widths;  // by code unit; 0: not measured
    std::vector<bool> ZeroWidths;       // FZeroWidths
    std::vector<WideChar> Missing;
  };
  // The wrap itself into NewLines at width (columns, or pixels at the
  // view's width), changing nothing else; the scan calls it with frozen
  // widths.
  void WrapParagraphRange(std::int32_t firstParagraph, std::int32_t lastParagraph,
                          std::int32_t width, TFrozenWidths* frozen = nullptr);
  // Main thread: the view's widths for a wrap off it.
  std::unique_ptr<TFrozenWidths> FreezeWidths();
  // Main thread: what a frozen wrap missed, measured into the view's table.
  void MeasureMissing(const std::vector<WideChar>& missing);
  // A positive WordWrapIndent fits width.
  bool FixedIndentFits(std::int32_t width) const;
  // Display lines firstLine .. endLine - 1 replaced by a fresh wrap of the
  // paragraphs; the records behind them move by delta bytes.
  void RewrapParagraphs(std::int32_t firstParagraph, std::int32_t lastParagraph,
                        std::int32_t firstLine, std::int32_t endLine, std::int64_t delta);
  // Wrapping applies: WordWrap set, data not empty, view of positive width.
  bool Wrapping() const;

  // ---- Geometry ----
  void MeasureFont();
  void UpdateMetrics() override;
  // The tab stop after column.
  std::int32_t NextTabStop(std::int32_t column) const;
  // The column reached at target counting from `from` at startCol.
  std::int32_t ColumnAt(std::int32_t startCol, std::int64_t from, std::int64_t target);
  std::int32_t ColumnOfPos(const TTextCaretPos& pos);
  // The offset where targetCol is reached reading from `from` (at startCol)
  // up to `to`; col gets the column reached. With nearest a target in the
  // first half of a tab stops before the tab.
  std::int64_t OffsetFromColumn(std::int32_t startCol, std::int32_t targetCol, std::int64_t from,
                                std::int64_t to, std::int32_t& col, bool nearest);
  // The display form of a piece of a line starting at startCol: tabs
  // expanded to spaces ("»" and "·" with showMarks).
  WideString ExpandTabs(WideStringView text, std::int32_t startCol, bool showMarks) const;
  // Offsets of the column span leftCol .. rightCol on a line, with the
  // columns missing before it (gap) and after the text (pad).
  void MeasureLine(std::int32_t line, std::int32_t leftCol, std::int32_t rightCol,
                   std::int64_t& startOffset, std::int64_t& endOffset, std::int32_t& gap,
                   std::int32_t& pad);
  // The selected text; a block padded to its columns, each line ended by
  // the text's line break.
  void GetSelectedText(WideString& text);
  void SetCaretOffset(TTextCaretPos& pos, bool keepVirtual, std::int64_t offset,
                      bool keepPreferred);
  void SetCaretColumn(TTextCaretPos& pos, std::int32_t col, bool allowBeyondEnd,
                      bool setPreferred, bool nearest);
  void SetCaretLine(TTextCaretPos& pos, std::int32_t line, bool allowBeyondEnd);
  std::unique_ptr<TTextCaretPos> CaretPosFromOffset(std::int64_t offset);
  // Line and column of pos recomputed at its offset.
  void UpdatePosLine(TTextCaretPos& pos, bool keepPreferred);
  // Every tracked position recomputed after a layout change.
  void RecalcCaretColumns();
  std::int32_t RowFromY(std::int32_t y);
  std::unique_ptr<TCaretPos> PointToCaretPos(int x, int y, bool exactOnly,
                                             bool allowVirtual) override;
  TRect CaretPosToPoint(const TCaretPos& pos) override;
  TRect GetSelectionPoints() override;

  // ---- Caret, selection, search range ----
  TRect GetCaretRect() const override { return FCaretRect; }
  const TCaretPos& GetCaret() const override { return FCaret; }
  void SetCaret(const TCaretPos& pos) override;
  const TSelectionRange& GetSearchRange() const override { return FSearchRange; }
  void SetSearchRange(const TSelectionRange& range) override;
  const TSelectionRange& GetSelection() const override { return FSelection; }
  void SetSelection(const TSelectionRange& range) override;
  std::int64_t GetCaretOffset() const override { return FCaret.Offset; }
  std::int64_t GetSelStart() const override { return FSelection.Start.Offset; }
  std::int64_t GetSelEnd() const override { return FSelection.End.Offset; }
  void ClampOffset(std::int64_t offset) override;
  void SelectOffsets(bool rectangular, std::int64_t a, std::int64_t b) override;
  // A character boundary that never lies between CR and LF nor inside a
  // surrogate pair.
  std::int64_t ConvertOffset(bool forward, std::int64_t offset) override;
  void Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) override;
  void ClearSelection() override;
  void SelectionToSearchRange() override;
  bool HasSelection() const override { return !FSelection.IsEmpty(); }
  bool HasSearchRange() const override { return !FSearchRange.IsEmpty(); }
  void CaretToPoint(int x, int y) override;
  std::unique_ptr<TVXEditorData> GetSelectedData() override;

  // ---- Scrolling ----
  void SetTopLine(std::int32_t line);
  void SetHorzScroll(std::int32_t pos);
  bool Scroll(unsigned directions, bool byPage, bool toEnd, int count) override;
  void SetHorzScrollPos(std::int64_t pos) override;
  void SetVertScrollPos(std::int64_t pos) override;
  void ScrollToCaret() override;
  void ScrollToCaretCentered(bool onlyWhenHidden) override;
  bool IsCaretInView() override;
  void MoveCaretIntoView() override;
  void GetScrollInfo(int bar, TScrollInfo& info, int& scale) override;
  void ViewResized() override;
  void UpdateCaretRect() override;
  void UpdateTextRect() override;
  void UpdateView(bool redraw) override;
  // The highest top line: the last line at the page's bottom.
  std::int32_t LastTopLine();
  // The last line on the page.
  std::int32_t PageLastLine();

  // ---- Painting ----
  virtual void PaintLine(std::int32_t fromLine, std::int32_t toLine);
  // Fills a row from pt to clip's right edge: plain columns, then a
  // rectangular range's columns beyond the text.
  void PaintLineTail(TPoint& pt, const TRect& clip, std::int32_t startCol, std::int32_t selGap,
                     std::int32_t selPad, std::int32_t rangeGap, std::int32_t rangePad,
                     bool activeLine);
  void SelectionChanged() override;
  void ScrollCaretIntoView() override;
  void InvalidateCaretLine(const TRect& rect) override;
  void PaintFrom(int firstLine, int lastLine, bool honourFolds) override;
  void RepaintOffsets(std::int64_t a, std::int64_t b);
  // Paints above the text; nothing here.
  virtual void PaintMarginExtras();
  // The margin beside painted lines from .. to, over the band top .. bottom:
  // line numbers when shown.
  virtual void PaintMargin(std::int32_t fromLine, std::int32_t toLine, std::int32_t top,
                           std::int32_t bottom);
  // Drawn over each painted band of the text area; nothing here.
  virtual void DrawColumnLeaders(const TRect& band);
  // The visible line after line (the line after the last line at the end).
  std::int32_t NextVisibleLine(std::int32_t line);

  // ---- Data changes (text_changes.cpp) ----
  // Outside commands a change is handled at once: tables rescanned from the
  // paragraph before it to the end of the one after, positions moved, the
  // changed lines painted. Inside a command only offsets move and the
  // touched region grows; CommandDone rescans it once.
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void StopThreads() override;
  void CommandDone() override;
  void DataModified(bool keepStructure) override;
  // Every tracked position set again on the new tables, the page checked.
  void FinishEdit();
  // Paragraph and line records of the region an insertion or deletion at
  // offset touched, brought in step with the data.
  virtual void LinesInserted(TVXEditorData& inserted, std::int64_t offset);
  virtual void LinesDeleted(TVXEditorData& deleted, std::int64_t offset);
  // The paragraph records first .. first + oldCount - 1 became newCount.
  virtual void LinesChanged(std::int32_t first, std::int32_t oldCount, std::int32_t newCount);
  // Tables rebuilt, the caret at the end (the data was all inserted at once).
  virtual void ReloadLines();
  // How a change renumbers the paragraphs behind it, as the tables of the
  // whole text would: paragraphs from First on (the first starting at or
  // after the change) move by Delta, and with Delta < 0 the first -Delta of
  // them went.
  struct TParagraphShift {
    std::int32_t First = 0;
    std::int32_t Delta = 0;
  };
  // For a change just made while the tables are incomplete (before they are
  // cut back): piece is what was inserted at or deleted from offset. Reads
  // the text from the last record before the change to the first break
  // behind it.
  TParagraphShift ShiftOfChange(TVXEditorData& piece, std::int64_t offset, bool insertion);
  // The line table starts again for the scan to fill (a rewrap after the
  // margin grew, a wrap that failed): line numbers known before are void.
  virtual void LinesRestarted();
  // A change was made while the tables are incomplete; they are cut back
  // after this returns, and no LinesInserted, LinesDeleted or LinesChanged
  // follows.
  virtual void ChangedBeforeCut(TVXEditorData& piece, std::int64_t offset, bool insertion);
  void ShiftForInsert(TTextCaretPos& pos, bool moveAtEqual, std::int64_t offset,
                      std::int64_t size, bool rectangular);
  void ShiftForDelete(TTextCaretPos& pos, bool rectangular, std::int64_t offset,
                      std::int64_t size);
  // Whether a position exactly at an insertion point moves behind it.
  bool InsertionMovesBoundary(std::int64_t offset) const;

  // ---- Undo batch and inserting data (text_batch.cpp) ----
  // Changes are recorded into item until EndUndoBatch hands it, with the
  // caret and selection before and after, to the undo list.
  void BeginUndoBatch(std::unique_ptr<TVXEditorUndoEdit> item);
  void EndUndoBatch();
  TVXEditorUndoEdit* UndoBatch() const { return FUndoBatch.get(); }
  void InsertDataAt(const TCaretPos& pos, std::unique_ptr<TVXEditorData>& data, bool select,
                    bool rectangular, bool asCopy) override;
  void InsertData(std::unique_ptr<TVXEditorData>& data, const std::string& name) override;
  void InsertFile(std::unique_ptr<TVXEditorData>& data, const std::string& fileName) override;
  // A modifying command stops the background scan first.
  // Modifying: a running scan is stopped first; an unfinished one goes on
  // after the command. Otherwise the command holds the scan lock to its end.
  void BeginCommand(bool modifying) override;
  void EndCommand(bool changed, bool keepStructure) override;
  // The command lock, shared with the background scan.
  void Lock() override;
  void Unlock() override;

  // ---- Caret and selection commands (text_caret_commands.cpp) ----
  void CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretRight(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
               bool rectangular) override;
  void CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                 bool rectangular) override;
  void CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void ExpandSelection(bool fixedStart, bool rectangular) override;
  void SelectAll() override;
  void SelectFullParas() override;
  void SelectFullUnits() override;
  void ClearSearchRange() override;
  // A double click on the margin selects the caret's line (paragraph when
  // paragraphs are numbered).
  bool MarginMouseDown(TMouseButton button, TShift shift, int x, int y) override;
  std::int32_t CaretParagraph();
  bool SelectionIsMultiLine() const;

  // ---- Editing commands (text_typing.cpp, text_deleting.cpp, text_blocks.cpp) ----
  // Nothing changes on a read-only model or without data. Every deletion
  // takes a surrogate pair whole.
  void InsertTypedChar(char c) override;
  void InsertTypedCharWide(WideChar c) override;
  void InsertTypedText(WideStringView text) override;
  // The typing path of InsertTypedChar: text decoded from format.
  void InsertTypedText(const AnsiString& text, TVXDataFormat format);
  void InsertString(WideStringView s) override;
  void InsertRectangularString(WideStringView s) override;
  void NewLine() override;
  void InsertPageBreak() override;
  void Tab(bool backward) override;
  // Block commands: one command level that stops the background scan.
  void IndentSelection(std::int32_t width, bool useTabs);
  void OutdentSelection(std::int32_t width);
  void PrefixSelection(WideStringView prefix);
  // The selection widened to whole paragraphs first .. last - 1 (last >
  // first), the caret at its end; records nothing.
  void SelectWholeParagraphs(std::int32_t& first, std::int32_t& last);
  void Backspace() override;
  void DeleteChar() override;
  void BeheadLine() override;
  void BeheadWord() override;
  void TruncateLine() override;
  void TruncateWord() override;
  void DeleteLine() override;
  void DeleteSelection() override;
  void DuplicateLine() override;
  void DuplicateSelection(const TCaretPos* position) override;
  void MoveSelection(const TCaretPos* position) override;
  void ConvertUppercase() override;
  void ConvertLowercase() override;
  void ConvertTitleCase() override;
  void ConvertInvertCase() override;
  // The selection replaced by text, which is then selected in the old
  // direction.
  void ReplaceSelectionText(WideStringView text);
  // The column of offset on line (its indent at or before the line start).
  std::int32_t ColumnOfOffset(std::int32_t line, std::int64_t offset);
  // pos leaves its virtual columns (a recorded caret move for the caret).
  void ClearVirtualSpace(TTextCaretPos& pos);
  // Where the character at / before offset ends / starts; a surrogate
  // pair is one character.
  std::int64_t NextCharEnd(std::int64_t offset);
  std::int64_t PreviousCharStart(std::int64_t offset);

  // ---- Clipboard and drop commands (text_clipboard.cpp) ----
  // Copies go to ClipboardExt() in the data's own encoding (a column block
  // as UTF-16 text); pastes take back the exact data when the program holds
  // it, else a clip, else text in the text's line breaks.
  void CopyToClipboard(bool append) override;
  // With swap the selection and the clipboard change places in one step.
  void PasteFromClipboard(bool swap) override;
  void DropText(const TCaretPos& position, WideStringView text, bool select, bool rectangular,
                bool indent) override;
  // Dropped inside the selection the texts go around it.
  void DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                           WideStringView after, bool select, bool indent) override;
  // Another text model's selection inserted at position; with move it is
  // deleted there, in that model's own undo list.
  void DropMove(TVXViewableEditor& source, const TCaretPos& position, bool move) override;
  // An editable model and a text model source with a selection.
  bool CanDropFrom(TVXViewableEditor& source, const TCaretPos& position) override;
  // Text in the text's line breaks, every line after the first starting at
  // the caret's column.
  void InsertTextIndented(WideStringView text);

  // ---- Search set-up and replacing (text_search.cpp) ----
  // The set-up decides the windows a search front end runs its matcher
  // over; over a column search range one window per line of the block,
  // never outside it.
  void Find(bool backward, bool skipSelection, TVXDataCursor& start, TVXDataCursor& limit,
            std::int64_t& rangeFirst, std::int64_t& rangeLast, bool& canWrap,
            bool& inRange) override;
  void FindNext(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                std::int64_t& rangeLast, bool wrapped, bool& inRange) override;
  void FindPrevious(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                    std::int64_t& rangeLast, bool wrapped, bool& inRange) override;
  bool FindNextInRange(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t from,
                       std::int64_t& rangeFirst, std::int64_t& rangeLast) override;
  bool FindPreviousInRange(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t from,
                           std::int64_t& rangeFirst, std::int64_t& rangeLast) override;
  // Over the whole text one command level with the scan stopped; inside
  // a search range the insertion switches keep replacements at its ends
  // inside it. Paired.
  void BeginReplaceAll() override;
  void EndReplaceAll() override;
  void ReplaceMatch(std::int64_t& matchStart, std::int64_t& matchEnd,
                    std::unique_ptr<TVXEditorData> replacement) override;
  void ReplaceSelection(std::unique_ptr<TVXEditorData> replacement) override;
  // The next or previous occurrence of the selection or the word at the
  // caret, ignoring case, without wrapping.
  void InstantSearch(bool backward) override;

  // ---- Model operations ----
  void DataReset() override;
  void StopParagraphThread() override;
  void StartParagraphThread() override;
  void PauseParagraphThread() override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;
  // pages: the first display line of each printed page, then the end line.
  void RebuildLines(std::vector<int>& pages, const TSelectionRange* range, bool folded) override;
  // The next word from pos for a spelling checker (pos -1: none left);
  // words holding digits are passed over, setting skipped.
  virtual void NextSpellCheckWord(std::int64_t& pos, std::int64_t& wordEnd, bool& skipped);

 protected:
  explicit TVXEditorText(TVXEditorBaseView* view);

  // A new, empty model of this class for view (Clone's first step).
  virtual std::unique_ptr<TVXEditorText> NewInstance(TVXEditorBaseView* view) const = 0;
  // The settings Clone and CloneSettings copy.
  void CopySettingsTo(TVXEditorText& clone) const;
  // The view draws: its window exists.
  bool ViewHasWindow() const;
  // The view shows this model.
  bool ViewShowsThis() const;
  // Paints the visible part of lines from .. to.
  void RepaintLines(std::int32_t from, std::int32_t to);
  // Calls f for every position that data changes move, in this order:
  // caret, TrackedPos, the selection's ends, the search range's ends, the
  // selection anchor, the edit positions.
  template <typename F>
  void ForEachTrackedPos(F&& f) {
    f(FCaret);
    if (TrackedPos) f(*TrackedPos);
    f(FSelection.Start);
    f(FSelection.End);
    f(FSearchRange.Start);
    f(FSearchRange.End);
    if (auto* anchor = dynamic_cast<TTextCaretPos*>(MutableSelectionAnchor())) f(*anchor);
    for (int i = 0; i < EditPositionCount(); ++i)
      if (auto* pos = dynamic_cast<TTextCaretPos*>(MutableEditPosition(i))) f(*pos);
  }

  // Waits for the background scan until the tables hold what a reader
  // needs; until it goes out of scope the tables only grow (a scan that
  // must wrap again waits for the outermost wait). None waits while a
  // command holds the command lock.
  class TScanWait {
   public:
    explicit TScanWait(const TVXEditorText& model) : FModel(model) {}
    ~TScanWait();
    TScanWait(const TScanWait&) = delete;
    TScanWait& operator=(const TScanWait&) = delete;
    void ForOffset(std::int64_t offset);
    void ForLine(std::int32_t line);
    void ForParagraph(std::int32_t paragraph);
    void ForEnd();

   private:
    void For(const TVXScanTarget& target);
    const TVXEditorText& FModel;
    int FCount = 0;
  };
  void BeginScanWait(const TVXScanTarget& target) const;
  void EndScanWait() const;

  // Pixel width of a character as painted: tabs by their columns (at least
  // "»" with marks), spaces as shown; 0 for what takes no column. widths is
  // WidthTable(), fetched once by a caller that measures many characters.
  int CharPixelWidth(TFontMetricsArray& widths, WideChar ch, std::int32_t colBefore,
                     std::int32_t colAfter, bool noColumn);
  // Overhang of a character ending a line.
  int CharPixelOverhang(WideChar ch);
  TFontMetricsArray& WidthTable() const;
  TFontMetricsOverhangArray& OverhangTable() const;
  int TableWidth(WideChar ch) { return TableWidth(WidthTable(), ch); }
  int TableWidth(TFontMetricsArray& widths, WideChar ch);
  void SetMaxLineWidth(std::int64_t width);
  // The width a character takes in a style (its own table; what the table
  // lacks is measured in that style).
  int TableWidth(TFontMetricsArray& widths, WideChar ch, TFontStyles style);
  int CharPixelWidth(TFontMetricsArray& widths, TFontStyles style, WideChar ch,
                     std::int32_t colBefore, std::int32_t colAfter, bool noColumn);
  // The width of what needs no font: no column, a tab, a space.
  bool BlankPixelWidth(WideChar ch, std::int32_t colBefore, std::int32_t colAfter, bool noColumn,
                       int& width) const;
  int CharPixelOverhang(WideChar ch, TFontStyles style);

  // Measuring in the styles text is drawn in: the style of the text from
  // offset on, and in styleEnd where that style ends (after it the
  // measuring adds the last character's overhang, as painting does). The
  // base: the font's style to the end of the data.
  virtual TFontStyles MeasureStyleAt(std::int64_t offset, std::int64_t& styleEnd);

  // How one range (selection or search range) lies on the line being painted.
  struct TRangeOnLine {
    bool Present = false;      // some of the line's text is in the range
    std::int64_t Low = 0;      // the range's text on the line: Low .. High
    std::int64_t High = 0;
    bool CoversBreak = false;  // a stream range goes on past the line's break
    std::int32_t Gap = 0;      // rectangular: columns before the block beyond the text
    std::int32_t Pad = 0;      // and the block's columns there
    bool WholeLine = false;    // a stream range holds the whole line (margin)

    bool Contains(std::int64_t from, std::int64_t to) const {
      return Present && Low <= from && to <= High;
    }
  };
  void RangeOnLine(const TTextSelectionRange& range, std::int32_t line, TRangeOnLine& out);
  // A line's own colours (clDefault: none), which models with coloured
  // paragraphs give: the wrap indent and the area after the text are filled
  // with back.
  virtual void LineColors(std::int32_t line, TColor& text, TColor& back);
  // Some line has colours of its own.
  virtual bool HasLineColors() const { return false; }
  // Paints the text of a line with text from x on (indent done); x ends
  // where the text reached. Models that colour text replace it.
  virtual void PaintText(std::int32_t line, std::int32_t y, std::int64_t& x, std::int32_t right,
                         bool active, const TRangeOnLine& selection, const TRangeOnLine& range);
  // Where a piece of text starting at start ends: at limit, a range's end
  // or start, or after 128 characters.
  std::int64_t RunEnd(std::int64_t start, std::int64_t limit, const TRangeOnLine& selection,
                      const TRangeOnLine& range);
  // x beyond the visible part: the width of the rest of the line from pos
  // (at column) added without drawing.
  void SkipRestOfLine(std::int64_t pos, std::int64_t textEnd, std::int32_t column,
                      std::int64_t& x);

  // Points passed by column walks from one start (a line's), every
  // kColumnMarkStep bytes, so a later walk from that start goes on from the
  // nearest one: at the end of a 10 MB line each caret step would otherwise
  // read the whole line again, twice. Forgotten on every change of the data
  // or the tab stops.
  struct TColumnMark {
    std::int64_t Offset = 0;
    std::int32_t Column = 0;
    WideChar Previous = 0;  // the unit before Offset (a surrogate pair's half)
  };
  struct TColumnMarks {
    const TVXEditorData* Data = nullptr;
    std::int64_t Size = -1;  // the data's size when they were taken
    std::int64_t From = 0;
    std::int32_t StartColumn = 0;
    std::vector<TColumnMark> Marks;  // by offset and by column, both rising
  };
  static constexpr std::int64_t kColumnMarkStep = 4096;
  // How far into a line the column of a position comes from measuring.
  static constexpr std::int64_t kFarColumn = 16 * kColumnMarkStep;
  // The marks of walks from `from` at startCol, or null.
  const std::vector<TColumnMark>* ColumnMarksFor(std::int64_t from, std::int32_t startCol) const;
  // Notes where a walk from `from` at startCol is, when past the last mark
  // by a step.
  void PassColumnMark(std::int64_t from, std::int32_t startCol, std::int64_t offset,
                      std::int32_t column, WideChar previous);
  // Where a walk from `from` at startCol to offset, or to column, may start:
  // the last column or pixel mark of such walks before both, else from.
  TColumnMark WalkSeed(std::int64_t from, std::int32_t startCol, std::int64_t offset,
                       std::int32_t column) const;
  // The data changed at offset by delta bytes: marks of walks from before
  // it that lie before it stay, the rest go.
  void KeepMarksBefore(std::int64_t offset, std::int64_t delta);
  void ForgetColumnMarks() {
    FColumnMarks.Data = nullptr;
    FColumnMarks.Marks.clear();
    ForgetPixelMarks();
  }

  // The same for pixels: where measuring walks along a display line stood,
  // every kColumnMarkStep bytes, with the x painting gives that point (from
  // the line's text start) and what the walk carries on with. Taken only
  // where a character starts that is no mark, so the caret's cell, a click
  // and painting may each go on from any of them. Kept for a few lines at
  // once (painting passes every visible one); also forgotten when the font,
  // shown spaces or the measuring styles change.
  struct TPixelMark {
    std::int64_t Offset = 0;
    std::int32_t Column = 0;
    WideChar Previous = 0;  // the unit before Offset
    std::int64_t X = 0;
    WideChar Last = 0;      // the last character before it that takes a column
    TFontStyles LastStyle = 0;
  };
  struct TPixelMarks {
    const TVXEditorData* Data = nullptr;
    std::int64_t Size = -1;
    std::int64_t From = 0;
    std::int64_t To = 0;  // the line's text end
    std::int32_t StartColumn = 0;
    std::uint64_t Stamp = 0;
    std::vector<TPixelMark> Marks;  // by offset and by x, both rising
  };
  static constexpr std::size_t kPixelMarkLines = 64;
  // What measuring depends on beyond the data, tabs and font: a model that
  // measures in the styles of coloured runs changes it with them.
  virtual std::uint64_t MeasureStamp() const { return 0; }
  // The pixel marks of the display line, or null.
  const TPixelMarks* PixelMarksFor(std::int32_t line) const;
  // Notes a measuring walk's state on the line when it is a step past the
  // line's last mark; returns the offset from which the next call may note
  // one.
  std::int64_t PassPixelMark(std::int32_t line, const TPixelMark& at);
  // Measures display line `line` from its nearest mark on up to target,
  // leaving marks: the state behind the last character starting before it.
  TPixelMark MeasureTo(std::int32_t line, std::int64_t target);
  // The nearest mark of the line at or before both offset and x, else the
  // line's text start.
  TPixelMark PixelStart(std::int32_t line, std::int64_t offset, std::int64_t x) const;
  // The last point of the line, where a character that is no mark starts,
  // whose x is at most x (the line's text start when none); the walk there
  // leaves marks.
  TPixelMark PixelPointBefore(std::int32_t line, std::int64_t x);
  // One step of a measuring walk: the width of the character just read,
  // then the state behind it (with the overhang where a style run ends
  // before more text).
  int MeasuredWidth(const TTextWalker& walker, TFontStyles& style, std::int64_t& styleEnd);
  void MeasuredAdd(const TTextWalker& walker, TPixelMark& state, int width, TFontStyles style,
                   std::int64_t styleEnd);
  // The widths of printable ASCII in one style, filled when a measuring
  // walk first passes a run of it.
  struct TPlainWidths {
    bool Filled = false;
    bool Uniform = false;  // all alike: a run's width is its length times one
    TFontStyles Style = 0;
    int Width[0x5F] = {};
  };
  // Passes a run of plain characters (TTextWalker::SkipPlain) in a
  // measuring walk at once: within the style run of the character just read,
  // before limit, while state.X stays at most maxX. state moves behind them.
  bool MeasuredSkip(TTextWalker& walker, TPixelMark& state, TPlainWidths& plain, TFontStyles style,
                    std::int64_t styleEnd, std::int64_t limit, std::int64_t maxX);
  void ForgetPixelMarks() { FPixelMarks.clear(); }
  // Painting of a line starts at the last pixel point well left of the
  // view's left edge (x is the text start's); pos, column and x move there.
  void SkipHiddenStart(std::int32_t line, std::int64_t& pos, std::int32_t& column,
                       std::int64_t& x);

  // Settings.
  TNumberLines FNumberLines = numNone;
  std::int32_t FTabSize = 8;
  std::vector<std::int32_t> FColumnLeaders;
  TColumnMarks FColumnMarks;
  std::vector<TPixelMarks> FPixelMarks;
  std::size_t FPixelMarksNext = 0;  // the entry a new line takes when all are used
  bool FShowSpaces = false;
  std::int32_t FWordWrap = 0;
  std::int32_t FWordWrapIndent = 0;
  TVXLineBreakKind FLineBreakKind = lbkCRLF;
  bool FUniformLineBreaks = true;

  // Positions.
  TTextCaretPos FCaret;
  TTextSelectionRange FSelection;
  TTextSelectionRange FSearchRange;
  TRect FCaretRect;

  // The page.
  std::int32_t FTopLine = 0;
  std::int32_t FHorzScroll = 0;
  std::int32_t FMaxLineWidth = 0;
  std::int32_t FPendingFirstLine = INT32_MAX;
  std::int32_t FPendingLastLine = -1;
  std::int32_t FMarginWidth = 0;
  std::int32_t FMarginDigits = 0;
  std::int32_t FHeaderHeight = 0;
  std::int32_t FLinesPerPage = 1;
  std::int32_t FTextWidth = 0;
  std::int32_t FTextHeight = 0;

  // Font measurements.
  std::int32_t FAvgCharWidth = 0;
  std::int32_t FLineHeight = 0;
  std::int32_t FParaMarkWidth = 0;
  std::int32_t FSpaceWidth = 0;
  std::int32_t FTabMarkWidth = 0;
  std::int32_t FDotWidth = 0;
  std::int32_t FShownSpaceWidth = 0;
  std::int32_t FSpaceOverhang = 0;
  std::int32_t FTabMarkOverhang = 0;
  std::int32_t FDotOverhang = 0;
  std::int32_t FShownSpaceOverhang = 0;
  bool FMonospaced = true;

  // Tables.
  TVXLineTable FParagraphs;
  TVXLineTable FLines;        // used only while wrapping
  bool FLinesShared = true;   // Lines() is the paragraph table
  // The wrap's shortcuts: paragraphs that fit one line taken in runs, and
  // lines of printable ASCII read from the stored bytes (off: every
  // paragraph measured through the reader, as tests compare).
  bool FPlainWrapShortcut = true;
  // A pixel wrap stops once NewLines holds this many lines (a whole wrap
  // that outgrew the margin is done again anyway).
  std::int32_t FWrapLineLimit = INT32_MAX;
  TStableArray<std::int32_t> FLineIndents;
  TVXLineTable FNewLines;
  TStableArray<std::int32_t> FNewLineIndents;
  // A positive WordWrapIndent fits the wrap width (else continuation lines
  // are not indented); set by each wrap.
  bool FFixedIndentFits = true;
  // Characters the font measured 0 pixels wide (asked again whenever the
  // main thread meets them): a frozen wrap takes them as 0 too.
  std::vector<bool> FZeroWidths;

  // Edits of the running command (-1: none pending).
  std::int64_t FEditStart = -1;
  std::int64_t FEditEnd = 0;
  std::int64_t FEditDelta = 0;
  // Some of them wait for the follow-up: the tables still hold the offsets
  // from before them, so nothing is painted from the tables until then.
  bool FEditsDeferred = false;

  // The open undo batch and the selection before it; null outside a batch.
  std::unique_ptr<TVXEditorUndoEdit> FUndoBatch;
  std::unique_ptr<TVXEditorUndoSelection> FUndoBatchSelection;

  mutable std::unique_ptr<TThreadVXEditorText> FScanThread;
  // A scan stopped during a change of the data, freed after it.
  mutable std::unique_ptr<TThreadVXEditorText> FRetiredScan;
  std::unique_ptr<TVXTextScanState> FScanState;
  bool FScanPending = false;
  // A change cut the tables back; tracked positions get their lines again
  // once the scan has passed them.
  bool FRecalcAfterScan = false;
  // They get them now when the scan can pass them (waiting for it).
  void RefreshTrackedLines();

  // While LinesChanged reports a rescan: the edit [EditStart, OldEditEnd)
  // (old offsets) that became Delta bytes longer, and the old starts of the
  // rebuilt paragraphs, so that overrides can follow what lay outside the
  // edit; empty otherwise.
  struct TRescannedRegion {
    std::int64_t EditStart = 0;
    std::int64_t OldEditEnd = 0;
    std::int64_t Delta = 0;
    std::vector<std::int64_t> OldStarts;
  };
  TRescannedRegion FRescanned;

 private:
  // Shared by the caret setters: the undo item for a move of the model's
  // own caret (null for other positions, inside a batch, without undo),
  // then its completion, caret rectangle, active-line repaint, notification.
  std::unique_ptr<TVXEditorUndoCaretMove> BeginCaretMove(const TTextCaretPos& pos);
  void EndCaretMove(std::unique_ptr<TVXEditorUndoCaretMove> item, std::int32_t oldLine);
  void RepaintActiveLines(std::int32_t oldLine, std::int32_t newLine);
  void ScrollSidewaysToCaret(std::int32_t x);
  // One typed character's code units, over the next character in
  // type-over mode.
  void TypeUnits(WideStringView text);
  // Data changes (text_changes.cpp).
  void RecordChange(const std::shared_ptr<TVXEditorData>& data, std::int64_t offset,
                    bool insertion);
  bool MovesAtInsertion(const TTextCaretPos& pos, std::int64_t offset) const;
  // For every tracked position in ForEachTrackedPos order: whether an
  // insertion at offset moves it.
  std::vector<bool> MovesAtInsertion(std::int64_t offset);
  // The selection or search range pos is an end of; null for others.
  const TTextSelectionRange* RangeOf(const TTextCaretPos& pos) const;
  void InsertedNow(TVXEditorData& inserted, std::int64_t offset);
  void DeletedNow(TVXEditorData& deleted, std::int64_t offset);
  void DeferInsertion(std::int64_t offset, std::int64_t size);
  void DeferDeletion(std::int64_t offset, std::int64_t size);
  // The paragraph records of [editStart, editEnd) (new offsets; the tables
  // hold the old ones, delta apart behind it) replaced by a scan of the
  // data from the paragraph before to the end of the one after, rewrapped.
  void RescanEdit(std::int64_t editStart, std::int64_t editEnd, std::int64_t delta);
  // Caret commands: open an update, take the anchor, move, then select
  // from the anchor or collapse the selection.
  template <typename F>
  void CaretCommand(bool expandSel, bool rectangular, F&& move);
  // The caret may go into virtual columns.
  bool BeyondEnd(bool expandSel, bool rectangular) const;
  void ToEndOfLineBefore(std::int32_t line);
  void CaretVertically(bool down, bool wholePage, bool wholeUnit, bool beyondEnd,
                       bool scrollAlong);
  // The paragraph holds a character that is not blank.
  bool ParagraphHasText(std::int32_t paragraph);
  // The selection widened to low .. high in its own direction, the caret at its end.
  void SelectWidened(std::int64_t low, std::int64_t high);
  bool CanEdit() const { return Data() && !GetReadOnly(); }
  // Smart unindent: the indent of the nearest paragraph above with text
  // that lies left of column; 0 when there is none.
  std::int32_t UnindentTarget(std::int32_t column);
  // Backspace with editAutoIndent over a blank line start.
  bool SmartBackspace();
  void ConvertCase(std::unique_ptr<TVXEditorUndoEdit> item, WideString (*convert)(WideStringView),
                   bool wholeWords);
  void PrefixLines(const std::shared_ptr<TVXEditorData>& prefix, WideStringView text);
  // Search set-up (text_search.cpp): where a series starts from the caret
  // and selection; the window on the first line of the column search range
  // from `line` towards `lastLine` whose piece holds text, clipped to `from`
  // on the near side and `stop` on the far one (-1: unclipped); -1 in all
  // four outputs when there is none.
  std::int64_t SearchFromCaret(bool backward, bool skipSelection) const;
  bool BlockWindow(bool backward, std::int32_t line, std::int32_t lastLine, std::int64_t from,
                   std::int64_t stop, TVXDataCursor& start, TVXDataCursor& limit,
                   std::int64_t& rangeFirst, std::int64_t& rangeLast);
  // The block's first and last display lines.
  void BlockLines(std::int32_t& top, std::int32_t& bottom);
  void SelectionIntoSearchRange();
  void PrepareCursors(TVXDataCursor& start, std::int64_t startAt, TVXDataCursor& limit,
                      std::int64_t limitAt);
  bool FReplaceAllBatch = false;  // BeginReplaceAll opened the undo batch
  // The clipboard's line-break style of the text's breaks.
  std::uint8_t ClipboardStyle() const;
  // A paste's first step: cut (swap) or delete the selection.
  void ClearForPaste(bool swap);
  void PasteClip(const TClip& clip, bool swap);
  // InsertData and InsertFile: data at the caret as the step item.
  void InsertWholeData(std::unique_ptr<TVXEditorData>& data,
                       std::unique_ptr<TVXEditorUndoEdit> item);
  // Where the last rescan began: its offset and first display line.
  std::int64_t FRescanFrom = INT64_MAX;
  std::int32_t FRescanFirstLine = INT32_MAX;
  // Widths of printable ASCII bytes for WrapPlainLines (text_wrap_runs.cpp).
  struct TPlainLineTable;
  // Word wrap of one paragraph in column or pixel mode, measuring it (one
  // that TakeOneLines did not take); plain, where given, lets lines of
  // printable ASCII be read by WrapPlainLines.
  void WrapColumns(std::int32_t paragraph, std::int32_t minBytes, TVXCharReader& reader);
  void WrapPixels(std::int32_t paragraph, std::int32_t width, TFrozenWidths* frozen,
                  const TPlainLineTable* plain, TVXCharReader& reader);
  // A paragraph's lines from lineStart on, broken as WrapPixels breaks them
  // (measuring the indent on the first line where it measures it) but read
  // from lent bytes while they are printable ASCII: adds each line found
  // whole, with the indent it leaves, and returns where the next one starts
  // (done: the paragraph ended).
  std::int64_t WrapPlainLines(TVXCharReader& reader, std::int64_t lineStart,
                              std::int64_t textEnd, bool measuring, std::int32_t& indent,
                              std::int32_t width, const TPlainLineTable& table, bool& done);
  // The paragraph's characters from start to textEnd fit one display line
  // of width (columns, or pixels as painted): the wrap would not break it.
  // False where a frozen width is missing, for the wrap to note it.
  // Uniform: the width of every printable ASCII character in pixels, where
  // they are all one (else 0).
  bool FitsOneLine(TVXCharReader& reader, std::int64_t start, std::int64_t textEnd,
                   std::int32_t width, bool pixels, TFrozenWidths* frozen,
                   std::int32_t uniform = 0);
  // What a paragraph's width is at most without measuring it (text_wrap_runs.cpp).
  struct TWidthBound;
  // Paragraphs from first on, up to last, that fit one line (by the bound,
  // else measured), entered as lines of their own: the first paragraph not
  // entered.
  std::int32_t TakeOneLines(std::int32_t first, std::int32_t last, const TWidthBound& bound,
                            TVXCharReader& reader);
  // The widest printable ASCII character as the wrap measures it; 0 where
  // one is not known yet.
  std::int32_t WidestPlainChar(TFrozenWidths* frozen);
  std::int32_t WrapMinBytes() const;
  std::int32_t PixelWrapWidth();
  std::int32_t MinWrapWidth();
  // The background scan (text_tables.cpp, text_scan.cpp).
  friend class TThreadVXEditorTextParagraphs;
  void StartScan();
  // The scan object, not started.
  void BuildScan();
  // Under the command lock: scan steps taken on this thread until the
  // tables cover target; at the outermost wait what ends a scan (a wider
  // margin, missing widths) is dealt with, and the steps go on.
  void ScanHere(const TVXScanTarget& target, bool outermost);
  void ReleaseFinishedScan() const;
  bool DataUpdating() const;
  // The line table as a scan begins to wrap: only the first paragraph's
  // start; shared with the paragraphs when not wrapping.
  void ResetLinesForScan();
  // Tables cut back before a change at offset while a scan has work left.
  void CutTablesForScan(std::int64_t offset);
  // A paused scan told what the tables hold after a cut.
  void PublishCutTables();
  // A change while the tables are incomplete: positions move by offsets.
  void ChangedWhileScanning(TVXEditorData& piece, std::int64_t offset, bool insertion);
  // Main thread, queued by the scan after progress.
  void ScanProgressed();
  // Main thread: what the scan left (a wider margin, the dominant break).
  void TakeScanResults();
  friend class TThreadVXEditorText;
  void PrepareNewLines(std::int32_t capacity);
  void TakeNewLines();
  // Top line kept at the text it shows across a rebuild of the line table.
  void RewrapKeepingTop();
  // The width table of the style measuring uses at offset, fetched when
  // offset reaches styleEnd (set styleEnd to -1 before the first call).
  TFontMetricsArray& StyleWidthsAt(std::int64_t offset, TFontStyles& style,
                                   std::int64_t& styleEnd);
  // The walk of PointToCaretPos over a line with text.
  void PlaceOnLine(TTextCaretPos& pos, std::int32_t line, std::int32_t localX, bool exactOnly,
                   bool allowVirtual, bool& outside);

  // Painting (text_painting.cpp).
  struct TRunStyle {
    bool Selected;
    bool InRange;
    bool Active;
  };
  // Paints one row; the x its text and mark reached.
  std::int64_t PaintRow(std::int32_t line, std::int32_t y, const TRect& frame);
  void PaintRun(WideStringView text, std::int32_t y, std::int64_t& x, std::int32_t& column,
                const TRunStyle& run);
  // Colours of shown tabs and spaces.
  void MarkColors(bool selected, bool inRange, bool active, TColor& text, TColor& back) const;
  void PaintParaMark(std::int32_t line, std::int32_t y, std::int64_t& x, std::int32_t right,
                     const TRangeOnLine& selection);
  void PaintTail(TPoint& pt, const TRect& frame, std::int32_t startCol,
                 const TRangeOnLine& selection, const TRangeOnLine& range, bool active);
};

}  // namespace scandroft
