// The text model with syntax colouring.
//
// It owns the colouring state (TSyntaxData) of its text for one attached
// parser, which it borrows. Edits since the last colouring add up to one
// pending edit that the next colouring hands to the state. Before it paints,
// measures, shows a token's cursor or matches brackets it colours the
// visible lines: in the foreground, or through the parser's thread when the
// parser cannot restart at a line start and the data is above its
// SyncLimit; painting then waits at most 50 ms and paints plain text until
// the thread reports.
//
// The parser thread reports through SyntaxParsed: it sets the flags below
// and records the coloured range under a small lock that painting,
// UpdateView and ParseRange take too, and posts the repaint to the main
// thread. Everything else runs on the main thread.
//
// A parse that throws switches colouring off: the state is freed, the
// parser let go, and the text is painted plain until a parser is attached
// again.
//
// The implementation is split: editor_syntax.cpp (parser, edits,
// colouring, brackets, mouse), syntax_painting.cpp (painting, measuring,
// the spell-check walk).
#pragma once

#include <cstdint>
#include <memory>

#include "editor_controls/syntax/bracket_match.h"
#include "editor_controls/syntax/syntax_edit.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "editor_model/text/editor_text.h"

namespace scandroft {

class TSyntaxColor;
class TSyntaxData;

class TVXEditorSyntax : public TVXEditorText {
 public:
  ~TVXEditorSyntax() override;

  // ---- Parser and colouring state ----
  TSyntaxParser* SyntaxParser() const { return FParser.Get(); }
  // Attaches a parser or none; the state is converted (ConvertSyntaxData of
  // the new parser) or freed, and the visible lines are coloured.
  void SetSyntaxParser(TSyntaxParser* parser);
  TSyntaxData* SyntaxData() const { return FSyntaxData.get(); }
  // Takes data as the colouring state (the old one is freed).
  void SetSyntaxData(std::unique_ptr<TSyntaxData> data);
  // The state, created through the parser when there is none yet.
  virtual TSyntaxData* GetSyntaxData();
  // The edits since the last colouring.
  const TSyntaxEdit& PendingEdit() const { return FEdit; }

  // ---- Brackets ----
  bool MatchBrackets() const { return FMatchBrackets; }
  // Switching off drops the highlight from the next paint on.
  void SetMatchBrackets(bool value);
  // The highlighted bracket at the caret and its partner (both empty, or
  // both set).
  const TBracketRange& Bracket() const { return FBracket; }
  const TBracketRange& BracketPartner() const { return FPartner; }
  // Finds the bracket at (or before) the caret and its partner, through the
  // parser when it has brackets, else by counting ( ) [ ] { }; repaints
  // what changed.
  void UpdateBracketMatch();

  // ---- Colouring ----
  // Makes [start, stop) coloured; wait: painting's 50 ms limit for a
  // parser thread (else without limit).
  void ParseRange(bool wait, std::int64_t start, std::int64_t stop);
  // ParseRange over the lines of the page.
  void ParseVisibleLines();
  // Records count bytes inserted at position.
  void AdjustSyntaxData(std::int64_t position, std::int64_t count);
  // A background pass waits or was waited for and has not reported.
  bool ThreadWaiting() const;
  // The bracket highlight must be recomputed before it is trusted.
  bool BracketsDirty() const;
  // The thread did not colour the painted lines in time: its report
  // repaints the whole page.
  bool RepaintAll() const;

