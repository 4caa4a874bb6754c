// Abort from another thread: the only call that crosses threads.  It sets an
// atomic flag and touches nothing else, so this runs clean under
// ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <chrono>
#include <thread>

#include "foundations/editdata/stream_reader_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"
#include "platform/streams.h"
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

// A pebibyte of zero bytes, read as a file would be: no scan over it ends
// in any time a test can wait for.
class TEndlessStream : public TStream {
 public:
  static constexpr std::int64_t kSize = std::int64_t(1) << 50;
  std::size_t Read(void* buffer, std::size_t count) override {
    const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(count), std::max<std::int64_t>(0, kSize - FPos)));
    std::memset(buffer, 0, n);
    FPos += std::int64_t(n);
    return n;
  }
  std::size_t Write(const void*, std::size_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override {
    FPos = origin == TSeekOrigin::soBeginning ? offset : origin == TSeekOrigin::soCurrent ? FPos + offset : kSize + offset;
    return FPos;
  }
  void SetSize(std::int64_t) override {}

 private:
  std::int64_t FPos = 0;
};

TPattern* Compile(const char* regex, bool caseInsensitive) {
  TRegexParser parser(false, false);
  return parser.Parse(false, caseInsensitive, false, TRegexText::FromUtf8(regex));
}

// Each kind of search ahead of the attempts (texts every match holds, with
// and without the DFA's units, a run before its text, texts a match begins
// with, first characters, line starts) ends once stopped: by Abort, or by
// the owner's flag, which no search clears, so a stop raised before the
// search began still ends it.
TEST(MatcherAbort, EveryScanOverEndlessBytesEndsWhenStopped) {
  TEndlessStream stream;
  TVXEditorDataStreamReader data(stream, 0, TEndlessStream::kSize, dfUTF8, false);
  const char* const regexes[] = {"a\\d", "1\\d", "[a-c]+-[a-c]+1", "\\w+_?%", "cat|dog|cow", "\\d-\\d",
                                 "(?m)^x", "[^\\x00]"};
  for (const char* regex : regexes) {
    for (bool icase : {false, true}) {
      SCOPED_TRACE(regex);
      TPatternMatcher m(Compile(regex, icase));
      EXPECT_FALSE(FindWhileAborting(m, [&] { return m.FindFirst(&data); }));
      std::atomic<bool> stop{true};
      m.WatchStop(&stop);
      EXPECT_FALSE(m.FindFirst(&data));
    }
  }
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
