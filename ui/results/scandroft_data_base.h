// Generated, read-only text with colour runs: every appended piece starts a
// colour run of its style and gets one entry in a table of the objects the
// pieces came from, so a click or a caret position leads back to a results
// file, a match or an undo file. The base of the results text and of the
// undo action view's text.
//
// The text is UTF-16 LE; every position here (runs, fold ranges, the
// pieces' starts) is a byte offset into it, made from a count of UTF-16
// code units by TextBytes alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "platform/strings.h"
#include "ui/results/run_object.h"

namespace scandroft {

class TSyntaxDataStatic;

// The byte length of count UTF-16 code units.
constexpr std::int64_t TextBytes(std::size_t count) { return static_cast<std::int64_t>(count) * 2; }

class TScandroftDataBase : public TVXEditorDataBuffered {
 public:
  // The run-object table grows by this many entries at a time.
  static constexpr std::size_t kObjectBlock = 16384;

  TScandroftDataBase();
  ~TScandroftDataBase() override;

  // Empties the text, the runs and the object table and forgets the colour
  // runs (editor data operation: the listener is not told).
  void Clear() override;

  // The colour runs that pieces are appended to: a view's, not owned, or
  // (null) runs of this object's own.
  void SetColorRuns(TSyntaxDataStatic* runs);
  TSyntaxDataStatic& ColorRuns() const;

  int RunCount() const;
  std::int64_t RunStart(int index) const;
  std::int32_t RunStyle(int index) const;
  // The object of run index; nothing outside the table.
  TRunObject RunObject(int index) const;
  // The run holding byte offset position (-1 without runs).
  int RunAt(std::int64_t position) const;
  std::size_t ObjectCapacity() const { return FObjects.Capacity(); }

  // Rebuilds the text as one plain piece without an object.
  void SetPlainText(WideStringView text);
  // Appends text as one piece. Empty text appends nothing.
  void AppendPiece(WideStringView text, std::int32_t style, TRunObject object = {});
  // CR LF (style 0) unless the text is empty or ends with a line break.
  void EnsureLineBreak();
  void AppendLineBreak() { AppendPiece(u"\r\n", 0); }
  // Where the next piece starts.
  std::int64_t TextEnd() const { return Size + static_cast<std::int64_t>(FPending.size()); }
  bool TextEmpty() const { return TextEnd() == 0; }

 protected:
  // A rebuild: detaches the listener, then empties text, runs and objects.
  void BeginRebuild();
  // Writes what is pending, re-attaches the listener and tells it the whole
  // text was reset.
  void EndRebuild();
  // Room for count more runs and objects. Pages of room never written
  // cost no memory, while growing a table of millions of runs step by step
  // copies it over and over.
  void ReservePieces(std::size_t count);
  // An append: detaches the listener and remembers the end.
  void BeginAppend();
  // Writes what is pending, re-attaches the listener and tells it about
  // the text added since BeginAppend.
  void EndAppend();
  // Moves pending pieces into the data.
  void FlushPending();
  // Removes runs from index on and their text (listener told, as an edit).
  void TruncateAtRun(int index);
  // Replaces the text of run index (which must not be the last) with text,
  // moving every later run; the listener is told, as an edit.
  void ReplaceRunText(int index, WideStringView text);

 private:
  void EmptyAll();
  void MarkRunsValid();
  WideChar LastChar();

  // Fixed blocks rather than one vector grown by a block: growing a vector
  // by a constant copies the whole table each time, quadratic over a
  // million-line text. A rebuild reserves its blocks as one slab (whole
  // blocks, huge pages), written entry by entry as pieces come.
  class TObjectTable {
   public:
    std::size_t Size() const { return FCount; }
    std::size_t Capacity() const { return FBlocks.size() * kObjectBlock; }
    TRunObject operator[](std::size_t i) const { return FBlocks[i / kObjectBlock][i % kObjectBlock]; }
    void PushBack(TRunObject object);
    // Room for count more entries.
    void Reserve(std::size_t count);
    // Keeps the blocks for the next fill.
    void Truncate(std::size_t count) { if (count < FCount) FCount = count; }
    void Release();

   private:
    struct TSlabDeleter {
      void operator()(TRunObject* slab) const { ::operator delete(slab); }
    };
    void AddBlocks(std::size_t count);

    std::vector<TRunObject*> FBlocks;
    std::vector<std::unique_ptr<TRunObject[], TSlabDeleter>> FSlabs;
    std::size_t FCount = 0;
  };

  TSyntaxDataStatic* FRuns = nullptr;
  std::unique_ptr<TSyntaxDataStatic> FOwnRuns;
  TObjectTable FObjects;
  // Pending text as the data's own UTF-16 LE bytes: a flush copies them
  // straight into the block chain.
  TBytes FPending;
  IVXLinearEditor* FDetached = nullptr;
  std::int64_t FAppendFrom = 0;
};

}  // namespace scandroft