  // ---- Model operations ----
  void DataReset() override;
  void DataModified(bool keepStructure) override;
  void NotifyCaretMoved() override;
  std::unique_ptr<TVXViewableEditor> Clone(TVXEditorBaseView* view) const override;
  std::unique_ptr<TVXViewableEditor> CloneSettings(TVXEditorBaseView* view) const override;
  void UpdateView(bool redraw) override;
  // The cursor of the token's colour under the point (its hint shown
  // through the parser); the view's own elsewhere.
  TCursorKind GetCursorAt(int x, int y) override;
  // The token at the caret acts as if clicked.
  void JumpToItem(bool upward) override;
  // A left double click is offered to the parser first.
  bool MarginMouseDown(TMouseButton button, TShift shift, int x, int y) override;
  void DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) override;
  void DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) override;
  void DataAppended(std::unique_ptr<TVXEditorData> inserted) override;
  void StopThreads() override;

  // ---- Painting and measuring (syntax_painting.cpp) ----
  // Lines in the colours, styles and decorations of the runs; plain while
  // an update is open, or without state or while the thread has not
  // coloured them, unless lines have colours of their own (LineColors),
  // which then come before the view's in the colour fallbacks.
  void PaintLine(std::int32_t fromLine, std::int32_t toLine) override;
  // Words only in text whose colour is meant for spell checking.
  void NextSpellCheckWord(std::int64_t& pos, std::int64_t& wordEnd, bool& skipped) override;

 protected:
  explicit TVXEditorSyntax(TVXEditorBaseView* view);

  TFontStyles MeasureStyleAt(std::int64_t offset, std::int64_t& styleEnd) override;
  std::uint64_t MeasureStamp() const override;
  // Marks the page for repainting from any thread: a worker's request is
  // posted to the main thread (and dropped when the model is gone by then).
  void InvalidatePageFromAnyThread();
  void PaintText(std::int32_t line, std::int32_t y, std::int64_t& x, std::int32_t right,
                 bool active, const TRangeOnLine& selection, const TRangeOnLine& range) override;
  // Lines of one run in such a style are painted cut in the middle with
  // "…" when wider than the view, while it is not scrolled sideways; the
  // text and the scroll range keep the whole line.
  virtual bool ElidesStyle(std::int32_t) const { return false; }

 private:
  struct TThreadReport;
  struct TPieceColors;

  // ---- Thread report ----
  // Runs on the parser thread after each pass.
  static void SyntaxParsed(const std::shared_ptr<TThreadReport>& report, std::int64_t start,
                           std::int64_t stop);
  // Main thread: what the thread reported joins the pending repaint range;
  // with invalidate the page is marked for repainting.
  void TakeThreadReport(bool invalidate);
  void SetThreadWaiting(bool value);
  void SetBracketsDirty(bool value);
  void SetRepaintAll(bool value);

  // The display lines of [start, stop) join the pending repaint range.
  void AddPendingRange(std::int64_t start, std::int64_t stop);
  // Marks the page for repainting.
  void InvalidatePage();
  // Stops the parser's thread when it colours this model's state.
  void StopOwnThread() const;
  // The parser is destroyed: its state goes too.
  void ParserDestroyed();
  // After a parse threw: the thread stopped, state freed, parser let go.
  void GiveUpColouring();
  // Drops the state's colouring and the pending edit and brackets.
  void ResetColouring();
  void ParseInBackground(bool wait, std::int64_t start, std::int64_t stop);
  void ParseInForeground(std::int64_t start, std::int64_t stop);
  // Colouring can be used now: a parser and runs, no thread awaited.
  bool CanUseRuns() const;
  // Updates open, thread awaited, no state or empty data: no token to
  // act on.
  bool TokensAvailable() const;
  // Offers position to the parser's ClickAt after colouring the page.
  bool ClickToken(std::int64_t position);

  // ---- Painting (syntax_painting.cpp) ----
  void PieceColors(const TSyntaxColor& color, bool inBrackets, bool selected, bool inRange,
                   bool active, TPieceColors& out) const;
  void PaintPiece(WideStringView text, std::int32_t y, std::int64_t& x, std::int32_t& column,
                  const TPieceColors& colors, bool endsRun);
  // Paints the line elided when ElidesStyle asks for it and it does not
  // fit; false leaves it to the usual painting.
  bool PaintElided(std::int32_t line, std::int32_t y, std::int64_t& x, std::int32_t right,
                   bool active, const TRangeOnLine& selection, const TRangeOnLine& range,
                   std::int32_t style, std::int64_t nextRun);
  bool InBracketState(const TBracketRange& range, std::int64_t from, std::int64_t to) const;

  TSyntaxParserLink FParser;
  std::unique_ptr<TSyntaxData> FSyntaxData;
  TSyntaxEdit FEdit;
  bool FMatchBrackets = false;
  TBracketRange FBracket;
  TBracketRange FPartner;
  // Painting draws in the runs' colours (set by PaintLine for the base's
  // frame), or in pieces without runs when lines have colours of their own.
  bool FPaintStyled = false;
  // The painted line's own colours (clDefault: none).
  TColor FLineText = clDefault;
  TColor FLineBack = clDefault;
  std::shared_ptr<TThreadReport> FReport;
  // Counts changes of parser, state or colouring (MeasureStamp).
  std::uint64_t FColouringChanges = 0;
};

}  // namespace scandroft
