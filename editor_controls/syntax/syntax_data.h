// Coloured runs: the colouring state of one document for one parser.
//
// A run says that from its Position on the text has its Style (an index
// into the parser's colour table); the list is sorted and, when not empty,
// its first run starts at 0. [ParsedFrom, ParsedTo) is the range the runs
// are valid for. Parsing is incremental: BeginParse takes the edit made
// since the last parse (EditPos, EditEnd, EditDelta), the parser negotiates
// its window (GetParseRange or a variant) and adds runs with AddRun into a
// separate buffer, and EndParse merges them into the list as the colouring
// of the window.
//
// Runs at or after EditPos keep their pre-edit (stored) positions until the
// merge, which moves the runs after the window by EditDelta in the same
// block move that makes room for the new ones; lookups in between convert
// (stored = current - EditDelta). After EndParse every run is current.
//
// Threads: the base, static and plug-in data belong to one thread.
// TSyntaxDataThreaded is filled by a parser thread while the main thread
// paints: readers hold Lock (TSyntaxDataLock) around their reads, and every
// operation here that writes the list or the valid range takes it too.
// AddRun writes only the new-run buffer, which readers never touch.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/threads.h"

namespace scandroft {

struct TSyntaxRun {
  std::int64_t Position = 0;
  std::int32_t Style = 0;
  friend bool operator==(const TSyntaxRun&, const TSyntaxRun&) = default;
};

class TSyntaxData {
 public:
  // The byte distance beyond which old runs are dropped rather than
  // coloured up to.
  static constexpr std::int64_t kResumeLimit = 5000;

  TSyntaxData() = default;
  virtual ~TSyntaxData() = default;
  TSyntaxData(const TSyntaxData&) = delete;
  TSyntaxData& operator=(const TSyntaxData&) = delete;

  bool InParse = false;
  // The run list; its size is the run count.
  std::vector<TSyntaxRun> Runs;
  // Runs added by the current parse, in order.
  std::vector<TSyntaxRun> NewRuns;
  std::int32_t LastStyle = -1;
  std::int64_t ParsedFrom = -1;  // -1: nothing valid
  std::int64_t ParsedTo = 0;
  std::int64_t EditPos = -1;     // -1: no pending edit
  std::int64_t EditEnd = -1;     // in current positions
  std::int64_t EditDelta = 0;
  std::int64_t DataSize = 0;     // size of the editor data when the parse began

  int Count() const { return static_cast<int>(Runs.size()); }
  int NewCount() const { return static_cast<int>(NewRuns.size()); }

  // ---- Virtual operations ----
  // A new plain TSyntaxData holding a copy of the runs (its valid range
  // empty, so its first parse starts afresh).
  virtual std::unique_ptr<TSyntaxData> CreateCopy() const;
  // Copies the runs only.
  virtual void Assign(const TSyntaxData& source);
  // One run (0, style 0), nothing valid, no new runs; the pending edit stays.
  virtual void Clear();
  // Merges the new runs as the colouring of [start, stop) and ends the parse.
  virtual void EndParse(std::int64_t start, std::int64_t stop);
  // The data lock (nothing here; re-entrant in the threaded data).
  virtual void Lock() const {}
  virtual void Unlock() const {}

  // ---- Lookups (readers of threaded data hold Lock) ----
  // Index of the last run whose stored start is at or before position; 0
  // when there is at most one run or position lies before run 1.
  int FindRun(std::int64_t position) const;
  // FindRun for a current position.
  int FindRunShifted(std::int64_t position) const;
  TSyntaxRun GetRun(int index) const { return Runs[static_cast<std::size_t>(index)]; }
  // Style of the run holding the current position, its current start in
  // runStart (never below EditPos for a run after the edit); style 0 and
  // start 0 without runs.
  std::int32_t GetRunAt(std::int64_t& runStart, std::int64_t position) const;
  // Style of a run starting exactly at the current position, else -1.
  std::int32_t GetStyleAt(std::int64_t position) const;
  // Current start and style of the run after the one holding position; -1
  // when there is none or it does not start below DataSize.
  std::int64_t GetNextRunStart(std::int32_t& style, std::int64_t position) const;
  // [start, stop) lies inside the valid range.
  bool IsParsed(std::int64_t start, std::int64_t stop) const;

  // ---- The parse protocol ----
  // Starts a parse of data of `size` bytes after the edit (editPos -1: none)
  // and moves the valid range over the edit.
  void BeginParse(std::int64_t size, std::int64_t editPos, std::int64_t editEnd,
                  std::int64_t editDelta);
  // Turns the window a parser was asked to colour into the one it must
  // colour, clearing the data when nothing can be kept. Incremental parsers
  // call it first.
  void GetParseRange(std::int64_t& start, std::int64_t& stop);
  // The window for parsers that restart from where colouring stopped
  // (min and max bound the text).
  void GetRestartRange(std::int64_t& start, std::int64_t& stop, std::int64_t min,
                       std::int64_t max) const;
  // Appends a run to the new runs; positions ascend, inside the window.
  void AddRun(std::int32_t style, std::int64_t position);
  // When position is below ParsedTo: the valid range ends there and the
  // run holding position goes, with every later one.
  void SetParsedUpTo(std::int64_t position);
  // When position is below ParsedTo: the valid range ends there and the
  // runs starting at or after it go (a run that only reaches into it stays).
  void CutParsedAt(std::int64_t position);

