#include "foundations/editdata/offset_corrector.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <utility>

namespace scandroft {

namespace {

std::int64_t CorrectOne(const TOffsetCorrector::Record& r, std::int64_t o) {
  if (r.Delta >= 0) return o >= r.Position ? o + r.Delta : o;
  const std::int64_t removed = -r.Delta;
  if (o > r.Position + removed) return o - removed;
  if (o > r.Position) return r.Position;
  return o;
}

std::int64_t UncorrectOne(const TOffsetCorrector::Record& r, std::int64_t o) {
  if (r.Delta > 0) {
    if (o > r.Position + r.Delta) return o - r.Delta;
    if (o > r.Position) return r.Position;
    return o;
  }
  return o >= r.Position ? o - r.Delta : o;
}

// Whether next may follow last in one run: it lies after what last left
// behind, or both remove at one place (adjacent matches replaced by
// nothing). An insertion where a removal was would shift offsets the
// removal swallowed, which breaks the order the searches rely on.
bool Continues(const TOffsetCorrector::Record& last, const TOffsetCorrector::Record& next) {
  return next.Position > last.Position + std::max<std::int64_t>(last.Delta, 0) ||
         (next.Position == last.Position && last.Delta < 0 && next.Delta < 0);
}

// The last index of first .. end - 1 where holds is true; holds is true up
// to some index and false after it. first - 1 when it holds nowhere.
template <class Holds>
std::int32_t LastWhere(std::int32_t first, std::int32_t end, Holds holds) {
  while (first < end) {
    const std::int32_t mid = first + (end - first) / 2;
    if (holds(mid)) first = mid + 1;
    else end = mid;
  }
  return first - 1;
}


// ---- Composed maps ----

// From Start on (up to the next piece's Start) an offset x maps to
// x + Value, or to Value itself where Flat (text removed, or inserted text
// mapped back). The first piece starts at kLow; starts rise strictly.
struct TPiece {
  std::int64_t Start;
  std::int64_t Value;
  bool Flat;
};
using TMap = std::vector<TPiece>;

constexpr std::int64_t kLow = std::numeric_limits<std::int64_t>::min();
constexpr __int128 kHigh = static_cast<__int128>(std::numeric_limits<std::int64_t>::max()) + 1;

TMap Identity() { return TMap{{kLow, 0, false}}; }

std::int64_t Apply(const TPiece& p, std::int64_t x) { return p.Flat ? p.Value : x + p.Value; }

std::int64_t Evaluate(const TMap& map, std::int64_t x) {
  auto after = std::upper_bound(map.begin(), map.end(), x,
                                [](std::int64_t v, const TPiece& p) { return v < p.Start; });
  return Apply(*std::prev(after), x);
}

// Appends a piece; one at the start of the last drops the last (it had no
// width), and one that maps as the last one does joins it.
void Append(TMap& map, std::int64_t start, std::int64_t value, bool flat) {
  while (!map.empty() && map.back().Start >= start) map.pop_back();
  if (!map.empty() && map.back().Flat == flat && map.back().Value == value) return;
  map.push_back({start, value, flat});
}

// outer(inner(x)) in one walk over both: inner is monotone, so the pieces
// of outer its pieces reach only move forward.
TMap Compose(const TMap& outer, const TMap& inner) {
  TMap out;
  out.reserve(outer.size() + inner.size());
  std::size_t j = 0;
  auto nextStart = [&](std::size_t k) -> __int128 {
    return k + 1 < outer.size() ? outer[k + 1].Start : kHigh;
  };
  for (std::size_t i = 0; i < inner.size(); ++i) {
    const TPiece& piece = inner[i];
    const __int128 end = i + 1 < inner.size() ? inner[i + 1].Start : kHigh;
    if (piece.Flat) {
      while (nextStart(j) <= piece.Value) ++j;
      Append(out, piece.Start, Apply(outer[j], piece.Value), true);
      continue;
    }
    const __int128 delta = piece.Value;
    __int128 x = piece.Start;
    // The first piece reaches down without end: its image starts at the
    // first piece of outer.
    if (i > 0)
      while (nextStart(j) <= x + delta) ++j;
    for (;;) {
      const TPiece& o = outer[j];
      Append(out, static_cast<std::int64_t>(x), o.Flat ? o.Value : piece.Value + o.Value, o.Flat);
      const __int128 stop = nextStart(j) - delta;  // where the image leaves o
      if (stop >= end || j + 1 >= outer.size()) break;
      x = stop;
      ++j;
    }
  }
  return out;
}

// Pairs neighbours until one map is left; compose(a, b) joins a map with
// the one after it.
template <class Join>
TMap ComposeAll(std::vector<TMap> maps, Join join) {
  if (maps.empty()) return Identity();
  while (maps.size() > 1) {
    std::vector<TMap> next;
    next.reserve((maps.size() + 1) / 2);
    for (std::size_t i = 0; i + 1 < maps.size(); i += 2) next.push_back(join(maps[i], maps[i + 1]));
    if (maps.size() % 2) next.push_back(std::move(maps.back()));
    maps = std::move(next);
  }
  return std::move(maps.front());
}

}  // namespace

namespace {

struct TBlock {
  std::int32_t FirstRun, EndRun;
  TMap Forward;   // before the runs -> after them
  TMap Backward;  // after them -> before them
};

// The maps of the runs firstRun .. endRun - 1, each run as one map: the
// records of a run need no composing one by one, their pieces follow from
// their positions and sums as CorrectRun and UncorrectRun read them.
TBlock ComposeRuns(const std::vector<TOffsetCorrector::Record>& records,
                   const std::vector<std::int64_t>& sums, const std::vector<std::int32_t>& runStarts,
                   std::int32_t firstRun, std::int32_t endRun) {
  std::vector<TMap> forward, backward;
  for (std::int32_t run = firstRun; run < endRun; ++run) {
    const std::int32_t first = runStarts[static_cast<std::size_t>(run)];
    const std::int32_t end = static_cast<std::size_t>(run) + 1 < runStarts.size()
                                 ? runStarts[static_cast<std::size_t>(run) + 1]
                                 : static_cast<std::int32_t>(records.size());
    TMap f = Identity(), b = Identity();
    const std::int64_t base = sums[static_cast<std::size_t>(first)];
    for (std::int32_t i = first; i < end; ++i) {
      const TOffsetCorrector::Record& r = records[static_cast<std::size_t>(i)];
      const std::int64_t shift = sums[static_cast<std::size_t>(i)] - base;
      const std::int64_t at = r.Position - shift;  // in the run's first text
      if (r.Delta >= 0) {
        Append(f, at, shift + r.Delta, false);
        if (r.Delta > 0) {
          Append(b, r.Position + 1, r.Position - shift, true);
          Append(b, r.Position + r.Delta + 1, -(shift + r.Delta), false);
        }
      } else {
        Append(f, at + 1, r.Position, true);
        Append(f, at - r.Delta + 1, shift + r.Delta, false);
        Append(b, r.Position, -(shift + r.Delta), false);
      }
    }
    forward.push_back(std::move(f));
    backward.push_back(std::move(b));
  }
  // Forward runs apply first to last, backward ones last to first.
  return {firstRun, endRun,
          ComposeAll(std::move(forward), [](const TMap& a, const TMap& b) { return Compose(b, a); }),
          ComposeAll(std::move(backward), [](const TMap& a, const TMap& b) { return Compose(a, b); })};
}

}  // namespace

// Closed runs (all but the last, which may still grow) in blocks of a
// power of two runs each, oldest first, at most two blocks of a size: a
// run closing merges the two older of three equal blocks, so one edit or
// one undo recomposes a block only now and then instead of the whole
// history. The newest block of a size is never merged away, so typing and
// taking back the same key leave the merged blocks alone.
struct TOffsetCorrector::TComposed {
  std::mutex Lock;
  std::vector<TBlock> Blocks;
  // Runs whose blocks still hold: lowered when a run's last record is
  // taken back, as a run closed again later may hold other records.
  std::int32_t Valid = 0;
};

namespace {

// A replace's few passes stay on the walk through their records.
constexpr std::size_t kRunsBeforeMaps = 16;

}  // namespace

void TOffsetCorrector::Clear() {
  FRecords.clear();
  FSums.resize(1);
  FRunStarts.clear();
  DropMaps();
}

void TOffsetCorrector::Push(Record r) {
  if (FRecords.size() == FRecords.capacity()) FRecords.reserve(FRecords.capacity() + kGrowth);
  if (FRecords.empty() || !Continues(FRecords.back(), r)) FRunStarts.push_back(Count());
  FRecords.push_back(r);
  FSums.push_back(FSums.back() + r.Delta);
}

void TOffsetCorrector::Add(std::int64_t position, std::int64_t delta) {
  if (!FRecords.empty() && FRecords.back().Position == position && FRecords.back().Delta == -delta) {
    FRecords.pop_back();
    FSums.pop_back();
    if (FRunStarts.back() == Count()) FRunStarts.pop_back();
    // Nothing takes a record back out of a composed map: the blocks past
    // the runs left closed go when offsets are next asked for.
    FComposed->Valid = std::min(FComposed->Valid, ClosedRuns());
    return;
  }
  Push({position, delta});
}

void TOffsetCorrector::AddReplacement(std::int64_t start, std::int64_t oldLength,
                                      std::int64_t newLength) {
  if (oldLength == newLength) return;
  Push({start + std::min(oldLength, newLength), newLength - oldLength});
}

// Within a run every record before the last one that reaches the offset
// shifts it whole, and none after it touches it.
std::int64_t TOffsetCorrector::CorrectRun(std::int32_t first, std::int32_t end,
                                          std::int64_t offset) const {
  const std::int64_t base = FSums[first];
  auto before = [&](std::int32_t i) {  // the record's place in the run's first text
    const std::int64_t at = FRecords[i].Position - (FSums[i] - base);
    return at < offset || (at == offset && FRecords[i].Delta > 0);
  };
  const std::int32_t last = LastWhere(first, end, before);
  if (last < first) return offset;
  return CorrectOne(FRecords[last], offset + FSums[last] - base);
}

std::int64_t TOffsetCorrector::UncorrectRun(std::int32_t first, std::int32_t end,
                                            std::int64_t offset) const {
  auto before = [&](std::int32_t i) {
    const Record& r = FRecords[i];
    return r.Position < offset || (r.Position == offset && r.Delta < 0);
  };
  const std::int32_t last = LastWhere(first, end, before);
  if (last < first) return offset;
  return UncorrectOne(FRecords[last], offset) - (FSums[last] - FSums[first]);
}

std::int64_t TOffsetCorrector::CorrectFrom(std::int32_t index, std::int64_t offset) const {
  const std::int32_t from = std::max(index, 0);
  auto run = std::upper_bound(FRunStarts.begin(), FRunStarts.end(), from);
  std::int32_t first = from;
  for (;;) {
    const std::int32_t end = run == FRunStarts.end() ? Count() : *run;
    if (first < end) offset = CorrectRun(first, end, offset);
    if (run == FRunStarts.end()) return offset;
    first = *run++;
  }
}

// The records first .. end - 1, last to first.
std::int64_t TOffsetCorrector::UncorrectRange(std::int32_t first, std::int32_t end,
                                              std::int64_t offset) const {
  if (first >= end) return offset;
  auto run = std::upper_bound(FRunStarts.begin(), FRunStarts.end(), end - 1);
  while (end > first) {
    const std::int32_t start = std::max(*--run, first);
    offset = UncorrectRun(start, end, offset);
    end = start;
  }
  return offset;
}

std::int64_t TOffsetCorrector::UncorrectDownTo(std::int32_t index, std::int64_t offset) const {
  return UncorrectRange(std::max(index, 0), Count(), offset);
}

std::int64_t TOffsetCorrector::UncorrectBefore(std::int32_t index, std::int64_t offset) const {
  return UncorrectRange(0, std::min(index, Count()), offset);
}


// ---- Composed maps ----


TOffsetCorrector::TOffsetCorrector() : FComposed(std::make_unique<TComposed>()) {}

TOffsetCorrector::~TOffsetCorrector() = default;

TOffsetCorrector::TOffsetCorrector(const TOffsetCorrector& source)
    : FRecords(source.FRecords),
      FSums(source.FSums),
      FRunStarts(source.FRunStarts),
      FComposed(std::make_unique<TComposed>()) {}

TOffsetCorrector& TOffsetCorrector::operator=(const TOffsetCorrector& source) {
  if (this == &source) return *this;
  FRecords = source.FRecords;
  FSums = source.FSums;
  FRunStarts = source.FRunStarts;
  FComposed = std::make_unique<TComposed>();
  return *this;
}

void TOffsetCorrector::DropMaps() {
  std::lock_guard<std::mutex> lock(FComposed->Lock);
  FComposed->Blocks.clear();
  FComposed->Valid = 0;
}

bool TOffsetCorrector::UsesMaps() const { return FRunStarts.size() > kRunsBeforeMaps; }

std::int32_t TOffsetCorrector::ClosedRuns() const {
  return std::max<std::int32_t>(static_cast<std::int32_t>(FRunStarts.size()) - 1, 0);
}

// Brings the blocks up to the closed runs: blocks past the runs still
// valid go (one holding some of them is split in halves, composed again
// from their records), then each run closed since joins as a block of one.
void TOffsetCorrector::SyncBlocks() const {
  TComposed& composed = *FComposed;
  auto& blocks = composed.Blocks;
  const std::int32_t closed = ClosedRuns();
  const std::int32_t valid = std::min(composed.Valid, closed);
  auto push = [&](std::int32_t first, std::int32_t end) {
    blocks.push_back(ComposeRuns(FRecords, FSums, FRunStarts, first, end));
  };
  while (!blocks.empty() && blocks.back().EndRun > valid) {
    std::int32_t first = blocks.back().FirstRun, end = blocks.back().EndRun;
    blocks.pop_back();
    while (first < valid) {
      const std::int32_t mid = first + (end - first) / 2;
      if (mid <= valid) {
        push(first, mid);
        first = mid;
      } else {
        end = mid;
      }
    }
  }
  for (std::int32_t run = blocks.empty() ? 0 : blocks.back().EndRun; run < closed; ++run) {
    push(run, run + 1);
    // Three blocks of one size: the older two become one.
    for (std::size_t i = blocks.size(); i >= 3; --i) {
      auto& a = blocks[i - 3];
      auto& b = blocks[i - 2];
      const std::int32_t size = a.EndRun - a.FirstRun;
      if (size != b.EndRun - b.FirstRun || size != blocks[i - 1].EndRun - blocks[i - 1].FirstRun)
        continue;
      a.Forward = Compose(b.Forward, a.Forward);
      a.Backward = Compose(a.Backward, b.Backward);
      a.EndRun = b.EndRun;
      blocks.erase(blocks.begin() + static_cast<std::ptrdiff_t>(i - 2));
      i = blocks.size() + 1;  // the merged block may make three of its size
    }
  }
  composed.Valid = closed;
}

// Through the blocks, then through the open run's records.
std::int64_t TOffsetCorrector::Correct(std::int64_t offset) const {
  if (!UsesMaps()) return CorrectFrom(0, offset);
  std::lock_guard<std::mutex> lock(FComposed->Lock);
  SyncBlocks();
  for (const auto& block : FComposed->Blocks) offset = Evaluate(block.Forward, offset);
  return CorrectFrom(FRunStarts.back(), offset);
}

std::int64_t TOffsetCorrector::Uncorrect(std::int64_t offset) const {
  if (!UsesMaps()) return UncorrectDownTo(0, offset);
  std::lock_guard<std::mutex> lock(FComposed->Lock);
  SyncBlocks();
  offset = UncorrectDownTo(FRunStarts.back(), offset);
  const auto& blocks = FComposed->Blocks;
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    offset = Evaluate(block->Backward, offset);
  return offset;
}

}  // namespace scandroft
