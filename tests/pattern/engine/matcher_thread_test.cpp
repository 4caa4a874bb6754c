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

// Runs Find while another thread keeps calling Abort (the search clears the
// flag when it starts, so one early call could be lost).
template <class F>
bool FindWhileAborting(TPatternMatcher& M, F Find) {
  std::atomic<bool> Done{false};
  std::thread Aborter([&] {
    while (!Done.load()) {
      M.Abort();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  const bool Found = Find();
  Done.store(true);
  Aborter.join();
  return Found;
}

TEST(MatcherAbort, StopsALiteralScan) {
  TVXEditorDataWideString Data(WideString(4000000, u'a') + u"xyz");
  TBuildOptions Join;
  Join.JoinLiterals = true;
  TPatternMatcher M(BuildPattern(u"xyz", Join));
  EXPECT_FALSE(FindWhileAborting(M, [&] { return M.FindFirst(&Data); }));
  EXPECT_TRUE(M.Aborted());
  EXPECT_FALSE(M.FTooComplex);
  // The next search runs normally.
  TVXEditorDataWideString Small(u"abxyz");
  EXPECT_TRUE(M.FindFirst(&Small));
}

TEST(MatcherAbort, StopsALongAttempt) {
  // Cubic in the run length and below both limits: only Abort ends it soon.
  TVXEditorDataWideString Data(WideString(20000, u'a'));
  TPatternMatcher M(BuildPattern(u"a*a*a*b"));
  EXPECT_FALSE(FindWhileAborting(M, [&] { return M.FindFirst(&Data); }));
  EXPECT_TRUE(M.Aborted());
}

TEST(MatcherAbort, MatchersOnSeveralThreadsShareTheCharacterSets) {
  std::vector<std::thread> Threads;
  std::atomic<int> Found{0};
  for (int I = 0; I < 4; ++I)
    Threads.emplace_back([&] {
      TVXEditorDataWideString Data(u"ab 12 cd 345");
      TPatternMatcher M(BuildPattern(u"\\d+\\s*\\w"));
      for (bool F = M.FindFirst(&Data); F; F = M.FindNext()) ++Found;
    });
  for (auto& T : Threads) T.join();
  EXPECT_EQ(Found.load(), 8);  // "12 c" and "345" on each thread
}

}  // namespace
}  // namespace scandroft::test
