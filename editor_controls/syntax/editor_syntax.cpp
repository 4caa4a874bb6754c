/*
 * Keeps syntax colouring in step with an edited text. Inserts and deletes are folded into one
 * pending edit and shift the bracket ranges; the next ParseRange hands that edit to the colouring
 * state and parses at once or starts the parser's thread. Coloured offsets become a pending range
 * of lines to repaint. A thread's results come back through a shared report, which the main thread
 * collects. A parse may drop both parser and state, so code that colours first must fetch them
 * again afterwards. A thread colouring the state is stopped before that state is cleared, replaced
 * or freed.
 */
#include "editor_controls/syntax/editor_syntax.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "editor_controls/syntax/syntax_parser_threaded.h"
#include "editor_model/base_view.h"
#include "editor_controls/syntax/syntax_model_support.h"
#include "platform/dispatcher.h"

namespace scandroft {

// Held by shared_ptr, so a callback or queued call that runs after the model is gone still finds a
// live report, with Model null.
struct TVXEditorSyntax::TThreadReport : TSyntaxThreadReport {
  // Read and cleared on the main thread only.
  TVXEditorSyntax* Model = nullptr;
};


TVXEditorSyntax::TVXEditorSyntax(TVXEditorBaseView* view)
    : TVXEditorText(view),
      FParser([this] { ParserDestroyed(); }),
      FReport(std::make_shared<TThreadReport>()) {
  FReport->Model = this;
}

TVXEditorSyntax::~TVXEditorSyntax() {
  // Cleared first, so repaints already queued find no model; the thread is then stopped before the
  // state it writes to is freed.
  FReport->Model = nullptr;
  StopOwnThread();
  FSyntaxData.reset();
}

// ---- Parser and state ----

void TVXEditorSyntax::SetSyntaxParser(TSyntaxParser* parser) {
  // The old parser stays linked until its state has been converted, because ConvertSyntaxData
  // receives it as well. Attaching the same parser again changes nothing, not even the pending
  // edit.
  TSyntaxParser* old = FParser.Get();
  if (parser == old) return;
  ++FColouringChanges;
  if (TSyntaxParserThreaded* threaded = ThreadedParser(old);
      threaded && (ViewShowsThis() || (FSyntaxData && threaded->SyntaxData == FSyntaxData.get())))
    threaded->StopThread();
  FEdit.Clear();
  if (FSyntaxData) {
    if (!parser)
      FSyntaxData.reset();
    else
      FSyntaxData = parser->ConvertSyntaxData(std::move(FSyntaxData), old);
  }
  FBracket.Drop();
  FPartner.Drop();
  FParser.Set(parser);
  SetThreadWaiting(false);
  // Empty text gets no state here; AdjustSyntaxData creates it with the first insertion.
  if (!Data() || Data()->Size == 0) return;
  if (parser) GetSyntaxData();
  if (ViewShowsThis() && ViewHasWindow()) {
    InvalidatePage();
    if (parser) {
      ParseVisibleLines();
      NotifyCaretMoved();
    }
  }
}

void TVXEditorSyntax::SetSyntaxData(std::unique_ptr<TSyntaxData> data) {
  // Must come before the assignment below, which frees the state the thread may be colouring.
  StopOwnThread();
  ++FColouringChanges;
  FSyntaxData = std::move(data);
  SelectionChanged();
}

TSyntaxData* TVXEditorSyntax::GetSyntaxData() {
  // Stays null when there is neither a state nor a parser to create one, so callers have to check
  // the result.
  if (!FSyntaxData && FParser) FSyntaxData = FParser->CreateSyntaxData();
  return FSyntaxData.get();
}

void TVXEditorSyntax::StopOwnThread() const {
  TSyntaxParserThreaded* threaded = ThreadedParser(FParser.Get());
  // Clones share one parser, so its thread may be colouring another model's state; that pass is
  // left running.
  if (threaded && threaded->Thread() && FSyntaxData && threaded->SyntaxData == FSyntaxData.get())
    threaded->StopThread();
}

void TVXEditorSyntax::ParserDestroyed() {
  // A threaded parser stopped its thread before it went.
  ++FColouringChanges;
  FSyntaxData.reset();
  FEdit.Clear();
  FBracket.Drop();
  FPartner.Drop();
  SetThreadWaiting(false);
  if (ViewShowsThis()) InvalidatePage();
}

// Leaves FEdit alone; ParseInForeground clears it after the catch. Afterwards FParser is empty,
// and parser pointers read earlier no longer describe this model.
void TVXEditorSyntax::GiveUpColouring() {
  ++FColouringChanges;
  TSyntaxParser* parser = FParser.Get();
  if (TSyntaxParserThreaded* threaded = ThreadedParser(parser)) threaded->StopThread();
  // The parser must not keep pointing at the state freed here.
  if (parser && parser->SyntaxData == FSyntaxData.get()) parser->Attach(nullptr, nullptr);
  FSyntaxData.reset();
  FParser.Set(nullptr);
  FBracket.Drop();
  FPartner.Drop();
  SetThreadWaiting(false);
}

// Keeps an existing state object and empties it, so pointers to it stay valid; without one, the
// parser creates it.
void TVXEditorSyntax::ResetColouring() {
  ++FColouringChanges;
  if (FParser) {
    if (FSyntaxData) {
      StopOwnThread();
      FSyntaxData->Clear();
    } else {
      GetSyntaxData();
    }
  }
  FEdit.Clear();
  FBracket.Drop();
  FPartner.Drop();
}

void TVXEditorSyntax::DataReset() {
  ResetColouring();
  TVXEditorText::DataReset();
}

void TVXEditorSyntax::DataModified(bool keepStructure) {
  ResetColouring();
  TVXEditorText::DataModified(keepStructure);
}

void TVXEditorSyntax::StopThreads() {
  StopOwnThread();
  TVXEditorText::StopThreads();
}

// ---- Edits ----

void TVXEditorSyntax::AdjustSyntaxData(std::int64_t position, std::int64_t count) {
  SetBracketsDirty(true);
  // The size already includes the insertion: 20 units put into empty text give Size 20 and count
  // 20.
  if (Data()->Size == count) {  // the data was empty: colouring starts afresh
    GetSyntaxData();
    return;
  }
  FBracket.Inserted(position, count);
  FPartner.Inserted(position, count);
  FEdit.Inserted(position, count);
}

void TVXEditorSyntax::DataInserted(std::unique_ptr<TVXEditorData> inserted, std::int64_t offset) {
  // Reads the inserted size before the move below gives the data away.
  if (FParser) AdjustSyntaxData(offset, inserted->Size);
  TVXEditorText::DataInserted(std::move(inserted), offset);
}

void TVXEditorSyntax::DataAppended(std::unique_ptr<TVXEditorData> inserted) {
  // Size already counts the appended part: 20 units added to 100 give Size 120, so the edit starts
  // at 120 - 20 = 100.
  if (FParser) AdjustSyntaxData(Data()->Size - inserted->Size, inserted->Size);
  TVXEditorText::DataAppended(std::move(inserted));
}

void TVXEditorSyntax::DataDeleted(std::unique_ptr<TVXEditorData> removed, std::int64_t offset) {
  if (FSyntaxData) {
    const std::int64_t count = removed->Size;
    SetBracketsDirty(true);
    FBracket.Deleted(offset, count);
    FPartner.Deleted(offset, count);
    // With no text left there is nothing to shift an edit against, so the colouring is cleared
    // outright. Otherwise the edit is folded in with the size that remains after the deletion.
    if (Data()->Size == 0) {
      StopOwnThread();
      FSyntaxData->Clear();
      FEdit.Clear();
    } else {
      FEdit.Deleted(offset, count, Data()->Size);
    }
  }
  TVXEditorText::DataDeleted(std::move(removed), offset);
}

// ---- Colouring ----

void TVXEditorSyntax::ParseRange(bool wait, std::int64_t start, std::int64_t stop) {
  // Collects what the thread has reported so far, even if no new parse turns out to be needed.
  TakeThreadReport(false);
  TSyntaxParser* parser = FParser.Get();
  if (!parser || !Data() || !GetSyntaxData()) return;
  TSyntaxParserThreaded* threaded = ThreadedParser(parser);
  // An empty range goes to the foreground, as does data exactly at the limit: with a SyncLimit of
  // 1000, size 1000 is parsed at once and size 1001 in the background.
  if (start < stop && !parser->LineRestartable && threaded && Data()->Size > threaded->SyncLimit)
    ParseInBackground(wait, start, stop);
  else
    ParseInForeground(start, stop);
}

void TVXEditorSyntax::ParseInBackground(bool wait, std::int64_t start, std::int64_t stop) {
  TSyntaxParserThreaded& parser = *ThreadedParser(FParser.Get());
  TSyntaxData& state = *FSyntaxData;
  SetRepaintAll(false);
  // A pending edit makes the running pass worthless, since its offsets belong to the old text, so
  // a new pass starts below. Without an edit, a healthy pass over this state is merely waited for,
  // once, and then polled on later calls.
  if (FEdit.Pending()) {
    parser.StopThread();
  } else if (parser.Thread() && parser.SyntaxData == &state && parser.CheckThread()) {
    if (!ThreadWaiting()) {
      SetThreadWaiting(true);
      if (parser.WaitParsed(wait, stop))
        SetThreadWaiting(false);
      else
        SetRepaintAll(true);
    } else if (parser.IsParsedUpTo(stop)) {
      SetThreadWaiting(false);
    }
    return;
  } else {
    bool running = parser.Thread() && parser.SyntaxData == &state;
    // No pass is running and no edit is pending, so a range already coloured needs no new thread.
    if (!running && state.IsParsed(start, stop)) return;
  }
  const std::int64_t size = Data()->Size;
  state.BeginParse(size, FEdit.EditPos, FEdit.EditEnd, FEdit.EditDelta);
  parser.Attach(&state, Data());
  // Raised before the thread starts; raised later, it could overwrite the flags of a quick first
  // report.
  SetThreadWaiting(true);
  ++FColouringChanges;
  // The callback captures the report instead of this, because it runs on the parser's thread and
  // must not touch the model.
  std::shared_ptr<TThreadReport> report = FReport;
  parser.StartThread(start, stop, 0, size, [report](std::int64_t from, std::int64_t to) {
    SyntaxParsed(report, from, to);
  });
  if (parser.WaitParsed(wait, stop)) {
    SetThreadWaiting(false);
  } else {
    // The lines will be painted plain for now, so the report has to repaint the whole page.
    SetRepaintAll(true);
    AddPendingRange(start, stop);
  }
  FEdit.Clear();
}

void TVXEditorSyntax::ParseInForeground(std::int64_t start, std::int64_t stop) {
  TSyntaxParser& parser = *FParser.Get();
  TSyntaxData& state = *FSyntaxData;
  // The parser is about to be used on this thread, so its own thread stops whichever state it was
  // colouring.
  if (TSyntaxParserThreaded* threaded = ThreadedParser(&parser)) threaded->StopThread();
  if (state.IsParsed(start, stop) && !FEdit.Pending()) return;
  const std::int64_t size = Data()->Size;
  try {
    state.BeginParse(size, FEdit.EditPos, FEdit.EditEnd, FEdit.EditDelta);
    parser.Attach(&state, Data());
    // An empty range parses nothing but still passes the pending edit to the state through
    // BeginParse and EndParse.
    if (start < stop)
      parser.Parse(start, stop, 0, size);
    else
      start = stop;
    state.EndParse(start, stop);
  } catch (...) {
    // This frees the object state refers to, so nothing below may use it. The range widens to the
    // whole text because all of it now has to be repainted plain.
    GiveUpColouring();
    start = 0;
    stop = size;
  }
  ++FColouringChanges;
  AddPendingRange(start, stop);
  FEdit.Clear();
}

void TVXEditorSyntax::ParseVisibleLines() {
  if (!Data() || LineRecCount() < 2) return;
  TScanWait wait(*this);
  wait.ForLine(FTopLine + 1);
  std::int32_t last = MoveVisibleLine(FTopLine, FLinesPerPage, -1);
  wait.ForLine(last + 1);
  // Clamped to the last line record: with 41 records and last at 40, the stop is record 40, not
  // 41.
  const std::int32_t stopLine = std::min(last + 1, LineRecCount() - 1);
  ParseRange(true, LineStart(FTopLine), Lines()[stopLine].Start);
}

void TVXEditorSyntax::AddPendingRange(std::int64_t start, std::int64_t stop) {
  if (!Data() || LineRecCount() < 2 || start > stop) return;
  std::int32_t first = LineFromOffset(start);
  std::int32_t last = stop >= Data()->Size ? LineRecCount() - 1 : LineFromOffset(stop) + 1;
  FPendingFirstLine = std::min(FPendingFirstLine, first);
  FPendingLastLine = std::max(FPendingLastLine, last);
}

void TVXEditorSyntax::InvalidatePage() {
  if (ViewHasWindow()) View()->Host().Invalidate(View()->PageRect);
}

void TVXEditorSyntax::InvalidatePageFromAnyThread() {
  std::shared_ptr<TThreadReport> report = FReport;
  MainThreadDispatcher().Queue([report] {
    if (report->Model) report->Model->InvalidatePage();
  });
}

// ---- The thread's report ----

void TVXEditorSyntax::SyntaxParsed(const std::shared_ptr<TThreadReport>& report,
                                   std::int64_t start, std::int64_t stop) {
  // Recorded before the call is queued, so the main thread finds the range when it runs.
  report->Coloured(start, stop);
  MainThreadDispatcher().Queue([report] {
    if (report->Model) report->Model->TakeThreadReport(true);
  });
}

void TVXEditorSyntax::TakeThreadReport(bool invalidate) {
  std::int64_t from, to;
  bool all;
  FReport->Take(from, to, all);
  // The text may have shrunk since the thread reported, so the start is limited to the current
  // size. A from above to means nothing was reported.
  if (from <= to) AddPendingRange(std::min(from, Data() ? Data()->Size : 0), to);
  if (!invalidate || !ViewShowsThis()) return;
  if (all || (FPendingFirstLine <= PageLastLine() && FPendingLastLine >= FTopLine))
    InvalidatePage();
}

bool TVXEditorSyntax::ThreadWaiting() const { return FReport->ThreadWaiting(); }

bool TVXEditorSyntax::BracketsDirty() const { return FReport->BracketsDirty(); }

bool TVXEditorSyntax::RepaintAll() const { return FReport->RepaintAll(); }

void TVXEditorSyntax::SetThreadWaiting(bool value) { FReport->SetThreadWaiting(value); }

void TVXEditorSyntax::SetBracketsDirty(bool value) { FReport->SetBracketsDirty(value); }

void TVXEditorSyntax::SetRepaintAll(bool value) { FReport->SetRepaintAll(value); }

// ---- View updates ----

void TVXEditorSyntax::UpdateView(bool redraw) {
  if (ViewHasWindow()) {
    TakeThreadReport(false);
    if (FSyntaxData && Data() && Data()->Size > 0) ParseVisibleLines();
    // Runs after the colouring because the parser finds brackets in the state. While a thread is
    // awaited the dirty flag stays set, and a later update tries again.
    if (FMatchBrackets && BracketsDirty() && !ThreadWaiting()) UpdateBracketMatch();
  }
  TVXEditorText::UpdateView(redraw);
}

void TVXEditorSyntax::NotifyCaretMoved() {
  if (FMatchBrackets) {
    if (NotUpdating() && !ThreadWaiting())
      UpdateBracketMatch();
    else
      SetBracketsDirty(true);
  }
  TVXEditorText::NotifyCaretMoved();
}

// ---- Brackets ----

void TVXEditorSyntax::SetMatchBrackets(bool value) {
  FMatchBrackets = value;
  if (value) {
    SetBracketsDirty(true);
  } else {
    // The partner too: painting highlights either range while it exists.
    FBracket.Drop();
    FPartner.Drop();
  }
}

void TVXEditorSyntax::UpdateBracketMatch() {
  SetBracketsDirty(false);
  TVXEditorData* data = Data();
  if (!data || data->Size == 0) return;
  TBracketRange bracket, partner;
  const std::int64_t caret = GetCaretOffset();
  if (FParser && FParser->HasBrackets) ParseVisibleLines();
  // Read again, not kept from before ParseVisibleLines.
  TSyntaxParser* parser = FParser.Get();  // colouring may have given up
  if (parser && parser->HasBrackets) {
    parser->Attach(GetSyntaxData(), data);
    // Stores the two ranges together, and only when both ends were found, so a lone bracket gets
    // no highlight.
    auto ask = [&](std::int64_t at) {
      std::int64_t start = at, stop = -1, matchStart = -1, matchStop = -1;
      parser->FindBracketMatch(start, stop, matchStart, matchStop);
      if (start < 0 || matchStart < 0) return false;
      bracket = {start, stop};
      partner = {matchStart, matchStop};
      return true;
    };
    // The position at the caret wins over the one before it: at caret 5, offset 5 is asked first
    // and then the one ConvertOffset gives for 4. At the end of the text only the latter is asked.
    if (!(caret < data->Size && ask(caret)) && caret > 0) ask(ConvertOffset(false, caret - 1));
  } else {
    FindPlainBracketMatch(*data, caret, bracket, partner);
  }
  if (partner.Empty() && FBracket.Empty() && FPartner.Empty()) return;
  const TBracketRange oldBracket = FBracket;
  const TBracketRange oldPartner = FPartner;
  FBracket = bracket;
  FPartner = partner;
  if (!ViewHasWindow()) return;
  std::int64_t low = INT64_MAX, high = -1;
  auto cover = [&](const TBracketRange& r) {
    if (r.Empty()) return;
    low = std::min(low, r.Start);
    high = std::max(high, r.End);
  };
  if (oldBracket.Start != bracket.Start) {
    cover(oldBracket);
    cover(bracket);
  }
  if (oldPartner.Start != partner.Start) {
    cover(oldPartner);
    cover(partner);
  }
  // High is exclusive and RepaintOffsets gets the last offset itself: a newly found pair at 4 to 5
  // and 20 to 21 gives low 4, high 21 and repaints 4 to 20.
  if (low <= high) RepaintOffsets(low, std::max(low, high - 1));
}

// ---- Mouse ----

bool TVXEditorSyntax::TokensAvailable() const {
  return NotUpdating() && !ThreadWaiting() && FSyntaxData && Data() && Data()->Size > 0;
}

bool TVXEditorSyntax::ClickToken(std::int64_t position) {
  TSyntaxParser* parser = FParser.Get();
  if (!parser || !FSyntaxData) return false;
  // A clone may have attached the shared parser to its own state, so it is pointed back here
  // before each click.
  parser->Attach(FSyntaxData.get(), Data());
  return parser->ClickAt(*this, position);
}

TCursorKind TVXEditorSyntax::GetCursorAt(int x, int y) {
  if (!TokensAvailable()) return crDefault;
  ParseVisibleLines();
  TSyntaxParser* parser = FParser.Get();
  if (!parser || !FSyntaxData) return crDefault;
  TSyntaxData& state = *FSyntaxData;
  // Held through the lookup, since ParseVisibleLines may have started a thread that is still
  // adding to the state.
  TSyntaxDataLock lock(state);
  if (state.Count() == 0) return crDefault;
  std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, false, false);
  if (!pos) return crDefault;
  const std::int64_t offset = AsTextCaretPos(*pos).Offset;
  return SyntaxCursorAt(*parser, state, *this, offset);
}

