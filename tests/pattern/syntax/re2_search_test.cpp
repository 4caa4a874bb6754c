// Go's RE2 search test data run through the engine over UTF-8 data. The
// file comes with the Debian package golang-1.19-src; cases outside this
// flavour are named in re2_search_skip.txt with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "foundations/editdata/big_buffer.h"
#include "tests/pattern/syntax/match_helpers.h"
#include "tests/pattern/syntax/re2_corpus.h"

namespace scandroft {
namespace {

// The form the data file writes a subject in, for the skip list.
std::string Quote(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    // Only these three characters are escaped; other bytes stay raw, and a skip list entry must
    // match that text exactly.
    if (c == '\n') q += "\\n";
    else if (c == '"' || c == '\\') q += std::string("\\") + c;
    else q += c;
  }
  return q + '"';
}

std::set<std::string> LoadSkipList() {
  std::set<std::string> skip;
  std::ifstream in(SCANDROFT_SOURCE_DIR "/tests/pattern/syntax/re2_search_skip.txt");
  // Only lines that start with a quote are entries, which leaves the others free for reasons. A
  // file that cannot be opened gives an empty set, which the test rejects.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] == '"') skip.insert(line);
  return skip;
}

// "s-e s-e ..." for group 0 and each group, "-" for none; "-" alone: no match.
std::string Result(TPatternMatcher& m, TPattern& p, TVXEditorData& data) {
  if (!m.FindFirst(&data)) return "-";
  std::int32_t groups = 0;
  // The highest group number sets how many columns follow, so a group that took no part still gets
  // its "-".
  for (TPatternGroup* g = p.FGroups; g; g = g->FNext) groups = std::max(groups, g->FNumber);
  std::string out = std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd());
  for (std::int32_t n = 1; n <= groups; ++n) {
    TPatternGroup* g = TPatternGroup::FindByNumber(p.FGroups, n);
    out += ' ';
    if (!g || g->GetLastStart() < 0)
      out += '-';
    else
      out += std::to_string(g->GetLastStart()) + '-' + std::to_string(g->GetLastEnd());
  }
  return out;
}

// Walks the sections itself, because ForEachRe2Case drops the result lines compared here. Each
// case whose regex parses is matched with the optimiser and without it.
TEST(Re2Search, GoTestData) {
  std::ifstream in(test::kRe2SearchData);
  if (!in) GTEST_SKIP() << test::kRe2SearchData << " is missing: install golang-1.19-src";
  const std::set<std::string> skip = LoadSkipList();
  ASSERT_FALSE(skip.empty()) << "re2_search_skip.txt not found";
  std::vector<std::string> strings;
  std::string line;
  int passed = 0, skipped = 0, failed = 0, regexes = 0;
  bool inStrings = false;
  TRegexParser parser(false, false);
  while (std::getline(in, line)) {
    if (line == "strings") {
      strings.clear();
      inStrings = true;
      continue;
    }
    if (line == "regexps") {
      inStrings = false;
      continue;
    }
    if (line.empty() || line[0] != '"') continue;
    if (inStrings) {
      strings.push_back(test::UnquoteGo(line));
      continue;
    }
    ++regexes;
    const bool skipped1 = skip.count(line) != 0;
    std::unique_ptr<TPattern> p;
    std::string error;
    try {
      // This parse only shows whether the regex is accepted; the matching below parses it afresh
      // for each subject.
      p.reset(parser.Parse(false, false, false, TRegexText::FromUtf8(test::UnquoteGo(line))));
    } catch (const ERegexParser& e) {
      error = e.Message();
    }
    for (const std::string& subject : strings) {
      std::string results;
      // The n-th line after a regex belongs to the n-th subject, so one is read per subject even
      // when the regex was refused.
      std::getline(in, results);
      std::vector<std::string> columns;
      // An empty tail gives no column: "-;-;-;" would count as three and end the test below.
      std::stringstream s(results);
      for (std::string c; std::getline(s, c, ';');) columns.push_back(c);
      ASSERT_EQ(columns.size(), 4u) << results;
      // Stays in place when the regex was refused, so such a case counts as failed unless the skip
      // list names it.
      std::string actual = "error: " + error;
      if (p) {
        auto data = TVXEditorDataBigBuffer::CreateFromString(subject, dfUTF8);
        TRegexParser copy(false, false);
        TPatternMatcher m(copy.Parse(false, false, false, TRegexText::FromUtf8(test::UnquoteGo(line))));
        actual = Result(m, *m.FPattern, *data);
        // The optimiser must not change any result, skipped cases included.
        copy.Optimize = TOptimizeSwitches::None();
        // Uses the same parser with its switches now cleared, so m has to be parsed before this
        // point to be the optimised side.
        TPatternMatcher plain(copy.Parse(false, false, false, TRegexText::FromUtf8(test::UnquoteGo(line))));
        EXPECT_EQ(Result(plain, *plain.FPattern, *data), actual) << "unoptimised " << line;
      }
      // An entry names either a regex, for all its subjects, or a single pair, as in "a+" over
      // "baa".
      if (skipped1 || skip.count(line + " over " + Quote(subject))) {
        ++skipped;
      } else if (actual == columns[1]) {
        ++passed;
      } else {
        ++failed;
        ADD_FAILURE() << line << " over " << Quote(subject) << ": expected " << columns[1]
                      << ", got " << actual;
      }
    }
  }
  std::printf("RE2 search data: %d regexes; %d cases passed, %d skipped, %d failed\n", regexes,
              passed, skipped, failed);
  // Without this floor, a data file that yields hardly any cases would pass, as nothing in it
  // could fail.
  EXPECT_GT(passed, 1000);
}

}  // namespace
}  // namespace scandroft
