// The record tables of the text model: one record per paragraph (hard line)
// or per display line, each holding where its line starts and which line
// break ended the line before it.
//
// A complete table starts with {0, lbkNone} and ends with the sentinel
// {data size, lbkNone}; line i runs from record i to record i + 1. Tables
// grow geometrically without copying, so appending is constant even for
// files of tens of millions of lines, and an edit's splice and shift cost
// nothing per record behind it (TStableArray's gap and block addends).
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

  TVXLineRec operator[](std::int32_t index) const { return Unpack(FRecs[index]); }
  TVXLineRec Last() const { return Unpack(FRecs.back()); }

  void Add(std::int64_t start, TVXLineBreakKind kind) { FRecs.push_back(Pack(start, kind)); }
  // Appends records, published together.
  void Append(const TVXLineRec* records, std::int32_t count);
  // Appends lines starting at starts[0..count), each after a soft break,
  // published together.
  void AppendSoft(const std::int64_t* starts, std::int32_t count);
  // Appends records [first, end) of other, published together.
  void Append(const TVXLineTable& other, std::int32_t first, std::int32_t end);
  void Clear() { FRecs.clear(); }
  // Drops the records and their memory.
  void Release() { FRecs.release(); }
  // At least `capacity` records can be held without allocating.
  void Reserve(std::int32_t capacity) { FRecs.reserve(capacity); }
  // Records [first, end) replaced by `records` (may be null when count is
  // 0), or by all of another table; the following ones move. Costs what
  // changes, plus the records between this splice and the one before when
  // the count changes.
  void Splice(std::int32_t first, std::int32_t end, const TVXLineRec* records,
              std::int32_t count);
  void Splice(std::int32_t first, std::int32_t end, const TVXLineTable& records);
  // Adds delta to the Start of every record from `first` on, without
  // visiting them one by one.
  void Shift(std::int32_t first, std::int64_t delta) { FRecs.AddFrom(first, delta * kKinds); }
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

  friend bool operator==(const TVXLineTable&, const TVXLineTable&) = default;

 private:
  // A record is one integer: Start * kKinds + BreakBefore, so shifting the
  // starts is adding to the integers.
  static constexpr int kKindBits = 3;
  static constexpr std::int64_t kKinds = std::int64_t(1) << kKindBits;
  static_assert(lbkPS < kKinds);
  static std::int64_t Pack(std::int64_t start, TVXLineBreakKind kind) {
    return start * kKinds + kind;
  }
  static TVXLineRec Unpack(std::int64_t packed) {
    return {packed >> kKindBits, static_cast<TVXLineBreakKind>(packed & (kKinds - 1))};
  }
  std::int64_t StartAt(std::int32_t index) const { return FRecs[index] >> kKindBits; }
  template <typename TSource>
  void SpliceFrom(std::int32_t first, std::int32_t end, const TSource& records,
                  std::int32_t count);
  // Records never move while the table grows: the background scan appends
  // while the main thread reads what was published.
  TStableArray<std::int64_t> FRecs;
};

}  // namespace scandroft
