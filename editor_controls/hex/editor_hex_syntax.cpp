/*
 * Keeps a hex view's colouring in step with its bytes. Edits are merged into one pending edit, and
 * the next UpdateView has the visible rows parsed before the base class updates. ParseRange
 * chooses between the parser's thread and a direct parse; both pass the edit on through BeginParse
 * and then forget it. The thread writes into the same colouring state that the main thread uses,
 * so it has to be stopped before that state is freed, cleared, copied or converted. Mouse and
 * caret commands parse the visible rows first, then offer the offset to the parser.
 */
#include "editor_controls/hex/editor_hex_syntax.h"

#include <algorithm>
#include <climits>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "editor_model/base_view.h"
#include "editor_controls/syntax/syntax_model_support.h"
#include "platform/dispatcher.h"

namespace scandroft {

// Queued calls hold this record by shared_ptr, so it can outlive the model; the destructor sets
// Model to null and late reports then do nothing.
struct TVXEditorHexSyntax::TThreadReport : TSyntaxThreadReport {
  TVXEditorHexSyntax* Model = nullptr;  // main thread only
};


TVXEditorHexSyntax::TVXEditorHexSyntax(TVXEditorBaseView* view)
    : TVXEditorHex(view),
      FParser([this] { ParserDestroyed(); }),
      FReport(std::make_shared<TThreadReport>()) {
  FReport->Model = this;
}

TVXEditorHexSyntax::~TVXEditorHexSyntax() {
  FReport->Model = nullptr;
  // The thread may still be colouring into the state.
  StopOwnThread();
  FSyntaxData.reset();
}

// ---- Parser and state ----

void TVXEditorHexSyntax::SetSyntaxParser(TSyntaxParser* parser) {
  TSyntaxParser* old = FParser.Get();
  if (parser == old) return;
  if (TSyntaxParserThreaded* threaded = ThreadedParser(old)) threaded->StopThread();
  FEditPos = -1;
  if (FSyntaxData) {
    if (parser)
      FSyntaxData = parser->ConvertSyntaxData(std::move(FSyntaxData), old);
    else
      FSyntaxData.reset();
  }
  FParser.Set(parser);
  SetThreadWaiting(false);
  if (!Data() || Data()->Size == 0) return;
  if (parser) GetSyntaxData();
  InvalidateView();
}

void TVXEditorHexSyntax::SetSyntaxData(std::unique_ptr<TSyntaxData> data) {
  StopOwnThread();
  FSyntaxData = std::move(data);
  SelectionChanged();
}

TSyntaxData* TVXEditorHexSyntax::GetSyntaxData() {
  if (!FSyntaxData && FParser) FSyntaxData = FParser->CreateSyntaxData();
  return FSyntaxData.get();
}

void TVXEditorHexSyntax::StopOwnThread() const {
  if (TSyntaxParserThreaded* threaded = ThreadedParser(FParser.Get())) threaded->StopThread();
}

void TVXEditorHexSyntax::ParserDestroyed() {
  // A threaded parser stopped its thread before it went.
  FSyntaxData.reset();
  FEditPos = -1;
  SetThreadWaiting(false);
  InvalidateView();
}

// Dropping the parser keeps a failing parse from being repeated at each paint, as ParseRange
// returns at once without one. The state is compared before it is freed, because a shared parser
// may be attached to another model's state.
void TVXEditorHexSyntax::GiveUpColouring() {
  TSyntaxParser* parser = FParser.Get();
  if (TSyntaxParserThreaded* threaded = ThreadedParser(parser)) threaded->StopThread();
  // The parser must not keep pointing at the state freed here.
  if (parser && parser->SyntaxData == FSyntaxData.get()) parser->Attach(nullptr, nullptr);
  FSyntaxData.reset();
  FParser.Set(nullptr);
  SetThreadWaiting(false);
}

void TVXEditorHexSyntax::ForgetEdit() {
  FEditPos = -1;
  FEditEnd = -1;
  FEditDelta = 0;
}

void TVXEditorHexSyntax::InvalidateView() {
  if (ViewHasWindow()) View()->Host().Invalidate(View()->PageRect);
}

// An existing state is emptied and kept, otherwise one is created now. The pending edit is
// dropped, since its offsets belong to the old data.
void TVXEditorHexSyntax::DataReset() {
  if (FParser) {
    if (FSyntaxData) {
      StopOwnThread();
      FSyntaxData->Clear();
    } else {
      GetSyntaxData();
    }
  }
  FEditPos = -1;
  FEditDelta = 0;
  TVXEditorHex::DataReset();
}

// ---- Edits ----

void TVXEditorHexSyntax::AdjustSyntaxData(std::int64_t pos, std::int64_t count) {
  if (DataSize() == count) {  // the data was empty: colouring starts afresh
    GetSyntaxData();
    return;
  }
  if (FEditPos < 0) {
    FEditPos = pos;
    // The data already holds the new bytes, and the end is the last of them: 4 bytes at 10 give 10
    // to 13.
    FEditEnd = pos + count - 1;
    FEditDelta = count;
    return;
  }
  FEditPos = std::min(FEditPos, pos);
  FEditEnd = pos + count >= FEditEnd ? pos + count - 1 : FEditEnd + count;
  // Inserts and deletes can cancel to 0 here while an edit is still pending, so FEditPos, not the
  // delta, tells whether there is one.
  FEditDelta += count;
}

void TVXEditorHexSyntax::DataInserted(std::unique_ptr<TVXEditorData> inserted,
                                      std::int64_t position) {
  if (FParser) AdjustSyntaxData(position, inserted->Size);
  TVXEditorHex::DataInserted(std::move(inserted), position);
}

void TVXEditorHexSyntax::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  if (FParser) AdjustSyntaxData(DataSize() - inserted->Size, inserted->Size);
  TVXEditorHex::DataAppended(std::move(inserted));
}

