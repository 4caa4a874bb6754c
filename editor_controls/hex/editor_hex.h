// The hexadecimal editor model: the bytes of one editor data object as rows
// of an address, the bytes' hexadecimal digits in groups of eight and the
// same bytes as characters.
//
// Rows are computed from offsets by division and never stored, so files of
// many gigabytes need no table; offsets and rows are 64-bit throughout. The
// caret stands in the digits' column (on the high- or low-order digit) or in
// the characters' column. Every editing command runs inside an undo bracket
// (BeginSelectionUndo / EndSelectionUndo) that collects the data changes
// into one step; caret moves and selections outside a command leave their
// own navigation steps. Main thread only; the pending repaint range may be
// widened from a colouring thread (see PaintRows).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "editor_controls/hex/hex_positions.h"
#include "editor_model/linear_editor.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorUndoEdit;
class TVXEditorUndoSelection;

class TVXEditorHex : public TVXLinearEditor {
 public:
  static constexpr int kAddressDigits = 8;
  static constexpr int kCellsPerGroup = 25;  // 8 bytes of two digits and a space, one more space
  static constexpr int kMaxScrollRange = 32768;

  explicit TVXEditorHex(TVXEditorBaseView* view);
  ~TVXEditorHex() override;

  // ---- Layout and state (read-only for users) ----
  std::int32_t RowWidth() const { return FRowWidth; }
  std::int32_t MaxLeftColumn() const { return FMaxLeftColumn; }
  std::int32_t LeftColumn() const { return FLeftColumn; }
  std::int64_t TopRow() const { return FTopRow; }
  std::int32_t DigitWidth() const { return FDigitWidth; }
  std::int32_t RowHeight() const { return FRowHeight; }
  std::int32_t RowsPerPage() const { return FRowsPerPage; }
  std::int32_t AddressDigits() const { return FAddressDigits; }
  std::int32_t BytesPerRow() const { return FBytesPerRow; }
  const THexCaretPos& Caret() const { return FCaret; }
  const THexSelectionRange& Selection() const { return FSelection; }
  const THexSelectionRange& SearchRange() const { return FSearchRange; }
  // The row that holds the append position: size div BytesPerRow.
  std::int64_t LastRow() const;
  std::int64_t DataSize() const;
  // The rows asked for while an update was open; false when none are.
  bool PendingPaint(std::int64_t& fromRow, std::int64_t& toRow) const;

  // The open command's undo step; null outside a command.
  TVXEditorUndoEdit* EditUndoItem() const { return FEditUndoItem.get(); }

  // ---- Model base ----
  TRect GetCaretRect() const override { return FCaretRect; }
  const TCaretPos& GetCaret() const override { return FCaret; }
  void SetCaret(const TCaretPos& pos) override;
  const TSelectionRange& GetSearchRange() const override { return FSearchRange; }
  void SetSearchRange(const TSelectionRange& range) override;
  const TSelectionRange& GetSelection() const override { return FSelection; }
  void SetSelection(const TSelectionRange& range) override;
  void DataReset() override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;
  // Page starts for printing, the last entry ending the last page.
  void RebuildLines(std::vector<int>& pages, const TSelectionRange* range, bool folded) override;
  void UpdateView(bool redraw) override;
  void StopParagraphThread() override {}
  void UpdateMetrics() override;
  void GetScrollInfo(int bar, TScrollInfo& info, int& scale) override;
  void ViewResized() override;

