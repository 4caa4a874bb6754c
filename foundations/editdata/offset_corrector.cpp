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

struct TOffsetCorrector::TComposed {
  std::mutex Lock;
  TMap Forward = Identity();   // before the edits -> after them
  TMap Backward = Identity();  // after the edits -> before them
  std::int32_t Folded = 0;     // records in the maps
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
    // Nothing takes a removal back out of a composed map.
    if (FComposed->Folded > Count()) DropMaps();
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
  FComposed->Forward = Identity();
  FComposed->Backward = Identity();
  FComposed->Folded = 0;
}

bool TOffsetCorrector::UsesMaps() const { return FRunStarts.size() > kRunsBeforeMaps; }

// Folds the records added since into both maps, each run as one map: the
// records of a run need no composing one by one, their pieces follow from
// their positions and sums as CorrectRun and UncorrectRun read them.
TOffsetCorrector::TComposed& TOffsetCorrector::Composed() const {
  TComposed& composed = *FComposed;
  const std::int32_t count = Count();
  if (composed.Folded == count) return composed;
  std::vector<TMap> forward, backward;
  auto run = std::upper_bound(FRunStarts.begin(), FRunStarts.end(), composed.Folded);
  for (std::int32_t first = composed.Folded; first < count;) {
    const std::int32_t end = run == FRunStarts.end() ? count : *run++;
    TMap f = Identity(), b = Identity();
    const std::int64_t base = FSums[first];
    for (std::int32_t i = first; i < end; ++i) {
      const Record& r = FRecords[i];
      const std::int64_t shift = FSums[i] - base;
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
    first = end;
  }
  // Forward runs apply first to last, backward ones last to first.
  const TMap newForward =
      ComposeAll(std::move(forward), [](const TMap& a, const TMap& b) { return Compose(b, a); });
  const TMap newBackward =
      ComposeAll(std::move(backward), [](const TMap& a, const TMap& b) { return Compose(a, b); });
  composed.Forward = Compose(newForward, composed.Forward);
  composed.Backward = Compose(composed.Backward, newBackward);
  composed.Folded = count;
  return composed;
}

std::int64_t TOffsetCorrector::Correct(std::int64_t offset) const {
  if (!UsesMaps()) return CorrectFrom(0, offset);
  std::lock_guard<std::mutex> lock(FComposed->Lock);
  return Evaluate(Composed().Forward, offset);
}

std::int64_t TOffsetCorrector::Uncorrect(std::int64_t offset) const {
  if (!UsesMaps()) return UncorrectDownTo(0, offset);
  std::lock_guard<std::mutex> lock(FComposed->Lock);
  return Evaluate(Composed().Backward, offset);
}

}  // namespace scandroft