void TVXEditorHexSyntax::DataDeleted(std::unique_ptr<TVXEditorData> removed,
                                     std::int64_t position) {
  if (FSyntaxData) {
    const std::int64_t count = removed->Size;
    const std::int64_t size = DataSize();
    if (size == 0) {
      StopOwnThread();
      FSyntaxData->Clear();
      FEditPos = -1;
      FEditDelta = 0;
    } else {
      if (FEditPos < 0) {
        FEditPos = position;
        FEditEnd = position;
        FEditDelta = -count;
      } else {
        FEditPos = std::min(FEditPos, position);
        // With 10 to 13 pending, deleting 2 bytes at 11 moves the end to 11, while deleting 3 at
        // 20 reaches past it and sets the end to 20.
        FEditEnd = position + count > FEditEnd ? position : FEditEnd - count;
        FEditDelta -= count;
      }
      // A deletion at the tail leaves its position equal to the new size, so both ends are pulled
      // back onto the last byte: cutting 10 bytes at 90 from 100 gives 89.
      if (FEditEnd >= size) {
        FEditEnd = size - 1;
        if (FEditPos >= size) FEditPos = size - 1;
      }
    }
  }
  TVXEditorHex::DataDeleted(std::move(removed), position);
}

// ---- Colouring ----

void TVXEditorHexSyntax::ParseRange(bool wait, std::int64_t from, std::int64_t to) {
  TakeThreadReport(false);
  TSyntaxParser* parser = FParser.Get();
  if (!parser || !Data() || !GetSyntaxData()) return;
  TSyntaxParserThreaded* threaded = ThreadedParser(parser);
  if (from < to && !parser->LineRestartable && threaded && Data()->Size > threaded->SyncLimit)
    ParseInBackground(wait, from, to);
  else
    ParseInForeground(from, to);
}

