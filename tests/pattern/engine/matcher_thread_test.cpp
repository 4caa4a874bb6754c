// Abort from another thread: the only call that crosses threads.  It sets an
// atomic flag and touches nothing else, so this runs clean under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "foundations/editdata/wide_string_data.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

// Runs find while another thread keeps calling Abort (the search clears the
// flag when it starts, so one early call could be lost).
template <class F>
bool FindWhileAborting(TPatternMatcher& m, F find) {
  std::atomic<bool> done{false};
  std::thread aborter([&] {
    while (!done.load()) {
      m.Abort();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const bool found = find();
  done.store(true);
  aborter.join();
  return found;
}

TEST(MatcherAbort, StopsALiteralScan) {
  TVXEditorDataWideString data(WideString(4000000, u'a') + u"xyz");
  TBuildOptions join;
  join.JoinLiterals = true;
  TPatternMatcher m(BuildPattern(u"xyz", join));
  EXPECT_FALSE(FindWhileAborting(m, [&] { return m.FindFirst(&data); }));
  EXPECT_TRUE(m.Aborted());
  EXPECT_FALSE(m.FTooComplex);
  // The next search runs normally.
  TVXEditorDataWideString small(u"abxyz");
  EXPECT_TRUE(m.FindFirst(&small));
}

TEST(MatcherAbort, StopsALongAttempt) {
  // Cubic in the run length and below both limits: only Abort ends it soon.
  TVXEditorDataWideString data(WideString(20000, u'a'));
  TPatternMatcher m(BuildPattern(u"a*a*a*b"));
  EXPECT_FALSE(FindWhileAborting(m, [&] { return m.FindFirst(&data); }));
  EXPECT_TRUE(m.Aborted());
}

TEST(MatcherAbort, MatchersOnSeveralThreadsShareTheCharacterSets) {
  std::vector<std::thread> threads;
  std::atomic<int> found{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      TVXEditorDataWideString data(u"ab 12 cd 345");
      TPatternMatcher m(BuildPattern(u"\\d+\\s*\\w"));
      for (bool f = m.FindFirst(&data); f; f = m.FindNext()) ++found;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(found.load(), 8);  // "12 c" and "345" on each thread
}

}  // namespace
}  // namespace scandroft::test
