// The label width is computed on first use, from whichever thread asks.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "model/action/action.h"
#include "model/action/description.h"

namespace scandroft {
namespace {

// The threads wait on go until all four have been started, so that their calls overlap as closely
// as possible. Without it, one could finish before the next began.
TEST(Description, FirstUseFromManyThreadsAtOnce) {
  TScandroftAction a;
  a.ActionType = atReplace;
  a.SearchText = WideString(u"abc");
  std::atomic<bool> go{false};
  // Sized before the threads start, so each writes only its own element and nothing is
  // reallocated.
  std::vector<WideString> texts(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < texts.size(); ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      texts[t] = GetDescription(a);
    });
  go = true;
  for (std::thread& t : threads) t.join();
  for (const WideString& text : texts) EXPECT_EQ(text, texts[0]);
  EXPECT_EQ(texts[0].substr(0, 18), u"     Action type: ");
}

}  // namespace
}  // namespace scandroft
