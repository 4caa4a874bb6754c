// Dropping the captures that nothing reads keeps every match and every
// capture that is read.
#include <gtest/gtest.h>

#include <set>

#include "foundations/editdata/big_buffer.h"
#include "pattern/syntax/regex_list.h"
#include "tests/pattern/syntax/match_helpers.h"
#include "tests/pattern/syntax/re2_corpus.h"

namespace scandroft {
namespace {

using test::MatchAll;

// The pointers still belong to the pattern, so they are good only while it lives. Compile sets
// FUsed through them.
std::vector<TPatternGroup*> AllGroups(TPattern& pattern) {
  std::vector<TPatternGroup*> groups;
  for (TPatternGroup* g = pattern.FGroups; g; g = g->FNext) groups.push_back(g);
  for (TPatternGroup* g : pattern.FGroupNames) groups.push_back(g);
  return groups;
}

// Every match as "s-e" with, for each group of Used, its capture.
std::string UsedSpans(TPattern* pattern, TVXEditorData& data, const std::set<std::int32_t>& used) {
  // Callers hand over a freshly compiled pattern and keep no pointer to it, so each run needs a
  // Compile of its own.
  TPatternMatcher m(pattern);
  std::string out;
  for (bool found = m.FindFirst(&data); found; found = m.FindNext()) {
    out += std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd());
    // Only groups in the used set are written, so a capture that was dropped cannot make two runs
    // differ. Group 0 is left out because the span before it already says the same. "(a+)b" with
    // {1} over "xaab ab b" gives "1-4 g1=1-3;5-7 g1=5-6;".
    for (TPatternGroup* g : AllGroups(*pattern))
      if (used.count(g->FNumber) && g->FNumber != 0)
        out += " g" + std::to_string(g->FNumber) + '=' + std::to_string(g->GetLastStart()) + '-' +
               std::to_string(g->GetLastEnd());
    out += ';';
  }
  return out;
}

TPattern* Compile(const std::string& regex, const std::set<std::int32_t>* used) {
  TRegexParser parser(false, false);
  TPattern* p = parser.Parse(false, false, false, TRegexText::FromUtf8(regex));
  // A null set keeps the pattern as parsed, which is the baseline. An empty set still runs the
  // drop, with no group marked here. The marks must be set before DropUnusedCaptures, which goes
  // by them.
  if (used) {
    for (TPatternGroup* g : AllGroups(*p))
      if (used->count(g->FNumber)) g->FUsed = true;
    p->DropUnusedCaptures();
  }
  return p;
}

bool AnyCapture(const TPatternToken* t) {
  // A next marked as a link is not followed, so the walk ends there. Sub-patterns and alternatives
  // are reached by recursion.
  for (; t; t = t->FNextIsLink ? nullptr : t->FNext) {
    if (t->FCaptureGroup || AnyCapture(t->FSubPattern) || AnyCapture(t->FAlternative)) return true;
  }
  return false;
}

struct TDropCase {
  const char* Regex;
  std::set<std::int32_t> Used;
  const char* Subject;
};

TEST(DropUnusedCaptures, KeepsMatchesAndTheCapturesThatAreRead) {
  const TDropCase cases[] = {
      {"(a+)b", {}, "xaab ab b"},
      {"(a+)b", {1}, "xaab ab b"},
      {"(a)|(b)c", {2}, "a bc ac"},
      {"((a)b)+\\2", {}, "abab ababa ab"},  // the backreference keeps group 2
      {"(?<=(x))y", {}, "xy y xyy"},
      {"(?:(\\d)-)+(\\w)", {2}, "1-2-z 3-q"},
      {"(?=(a)b)a", {}, "ab b aab"},
      {"(?<n>\\w+)@(\\w+)", {}, "me@host you@there"},
      {"(?i)(c)(a)(t)s?", {1, 3}, "Cats cat CAT"},
  };
  for (const TDropCase& c : cases) {
    auto data = TVXEditorDataBigBuffer::CreateFromString(c.Subject, dfUTF8);
    // The baseline keeps all its captures but is filtered by the same set, so the two strings are
    // comparable.
    const std::string before = UsedSpans(Compile(c.Regex, nullptr), *data, c.Used);
    EXPECT_EQ(UsedSpans(Compile(c.Regex, &c.Used), *data, c.Used), before) << c.Regex;
  }
}

TEST(DropUnusedCaptures, LeavesNoCaptureBehindWhenNothingIsRead) {
  std::set<std::int32_t> none;
  for (const char* regex : {"(a+)b", "((a)|(b))+c", "(?<=(x))(y)", "x(?:(y)z)*"}) {
    std::unique_ptr<TPattern> p(Compile(regex, &none));
    // Lookbehind tokens hang on a chain of their own, so both chains are checked.
    EXPECT_FALSE(AnyCapture(p->FMainChain) || AnyCapture(p->FLookbehindChain)) << regex;
  }
  // A plain group left behind is flattened away: (ab)c is ab then c.
  std::unique_ptr<TPattern> p(Compile("(ab)c", &none));
  EXPECT_FALSE(p->FMainChain->FSubPattern);
  EXPECT_EQ(MatchAll(p.release(), "abc xabcx"), "0-3(-) 5-8(-)");  // group 1 never recorded
}

TEST(DropUnusedCaptures, ChangesNoResultOverTheRe2Corpus) {
  int cases = 0;
  const bool present = test::ForEachRe2Case([&](const std::string& regex, const std::string& subject) {
    std::unique_ptr<TPattern> probe;
    try {
      probe.reset(Compile(regex, nullptr));
    } catch (const ERegexParser&) {
      // A regex this parser rejects is passed over and not counted.
      return;
    }
    // Three ways of reading: every group, the odd-numbered ones, none.
    std::set<std::int32_t> all, odd, none;
    for (TPatternGroup* g : AllGroups(*probe)) {
      all.insert(g->FNumber);
      if (g->FNumber % 2) odd.insert(g->FNumber);
    }
    auto data = TVXEditorDataBigBuffer::CreateFromString(subject, dfUTF8);
    for (const std::set<std::int32_t>* used : {&all, &odd, &none}) {
      const std::string before = UsedSpans(Compile(regex, nullptr), *data, *used);
      // A failed assertion leaves only this callback, so that case is not counted and the walk
      // over the corpus is not stopped from here.
      ASSERT_EQ(UsedSpans(Compile(regex, used), *data, *used), before) << regex << " over " << subject;
    }
    ++cases;
  });
  if (!present) GTEST_SKIP() << test::kRe2SearchData << " is missing: install golang-1.19-src";
  // Without a minimum, a corpus that yielded hardly any usable cases would pass unnoticed.
  EXPECT_GT(cases, 1000);
}

}  // namespace
}  // namespace scandroft
