// The record tables of the text model: one record per paragraph (hard line)
// or per display line, each holding where its line starts and which line
// break ended the line before it.
//
// A complete table starts with {0, lbkNone} and ends with the sentinel
// {data size, lbkNone}; line i runs from record i to record i + 1. Tables
// grow geometrically, so appending is amortised constant even for files of
// tens of millions of lines.
#pragma once

#include <cstdint>
#include <vector>

#include "foundations/unicode/string_tools.h"

namespace scandroft {

struct TVXLineRec {
  std::int64_t Start = 0;                  // byte offset where the line begins
  TVXLineBreakKind BreakBefore = lbkNone;  // the break ending the previous line; 0: none or soft
  friend bool operator==(const TVXLineRec&, const TVXLineRec&) = default;
};

class TVXLineTable {
 public:
  std::int32_t Count() const { return static_cast<std::int32_t>(FRecs.size()); }
  std::int32_t Capacity() const { return static_cast<std::int32_t>(FRecs.capacity()); }
  bool Empty() const { return FRecs.empty(); }

  const TVXLineRec& operator[](std::int32_t index) const { return FRecs[index]; }
  TVXLineRec& operator[](std::int32_t index) { return FRecs[index]; }
  const TVXLineRec& Last() const { return FRecs.back(); }
  const std::vector<TVXLineRec>& Records() const { return FRecs; }

  void Add(std::int64_t start, TVXLineBreakKind kind) { FRecs.push_back({start, kind}); }
  void Clear() { FRecs.clear(); }
  // Drops the records and their memory.
  void Release() { std::vector<TVXLineRec>().swap(FRecs); }
  // At least `capacity` records can be held without moving.
  void Reserve(std::int32_t capacity) { FRecs.reserve(static_cast<std::size_t>(capacity)); }
  // Records [first, end) replaced by `records`; the following ones move.
  void Splice(std::int32_t first, std::int32_t end, const TVXLineRec* records,
              std::int32_t count);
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
  std::vector<TVXLineRec> FRecs;
};

}  // namespace scandroft
