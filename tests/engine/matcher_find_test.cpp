// Searching and replacing with a compiled part: whole words and sections,
// case adaptation, extra processing in place, concurrent items, group
// positions, text outside the Basic Multilingual Plane, and stopping.
#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "pattern/engine/matcher.h"
#include "tests/engine/matcher_support.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using test::AllMatches;
using test::TCompiledPart;

// Writes matches as start-end:item with a space between them, such as "0-2:1 3-5:0", so that a
// whole result compares as one string. No matches give an empty string.
std::string Spans(const std::vector<test::TFound>& found) {
  std::string out;
  for (const test::TFound& f : found)
    out += (out.empty() ? "" : " ") + std::to_string(f.Start) + "-" + std::to_string(f.End) + ":" + std::to_string(f.Item);
  return out;
}

// Gives the decoded text as UTF-8, so one expected string serves data of either encoding. It does
// not show how the data stores its bytes; AllBytes does that.
std::string Utf8(TVXEditorData& data) { return WideToUtf8(test::AllText(data)); }

TEST(FindMatch, WholeWordsStartOnlyAtWordStarts) {
  // Digits and underscores belong to words, so cat_cat is one word and x9cat hides 9cat, while the
  // hyphen in cat-like ends one. An item that begins with a hyphen does not begin at a word start
  // and is not found. Positions are bytes: each é takes two, which puts cat at 6 in the accented
  // case.
  struct TCase {
    const char* Subject;
    const char16_t* Item;
    const char* Expected;
  } cases[] = {
      {"a cat.", u"cat", "2-5:0"},     {"cat-like", u"cat", "0-3:0"},  {"concat", u"cat", ""},
      {"cats", u"cat", ""},            {"a -cat", u"-cat", ""},        {"cat_cat cat", u"cat", "8-11:0"},
      {"\xc3\xa9t\xc3\xa9 cat", u"cat", "6-9:0"},  // é is a letter
      {"x9cat 9cat", u"9cat", "6-10:0"},
  };
  // The same table runs over both search forms, which must agree on where words begin and end,
  // also next to letters outside ASCII.
  for (bool bytes : {true, false})
    for (const TCase& c : cases) {
      TCompiledPart part;
      part.Matcher.SearchText = c.Item;
      part.Matcher.WholeWords = true;
      part.Compile();
      if (!bytes) part.Matcher.Ascii8Bit = false;  // the decoded-text form
      auto data = TVXEditorDataBigBuffer::CreateFromString(c.Subject, dfUTF8);
      EXPECT_EQ(Spans(AllMatches(part.Matcher, *data)), c.Expected) << c.Subject << (bytes ? " bytes" : " text");
    }
}

TEST(FindMatch, WholeSectionsMatchOnlyTheWholeRange) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = stLiteralList;
  m.SearchList = {u"ab", u"AB", u"abc"};
  m.Concurrent = true;
  m.WholeSections = true;
  part.Compile();
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    auto data = TVXEditorDataBuffered::CreateFromText(u"xabx", format);
    const int w = data->MinBytesPerChar;
    // Positions are bytes, so they scale with the character width: start to limit covers "ab",
    // bytes 1-3 in UTF-8 and 2-6 in UTF-16. The wide range covers "abx", where ab leaves the x
    // over and abc differs in its last letter.
    TVXDataCursor start(w), limit(3 * w), wide(4 * w);
    EXPECT_TRUE(m.FindMatch(*data, limit, 0, start, 0));
    EXPECT_EQ(m.MatchedItem, 0);  // the first item in order wins
    EXPECT_FALSE(m.FindMatch(*data, wide, 0, start, 0));  // does not fill the section
  }
}