 protected:
  // The stored position of a current one (without the lower bound).
  std::int64_t StoredPosition(std::int64_t position) const;
  // The current position of a stored run start.
  std::int64_t CurrentPosition(std::int64_t stored) const;
  // Moves the valid range over an edit (BeginParse).
  void MoveValidRange(std::int64_t editPos, std::int64_t editEnd, std::int64_t editDelta);
  // GetParseRange with another range in place of the pending edit;
  // clearing clears only this list when ownRunsOnly, else calls Clear.
  void NegotiateRange(std::int64_t& start, std::int64_t& stop, std::int64_t editPos,
                      std::int64_t editEnd, bool ownRunsOnly);
  // The list becomes the single run (0, style 0), nothing valid.
  void ClearRuns();
  // The last steps of every EndParse: a last run beyond the data goes, the
  // parse ends and the edit is taken into the runs.
  void FinishParse();
  // Reserves room for `size` runs, growing in whole blocks.
  static void Reserve(std::vector<TSyntaxRun>& runs, std::size_t size);
  // Drops the run holding EditPos - 1 and every later one; the valid range
  // ends where that run started.
  void CutBeforeEdit();

 private:
  void ReplaceAll(std::int64_t start, std::int64_t stop);
  void TrimEmptyWindow(std::int64_t start);
  void MergeWindow(std::int64_t start, std::int64_t stop);
  // Takes the pending shift into every run at or after the edit.
  void ApplyPendingShift();
};

// Holds a data object's lock for a scope.
class TSyntaxDataLock {
 public:
  explicit TSyntaxDataLock(const TSyntaxData& data) : FData(data) { FData.Lock(); }
  ~TSyntaxDataLock() { FData.Unlock(); }
  TSyntaxDataLock(const TSyntaxDataLock&) = delete;
  TSyntaxDataLock& operator=(const TSyntaxDataLock&) = delete;

 private:
  const TSyntaxData& FData;
};

// The state of a parser that rebuilds the whole list itself (its owner
// writes straight into Runs).
class TSyntaxDataStatic : public TSyntaxData {
 public:
  std::unique_ptr<TSyntaxData> CreateCopy() const override;
  // Nothing: the owner rebuilds the list.
  void Clear() override {}
  // No merge: the list (one run when empty) is valid for [start, stop).
  void EndParse(std::int64_t start, std::int64_t stop) override;
  // Count := 0, so the next parse rebuilds.
  void Invalidate() { Runs.clear(); }
  // Appends straight to the list (hides the base's AddRun).
  void AddRun(std::int32_t style, std::int64_t position);
  // Adds delta to the position of every run from index on.
  void ShiftRuns(int index, std::int32_t delta);
  void SetCount(int count) { Runs.resize(static_cast<std::size_t>(count)); }
};

// The state filled by a parser thread, guarded by a re-entrant lock.
class TSyntaxDataThreaded : public TSyntaxData {
 public:
  void Lock() const override { FDataLock.Enter(); }
  void Unlock() const override { FDataLock.Leave(); }
  // After the parser thread was stopped before its first pass ended: the
  // valid range is cut back before the pending edit, and the parse ends.
  virtual void AbortParse();

 private:
  mutable TCriticalSection FDataLock;
};

// The state of a decorating parser: its own runs (the highlights laid over
// the plugged-in colouring) and the plugged-in parser's data, which it owns.
class TSyntaxDataPlugIn : public TSyntaxData {
 public:
  explicit TSyntaxDataPlugIn(std::unique_ptr<TSyntaxData> plugInData);
  ~TSyntaxDataPlugIn() override;

  // Index into the wrapped runs where the overlay walk stands; -1: not yet.
  std::int32_t OverlayIndex = -1;
  // What the plugged-in parser coloured in the current parse; start -1:
  // nothing.
  std::int64_t PlugInStart = -1;
  std::int64_t PlugInStop = 0;
  // The wrapped data took the pending edit in this parse (the decorating
  // parser ran the plug-in). When it did not, EndParse hands it on, so the
  // wrapped runs never miss an edit.
  bool PlugInEdited = false;

  TSyntaxData* PlugInData() const { return FPlugInData.get(); }
  // Hands the wrapped data out; this object no longer owns it.
  std::unique_ptr<TSyntaxData> ReleasePlugInData() { return std::move(FPlugInData); }

  std::unique_ptr<TSyntaxData> CreateCopy() const override;
  // source must be a TSyntaxDataPlugIn: copies its wrapped data and runs.
  void Assign(const TSyntaxData& source) override;
  // Clears both lists.
  void Clear() override;
  // Keeps the own range within what the plugged-in data covers, then merges.
  void EndParse(std::int64_t start, std::int64_t stop) override;

  // The decorator's window after the plugged-in parser ran: the restart
  // range, with the plugged-in range (when there is one) in place of the
  // edit.
  void GetParseRange(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max);
  // GetParseRange of the base for the decorator: clearing clears only the
  // own runs, and a plugged-in range takes the place of the edit.
  void MergeRange(std::int64_t& start, std::int64_t& stop);
  // Colours [start, stop) with the wrapped styles plus styleOffset.
  void AddOverlayRun(std::int32_t styleOffset, std::int64_t start, std::int64_t stop);
  // The own runs become a copy of the wrapped runs covering [start, stop).
  void CopyRuns(std::int64_t start, std::int64_t stop);

 private:
  std::unique_ptr<TSyntaxData> FPlugInData;
};

}  // namespace scandroft
