// Random literal items must give the same matches in every search form:
// bytes (UTF-8, win1252 and win1254 data), decoded text (UTF-8 and UTF-16
// data) and the regex matcher, with and without case, whole words and
// concurrency.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>

#include "foundations/editdata/buffered_data.h"
#include "tests/engine/matcher_support.h"

namespace scandroft {
namespace {

using test::TFound;

struct TOptions {
  bool CaseSensitive, WholeWords, Concurrent;
};

// Matches with positions in the data's bytes.
std::vector<TFound> SearchBytes(TSearchType type, const std::vector<WideString>& items, const TOptions& o,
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
  return test::AllMatches(m, *data);
}

// Matches with positions in UTF-16 code units of the text.
std::vector<TFound> Search(TSearchType type, const std::vector<WideString>& items, const TOptions& o,
                           const WideString& text, TVXDataFormat format, bool forceText) {
  std::vector<TFound> found = SearchBytes(type, items, o, text, format, forceText);
  auto data = TVXEditorDataBuffered::CreateFromText(text, format);
  for (TFound& f : found) {
    WideString before, match;
    data->GetRangeText(before, 0, f.Start);
    data->GetRangeText(match, f.Start, f.End);
    f.Start = std::int64_t(before.size());
    f.End = f.Start + std::int64_t(match.size());
  }
  return found;
}

// The text as a code page holds it: characters it has no byte for become
// a letter the items may hold.
WideString InCodePage(WideString text, const std::u16string& missing) {
  for (WideChar& c : text)
    if (missing.find(c) != std::u16string::npos) c = u'k';
  return text;
}

TEST(SearchForms, RandomLiteralItemsMatchAlikeInEveryForm) {
  std::mt19937 random(20261214);
  const std::u16string itemChars = u"abAB_- 1kiKI";
  // With characters whose lower case is an ASCII letter: U+212A KELVIN
  // SIGN (k) and U+0130 (i, a byte of its own in win1254), and U+0131,
  // which folds to no ASCII letter.
  const std::u16string textChars = u"abAB_- 1ab\u00e9\u00df\u00fc.kiKI\u212A\u0130\u0131\u212A\u0130";
  auto pick = [&](const std::u16string& from, int n) {
    WideString s;
    for (int i = 0; i < n; ++i) s += from[random() % from.size()];
    return s;
  };
  int withMatches = 0, withOthers = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const TOptions o{bool(random() % 2), bool(random() % 2), bool(random() % 2)};
    // Concurrent items of one length: the earliest end is then the earliest
    // start, which is what every form reports.
    const int length = 1 + int(random() % 3);
    std::vector<WideString> items;
    for (int n = 1 + int(random() % 3); n > 0; --n) items.push_back(pick(itemChars, o.Concurrent ? length : 1 + int(random() % 3)));
    const WideString text = pick(textChars, 120);
    const auto expected = Search(stLiteralList, items, o, text, dfUTF8, false);
    withMatches += !expected.empty();
    for (const TFound& f : expected)
      if (text.substr(std::size_t(f.Start), std::size_t(f.End - f.Start)).find_first_of(u"\u212A\u0130") !=
          WideString::npos) {
        ++withOthers;
        break;
      }
    const std::string what = "trial " + std::to_string(trial) + " case " + std::to_string(o.CaseSensitive) +
                             " words " + std::to_string(o.WholeWords) + " concurrent " + std::to_string(o.Concurrent);
    ASSERT_EQ(Search(stLiteralList, items, o, text, dfUTF8, true), expected) << what << " UTF-8 text";
    for (const auto& [format, name, missing] :
         {std::tuple{dfWin1252, "win1252", std::u16string(u"\u212A\u0130\u0131")},
          std::tuple{dfWin1254, "win1254", std::u16string(u"\u212A")}}) {
      const WideString held = InCodePage(text, missing);
      ASSERT_EQ(Search(stLiteralList, items, o, held, format, false),
                Search(stLiteralList, items, o, held, dfUTF16LE, false))
          << what << " " << name << " bytes";
    }
    ASSERT_EQ(Search(stLiteralList, items, o, text, dfUTF16LE, false), expected) << what << " UTF-16";
    if (o.WholeWords) continue;  // regexes have no whole-word rule of the engine's
    // Written so that the list stays a regex list.
    std::vector<WideString> regexes;
    for (const WideString& i : items) regexes.push_back(o.Concurrent ? i : u"(?=" + i + u")" + i);
    ASSERT_EQ(Search(stRegexList, regexes, o, text, dfUTF8, false), expected) << what << " regex";
    ASSERT_EQ(Search(stRegexList, regexes, o, text, dfUTF16LE, false), expected) << what << " regex UTF-16";
  }
  // The comparison saw matches, some of them of the characters that fold
  // to an ASCII letter.
  EXPECT_GT(withMatches, 150);
  EXPECT_GT(withOthers, 20);
}

// Long texts in blocks: matches and characters that fold to an ASCII
// letter, rare or close together, across the blocks' ends, are found as
// the decoded text finds them.
TEST(SearchForms, FoldingCharactersAcrossLongTextsMatchAlike) {
  std::mt19937 random(20261217);
  std::vector<WideString> texts;
  // A match about 256 KiB in (a stream's window, four blocks), a character
  // that folds far after it.
  for (std::size_t at = 262140; at < 262150; ++at)
    texts.push_back(WideString(at, u'x') + u"ki" + WideString(300000, u'y') + u"\u212Ai");
  const std::u16string tokens[] = {u"ki", u"\u212Ai", u"k\u0130", u"\u212A\u0130", u"aki", u"KI", u"\u212A"};
  for (const int every : {7, 3000}) {
    WideString& text = texts.emplace_back();
    while (text.size() < 700000) {
      text += random() % every == 0 ? tokens[random() % std::size(tokens)] : WideString(1, u"xy"[random() % 2]);
    }
  }
  for (const WideString& text : texts) {
    // UTF-16 positions as UTF-8 byte offsets (every character here is one unit).
    std::vector<std::int64_t> offsets{0};
    for (WideChar c : text) offsets.push_back(offsets.back() + (c < 0x80 ? 1 : c < 0x800 ? 2 : 3));
    for (const auto& items : {std::vector<WideString>{u"ki"}, std::vector<WideString>{u"xk", u"iy"}}) {
      SCOPED_TRACE("text " + std::to_string(&text - texts.data()) + ", " + std::to_string(items.size()) + " items");
      const TOptions o{false, false, false};
      std::vector<TFound> expected = SearchBytes(stLiteralList, items, o, text, dfUTF16LE, false);
      for (TFound& f : expected) f = {offsets[std::size_t(f.Start / 2)], offsets[std::size_t(f.End / 2)], f.Item};
      EXPECT_GE(expected.size(), 2u);
      EXPECT_EQ(SearchBytes(stLiteralList, items, o, text, dfUTF8, false), expected);
      EXPECT_EQ(SearchBytes(stLiteralList, items, o, text, dfUTF8, true), expected);
    }
  }
}

}  // namespace
}  // namespace scandroft