TEST(FindMatch, StoppedFindsNothing) {
  TCompiledPart part;
  part.Matcher.SearchText = u"a";
  part.Compile();
  auto data = TVXEditorDataBigBuffer::CreateFromString("aaa", dfUTF8);
  TVXDataCursor start(0), limit(3);
  // This search succeeds first, so the failure after Abort can come only from the stop and not
  // from the item or the data.
  EXPECT_TRUE(part.Matcher.FindMatch(*data, limit, 0, start, 0));
  part.Matcher.Abort();
  EXPECT_FALSE(part.Matcher.FindMatch(*data, limit, 0, start, 0));
  part.Compile();  // a new run searches again
  EXPECT_TRUE(part.Matcher.FindMatch(*data, limit, 0, start, 0));
}

TEST(FindMatch, ConcurrentRegexListReportsItsItemAndReplacement) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = stRegexList;
  m.Concurrent = true;
  // The earliest match wins over the order of the items: ab is found first although its item is
  // second in the list.
  m.SearchList = {u"(\\d+)", u"([a-z]+)"};
  m.ReplacementCount = 1;
  // Replacements pair with the search items by index, and \1 means the first group of the item
  // that matched. So 12, found by item 0, becomes <12>, and ab, found by item 1, becomes [ab].
  m.ReplacementList[0] = {u"<\\1>", u"[\\1]"};
  part.Compile();
  auto data = TVXEditorDataBuffered::CreateFromText(u"ab 12 c", dfUTF8);
  EXPECT_EQ(Spans(AllMatches(m, *data)), "0-2:1 3-5:0 6-7:1");
  m.ApplyExtraProcessing(*data, 0);
  EXPECT_EQ(Utf8(*data), "[ab] <12> [c]");
}

// Replaces in place, where the search must go on behind the inserted text: with a replaced by aa,
// a search of the insertion would never finish. For x* over ab there is an empty match before a
// and one before b, but none is replaced at the end, hence RaRb. In the last case ab and cd swap
// their letters, while the single e is too short to match.
TEST(ApplyExtraProcessing, EmptyMatchesAndInsertedText) {
  struct TCase {
    TSearchType Type;
    const char16_t* Search;
    const char16_t* Replacement;
    const char* Subject;
    const char* Expected;
  } cases[] = {
      {stRegex, u"x*", u"R", "ab", "RaRb"},
      {stRegex, u"a", u"aa", "aaa", "aaaaaa"},  // the insertion is never searched
      {stRegex, u"b+", u"", "abbcb", "ac"},
      {stLiteral, u"a", u"aa", "aaa", "aaaaaa"},
      {stLiteral, u"b", u"", "abcb", "ac"},
      {stRegex, u"(\\w)(\\w)", u"$2$1", "abcd e", "badc e"},
  };
  for (const TCase& c : cases) {
    TCompiledPart part(pkExtraPart);
    TScandroftMatcher& m = part.Matcher;
    m.SearchType = c.Type;
    m.SearchText = c.Search;
    m.ReplacementCount = 1;
    m.ReplacementText[0] = c.Replacement;
    m.CaseSensitive = true;
    part.Compile();
    auto data = TVXEditorDataBuffered::CreateFromBytes(c.Subject, dfUTF8);
    m.ApplyExtraProcessing(*data, 0);
    EXPECT_EQ(Utf8(*data), c.Expected) << WideToUtf8(c.Search) << " over " << c.Subject;
  }
}

TEST(ApplyExtraProcessing, StartsAtFrom) {
  TCompiledPart part(pkExtraPart);
  part.Matcher.SearchText = u"a";
  part.Matcher.ReplacementCount = 1;
  part.Matcher.ReplacementText[0] = u"b";
  part.Compile();
  auto data = TVXEditorDataBuffered::CreateFromBytes("aaaa", dfUTF8);
  // The first two letters lie before position 2 and stay as they are, although they match too.
  part.Matcher.ApplyExtraProcessing(*data, 2);
  EXPECT_EQ(Utf8(*data), "aabb");
}

