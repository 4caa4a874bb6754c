// Random literal items must give the same matches in every search form:
// bytes (UTF-8 and win1252 data), decoded text (UTF-8 and UTF-16 data) and
// the regex matcher, with and without case, whole words and concurrency.
#include <gtest/gtest.h>

#include <random>

#include "foundations/editdata/buffered_data.h"
#include "tests/engine/matcher_support.h"

namespace scandroft {
namespace {

using test::TFound;

struct TOptions {
  bool CaseSensitive, WholeWords, Concurrent;
};

// Matches with positions in UTF-16 code units of the text.
std::vector<TFound> Search(TSearchType type, const std::vector<WideString>& items, const TOptions& o,
                           const WideString& text, TVXDataFormat format, bool forceText) {
  test::TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = type;
  m.SearchList = items;
  m.CaseSensitive = o.CaseSensitive;
  m.WholeWords = o.WholeWords;
  m.Concurrent = o.Concurrent;
  part.Compile();
  if (forceText) m.Ascii8Bit = false;
  auto data = TVXEditorDataBuffered::CreateFromText(text, format);
  std::vector<TFound> found = test::AllMatches(m, *data);
  for (TFound& f : found) {
    WideString before, match;
    data->GetRangeText(before, 0, f.Start);
    data->GetRangeText(match, f.Start, f.End);
    f.Start = std::int64_t(before.size());
    f.End = f.Start + std::int64_t(match.size());
  }
  return found;
}

TEST(SearchForms, RandomLiteralItemsMatchAlikeInEveryForm) {
  std::mt19937 random(20261214);
  const std::u16string itemChars = u"abAB_- 1";
  const std::u16string textChars = u"abAB_- 1ab\u00e9\u00df\u00fc.";
  auto pick = [&](const std::u16string& from, int n) {
    WideString s;
    for (int i = 0; i < n; ++i) s += from[random() % from.size()];
    return s;
  };
  int withMatches = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const TOptions o{bool(random() % 2), bool(random() % 2), bool(random() % 2)};
    // Concurrent items of one length: the earliest end is then the earliest
    // start, which is what every form reports.
    const int length = 1 + int(random() % 3);
    std::vector<WideString> items;
    for (int n = 1 + int(random() % 3); n > 0; --n) items.push_back(pick(itemChars, o.Concurrent ? length : 1 + int(random() % 3)));
    const WideString text = pick(textChars, 120);
    const auto expected = Search(stLiteralList, items, o, text, dfUTF8, false);
    withMatches += !expected.empty();
    const std::string what = "trial " + std::to_string(trial) + " case " + std::to_string(o.CaseSensitive) +
                             " words " + std::to_string(o.WholeWords) + " concurrent " + std::to_string(o.Concurrent);
    ASSERT_EQ(Search(stLiteralList, items, o, text, dfUTF8, true), expected) << what << " UTF-8 text";
    ASSERT_EQ(Search(stLiteralList, items, o, text, dfWin1252, false), expected) << what << " win1252 bytes";
    ASSERT_EQ(Search(stLiteralList, items, o, text, dfUTF16LE, false), expected) << what << " UTF-16";
    if (o.WholeWords) continue;  // regexes have no whole-word rule of the engine's
    // Written so that the list stays a regex list.
    std::vector<WideString> regexes;
    for (const WideString& i : items) regexes.push_back(o.Concurrent ? i : u"(?=" + i + u")" + i);
    ASSERT_EQ(Search(stRegexList, regexes, o, text, dfUTF8, false), expected) << what << " regex";
    ASSERT_EQ(Search(stRegexList, regexes, o, text, dfUTF16LE, false), expected) << what << " regex UTF-16";
  }
  EXPECT_GT(withMatches, 150);  // the comparison saw matches
}

}  // namespace
}  // namespace scandroft
