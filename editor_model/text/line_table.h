// The record tables of the text model: one record per paragraph (hard line)
// or per display line, each holding where its line starts and which line
// break ended the line before it.
//
// A complete table starts with {0, lbkNone} and ends with the sentinel
// {data size, lbkNone}; line i runs from record i to record i + 1. Tables
// grow geometrically without copying, so appending is constant even for
// files of tens of millions of lines.
#pragma once

#include <cstdint>
#include "editor_model/text/stable_array.h"
#include "foundations/unicode/string_tools.h"

namespace scandroft {

struct TVXLineRec {
  std::int64_t Start = 0;                  // byte offset where the line begins
  TVXLineBreakKind BreakBefore = lbkNone;  // the break ending the previous line; 0: none or soft
  friend bool operator==(const TVXLineRec&, const TVXLineRec&) = default;
};

class TVXLineTable {
 public:
  std::int32_t Count() const { return FRecs.size(); }
  std::int32_t Capacity() const { return FRecs.capacity(); }
  bool Empty() const { return FRecs.empty(); }

  const TVXLineRec& operator[](std::int32_t index) const { return FRecs[index]; }
  TVXLineRec& operator[](std::int32_t index) { return FRecs[index]; }
  const TVXLineRec& Last() const { return FRecs.back(); }

  void Add(std::int64_t start, TVXLineBreakKind kind) { FRecs.push_back({start, kind}); }
  // Appends records, published together.
  void Append(const TVXLineRec* records, std::int32_t count) { FRecs.append(records, count); }
  // Appends records [first, end) of other, published together.
  void Append(const TVXLineTable& other, std::int32_t first, std::int32_t end);
  void Clear() { FRecs.clear(); }
  // Drops the records and their memory.
  void Release() { FRecs.release(); }
  // At least `capacity` records can be held without allocating.
  void Reserve(std::int32_t capacity) { FRecs.reserve(capacity); }
  // Records [first, end) replaced by `records` (may be null when count is
  // 0), or by all of another table; the following ones move.
  void Splice(std::int32_t first, std::int32_t end, const TVXLineRec* records,
              std::int32_t count);
  void Splice(std::int32_t first, std::int32_t end, const TVXLineTable& records);
  // Adds delta to the Start of every record from `first` on.
  void Shift(std::int32_t first, std::int64_t delta);
  void Swap(TVXLineTable& other) { FRecs.swap(other.FRecs); }

  // The index i with rec[i].Start <= offset < rec[i + 1].Start among the
  // records [0, count - 1): an offset at a line start belongs to the line
  // that begins there, one at or beyond the last line's start to the last
  // line (count - 2); 0 with fewer than three records. Halving; equal starts
  // (empty lines at the end) give the last of them.
  std::int32_t Find(std::int64_t offset) const;
  // As Find, but an offset exactly at a line start (other than 0) belongs
  // to the line that ends there.
  std::int32_t FindEndingAt(std::int64_t offset) const;

 private:
  template <typename TSource>
  void SpliceFrom(std::int32_t first, std::int32_t end, const TSource& records,
                  std::int32_t count);
  // Records never move while the table grows: the background scan appends
  // while the main thread reads what was published.
  TStableArray<TVXLineRec> FRecs;
};

}  // namespace scandroft