void TVXEditorHexSyntax::ParseInBackground(bool wait, std::int64_t from, std::int64_t to) {
  TSyntaxParserThreaded& parser = *ThreadedParser(FParser.Get());
  TSyntaxData& state = *FSyntaxData;
  SetRepaintAll(false);
  if (FEditPos >= 0) {
    parser.StopThread();
  } else if (parser.Thread() && parser.SyntaxData == &state && parser.CheckThread()) {
    // The first call for a running thread may block in WaitParsed; later calls with the flag still
    // set merely poll, so repeated paints do not each wait.
    if (!ThreadWaiting()) {
      SetThreadWaiting(true);
      if (parser.WaitParsed(wait, to))
        SetThreadWaiting(false);
      else
        SetRepaintAll(true);
    } else if (parser.IsParsedUpTo(to)) {
      SetThreadWaiting(false);
    }
    return;
  } else if (!(parser.Thread() && parser.SyntaxData == &state) && state.IsParsed(from, to)) {
    return;
  }
  const std::int64_t size = Data()->Size;
  // Reached for a pending edit, for an unparsed range with no thread on this state, or when
  // CheckThread turns the running thread down.
  state.BeginParse(size, FEditPos, FEditEnd, FEditDelta);
  parser.Attach(&state, Data());
  SetThreadWaiting(true);
  // The callback captures the record and not this, so the parser thread does not touch the model.
  std::shared_ptr<TThreadReport> report = FReport;
  parser.StartThread(from, to, 0, size, [report](std::int64_t start, std::int64_t stop) {
    SyntaxParsed(report, start, stop);
  });
  if (parser.WaitParsed(wait, to)) {
    SetThreadWaiting(false);
  } else {
    SetRepaintAll(true);
    AddPendingOffsets(from, to);
  }
  ForgetEdit();
}

void TVXEditorHexSyntax::ParseInForeground(std::int64_t from, std::int64_t to) {
  TSyntaxParser& parser = *FParser.Get();
  TSyntaxData& state = *FSyntaxData;
  if (TSyntaxParserThreaded* threaded = ThreadedParser(&parser)) threaded->StopThread();
  // A parsed range is not enough to return while an edit is pending, because BeginParse still has
  // to be told of it.
  if (state.IsParsed(from, to) && FEditPos < 0) return;
  const std::int64_t size = Data()->Size;
  try {
    state.BeginParse(size, FEditPos, FEditEnd, FEditDelta);
    parser.Attach(&state, Data());
    if (from < to)
      parser.Parse(from, to, 0, size);
    else
      from = to;
    // An empty range arrives here with from equal to to, so the edit is taken in without any
    // parsing.
    state.EndParse(from, to);
  } catch (...) {
    // The state goes with the parser, freed, and the bytes show plain.
    GiveUpColouring();
    // The reference state is dangling from here on. The colours are gone everywhere, so the whole
    // data is queued for repaint.
    from = 0;
    to = size;
  }
  AddPendingOffsets(from, to);
  ForgetEdit();
}

void TVXEditorHexSyntax::ParseVisibleRows() {
  const std::int64_t b = BytesPerRow();
  ParseRange(true, TopRow() * b, std::min((TopRow() + RowsPerPage()) * b, DataSize()));
}

void TVXEditorHexSyntax::AddPendingOffsets(std::int64_t from, std::int64_t to) {
  if (from > to) return;
  AddPendingRows(from / BytesPerRow(), to / BytesPerRow());
}

// ---- The thread's report ----

void TVXEditorHexSyntax::SyntaxParsed(const std::shared_ptr<TThreadReport>& report,
                                      std::int64_t start, std::int64_t stop) {
  report->Coloured(start, stop);
  MainThreadDispatcher().Queue([report] {
    if (report->Model) report->Model->TakeThreadReport(true);
  });
}

void TVXEditorHexSyntax::TakeThreadReport(bool invalidate) {
  std::int64_t from = 0, to = 0;
  bool all = false;
  FReport->Take(from, to, all);
  // The data may have shrunk since the thread reported, so the offsets are cut to its present
  // size.
  if (from <= to) AddPendingOffsets(std::min(from, DataSize()), std::min(to, DataSize()));
  if (!invalidate) return;
  const std::int64_t b = BytesPerRow();
  // At 16 bytes per row and top row 10, a report of 100 to 150 ends in row 9 and asks for nothing;
  // 100 to 170 reaches row 10 and repaints.
  if (all || (from <= to && from / b <= TopRow() + RowsPerPage() && to / b >= TopRow()))
    InvalidateView();
}

