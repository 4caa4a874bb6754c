// The record tables' storage: edits agree with a vector, elements never
// move while the array grows, and a reader of published elements runs
// beside a writer (run under ThreadSanitizer too).
#include <gtest/gtest.h>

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

// Random appends, inserts, erases and resizes across segment boundaries,
// checked against a vector after every step.
TEST(StableArrayTest, EditsAgreeWithAVector) {
  std::mt19937 random(7);
  TStableArray<int> array;
  std::vector<int> expected;
  int next = 0;
  for (int step = 0; step < 3000; ++step) {
    const std::int32_t size = static_cast<std::int32_t>(expected.size());
    const std::int32_t at = size ? static_cast<std::int32_t>(random() % (size + 1)) : 0;
    std::vector<int> values(random() % 700);
    for (int& value : values) value = next++;
    switch (random() % 5) {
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

TEST(StableArrayTest, ElementsKeepTheirAddressWhileItGrows) {
  TStableArray<int> array;
  array.push_back(1);
  const int* first = &array[0];
  for (int i = 0; i < 100000; ++i) array.push_back(i);
  EXPECT_EQ(&array[0], first);
  EXPECT_EQ(array[100000], 99999);
}

// A reader that only looks at what was published sees every record
// complete while the writer appends (with a vector this races on every
// reallocation).
TEST(StableArrayTest, AReaderOfPublishedRecordsRunsBesideTheWriter) {
  TVXLineTable table;
  table.Add(0, lbkNone);
  constexpr std::int32_t kRecords = 200000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<TVXLineRec> batch;
    for (std::int32_t i = 1; i < kRecords;) {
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
    const TVXLineRec& last = table[count - 1];
    wrong |= last.Start != std::int64_t(count - 1) * 10;
    if (count >= 3) wrong |= table.Find(last.Start - 5) != count - 2;
  }
  writer.join();
  EXPECT_FALSE(wrong);
  EXPECT_EQ(table.Count(), kRecords);
}

}  // namespace
}  // namespace scandroft
