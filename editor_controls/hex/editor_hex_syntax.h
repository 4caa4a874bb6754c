// The hexadecimal model with syntax colouring: a colouring parser colours
// the bytes as text, and each byte shows in its run's colour and style in
// both columns.
//
// The model owns the colouring state of its data for one borrowed parser.
// Edits since the last colouring add up to one pending edit, whose end is
// the last changed byte itself (the text model keeps it one further). The
// visible rows are coloured before they are painted: in the foreground, or
// through the parser's thread for data above its SyncLimit, painting then
// waiting at most 50 ms and showing plain bytes until the thread reports.
// The thread reports through a small shared record, as the text model's
// does; the repaint it asks for runs on the main thread.
//
// A parse that throws switches colouring off (state freed, parser let go)
// until a parser is attached again.
#pragma once

#include <cstdint>
#include <memory>

#include "editor_controls/hex/editor_hex.h"
#include "editor_controls/syntax/syntax_parser.h"

namespace scandroft {

class TSyntaxColor;
class TSyntaxData;

class TVXEditorHexSyntax : public TVXEditorHex {
 public:
  explicit TVXEditorHexSyntax(TVXEditorBaseView* view);
  ~TVXEditorHexSyntax() override;

  TSyntaxParser* SyntaxParser() const { return FParser.Get(); }
  // Attaches a parser or none: the state is converted by the new parser or
  // freed; colouring waits for the next paint.
  void SetSyntaxParser(TSyntaxParser* parser);
  TSyntaxData* SyntaxData() const { return FSyntaxData.get(); }
  // Takes data as the colouring state (the old one is freed).
  void SetSyntaxData(std::unique_ptr<TSyntaxData> data);
  // The state, created through the parser when there is none yet.
  virtual TSyntaxData* GetSyntaxData();

  // The pending edit: lowest changed offset (-1: none), last changed
  // offset, net size change.
  std::int64_t EditPos() const { return FEditPos; }
  std::int64_t EditEnd() const { return FEditEnd; }
  std::int64_t EditDelta() const { return FEditDelta; }
  // Records count bytes inserted at pos.
  void AdjustSyntaxData(std::int64_t pos, std::int64_t count);

  // Makes the bytes [from, to) coloured; wait: at most 50 ms for a thread.
  void ParseRange(bool wait, std::int64_t from, std::int64_t to);
  // ParseRange over the page's rows.
  void ParseVisibleRows();
  bool ThreadWaiting() const;
  bool RepaintAll() const;

  // ---- Model operations ----
  void DataReset() override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;
  // The cursor of the style under the point (its hint shown through the
  // parser); the view's own elsewhere.
  TCursorKind GetCursorAt(int x, int y) override;
  void PauseParagraphThread() override { StopOwnThread(); }
  void StopThreads() override { StopOwnThread(); }
  // The token at the caret acts as if clicked.
  void JumpToItem(bool upward) override;
  // A left double click on a byte is offered to the parser first.
  bool MarginMouseDown(TMouseButton button, TShift shift, int x, int y) override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t position) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t position) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void UpdateView(bool redraw) override;

  // ---- Painting (hex_syntax_painting.cpp) ----
  void PaintRowPart(WideStringView text, TPoint pos, std::int64_t rowOffset, std::int64_t selLow,
                    std::int64_t selHigh, std::int64_t searchLow, std::int64_t searchHigh,
                    bool active) override;
  void PaintRows(std::int64_t fromRow, std::int64_t toRow) override;

 private:
  struct TThreadReport;
  struct TRunColors;

  // Runs on the parser thread after each pass.
  static void SyntaxParsed(const std::shared_ptr<TThreadReport>& report, std::int64_t start,
                           std::int64_t stop);
  // Main thread: the coloured offsets join the pending rows; with
  // invalidate the view is asked to repaint.
  void TakeThreadReport(bool invalidate);
  void SetThreadWaiting(bool value);
  void SetRepaintAll(bool value);
  void StopOwnThread() const;
  void ParserDestroyed();
  // After a parse threw: thread stopped, state freed, parser let go.
  void GiveUpColouring();
  void ForgetEdit();
  void AddPendingOffsets(std::int64_t from, std::int64_t to);
  void InvalidateView();
  void ParseInBackground(bool wait, std::int64_t from, std::int64_t to);
  void ParseInForeground(std::int64_t from, std::int64_t to);
  // No update open, no thread awaited, state and bytes there.
  bool TokensAvailable() const;
  bool ClickToken(std::int64_t offset);
  // The colours of a byte of style: selection, search range, caret, else
  // the style's own with the default colour standing for the active row's
  // or the view's.
  void RunColors(const TSyntaxColor& color, bool inSel, bool inSearch, bool isCaret,
                 bool active, TRunColors& out) const;
  // The gap before a byte: marked only between two marked bytes.
  TColor GapColor(const TSyntaxColor& color, bool selected, bool inSearch, bool active) const;

  TSyntaxParserLink FParser;
  std::unique_ptr<TSyntaxData> FSyntaxData;
  std::int64_t FEditPos = 0;
  std::int64_t FEditEnd = 0;
  std::int64_t FEditDelta = 0;
  std::shared_ptr<TThreadReport> FReport;
};

}  // namespace scandroft
