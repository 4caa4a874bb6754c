// Maps offsets across a sequence of insertions and removals: from the text
// before the edits to the text after them (Correct) and back (Uncorrect).
// Offsets are in whatever unit the caller uses (bytes or characters), the
// same for every record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace scandroft {

class TOffsetCorrector {
 public:
  TOffsetCorrector();
  ~TOffsetCorrector();
  // A copy takes the records; it composes its own maps when it needs them.
  TOffsetCorrector(const TOffsetCorrector& source);
  TOffsetCorrector& operator=(const TOffsetCorrector& source);

  struct Record {
    std::int64_t Position;  // in the text just before this edit
    std::int64_t Delta;     // > 0: inserted units; < 0: removed units
  };

  // Appends a record; one that exactly undoes the last record (same
  // position, opposite delta) removes that record instead.
  void Add(std::int64_t position, std::int64_t delta);
  // Records the replacement of oldLength units at start by newLength units
  // as one record at the end of the part both have in common by length.
  void AddReplacement(std::int64_t start, std::int64_t oldLength, std::int64_t newLength);
  // Drops every record; the capacity stays.
  void Clear();

  std::int32_t Count() const { return static_cast<std::int32_t>(FRecords.size()); }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(FRecords.capacity()); }
  const Record& operator[](std::int32_t i) const { return FRecords[static_cast<std::size_t>(i)]; }

  // Before all edits -> after them (records first to last). Safe to call
  // from several threads at once while no record is added.
  std::int64_t Correct(std::int64_t offset) const;
  // The same with the records from index on.
  std::int64_t CorrectFrom(std::int32_t index, std::int64_t offset) const;
  // After the edits -> before them (records last to first).
  std::int64_t Uncorrect(std::int64_t offset) const;
  // The same with the records from the last down to index.
  std::int64_t UncorrectDownTo(std::int32_t index, std::int64_t offset) const;
  // The same with the records from index - 1 down to the first.
  std::int64_t UncorrectBefore(std::int32_t index, std::int64_t offset) const;

 private:
  static constexpr std::size_t kGrowth = 1024;
  void Push(Record r);
  std::int64_t CorrectRun(std::int32_t first, std::int32_t end, std::int64_t offset) const;
  std::int64_t UncorrectRun(std::int32_t first, std::int32_t end, std::int64_t offset) const;
  std::int64_t UncorrectRange(std::int32_t first, std::int32_t end, std::int64_t offset) const;

  // Edits typed all over a file make a run of every record; past a few
  // runs Correct and Uncorrect read composed maps instead, each a sorted
  // list of pieces with one delta per piece (an offset maps by one binary
  // search per map). The maps are kept in blocks of runs so that adding or
  // taking back a record recomposes little; records added since are folded
  // in when an offset is asked for.
  struct TComposed;
  bool UsesMaps() const;
  std::int32_t ClosedRuns() const;
  // Under the maps' lock.
  void SyncBlocks() const;
  void DropMaps();

  std::vector<Record> FRecords;
  // A pass of edits made left to right maps any offset through one record
  // and a sum of deltas; runs of such records are searched by halving, so a
  // replace with many passes and matches is not quadratic. FSums[i] is the
  // sum of the deltas of the records before i.
  std::vector<std::int64_t> FSums{0};
  std::vector<std::int32_t> FRunStarts;
  std::unique_ptr<TComposed> FComposed;
};

}  // namespace scandroft
