// The record tables' storage: edits agree with a vector, elements never
// move while the array grows, and a reader of published elements runs
// beside a writer (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <thread>
#include <vector>

#include "editor_model/text/line_table.h"
#include "editor_model/text/stable_array.h"

namespace scandroft {
namespace {

std::vector<int> Contents(const TStableArray<int>& array) {
  std::vector<int> values;
  for (std::int32_t i = 0; i < array.size(); ++i) values.push_back(array[i]);
  return values;
}

// Random appends, inserts, erases, resizes, stores and additions from an
// index on, across segment and block boundaries and with the gap far from
// the next edit, checked against a vector after every step.
TEST(StableArrayTest, EditsAgreeWithAVector) {
  std::mt19937 random(7);
  TStableArray<int> array;
  std::vector<int> expected;
  int next = 0;
  for (int step = 0; step < 4000; ++step) {
    const std::int32_t size = static_cast<std::int32_t>(expected.size());
    const std::int32_t at = size ? static_cast<std::int32_t>(random() % (size + 1)) : 0;
    std::vector<int> values(random() % 700);
    for (int& value : values) value = next++;
    switch (random() % 7) {
      case 0:
      case 1:
        array.append(values.data(), static_cast<std::int32_t>(values.size()));
        expected.insert(expected.end(), values.begin(), values.end());
        break;
      case 2:
        array.insert(at, values.data(), static_cast<std::int32_t>(values.size()));
        expected.insert(expected.begin() + at, values.begin(), values.end());
        break;
      case 3: {
        const std::int32_t end = std::min(size, at + static_cast<std::int32_t>(random() % 900));
        array.erase(at, end);
        expected.erase(expected.begin() + at, expected.begin() + end);
        break;
      }
      case 4: {
        const int delta = static_cast<int>(random() % 2001) - 1000;
        array.AddFrom(at, delta);
        for (std::size_t i = static_cast<std::size_t>(at); i < expected.size(); ++i)
          expected[i] += delta;
        break;
      }
      case 5:
        if (at < size) {
          array.set(at, next);
          expected[static_cast<std::size_t>(at)] = next++;
        }
        break;
      default:
        array.resize(at, -1);
        expected.resize(static_cast<std::size_t>(at), -1);
        break;
    }
    ASSERT_EQ(Contents(array), expected) << "step " << step;
  }
  TStableArray<int> copy;
  copy = array;
  EXPECT_TRUE(copy == array);
  array.release();
  EXPECT_EQ(array.size(), 0);
  EXPECT_EQ(array.capacity(), 0);
  EXPECT_EQ(Contents(copy), expected);
}

TEST(StableArrayTest, ElementsKeepTheirValuesWhileItGrows) {
  TStableArray<int> array;
  array.push_back(1);
  array.insert(0, std::vector<int>{5, 6}.data(), 2);  // a gap inside the first segment
  array.AddFrom(1, 10);
  for (int i = 0; i < 100000; ++i) array.push_back(i);
  EXPECT_EQ(array[0], 5);
  EXPECT_EQ(array[1], 16);
  EXPECT_EQ(array[2], 11);
  EXPECT_EQ(array[100002], 99999);
}

// The line table beside a vector of records under what the text model
// does to it: splices of a region followed by a shift of everything behind
// (near the last edit and far from it, growing and shrinking the table),
// splices from another table, appends at the end, and lookups. Starts stay
// ascending, as in a text, so the halving lookups have a reference too.
TEST(StableArrayTest, TheLineTableAgreesWithAVectorOfRecords) {
  std::mt19937 random(86);
  auto kind = [&] { return static_cast<TVXLineBreakKind>(random() % 8); };
  TVXLineTable table;
  std::vector<TVXLineRec> expected;
  for (std::int64_t start = 0; expected.size() < 20000; start += random() % 60) {
    expected.push_back({start, expected.empty() ? lbkNone : kind()});
    table.Add(expected.back().Start, expected.back().BreakBefore);
  }
  auto same = [&](const char* what, int step) {
    ASSERT_EQ(table.Count(), static_cast<std::int32_t>(expected.size())) << what << " " << step;
    for (std::int32_t i = 0; i < table.Count(); ++i)
      ASSERT_EQ(table[i], expected[static_cast<std::size_t>(i)]) << what << " " << step << " at " << i;
  };
  std::int32_t last = 1;  // where the last splice was
  for (int step = 0; step < 3000; ++step) {
    const auto count = static_cast<std::int32_t>(expected.size());
    const int what = static_cast<int>(random() % 10);
    if (what < 7) {
      // Records first .. end - 1 (never the first) replaced by new ones
      // between their neighbours; the rest moves by delta.
      std::int32_t first = random() % 3 == 0 ? 1 + static_cast<std::int32_t>(random() % (count - 1))
                                             : std::clamp(last + static_cast<std::int32_t>(random() % 41) - 20, 1, count - 1);
      const std::int32_t end = std::min(count - 1, first + static_cast<std::int32_t>(random() % (random() % 4 == 0 ? 2000 : 4)));
      const std::int64_t low = expected[first - 1].Start, high = expected[end].Start;
      const std::int64_t delta = static_cast<std::int64_t>(random() % 400) - std::min<std::int64_t>(high - low, 200);
      std::vector<TVXLineRec> added(random() % (random() % 4 == 0 ? 3000 : 4));
      for (TVXLineRec& rec : added)
        rec = {low + static_cast<std::int64_t>(random() % (high + delta - low + 1)), kind()};
      std::sort(added.begin(), added.end(),
                [](const TVXLineRec& a, const TVXLineRec& b) { return a.Start < b.Start; });
      const auto n = static_cast<std::int32_t>(added.size());
      if (what == 6) {
        TVXLineTable source;
        source.Append(added.data(), n);
        table.Splice(first, end, source);
      } else {
        table.Splice(first, end, added.data(), n);
      }
      table.Shift(first + n, delta);
      expected.erase(expected.begin() + first, expected.begin() + end);
      expected.insert(expected.begin() + first, added.begin(), added.end());
      for (std::size_t i = static_cast<std::size_t>(first + n); i < expected.size(); ++i)
        expected[i].Start += delta;
      last = first + n;
    } else if (what == 7) {
      std::vector<TVXLineRec> more(random() % 300);
      std::int64_t start = expected.back().Start;
      for (TVXLineRec& rec : more) rec = {start += random() % 50, kind()};
      table.Append(more.data(), static_cast<std::int32_t>(more.size()));
      expected.insert(expected.end(), more.begin(), more.end());
    } else {
      // Lookups at record starts, between them and beyond the end.
      for (int i = 0; i < 50; ++i) {
        const std::int64_t offset = static_cast<std::int64_t>(random() % (expected.back().Start + 50));
        auto beyond = std::upper_bound(expected.begin(), expected.end() - 1, offset,
                                       [](std::int64_t o, const TVXLineRec& r) { return o < r.Start; });
        auto atOrBeyond = std::lower_bound(expected.begin(), expected.end() - 1, offset,
                                           [](const TVXLineRec& r, std::int64_t o) { return r.Start < o; });
        const auto find = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(beyond - expected.begin() - 1, 0));
        const auto ending = static_cast<std::int32_t>(std::max<std::ptrdiff_t>(atOrBeyond - expected.begin() - 1, 0));
        ASSERT_EQ(table.Find(offset), find) << "offset " << offset << ", step " << step;
        ASSERT_EQ(table.FindEndingAt(offset), ending) << "offset " << offset << ", step " << step;
      }
    }
    if (step % 100 == 0 || what == 6) same("step", step);
  }
  same("end", 0);
}

// A reader that only looks at what was published sees every record
// complete while the writer appends (with a vector this races on every
// reallocation), also behind a gap left by edits and records that a shift
// moved.
TEST(StableArrayTest, AReaderOfPublishedRecordsRunsBesideTheWriter) {
  TVXLineTable table;
  constexpr std::int32_t kEdited = 10000;
  // Records of the edited part start 7 bytes early until the shift.
  for (std::int32_t i = 0; i < kEdited; ++i) table.Add(i * 10 - (i >= 5000 ? 7 : 0), lbkLF);
  std::vector<TVXLineRec> extra(3000, TVXLineRec{49995, lbkLF});
  table.Splice(5000, 5000, extra.data(), 3000);
  table.Splice(5000, 8000, nullptr, 0);
  table.Shift(5000, 7);
  constexpr std::int32_t kRecords = 200000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<TVXLineRec> batch;
    for (std::int32_t i = kEdited; i < kRecords;) {
      batch.clear();
      for (int j = 0; j < 97 && i < kRecords; ++j, ++i) batch.push_back({i * 10, lbkLF});
      table.Append(batch.data(), static_cast<std::int32_t>(batch.size()));
    }
    done.store(true);
  });
  std::int32_t seen = 0;
  bool wrong = false;
  while (!done.load() || seen < kRecords) {
    const std::int32_t count = table.Count();
    wrong |= count < seen;
    seen = count;
    const TVXLineRec last = table[count - 1];
    wrong |= last.Start != std::int64_t(count - 1) * 10;
    wrong |= table[count / 2].Start != std::int64_t(count / 2) * 10;
    if (count >= 3) wrong |= table.Find(last.Start - 5) != count - 2;
  }
  writer.join();
  EXPECT_FALSE(wrong);
  EXPECT_EQ(table.Count(), kRecords);
}

}  // namespace
}  // namespace scandroft
