// Lookups from the worker and the editor at the same time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/ui/prefs_test_support.h"
#include "ui/prefs/data_format_prefs.h"

namespace scandroft::test {
namespace {

class PrefsThreads : public TPrefsTest {};

TEST_F(PrefsThreads, LookupsOnSeveralThreadsAtOnce) {
  TScandroftPrefs prefs;
  prefs.DataFormats[0]->FileMask = "*.log;*.txt";  // masks built on first use
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&prefs, &wrong, t] {
      for (int i = 0; i < 2000; ++i) {
        if (prefs.GetDataFormat(i % 2 ? "/x/a.log" : "b.xml").DetectUnicode != (i % 2 == 1))
          ++wrong[t];
        if (prefs.GetWriteBOM("c.png")) ++wrong[t];
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << t;
}

}  // namespace
}  // namespace scandroft::test
