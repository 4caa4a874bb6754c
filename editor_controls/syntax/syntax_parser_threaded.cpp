/*
 * Runs a parser's Parse on a worker thread in passes, merging each into the syntax data, while the
 * editor may wait for a position or change the text. StartThread creates the thread object,
 * Execute repeats RunPass, and Parse asks ThreadHasReached whether to go on. Requests travel to
 * the thread through atomics and answers come back through ParsedEvent. An edit either stops the
 * pass or pauses it, in which case DataChanged shifts the bounds and the pass later ends before
 * the change.
 */
#include "editor_controls/syntax/syntax_parser_threaded.h"

#include <algorithm>

#include "editor_controls/syntax/syntax_data.h"

namespace scandroft {

namespace {

// The parser thread running on this thread, if any.
thread_local TThreadSyntaxParser* tCurrentThread = nullptr;

}  // namespace

// ---- TSyntaxParserThreaded ----

TSyntaxParserThreaded::~TSyntaxParserThreaded() { StopThread(); }

void TSyntaxParserThreaded::Attach(TSyntaxData* syntaxData, TVXEditorData* editorData) {
  // Must precede the rebinding: the thread reads these pointers, and StopThread aborts the parse
  // on the old data.
  if (syntaxData != SyntaxData || editorData != EditorData) StopThread();
  TSyntaxParser::Attach(syntaxData, editorData);
}

std::unique_ptr<TSyntaxData> TSyntaxParserThreaded::CreateSyntaxData() {
  return std::make_unique<TSyntaxDataThreaded>();
}

TThreadSyntaxParser& TSyntaxParserThreaded::StartThread(std::int64_t start, std::int64_t stop,
                                                        std::int64_t min, std::int64_t max,
                                                        TParsedEvent onParsed) {
  StopThread();
  auto* thread = new TThreadSyntaxParser(*this, start, stop, min, max, std::move(onParsed));
  thread->TThread::Start();  // Start() of the thread class is its position
  return *thread;
}

void TSyntaxParserThreaded::StopThread() {
  if (!FThread) return;
  delete FThread;  // terminates, waits, and clears FThread
  // Asked only after the delete has waited, since the first pass may still have completed
  // meanwhile.
  if (!ThreadParsed())
    if (auto* data = dynamic_cast<TSyntaxDataThreaded*>(SyntaxData)) data->AbortParse();
}

bool TSyntaxParserThreaded::CheckThread() {
  if (!FThread) return false;
  if (FThread->Done()) {
    StopThread();
    return false;
  }
  return true;
}

bool TSyntaxParserThreaded::WaitParsed(bool wait, std::int64_t position) {
  if (!FThread) return true;
  if (FThread->Done()) {
    StopThread();
    return true;
  }
  // Text before the start of the current pass is already merged: with a start of 4000, position
  // 3500 needs no wait.
  if (FThread->Start() >= position) {
    FThread->CancelRequest();
    return true;
  }
  // Reset before the request is made; the other way round, an answer arriving in between would be
  // wiped out.
  ParsedEvent.ResetEvent();
  FThread->RequestPosition(position);
  // The thread may have ended between the first test and the reset, losing its signal. Execute
  // sets FDone before signalling, so this second look catches that case.
  if (FThread->Done()) return true;
  return ParsedEvent.WaitFor(wait ? 50 : INFINITE) == TWaitResult::wrSignaled;
}

bool TSyntaxParserThreaded::IsParsedUpTo(std::int64_t position) {
  if (!FThread) return true;
  if (FThread->Done()) {
    StopThread();
    return true;
  }
  if (FThread->Start() >= position) return true;
  // The request stays in force after returning false, so the pass ends early and a later call can
  // succeed.
  FThread->RequestPosition(position);
  return false;
}

bool TSyntaxParserThreaded::ThreadHasReached(bool checkWaiting, std::int64_t position) {
  TThreadSyntaxParser* thread = tCurrentThread;
  // In the foreground tCurrentThread is null, so the same Parse code runs there without being
  // interrupted.
  if (!thread || &thread->Parser() != this) return true;
  return thread->HasReached(checkWaiting, position);
}

// ---- TThreadSyntaxParser ----

TThreadSyntaxParser::TThreadSyntaxParser(TSyntaxParserThreaded& parser, std::int64_t start,
                                         std::int64_t stop, std::int64_t min, std::int64_t max,
                                         TSyntaxParserThreaded::TParsedEvent onParsed)
    : TThreadVXEditData(*parser.EditorData),
      FParser(parser),
      FOnParsed(std::move(onParsed)),
      FStart(start),
      FStop(stop),
      FMin(min),
      FMax(max) {
  parser.FThreadParsed.store(false, std::memory_order_release);
  parser.FThread = this;
}

TThreadSyntaxParser::~TThreadSyntaxParser() {
  // Comes first because Execute uses the members that are destroyed after this body.
  Stop();
  if (FParser.FThread == this) FParser.FThread = nullptr;
}

void TThreadSyntaxParser::RequestPosition(std::int64_t position) {
  // The position is stored before the flag, so a thread that sees the flag also sees the position
  // belonging to it.
  FRequestedPos.store(position, std::memory_order_release);
  FWaiting.store(true, std::memory_order_release);
}

// False always ends the pass, but FContinue lets RunPass begin another one while FStopRequested
// ends the thread. With 5000 requested, a call at 4800 goes on and one at 5200 ends the pass.
bool TThreadSyntaxParser::HasReached(bool checkWaiting, std::int64_t position) {
  if (Terminated()) {
    FStopRequested = true;
    return false;
  }
  if (checkWaiting && FWaiting.load(std::memory_order_acquire) &&
      position >= FRequestedPos.load(std::memory_order_acquire)) {
    FContinue = true;
    return false;
  }
  if (position >= FChangeLimit) {
    FStopRequested = true;
    return false;
  }
  if (!PauseRequested()) return true;
  if (ChangePosition() < position) {
    // The edit changes text already coloured: stop. The edit waits until
    // this pass has merged (Execute releases it).
    FStopRequested = true;
    Terminate();
    return false;
  }
  if (!PausePoint()) {
    FStopRequested = true;
    return false;
  }
  return true;
}

// Plain fields suffice here because the thread is paused. The bounds follow the text: a change at
// 100 with delta -20 moves an FMax of 500 to 480.
void TThreadSyntaxParser::DataChanged(std::int64_t delta) {
  const std::int64_t change = ChangePosition();
  FParser.ThreadDataChanged = true;
  FParser.ThreadChangePos = change;
  FParser.ThreadChangeDelta = delta;
  if (FParser.SyntaxData) FParser.SyntaxData->DataSize += delta;
  if (FMax >= change) {
    FMax += delta;
    if (FMin >= change) FMin += delta;
  }
  // A deletion reaching past the stop must not pull it before the change: stop 120, change 100 and
  // delta -50 give 100, not 70.
  if (FStop >= change) FStop = std::max(FStop + delta, change);
  FChangeLimit = std::min(FChangeLimit, change);
}

void TThreadSyntaxParser::EndAfterChange(std::int64_t& start) {
  // The runs of the token reaching the change were read from text that has
  // changed since: the pass ends where that token began, and so does the
  // valid range.
  std::vector<TSyntaxRun>& runs = FParser.SyntaxData->NewRuns;
  // With runs at 100, 140 and 180 and a change at 150, this finds 180 and the step back gives 140.
  // The runs at 140 and 180 are dropped and the pass ends at 140. With no run before the change,
  // nothing of the pass is kept.
  auto reaching = std::lower_bound(
      runs.begin(), runs.end(), FChangeLimit,
      [](const TSyntaxRun& r, std::int64_t p) { return r.Position < p; });
  std::int64_t end = start;
  if (reaching != runs.begin()) {
    --reaching;
    end = std::max(reaching->Position, start);
  }
  runs.erase(std::lower_bound(runs.begin(), runs.end(), end,
                              [](const TSyntaxRun& r, std::int64_t p) { return r.Position < p; }),
             runs.end());
  FStop = std::min(FStop, end);
  FStopRequested = true;
}

bool TThreadSyntaxParser::RunPass() {
  TSyntaxData& data = *FParser.SyntaxData;
  FContinue = false;
  // Parse may move the start, so it works on a copy and the result is published afterwards.
  std::int64_t start = FStart.load(std::memory_order_relaxed);
  FParser.Parse(start, FStop, FMin, FMax);
  const bool changed = FChangeLimit != std::numeric_limits<std::int64_t>::max();
  if (changed) EndAfterChange(start);
  FStart.store(start, std::memory_order_release);
  data.EndParse(start, FStop);
  if (changed) data.CutParsedAt(FStop);
  FParser.FThreadParsed.store(true, std::memory_order_release);
  // A waiting edit goes on from here.
  if (FStopRequested) EndInsteadOfPausing();
  if (FOnParsed) FOnParsed(start, FStop);
  if (FContinue) {
    // Cleared before the signal, since a woken caller may at once make a new request that a later
    // clearing would erase. The signal itself follows the merge, so the caller finds the new runs.
    FWaiting.store(false, std::memory_order_release);
    FParser.ParsedEvent.SetEvent();
  }
  if (FStopRequested || FStop >= FMax || data.ParsedTo >= FMax) return false;
  FStart.store(data.ParsedTo, std::memory_order_release);
  FStop = FMax;
  // The first pass has dealt with the pending edit, so later ones pass -1 for none.
  data.BeginParse(Data()->Size, -1, -1, 0);
  return true;
}

void TThreadSyntaxParser::Execute() {
  tCurrentThread = this;
  struct Finally {
    TThreadSyntaxParser& self;
    // Runs on normal and failed exits alike, so a caller blocked in WaitParsed is woken either
    // way.
    ~Finally() {
      tCurrentThread = nullptr;
      self.FDone.store(true, std::memory_order_release);
      self.FWaiting.store(false, std::memory_order_release);
      self.FParser.ParsedEvent.SetEvent();
    }
  } finally{*this};
  try {
    while (RunPass()) {
    }
  } catch (...) {
    // A failed pass never holds up an edit waiting for this thread.
    FStopRequested = true;
    EndInsteadOfPausing();
    throw;
  }
}

}  // namespace scandroft
