// Colouring in the background: a threaded parser and its thread.
//
// The editor starts a thread (StartThread) for a window that must be
// coloured; the thread runs passes of the parser's Parse, merging each into
// the syntax data, until the end of the text. Edits pause it through the
// data's worker protocol: an edit before the position a pass has reached
// stops the thread (the editor restarts colouring after the change); one
// after it pauses the thread, which colours on up to the edit and ends
// there (the editor's pending edit covers the rest). A pass that fails ends
// the thread; every end releases a waiting edit and waiting painter.
//
// The parser's Parse runs on the thread and calls ThreadHasReached at every
// point where it may stop; when that returns false it ends the pass there
// (cutting the valid range with SetParsedUpTo when runs beyond would
// otherwise be kept). OnParsed runs on the thread after every pass and must
// not wait for the main thread: it sets flags and posts repaints.
//
// A class derived from TSyntaxParserThreaded calls StopThread() first in
// its destructor, since the thread calls its Parse.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

#include "editor_controls/syntax/syntax_parser.h"
#include "foundations/editdata/worker_thread.h"
#include "platform/threads.h"

namespace scandroft {

class TThreadSyntaxParser;

class TSyntaxParserThreaded : public TSyntaxParser {
 public:
  using TParsedEvent = std::function<void(std::int64_t start, std::int64_t stop)>;

  TSyntaxParserThreaded() = default;
  ~TSyntaxParserThreaded() override;

  // Data up to this many bytes is coloured in the foreground.
  std::int64_t SyncLimit = 0;
  // Set by the thread when it reaches a waited-for position or ends.
  TEvent ParsedEvent{true, false};
  // A change of the data while a pass ran (filled while the thread is
  // paused, read and cleared by Parse on the thread).
  bool ThreadDataChanged = false;
  std::int64_t ThreadChangePos = 0;
  std::int64_t ThreadChangeDelta = 0;

  // The running thread (owned), null when none.
  TThreadSyntaxParser* Thread() const { return FThread; }
  // The current thread finished at least one pass.
  bool ThreadParsed() const { return FThreadParsed.load(std::memory_order_acquire); }

  // Stops the thread first when either differs from the stored one.
  void Attach(TSyntaxData* syntaxData, TVXEditorData* editorData) override;
  // A TSyntaxDataThreaded.
  std::unique_ptr<TSyntaxData> CreateSyntaxData() override;

  // Starts a thread colouring [start, stop) and then the rest of the text,
  // over the attached data (after the data's BeginParse); stops a running
  // one first.
  TThreadSyntaxParser& StartThread(std::int64_t start, std::int64_t stop, std::int64_t min,
                                   std::int64_t max, TParsedEvent onParsed);
  // Frees the thread (waiting for it); when its first pass never ended, the
  // syntax data cuts its valid range back before the pending edit.
  void StopThread();
  // True while a thread runs; a thread that is done is stopped.
  bool CheckThread();
  // Whether the text up to position is coloured: true without a thread or
  // once the thread's passes have passed it; otherwise the thread is asked
  // to end its pass there and this waits for it, 50 ms when `wait` (while
  // painting), else without limit.
  bool WaitParsed(bool wait, std::int64_t position);
  // WaitParsed without waiting.
  bool IsParsedUpTo(std::int64_t position);
  // For Parse: whether the pass goes on at position. True unless called on
  // this parser's thread when it must stop, pause or end its pass.
  bool ThreadHasReached(bool checkWaiting, std::int64_t position);

 private:
  friend class TThreadSyntaxParser;
  TThreadSyntaxParser* FThread = nullptr;  // owned; also freed by the data's Clear
  std::atomic<bool> FThreadParsed{false};
};

class TThreadSyntaxParser : public TThreadVXEditData {
 public:
  // A thread over the parser's editor data, not yet started; it becomes the
  // parser's thread.
  TThreadSyntaxParser(TSyntaxParserThreaded& parser, std::int64_t start, std::int64_t stop,
                      std::int64_t min, std::int64_t max,
                      TSyntaxParserThreaded::TParsedEvent onParsed);
  ~TThreadSyntaxParser() override;

  TSyntaxParserThreaded& Parser() const { return FParser; }
  // The thread has left its loop.
  bool Done() const { return FDone.load(std::memory_order_acquire); }
  // Where the current pass began: the text before it is coloured.
  std::int64_t Start() const { return FStart.load(std::memory_order_acquire); }
  bool Waiting() const { return FWaiting.load(std::memory_order_acquire); }
  std::int64_t RequestedPos() const { return FRequestedPos.load(std::memory_order_acquire); }
  // The next pass ends at position for a caller waiting for it.
  void RequestPosition(std::int64_t position);
  void CancelRequest() { FWaiting.store(false, std::memory_order_release); }

  // Whether the pass goes on at position (see TSyntaxParserThreaded).
  bool HasReached(bool checkWaiting, std::int64_t position);
  // Editing thread, while this thread is paused after a change.
  void DataChanged(std::int64_t delta) override;

 protected:
  void Execute() override;

 private:
  // One pass: Parse, merge, report. False when the loop must end.
  bool RunPass();
  void EndAfterChange(std::int64_t& start);

  TSyntaxParserThreaded& FParser;
  TSyntaxParserThreaded::TParsedEvent FOnParsed;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FStopRequested{false};
  std::atomic<bool> FContinue{false};
  std::atomic<bool> FWaiting{false};
  std::atomic<std::int64_t> FRequestedPos{0};
  std::atomic<std::int64_t> FStart;
  // Written by this thread, and by DataChanged while it is paused.
  std::int64_t FStop;
  std::int64_t FMin;
  std::int64_t FMax;
  // The lowest change made while a pass ran: the pass ends before it.
  std::int64_t FChangeLimit = std::numeric_limits<std::int64_t>::max();
};

}  // namespace scandroft
