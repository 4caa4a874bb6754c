// The DFA that checks the stretches before the attempts: when it applies,
// and what it rules out (the differential tests in start_scan_test.cpp show
// that the matches stay the same).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "pattern/engine/lazy_dfa.h"
#include "pattern/engine/pattern_graph.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/regex_text.h"

namespace scandroft {
namespace {

std::unique_ptr<TPattern> Compile(const char* regex) {
  TRegexParser parser(false, false);
  return std::unique_ptr<TPattern>(parser.Parse(false, false, false, TRegexText::FromUtf8(regex)));
}

std::unique_ptr<TVXEditorData> Data(const std::string& bytes, TVXDataFormat format = dfUTF8) {
  return TVXEditorDataBigBuffer::Create(TBytes(bytes.begin(), bytes.end()), format);
}

TEST(LazyDfa, AppliesToPatternsWithoutEmptyMatchesOrBackreferences) {
  const struct {
    const char* Regex;
    bool Applies;
  } cases[] = {
      {"[a-z]+_[a-z]+\\(", true}, {"\\w+\\s*=", true},  {"if.*err", true},   {"(?=a)\\w+1", true},
      {"a*", false},              {"(a)\\1b", false},   {"(?s).+x", false},  {"(a)?(?(1)b|c)x", false},
      {"x|\\b", false},           {"\\d{3}-\\d{4}", true},
  };
  auto data = Data("abc");
  for (const auto& c : cases) {
    std::unique_ptr<TPattern> p = Compile(c.Regex);
    TLazyDfa dfa;
    EXPECT_EQ(dfa.Reset(p.get(), data.get()), c.Applies) << c.Regex;
  }
  // Off by the optimiser's switch, and where bytes are not characters.
  std::unique_ptr<TPattern> p = Compile("x_y");
  auto utf16 = Data(std::string("x\0_\0", 4), dfUTF16LE);
  TLazyDfa dfa;
  EXPECT_FALSE(dfa.Reset(p.get(), utf16.get()));
  p->FDfaFilter = false;
  dfa.Forget();
  EXPECT_FALSE(dfa.Reset(p.get(), data.get()));
}

// Check(from, UnitEnd(key)): -1 when no match starts in the stretch, else
// where the first unit it cannot rule out begins.
TEST(LazyDfa, RulesOutUnitsWithoutAMatch) {
  const struct {
    const char* Regex;
    std::string Text;
    std::int64_t From, Key, Start;
  } cases[] = {
      {"[a-z]+_[a-z]+\\(", "ab_cd; xy_z(", 0, 2, -1},
      {"[a-z]+_[a-z]+\\(", "ab_cd; xy_z(", 0, 9, 7},
      {"[a-z]+_[a-z]+\\(", "a_b c_d(", 0, 1, -1},  // the unit ends at the space
      {"[a-z]+_[a-z]+\\(", "a_b c_d(", 0, 5, 4},
      {"[a-z]+_[a-z]+\\(", "a_\xC3\xA9 x", 0, 1, 0},  // not ASCII: left to the attempts
      {"[a-z]+_[a-z]+\\(", "a_b\xE2;c(", 0, 1, 0},   // ';' may belong to the broken character
      {"\\w+\\s*=", "ab \n = 1", 0, 0, 0},           // units run over lines where matches do
      {"\\w+\\s*=", "ab ; = 1", 0, 0, -1},
      {"if.*err", "if x\nerr", 0, 0, -1},
      {"if.*err", "x if (err)", 0, 2, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TPattern> p = Compile(c.Regex);
    auto data = Data(c.Text);
    TLazyDfa dfa;
    ASSERT_TRUE(dfa.Reset(p.get(), data.get())) << c.Regex;
    std::int64_t start = -2;
    const std::int64_t to = dfa.UnitEnd(c.Key, data->Size);
    EXPECT_EQ(dfa.Check(c.From, to, start) ? start : -1, c.Start) << c.Regex << " over " << c.Text;
  }
}

}  // namespace
}  // namespace scandroft
