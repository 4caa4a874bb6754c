// The run of printable ASCII (and counted tabs, or line breaks) at the
// start of some bytes, against a byte-by-byte count, at every length and
// stop around the sixteen-byte steps and past where a lane of tab counts
// would overflow.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "editor_model/text/char_reader.h"

namespace scandroft {
namespace {

// Adds to tabs without clearing it, so callers start from zero. Without a stop the whole length is
// returned.
std::int64_t ByteByByte(const std::string& s, bool withTabs, std::int64_t& tabs) {
  std::int64_t i = 0;
  for (; i < static_cast<std::int64_t>(s.size()); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    if (b >= 0x20 && b < 0x7F) continue;
    if (!withTabs || b != '\t') break;
    ++tabs;
  }
  return i;
}

// Printable ASCII with line feeds and carriage returns among it.
std::int64_t LinesByteByByte(const std::string& s) {
  std::int64_t i = 0;
  for (; i < static_cast<std::int64_t>(s.size()); ++i) {
    const auto b = static_cast<std::uint8_t>(s[i]);
    // CR and LF pass singly and in any order, but a tab ends this run.
    if ((b < 0x20 || b >= 0x7F) && b != '\n' && b != '\r') break;
  }
  return i;
}

void ExpectRun(const std::string& s) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.data());
  const auto n = static_cast<std::int64_t>(s.size());
  std::int64_t none = 0;
  // A null counter makes a tab end the run; with a counter, as below, tabs are passed and counted.
  EXPECT_EQ(PlainRun(bytes, n, nullptr), ByteByByte(s, false, none));
  EXPECT_EQ(PlainLinesRun(bytes, n), LinesByteByByte(s));
  std::int64_t tabs = 0, expectedTabs = 0;
  EXPECT_EQ(PlainRun(bytes, n, &tabs), ByteByByte(s, true, expectedTabs));
  EXPECT_EQ(tabs, expectedTabs);
}

TEST(PlainRunTest, StopsAtTheFirstOtherByteAndCountsTabsBeforeIt) {
  // Space and tilde never end a run, and tab does so only without a counter. 0x1F and 0x7F lie
  // just outside the printable range.
  for (const char stop : {'\0', '\n', '\x1F', '\x7F', '\x80', '\xC3', '\xFF', '\t', ' ', '~'}) {
    for (std::size_t length = 0; length < 50; ++length) {
      // Tries each position up to 7, then widening steps: 9, 11, 13, 15, 18. When at equals length
      // nothing is replaced, so the string has no added stop.
      for (std::size_t at = 0; at <= length; at += 1 + at / 7) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i) s += i % 5 == 2 ? '\t' : char('a' + i % 26);
        if (at < length) s[at] = stop;
        SCOPED_TRACE("stop " + std::to_string(static_cast<unsigned char>(stop)) + " at " +
                     std::to_string(at) + " of " + std::to_string(length));
        ExpectRun(s);
      }
    }
  }
}

TEST(PlainRunTest, PlainLinesRunOnOverLineBreaksToTheFirstOtherByte) {
  // Here tab is a real stop, while line feed and space let the run go on.
  for (const char stop : {'\0', '\t', '\x0B', '\x0C', '\x1F', '\x7F', '\x85', '\xC2', '\n', ' '}) {
    for (std::size_t length = 0; length < 50; ++length) {
      for (std::size_t at = 0; at <= length; at += 1 + at / 7) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
          s += i % 7 == 3 ? '\n' : i % 11 == 5 ? '\r' : char('a' + i % 26);
        if (at < length) s[at] = stop;
        SCOPED_TRACE("stop " + std::to_string(static_cast<unsigned char>(stop)) + " at " +
                     std::to_string(at) + " of " + std::to_string(length));
        EXPECT_EQ(PlainLinesRun(reinterpret_cast<const std::uint8_t*>(s.data()),
                                static_cast<std::int64_t>(s.size())),
                  LinesByteByByte(s));
      }
    }
  }
}

TEST(PlainRunTest, CountsLongRunsOfTabs) {
  // Sixteen lanes that each count to 255 hold 4,080 tabs, so the second length is the first to
  // exceed what one byte per lane can count.
  for (std::size_t length : {255u * 16, 255u * 16 + 1, 5000u, 70000u}) {
    std::string s(length, '\t');
    ExpectRun(s);
    // With tabs counted, the run and the count must both end three short of the length, at 4,077
    // for the first one.
    s[length - 3] = '\x01';
    ExpectRun(s);
  }
}

}  // namespace
}  // namespace scandroft