// ReplacementCount is left unset here, unlike the cases above that give an empty replacement text;
// both ways remove the match.
TEST(ApplyExtraProcessing, APartWithoutReplacementDeletesItsMatches) {
  for (TSearchType type : {stLiteral, stHex, stRegex}) {
    TCompiledPart part(pkExtraPart);
    part.Matcher.SearchType = type;
    part.Matcher.SearchText = type == stRegex ? u"b+" : u"b";
    // Text and data are both filled in, so that the hex search has its bytes and the same body
    // serves all three types.
    part.Matcher.SearchData = "b";
    part.Compile();
    auto data = TVXEditorDataBuffered::CreateFromBytes("abcb", dfUTF8);
    part.Matcher.ApplyExtraProcessing(*data, 0);
    EXPECT_EQ(Utf8(*data), "ac") << "type " << int(type);
  }
}

// The three ways of carrying the case of a match over to a replacement,
// for each search form.
TEST(CaseAdaptation, ReplacementTakesTheCaseOfTheMatch) {
  // All capitals and a capital first letter carry over to the replacement. A capital further in,
  // as in cAt, fits neither pattern and gives the same result as cat.
  const std::pair<const char*, const char*> table[] = {
      {"CAT", "XYZ"}, {"Cat", "Xyz"}, {"cat", "xyz"}, {"cAt", "xyz"}};
  for (TSearchType type : {stLiteral, stRegex, stHex}) {
    for (auto [matched, expected] : table) {
      TCompiledPart part;
      TScandroftMatcher& m = part.Matcher;
      m.SearchType = type;
      m.SearchText = type == stRegex ? u"c.t" : u"cat";
      m.SearchData = "cat";
      m.ReplacementCount = 1;
      m.ReplacementText[0] = u"xyz";
      m.ReplacementData[0] = "xyz";
      m.CaseAdaptive = true;
      part.Compile();
      // The two leading characters put the match at byte 2, so the case has to be read from the
      // match and not from the start of the data.
      auto source = TVXEditorDataBuffered::CreateFromBytes(std::string("- ") + matched, dfUTF8);
      TVXDataCursor start(0), limit(source->Size);
      ASSERT_TRUE(m.FindMatch(*source, limit, 0, start, 0)) << matched;
      TVXEditorDataBuffered target;
      target.SetDataFormat(dfUTF8);
      // This works on the match that FindMatch has just left in the matcher, so it has to follow a
      // successful search. The result goes to a separate target, which leaves the source as it was
      // for the pass in place below.
      m.AdaptReplacementCase(*source, target);
      EXPECT_EQ(Utf8(target), expected) << "type " << int(type) << " over " << matched;
      m.ApplyExtraProcessing(*source, 0);
      EXPECT_EQ(Utf8(*source), std::string("- ") + expected) << "type " << int(type) << " in place";
    }
  }
}

TEST(BuildReplacement, GroupPositionsAreByteOffsetsOfTheCapture) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = stRegex;
  m.SearchText = u"(b+)(x)?";
  m.ReplacementCount = 1;
  // Names are taken in any mix of letter case. The forms with Z give one less than the plain ones,
  // 2-4 against 3-5, and :3z pads to three digits, so 3 becomes 003. Group 2 takes no part in the
  // match, as no x follows bb, and its position comes out as empty text between the bars.
  m.ReplacementText[0] = u"%group1START%-%group1STOP%/%group1STARTZ%-%GROUP1stopz%|%group2START%|%group1START:3z%";
  part.Compile();
  auto data = TVXEditorDataBuffered::CreateFromText(u"a\u00e9bbc", dfUTF8);  // é takes two bytes
  TVXDataCursor start(0), limit(data->Size);
  ASSERT_TRUE(m.FindMatch(*data, limit, 0, start, 0));
  TVXEditorDataBuffered target;
  m.BuildReplacement(target);
  EXPECT_EQ(Utf8(target), "3-5/2-4||003");
}