bool TVXEditorHexSyntax::ThreadWaiting() const { return FReport->ThreadWaiting(); }

bool TVXEditorHexSyntax::RepaintAll() const { return FReport->RepaintAll(); }

void TVXEditorHexSyntax::SetThreadWaiting(bool value) { FReport->SetThreadWaiting(value); }

void TVXEditorHexSyntax::SetRepaintAll(bool value) { FReport->SetRepaintAll(value); }

void TVXEditorHexSyntax::UpdateView(bool redraw) {
  if (ViewHasWindow()) {
    TakeThreadReport(false);
    if (FSyntaxData && DataSize() > 0) ParseVisibleRows();
  }
  TVXEditorHex::UpdateView(redraw);
}

// ---- Mouse ----

bool TVXEditorHexSyntax::TokensAvailable() const {
  return NotUpdating() && !ThreadWaiting() && FSyntaxData && DataSize() > 0;
}

bool TVXEditorHexSyntax::ClickToken(std::int64_t offset) {
  TSyntaxParser* parser = FParser.Get();
  if (!parser || !FSyntaxData) return false;
  // Clones share one parser, which may last have been attached to another model's state.
  parser->Attach(FSyntaxData.get(), Data());
  return parser->ClickAt(*this, offset);
}

TCursorKind TVXEditorHexSyntax::GetCursorAt(int x, int y) {
  if (!TokensAvailable()) return crDefault;
  ParseVisibleRows();
  TSyntaxParser* parser = FParser.Get();
  // Tested again, because a parse that throws inside ParseVisibleRows frees the state and drops
  // the parser.
  if (!parser || !FSyntaxData) return crDefault;
  std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, true, false);
  if (!pos) return crDefault;
  const std::int64_t offset = AsHexCaretPos(*pos).Offset;
  // Held during the lookup, as ParseVisibleRows may have left a thread that is still writing to
  // the state.
  TSyntaxDataLock lock(*FSyntaxData);
  return SyntaxCursorAt(*parser, *FSyntaxData, *this, offset);
}

void TVXEditorHexSyntax::JumpToItem(bool) {
  if (!TokensAvailable()) return;
  ParseVisibleRows();
  ClickToken(GetCaretOffset());
}

bool TVXEditorHexSyntax::MarginMouseDown(TMouseButton button, TShift shift, int x, int y) {
  if (button == TMouseButton::mbLeft && (shift & ssDouble) && TokensAvailable()) {
    ParseVisibleRows();
    std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, true, false);
    if (pos && ClickToken(AsHexCaretPos(*pos).Offset)) return true;
  }
  return TVXEditorHex::MarginMouseDown(button, shift, x, y);
}

// ---- Clones ----

std::unique_ptr<TVXViewableEditor> TVXEditorHexSyntax::Clone(TVXEditorBaseView* view) const {
  StopOwnThread();
  auto clone = std::make_unique<TVXEditorHexSyntax>(view);
  clone->SetOptions(Options());
  clone->UpdateMetrics();
  clone->ShareData(Data());
  // Set on the link directly: with data present, SetSyntaxParser would create a state that the
  // copy below replaces at once.
  clone->FParser.Set(FParser.Get());
  if (FSyntaxData) clone->FSyntaxData = FSyntaxData->CreateCopy();
  return clone;
}

std::unique_ptr<TVXViewableEditor> TVXEditorHexSyntax::CloneSettings(
    TVXEditorBaseView* view) const {
  auto clone = std::make_unique<TVXEditorHexSyntax>(view);
  clone->SetOptions(Options());
  clone->UpdateMetrics();
  clone->FParser.Set(FParser.Get());
  return clone;
}

}  // namespace scandroft