  // Commands (hex_caret_commands.cpp, hex_editing.cpp, hex_clipboard.cpp).
  void Backspace() override;
  void BeheadLine() override;
  void BeheadWord() override;
  bool CanDropFrom(TVXViewableEditor& source, const TCaretPos& position) override;
  void CaretDown(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
                 bool rectangular) override;
  void CaretEnd(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void CaretHome(bool wholeText, bool wholePage, bool expandSel, bool rectangular) override;
  void CaretLeft(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretRight(bool wholeUnit, bool expandSel, bool rectangular) override;
  void CaretUp(bool wholePage, bool wholeUnit, bool expandSel, bool scrollAlong,
               bool rectangular) override;
  void CaretToPoint(int x, int y) override;
  void ClearSearchRange() override;
  void ClearSelection() override;
  void ConvertUppercase() override;
  void ConvertLowercase() override;
  void ConvertTitleCase() override;
  void ConvertInvertCase() override;
  void CopyToClipboard(bool append) override;
  void DeleteChar() override;
  void DeleteLine() override;
  void DeleteSelection() override;
  void DropText(const TCaretPos& position, WideStringView text, bool select, bool rectangular,
                bool indent) override;
  void DropTextBeforeAfter(const TCaretPos& position, WideStringView before,
                           WideStringView after, bool select, bool indent) override;
  void DuplicateLine() override;
  void DuplicateSelection(const TCaretPos* position) override;
  void ExpandSelection(bool fixedStart, bool rectangular) override;
  std::unique_ptr<TCaretPos> PointToCaretPos(int x, int y, bool exactOnly,
                                             bool allowVirtual) override;
  TRect CaretPosToPoint(const TCaretPos& pos) override;
  TRect GetSelectionPoints() override;
  bool HasSearchRange() const override { return !FSearchRange.IsEmpty(); }
  bool HasSelection() const override { return !FSelection.IsEmpty(); }
  void InsertPageBreak() override;
  void InsertRectangularString(WideStringView s) override;
  void InsertString(WideStringView s) override;
  void InsertTypedChar(char c) override;
  // Through the system code page, as InsertString: a character without a
  // byte there becomes "?" and sets ConversionLostCharacters.
  void InsertTypedCharWide(WideChar c) override;
  void InstantSearch(bool) override {}
  void MoveSelection(const TCaretPos* position) override;
  void NewLine() override;
  void PasteFromClipboard(bool swap) override;
  void Select(const TCaretPos& from, const TCaretPos& to, bool rectangular) override;
  void SelectAll() override;
  void SelectFullParas() override;
  void SelectFullUnits() override;
  void SelectionToSearchRange() override;
  void Tab(bool backward) override;
  void DropMove(TVXViewableEditor& source, const TCaretPos& position, bool move) override;
  void TruncateLine() override;
  void TruncateWord() override;
  bool IsCaretInView() override;
  void MoveCaretIntoView() override;
  void ScrollCaretIntoView() override;
  void SelectionChanged() override;
  void InvalidateCaretLine(const TRect& rect) override;
  void PaintFrom(int firstLine, int lastLine, bool honourFolds) override;
  bool Scroll(unsigned directions, bool byPage, bool toEnd, int count) override;
  void SetHorzScrollPos(std::int64_t pos) override { SetLeftColumn(static_cast<int>(pos)); }
  void SetVertScrollPos(std::int64_t pos) override { SetTopRow(pos); }
  void ScrollToCaret() override;
  void ScrollToCaretCentered(bool onlyWhenHidden) override;
  void UpdateCaretRect() override;

  // ---- Linear model ----
  std::int64_t GetCaretOffset() const override { return FCaret.Offset; }
  void ClampOffset(std::int64_t offset) override;
  std::int64_t GetSelStart() const override { return FSelection.StartOffset; }
  std::int64_t GetSelEnd() const override { return FSelection.EndOffset; }
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void InsertDataAt(const TCaretPos& pos, std::unique_ptr<TVXEditorData>& data, bool select,
                    bool rectangular, bool asCopy) override;
  void InsertData(std::unique_ptr<TVXEditorData>& data, const std::string& name) override;
  void InsertFile(std::unique_ptr<TVXEditorData>& data, const std::string& fileName) override;
  void BeginReplaceAll() override;
  void EndReplaceAll() override;
  void ReplaceMatch(std::int64_t& matchStart, std::int64_t& matchEnd,
                    std::unique_ptr<TVXEditorData> replacement) override;
  void ReplaceSelection(std::unique_ptr<TVXEditorData> replacement) override;
  void Find(bool backward, bool skipSelection, TVXDataCursor& start, TVXDataCursor& limit,
            std::int64_t& rangeFirst, std::int64_t& rangeLast, bool& canWrap,
            bool& inRange) override;
  void FindNext(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                std::int64_t& rangeLast, bool wrapped, bool& inRange) override;
  void FindPrevious(TVXDataCursor& start, TVXDataCursor& limit, std::int64_t& rangeFirst,
                    std::int64_t& rangeLast, bool wrapped, bool& inRange) override;
  bool FindNextInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t, std::int64_t&,
                       std::int64_t&) override {
    return false;
  }
  bool FindPreviousInRange(TVXDataCursor&, TVXDataCursor&, std::int64_t, std::int64_t&,
                           std::int64_t&) override {
    return false;
  }
  std::unique_ptr<TVXEditorData> GetSelectedData() override;
  // The caret does not move; rectangular is ignored.
  void SelectOffsets(bool rectangular, std::int64_t anchor, std::int64_t caretEnd) override;

  // ---- Own virtual operations (the syntax-coloured model overrides them) ----
  // Draws the digits and characters of one row in runs; pos is the row's
  // left point with LeftColumn already taken off.
  virtual void PaintRowPart(WideStringView text, TPoint pos, std::int64_t rowOffset,
                            std::int64_t selLow, std::int64_t selHigh, std::int64_t searchLow,
                            std::int64_t searchHigh, bool active);
  // Paints the rows now, or adds them to the pending range while an update
  // is open.
  virtual void PaintRows(std::int64_t fromRow, std::int64_t toRow);

  // ---- Non-virtual operations ----
  // The one place where the caret moves; offset is clamped to the data.
  void SetCaretTo(bool inHex, bool secondNibble, std::int64_t offset);
  void SetTopRow(std::int64_t row);
  void SetLeftColumn(int column);
  void SwitchCaretColumn(bool inHex);
  void SetCaretNibble(bool second);
  // Repaints the rows holding the bytes between two offsets.
  void RepaintOffsets(std::int64_t a, std::int64_t b);
  // Opens a command's undo record: data changes go into item until
  // EndSelectionUndo hands it to the undo list with the caret and selection
  // before and after.
  void BeginSelectionUndo(std::unique_ptr<TVXEditorUndoEdit> item);
  void EndSelectionUndo();
  // Text of hexadecimal digit pairs (bytes up to 32 between them skipped)
  // inserted at offset as bytes; false, inserting nothing, for any other
  // text, an odd number of digits or none.
  bool InsertHexText(AnsiStringView text, std::int64_t offset);

  // The row's text: digits with their spaces, then the characters.
  WideString RowText(const std::uint8_t* bytes, int count) const;
  // The character a byte shows as: U+00B7 below 0x20, else its character in
  // the 8-bit code page (Windows 1250 to 1258; 1252 for any other), U+00B7
  // again where that is a control character.
  static WideChar ByteChar(std::uint8_t b);

 protected:
  bool ViewHasWindow() const;
  // Widens the pending repaint range; safe from a colouring thread.
  void AddPendingRows(std::int64_t fromRow, std::int64_t toRow);
  void ClearPendingRows();
  // The end (a byte index, exclusive) of the run of a row that starts at
  // byte index i: runs end at the selection's and the search range's ends,
  // and the caret's byte is a run of its own.
  int RunEnd(int i, std::int64_t rowOffset, std::int64_t selLow, std::int64_t selHigh,
             std::int64_t searchLow, std::int64_t searchHigh) const;
  // The last visible row for a full repaint.
  std::int64_t LastVisibleRow() const;
  // The undo bracket of one command as a scope (hex_bracket_internal.h).
  class TBracket;
  // Where the caret's row starts.
  std::int64_t CaretRowStart() const;
  // The caret's offset as painted: none (-1) on paper.
  std::int64_t PaintedCaret() const { return FPaperLastRow >= 0 ? -1 : FCaret.Offset; }
  // True while PaintFrom paints rows for paper.
  bool PaintingPaper() const { return FPaperLastRow >= 0; }

  // Editing helpers (hex_editing.cpp, hex_typing.cpp).
  void InsertRawBytes(std::int64_t offset, const AnsiString& bytes);
  void TypeHexDigit(int digit);
  void TypeCharOver(std::uint8_t byte);
  void InsertSystemText(const AnsiString& bytes);
  void ConvertCase(std::unique_ptr<TVXEditorUndoEdit> item, int mode);
  // The anchor of a selecting move from the caret.
  std::int64_t MoveAnchor() const;
  // After a caret command: select from anchor, or clear the selection.
  void FinishCaretMove(bool expandSel, std::int64_t anchor, bool persistentAlways);

  THexCaretPos FCaret{0, false, false};
  THexSelectionRange FSelection;
  THexSelectionRange FSearchRange;
  bool FKeepRemovedData = false;
  bool FReplaceAllOpened = false;
  std::shared_ptr<TVXEditorData> FRemovedData;

 private:
  // FindNext and FindPrevious: the whole data or the search range, from its
  // first (forward) or last byte, to the search start once wrapped.
  void FindFromEnd(bool backward, TVXDataCursor& start, TVXDataCursor& limit,
                   std::int64_t& rangeFirst, std::int64_t& rangeLast, bool wrapped, bool& inRange);
  void FillCells(int x, int y, int width, int clipBottom, bool selected, bool inSearch,
                 bool active);
  void DrawEmptyArea(const TRect& rect, bool withAddress);

  std::int32_t FRowWidth = 0;
  std::int32_t FMaxLeftColumn = 0;
  std::int32_t FLeftColumn = 0;
  TRect FCaretRect;
  std::int64_t FTopRow = 0;
  std::int32_t FDigitWidth = 0;
  std::int32_t FRowHeight = 0;
  std::int32_t FRowsPerPage = 1;
  std::int32_t FAddressDigits = kAddressDigits;
  std::int32_t FBytesPerRow = 8;
  std::unique_ptr<TVXEditorUndoEdit> FEditUndoItem;
  std::unique_ptr<TVXEditorUndoSelection> FEditSelectionItem;
  // Rows asked for while an update was open; a new model counts row 0.
  mutable std::mutex FPaintLock;
  bool FPaintPending = true;
  std::int64_t FPaintFromRow = 0;
  std::int64_t FPaintToRow = 0;
  // The last row PaintFrom may draw; -1 outside it.
  std::int64_t FPaperLastRow = -1;
};

}  // namespace scandroft