TEST(BuildReplacement, CharactersOutsideTheBasicPlaneSurviveByteExact) {
  const std::string emoji = "\xF0\x9F\x98\x80", gothic = "\xF0\x90\x8C\xB0";
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    TCompiledPart part;
    TScandroftMatcher& m = part.Matcher;
    m.SearchType = stRegex;
    // The inner group makes the plus repeat the whole character and not its last unit, so group 1
    // holds both emoji. The x is part of the match but not of the group, and so is missing from
    // the replaced text.
    m.SearchText = Utf8ToWide("((?:" + emoji + ")+)x");
    m.ReplacementCount = 1;
    m.ReplacementText[0] = Utf8ToWide("[\\1" + gothic + "]");
    part.Compile();
    auto data = TVXEditorDataBuffered::CreateFromText(Utf8ToWide("a" + emoji + emoji + "xb"), format);
    TVXDataCursor start(0), limit(data->Size);
    ASSERT_TRUE(m.FindMatch(*data, limit, 0, start, 0));
    m.KeepGroupTexts();
    EXPECT_EQ(WideToUtf8(m.Items[0]->Matcher->GetGroupText(TPatternGroup::FindByNumber(
                  m.Items[0]->Matcher->FPattern->FGroups, 1))),
              emoji + emoji);
    // The target takes the format of the source, so the replacement is also built as UTF-16, where
    // each of these characters is a surrogate pair.
    auto target = TVXEditorDataBuffered::CreateFromText(u"", format);
    m.BuildReplacement(*target);
    EXPECT_EQ(Utf8(*target), "[" + emoji + emoji + gothic + "]");
    m.ApplyExtraProcessing(*data, 0);
    EXPECT_EQ(Utf8(*data), "a[" + emoji + emoji + gothic + "]b");
    if (format == dfUTF8) {
      // The raw bytes are compared as well, since the decoded text alone does not prove that each
      // character was stored as one four-byte sequence.
      EXPECT_EQ(test::AllBytes(*data), "a[" + emoji + emoji + gothic + "]b");
    }
  }
  // A plain search for the character itself.
  TCompiledPart plain;
  plain.Matcher.SearchText = Utf8ToWide(emoji);
  plain.Compile();
  auto data = TVXEditorDataBigBuffer::CreateFromString("x" + emoji + "y" + emoji, dfUTF8);
  // Each emoji takes four bytes in UTF-8, so the first match runs from 1 to 5, and the second
  // starts after the y at 5.
  EXPECT_EQ(Spans(AllMatches(plain.Matcher, *data)), "1-5:0 6-10:0");
}

TEST(UpdatePlaceholderTexts, PlainReplacementIsRebuiltFromItsPieces) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchText = u"a";
  m.ReplacementCount = 1;
  m.ReplacementText[0] = u"x%MATCHN%y%MATCHFILEN%z";
  part.Compile();
  // The five pieces are x, the first number, y, the second number and z; the two numbers are also
  // the two counters expected below.
  ASSERT_EQ(m.ReplacementPieces[0][0].size(), 5u);
  auto& counters = part.Context.Placeholders().MatchCounters;
  ASSERT_EQ(counters.size(), 2u);
  auto data = TVXEditorDataBigBuffer::CreateFromString("aa", dfUTF8);
  TVXEditorDataBuffered out;
  std::int64_t n = 0;
  for (const test::TFound& f : AllMatches(m, *data)) {
    (void)f;
    ++n;
    // The two counters get different values, n + 10 and n, so a number put in the wrong place
    // would show: the rounds give x11y1z and x12y2z.
    for (auto& p : counters) FormatPlaceholderNumber(*p, p->Kind == pkMatchNumber ? n + 10 : n);
    // The order matters: the counters are formatted first, then their texts are carried into the
    // pieces, and only then is the replacement built. Without this call the build would not pick
    // up the new numbers. The target is not cleared between rounds, so both results stand one
    // after the other.
    m.UpdatePlaceholderTexts(false, KindSet({pkMatchNumber, pkMatchFileNumber, pkMatchSectionNumber}));
    m.BuildReplacement(out);
  }
  EXPECT_EQ(Utf8(out), "x11y1zx12y2z");
}

}  // namespace
}  // namespace scandroft