void TVXEditorSyntax::JumpToItem(bool) {
  if (!TokensAvailable()) return;
  ParseVisibleLines();
  ClickToken(GetCaretOffset());
}

bool TVXEditorSyntax::MarginMouseDown(TMouseButton button, TShift shift, int x, int y) {
  if (button == TMouseButton::mbLeft && (shift & ssDouble) && TokensAvailable()) {
    ParseVisibleLines();
    std::unique_ptr<TCaretPos> pos = PointToCaretPos(x, y, false, false);
    if (pos && ClickToken(AsTextCaretPos(*pos).Offset)) return true;
  }
  return TVXEditorText::MarginMouseDown(button, shift, x, y);
}

// ---- Clones ----

std::unique_ptr<TVXViewableEditor> TVXEditorSyntax::Clone(TVXEditorBaseView* view) const {
  // The state is copied below and must not change under the copy.
  StopOwnThread();
  std::unique_ptr<TVXViewableEditor> clone = TVXEditorText::Clone(view);
  auto& syntax = static_cast<TVXEditorSyntax&>(*clone);
  syntax.FMatchBrackets = FMatchBrackets;
  syntax.FParser.Set(FParser.Get());
  if (FSyntaxData) syntax.FSyntaxData = FSyntaxData->CreateCopy();
  return clone;
}

// Copies no colouring state; GetSyntaxData creates one through the shared parser when it is first
// needed.
std::unique_ptr<TVXViewableEditor> TVXEditorSyntax::CloneSettings(TVXEditorBaseView* view) const {
  std::unique_ptr<TVXViewableEditor> clone = TVXEditorText::CloneSettings(view);
  auto& syntax = static_cast<TVXEditorSyntax&>(*clone);
  syntax.FMatchBrackets = FMatchBrackets;
  syntax.FParser.Set(FParser.Get());
  return clone;
}

}  // namespace scandroft
