// TScandroftCore: turns one action into a running job. It keeps its own
// copies of the action and the file selection, compiles the action's parts
// into matchers, makes the target and backup controls and a fresh results
// object, runs one worker (TScandroftThread) and, at the end of every run,
// hands the selection, the results and the undo record to its owner.
//
// Threads: every operation runs on the main thread (the dispatcher's). The
// worker reads the core's objects while Running; the main thread leaves
// them alone meanwhile. The flags read across threads are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/matching/compile_context.h"
#include "model/types/enums.h"
#include "platform/datetime.h"

namespace scandroft {

class TBackupControl;
class TScandroftAction;
class TScandroftConverter;
class TScandroftFileSelection;
class TScandroftMatcher;
class TScandroftPrefs;
class TScandroftResults;
class TScandroftThread;
class TTargetControl;
class TUndoAction;
class TUndoRunRecord;

// What a run leaves behind; its receiver owns it.
struct TRunOutcome {
  TRunOutcome();
  ~TRunOutcome();
  TRunOutcome(TRunOutcome&&) noexcept;
  TRunOutcome& operator=(TRunOutcome&&) noexcept;
  std::unique_ptr<TScandroftFileSelection> FileSelection;  // with the result counts
  std::unique_ptr<TScandroftResults> Results;
  std::unique_ptr<TUndoAction> UndoRecord;  // nil when nothing was written
  // The same record as the run wrote it on disk (nil without a history
  // file): Remove() it once UndoRecord is kept; left, it is taken into the
  // history when that is next opened.
  std::unique_ptr<TUndoRunRecord> RunRecord;
  bool Aborted = false;
};

class TScandroftCore {
 public:
  // An empty action; preferences from Prefs() unless set.
  TScandroftCore();
  // Waits for a worker that is still ending.
  ~TScandroftCore();
  TScandroftCore(const TScandroftCore&) = delete;
  TScandroftCore& operator=(const TScandroftCore&) = delete;

  void SetAction(const TScandroftAction& source);
  // A full copy of source (every node).
  void SetFileSelection(const TScandroftFileSelection& source);
  // Compiles the action's parts and makes the run's objects. Raises
  // ESearchTextException or EMXMRegexParser (or any other error) unchanged;
  // the core stays idle then.
  void Prepare();
  // Starts the worker; only after Prepare and while not Running.
  void Start(TExecutionMode mode);
  // Asks the running job to stop; any thread.
  void Abort();
  // The end of a run: called by the worker on the main thread, once per
  // Start.
  void DoFinish();

  // ---- the run's data ----
  std::unique_ptr<TScandroftAction> Action;
  std::unique_ptr<TScandroftFileSelection> FileSelection;
  std::unique_ptr<TScandroftResults> Results;
  std::unique_ptr<TUndoAction> UndoRecord;  // made by the worker on its first write
  // Where the undo history lies: set, the run keeps its record beside it
  // as it goes (TUndoRunRecord), so a killed run's changes can be undone.
  std::string UndoHistoryFile;
  std::unique_ptr<TUndoRunRecord> RunRecord;  // made by the worker on its first write
  // When the run began: the undo record's date, so that whatever the run
  // made (a backup archive) is known as made after it.
  TDateTime RunStart = 0;
  std::atomic<bool> Aborting{false};
  std::atomic<bool> Running{false};
  std::atomic<bool> ForceResults{false};
  std::atomic<bool> AutoUpdate{false};
  bool HasSearch = false;

  // ---- events, on the main thread; an unset one is not called ----
  std::function<void()> OnProgressStart;
  std::function<void(const std::string& folder)> OnProgressGlob;
  std::function<void(std::int64_t total)> OnProgressPosition;
  std::function<void(const std::string& fileName, std::int64_t position)> OnProgressSearch;
  std::function<void(bool aborted)> OnProgressDone;
  // May throw (EAbort): the file being written is given up.
  std::function<void(const std::string& fileName)> OnConfirmActionWrite;
  std::function<void()> OnProgressResults;
  // Receives what the run leaves (the main window's ActionFinished).
  std::function<void(TRunOutcome outcome)> ActionFinished;

  // ---- the run's working objects ----
  std::unique_ptr<TScandroftMatcher> MainMatcher;
  std::unique_ptr<TScandroftMatcher> ExtraMatcher;    // with extra processing only
  std::unique_ptr<TScandroftMatcher> SectionMatcher;  // sections found by search only
  std::unique_ptr<TTargetControl> TargetControl;
  std::unique_ptr<TBackupControl> BackupControl;
  TScandroftCompileContext CompileContext;

  // ---- settings ----
  // The preferences the run reads (nil: Prefs()).
  TScandroftPrefs* Preferences = nullptr;
  // Documents are converted through it; nil: read as they are.
  TScandroftConverter* Converter = nullptr;
  // Keep the converted text of documents with results, for the editor to
  // open; off when nothing will open them (a batch run).
  bool KeepConvertedTexts = true;
  // Keep the record of every file searched, also of those without
  // results; off when nothing lists them (a batch run that saves no
  // results file): the results then count such files without holding them.
  bool KeepFilesWithoutResults = true;
  // Files above this many bytes are searched through a window; -1: the
  // machine's figure (a third of the free memory, at least 20,000,000).
  std::int64_t InMemoryLimitOverride = -1;
  // Files below the in-memory limit but above this many bytes are read
  // through the window as well: the thread's read buffer then never grows
  // past it, and a few large files do not make every later read touch
  // fresh memory.
  std::int64_t WholeReadLimit = 1 << 20;
  // Matches that are only counted are found many per call to the matcher;
  // off: one at a time, as kept ones are (the tests compare the two).
  bool CountManyAtOnce = true;

  TScandroftPrefs& GetPrefs() const;

 private:
  void PrepareSection();
  void PrepareMain();
  void PrepareExtra();
  void PrepareControls();
  void JoinThread();

  std::unique_ptr<TScandroftThread> FThread;
};

}  // namespace scandroft
