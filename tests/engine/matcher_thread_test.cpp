// Abort from another thread while the worker searches data and frees it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "foundations/editdata/buffered_data.h"
#include "tests/engine/matcher_support.h"

namespace scandroft {
namespace {

TEST(MatcherAbort, WhileDataIsSearchedAndFreed) {
  for (TSearchType type : {stLiteral, stRegex}) {
    test::TCompiledPart part;
    TScandroftMatcher& m = part.Matcher;
    m.SearchType = type;
    m.SearchText = type == stRegex ? u"a*b" : u"ab";
    part.Compile();
    std::atomic<bool> done{false};
    std::atomic<int> searches{0};
    std::thread worker([&] {
      // Until well after the stop, so that aborts keep meeting data that
      // is being freed.
      for (int after = 0; after < 200;) {
        if (m.Stopped()) ++after;
        auto data = TVXEditorDataBuffered::CreateFromBytes(std::string(4000, 'a'), dfUTF16LE);
        TVXDataCursor start(0), limit(data->Size);
        data->LocateCursor(start);
        data->LocateCursor(limit);
        m.FindMatch(*data, limit, 0, start, 0);
        searches.fetch_add(1);
      }
      done = true;
    });
    while (searches.load() < 3) std::this_thread::yield();
    while (!done) m.Abort();
    worker.join();
    EXPECT_TRUE(m.Stopped());
    auto data = TVXEditorDataBuffered::CreateFromBytes("ab", dfUTF8);
    TVXDataCursor start(0), limit(data->Size);
    EXPECT_FALSE(m.FindMatch(*data, limit, 0, start, 0));
  }
}

}  // namespace
}  // namespace scandroft
