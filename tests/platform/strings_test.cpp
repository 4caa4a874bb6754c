#include <gtest/gtest.h>

#include "platform/strings.h"

using namespace scandroft;

TEST(Strings, WideStringHoldsUtf16CodeUnits) {
  WideString s = u"a\U0001F600";
  EXPECT_EQ(s.size(), 3u);
}
