// Compiling an action part: the nine search types, the delimited reader
// with its faults and positions, literal regexes turned into plain text,
// the section collect rules, and named groups shared across parts.
#include <gtest/gtest.h>

#include <functional>

#include "engine/placeholders/search_errors.h"
#include "foundations/editdata/buffered_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/engine/replacement.h"
#include "tests/engine/matcher_support.h"

namespace scandroft {
namespace {

using test::TCompiledPart;

// What a compiled part holds: "type T; item|item; labels l,l" with each
// item as search>replacement1 (plain or hex) or regex; or the fault.
std::string Outcome(const std::function<void(TScandroftMatcher&)>& setUp, TPartKind kind = pkMainPart,
                    bool lines = false) {
  // The second argument turns placeholder expansion on; tests that need it off build their part
  // themselves. setUp runs before the try block, so only faults raised by Compile are turned into
  // text.
  TCompiledPart part(kind, true, lines);
  setUp(part.Matcher);
  try {
    part.Compile();
  } catch (const ESearchTextException& e) {
    // Kind, like the search type below, is printed as a plain number, so renumbering either enum
    // changes the expected strings.
    return "kind " + std::to_string(e.Kind) + " box " + std::to_string(e.EditIndex) + " [" +
           std::to_string(e.StartPos) + "," + std::to_string(e.EndPos) + "]";
  } catch (const EMXMRegexParser& e) {
    return "regex box " + std::to_string(e.EditIndex) + " [" + std::to_string(e.StartPos()) + "," +
           std::to_string(e.EndPos()) + "]";
  } catch (const ERegexParser& e) {
    return "placeholder [" + std::to_string(e.StartPos()) + "," + std::to_string(e.EndPos()) + "]";
  }
  const TScandroftMatcher& m = part.Matcher;
  // The type is read after Compile, which may have changed it: a stRegex part searching for abc
  // comes out as type 0.
  std::string out = "type " + std::to_string(m.SearchType) + ";";
  for (std::int32_t i = 0; i < m.ItemCount; ++i) {
    out += i ? "|" : " ";
    // Only the arrays that belong to the compiled type are read. A regex item shows as "rx" and
    // each of its replacements as a bare '>', so the text of a regex replacement is not checked
    // through this function.
    if (IsHexSearchType(m.SearchType)) out += m.SearchBytes[i];
    else if (IsLiteralSearchType(m.SearchType)) out += WideToUtf8(m.SearchTexts[i]);
    else out += "rx";
    // Replacements are indexed by replacement first and item second: two items with one
    // replacement read [0][0] and [0][1], giving a>x|b>y.
    for (int k = 0; k < m.ReplacementCount && !m.SingleReplacement; ++k) {
      out += '>';
      if (IsHexSearchType(m.SearchType)) out += m.ReplacementBytes[k][i];
      else if (IsLiteralSearchType(m.SearchType)) out += WideToUtf8(m.ReplacementTexts[k][i]);
    }
  }
  out += "; labels";
  for (const WideString& l : m.Labels) out += ' ' + WideToUtf8(l);
  return out;
}

// Kind stands last with a default so that rows for the main part can leave it out.
struct TCompileCase {
  const char* Name;
  std::function<void(TScandroftMatcher&)> SetUp;
  const char* Expected;
  TPartKind Kind = pkMainPart;
};

// The lambda copies the pointers, not the characters, so text and prefix must outlive every call
// of the returned function. Literals do; a WideString has to be a named variable that lives as
// long as the cases.
auto Delimited(TSearchType type, const char16_t* text, int replacements, const char* prefix = "") {
  return [=](TScandroftMatcher& m) {
    m.SearchType = type;
    m.SearchText = text;
    m.ReplaceDelimiter = "=>";
    m.PrefixDelimiter = prefix;
    m.ReplacementCount = std::uint8_t(replacements);
  };
}

// Fault ranges in wide texts are byte offsets from 0, two per character. In a=>x, CR LF, CR LF,
// b=>y the empty entry is at character 6, hence [12,12]. With three replacements expected, the
// entry b=>x after a=>x=>y=>z and its line break spans characters 12 to 16, hence [24,32].
TEST(MatcherCompile, EdgeCases) {
  const TCompileCase cases[] = {
      {"plain, case ignored", [](TScandroftMatcher& m) { m.SearchText = u"aBc"; }, "type 0; abc; labels 1"},
      {"list, second disabled, own labels",
       [](TScandroftMatcher& m) {
         // The disabled b leaves no item behind, so c becomes item 2. Its empty label falls back
         // to that number, not to its place 3 in the list.
         m.SearchType = stLiteralList;
         m.SearchList = {u"a", u"b", u"c"};
         m.Enabled = {true, false, true};
         m.ItemLabels = {"first", "second", ""};
       },
       "type 1; a|c; labels first 2"},
      {"delimited", Delimited(stLiteralDelimited, u"a=>x\r\nb=>y\r\n", 1), "type 2; a>x|b>y; labels 1 2"},
      {"delimited, empty entry", Delimited(stLiteralDelimited, u"a=>x\r\n\r\nb=>y", 1), "kind 0 box 0 [12,12]"},
      {"delimited, prefix labels", Delimited(stLiteralDelimited, u"first:a=>x\r\nb=>y", 1, ":"),
       "type 2; a>x|b>y; labels first 2"},
      {"delimited, nothing after the label", Delimited(stLiteralDelimited, u"a=>x\r\nl:", 1, ":"),
       "kind 0 box 0 [16,16]"},
      {"three replacements, the last empty", Delimited(stLiteralDelimited, u"a=>x=>y=>", 3), "type 2; a>x>y>; labels 1"},
      {"three replacements, two missing", Delimited(stLiteralDelimited, u"a=>x=>", 3), "kind 2 box 0 [0,12]"},
      {"three replacements, one missing", Delimited(stLiteralDelimited, u"a=>x=>y=>z\r\nb=>x", 3),
       "kind 2 box 0 [24,32]"},
      {"no replacement delimiter", Delimited(stLiteralDelimited, u"a", 3), "kind 1 box 0 [0,2]"},
      {"empty search text", Delimited(stLiteralDelimited, u"a=>b\r\n=>x", 1), "kind 0 box 0 [12,12]"},
      {"hex delimited counts bytes from 1",
       [](TScandroftMatcher& m) {
         // The empty entry begins at the fifth byte, after a, b, CR and LF. Hex positions here
         // step by one per byte and start at 1, so the range is [5,5] and not [4,4].
         m.SearchType = stHexDelimited;
         m.SearchData = "ab\r\n\r\ncd";
       },
       "kind 0 box 0 [5,5]"},
      {"hex delimited",
       [](TScandroftMatcher& m) {
         // The literal is split after \x01 because a hex escape takes in every hex digit that
         // follows, b included. Search bytes come back in upper case, while the replacement x
         // keeps its case.
         m.SearchType = stHexDelimited;
         m.SearchData = "a\x01" "b=>x\r\nc=>";
         m.ReplaceDelimiter = "=>";
         m.ReplacementCount = 1;
       },
       "type 8; A\x01" "B>x|C>; labels 1 2"},
      {"literal regex becomes plain text",
       [](TScandroftMatcher& m) {
         // Nothing in abc is special to a regex, so the part becomes a plain one and its
         // replacement moves along to the plain texts.
         m.SearchType = stRegex;
         m.SearchText = u"abc";
         m.ReplacementCount = 1;
         m.ReplacementText[0] = u"xyz";
       },
       "type 0; abc>xyz; labels 1"},
      {"a regex stays a regex",
       [](TScandroftMatcher& m) {
         m.SearchType = stRegex;
         m.SearchText = u"a.c";
       },
       "type 3; rx; labels 1"},
      {"literal regex list becomes a plain list",
       [](TScandroftMatcher& m) {
         // An escaped dot is still literal, so the list turns plain with the text a.b, and \n in
         // the replacement becomes a real line feed. The replacement list is one entry shorter
         // than the search list; c then gets an empty replacement.
         m.SearchType = stRegexList;
         m.SearchList = {u"a\\.b", u"c"};
         m.ReplacementCount = 1;
         m.ReplacementList[0] = {u"\\n"};
       },
       "type 1; a.b>\n|c>; labels 1 2"},
      {"literal regex delimited becomes plain delimited", Delimited(stRegexDelimited, u"x+=>1\r\ny=>2", 1),
       "type 5; rx>|rx>; labels 1 2"},
      {"regex delimited, all literal", Delimited(stRegexDelimited, u"x=>1\r\ny=>2", 1), "type 2; x>1|y>2; labels 1 2"},
      {"regex fault in a delimited list counts in the whole text", Delimited(stRegexDelimited, u"x=>1\r\ny)=>2", 1),
       "regex box 0 [14,16]"},
      {"replacement fault in a delimited list", Delimited(stRegexDelimited, u"x=>1\r\ny=>%MATCHN:Q%%LINE%", 1),
       "regex box 0 [38,50]"},
      {"regex fault in replacement 2",
       [](TScandroftMatcher& m) {
         m.SearchType = stRegex;
         m.SearchText = u"(a)";
         m.ReplacementCount = 2;
         m.ReplacementText = {u"x", u"%MATCH%", u""};
         // This entry alone is at fault. Box 0 is the search text and box 2 the second
         // replacement; the six characters of %LINE% give [0,12].
         m.ReplacementText[1] = u"%LINE%";
       },
       "regex box 2 [0,12]"},
      {"placeholder in a regex", [](TScandroftMatcher& m) {
         // %MATCH% runs from character 2 to 9, hence [4,18]. The same text in a plain part gives
         // the same range, but through the other exception type.
         m.SearchType = stRegex;
         m.SearchText = u"ab%MATCH%";
       },
       "regex box 0 [4,18]"},
      {"placeholder in a plain search text", [](TScandroftMatcher& m) { m.SearchText = u"ab%MATCH%"; },
       "placeholder [4,18]"},
      {"section collect equal to the search text",
       [](TScandroftMatcher& m) {
         // For a section part the replacement is the collect text, and with a plain search it has
         // to equal the search text.
         m.SearchText = u"abc";
         m.ReplacementCount = 1;
         m.ReplacementText[0] = u"abc";
       },
       "type 0; abc>abc; labels 1", pkSectionPart},
      {"section collect of another text",
       [](TScandroftMatcher& m) {
         // The fault selects the whole collect text: two characters, so [0,4] in box 7.
         m.SearchText = u"abc";
         m.ReplacementCount = 1;
         m.ReplacementText[0] = u"ab";
       },
       "kind 3 box 7 [0,4]", pkSectionPart},
      {"section collect in a list",
       [](TScandroftMatcher& m) {
         // A collect fault in a list names the box but selects nothing, hence [0,0]. In a
         // delimited list it does have a place: in ab=>ab, CR LF, cd=>c the last c is character
         // 12, hence [24,26] in box 6.
         m.SearchType = stHexList;
         m.SearchDataList = {"AB"};
         m.ReplacementCount = 1;
         m.ReplacementDataList[0] = {"A"};
       },
       "kind 3 box 7 [0,0]", pkSectionPart},
      {"section collect in a delimited list", Delimited(stLiteralDelimited, u"ab=>ab\r\ncd=>c", 1),
       "kind 3 box 6 [24,26]", pkSectionPart},
  };
  for (const TCompileCase& c : cases) EXPECT_EQ(Outcome(c.SetUp, c.Kind), c.Expected) << c.Name;
}

// With a regex search, the collect text of a section part may be empty or a single group
// reference, where $0 is the whole match. Text beside a reference, or text alone, is refused with
// the entire collect text selected: three characters, so [0,6].
TEST(MatcherCompile, SectionCollectOfARegexIsOneGroupReference) {
  struct TCase {
    const char16_t* Collect;
    const char* Expected;
  } cases[] = {{u"\\1", "type 3; rx>; labels 1"},
               {u"$0", "type 3; rx>; labels 1"},
               {u"", "type 3; rx>; labels 1"},
               {u"x\\1", "kind 3 box 7 [0,6]"},
               {u"abc", "kind 3 box 7 [0,6]"}};
  for (const TCase& c : cases)
    EXPECT_EQ(Outcome(
                  [&](TScandroftMatcher& m) {
                    m.SearchType = stRegex;
                    m.SearchText = u"(a)b";
                    m.ReplacementCount = 1;
                    m.ReplacementText[0] = c.Collect;
                  },
                  pkSectionPart),
              c.Expected)
        << WideToUtf8(c.Collect);
}

// With Concurrent set, the enabled regexes share one compiled pattern. ItemCount still counts the
// two enabled entries while Items holds one, so a loop over Items bounded by ItemCount would run
// past its end.
TEST(MatcherCompile, ConcurrentRegexListIsOnePattern) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = stRegexList;
  m.Concurrent = true;
  m.SearchList = {u"a+", u"b", u"c"};
  m.Enabled = {true, false, true};
  m.ReplacementCount = 1;
  // The disabled b keeps an empty entry here so that [$0] stays at the index of c.
  m.ReplacementList[0] = {u"<$0>", u"", u"[$0]"};
  part.Compile();
  EXPECT_EQ(m.Items.size(), 1u);
  EXPECT_EQ(m.PatternCount, 1);
  EXPECT_EQ(m.ItemCount, 2);
  EXPECT_EQ(m.SearchType, stRegexList);
}

TEST(MatcherCompile, PlaceholdersStayLiteralInRegexesWhenNotExpanded) {
  TCompiledPart part(pkMainPart, false);
  part.Matcher.SearchType = stRegex;
  part.Matcher.SearchText = u"%MATCH%";
  part.Compile();
  // A literal regex: searched as plain text.
  EXPECT_EQ(part.Matcher.SearchType, stLiteral);
  // The text is in lower case because the part ignores case, as with aBc in the table of edge
  // cases. The percent signs show that %MATCH% was searched for as it stands.
  EXPECT_EQ(WideToUtf8(part.Matcher.SearchTexts[0]), "%match%");
  EXPECT_EQ(part.Context.PathExtracter(), nullptr);
}

TEST(MatcherCompile, WithoutExpansionPlainTextsKeepOnlyMatchPlaceholders) {
  TCompiledPart plain(pkMainPart, false);
  plain.Matcher.SearchText = u"a";
  plain.Matcher.ReplacementCount = 1;
  plain.Matcher.ReplacementText[0] = u"%FILENAME%-%MATCHN%";
  plain.Compile();
  // %FILENAME% is not expanded, so it joins the dash in one literal piece, and %MATCHN% makes the
  // second. The check is an ASSERT because the next line indexes the pieces.
  ASSERT_EQ(plain.Matcher.ReplacementPieces[0][0].size(), 2u);
  EXPECT_EQ(WideToUtf8(plain.Matcher.ReplacementPieces[0][0][0]->FValue), "%FILENAME%-");

  // In a regex replacement nothing is a placeholder, %group1% included.
  TCompiledPart regex(pkMainPart, false);
  regex.Matcher.SearchType = stRegex;
  // The regex does have a group 1, so %group1% staying plain text is not due to a missing group.
  regex.Matcher.SearchText = u"(a)b";
  regex.Matcher.ReplacementCount = 1;
  regex.Matcher.ReplacementText[0] = u"%group1%%MATCHN%";
  regex.Compile();
  const TPatternReplacement& r = *regex.Matcher.Items[0]->Replacements[0];
  EXPECT_TRUE(r.IsLiteral());
  EXPECT_EQ(WideToUtf8(r.GetLiteralText()), "%group1%%MATCHN%");
}

TEST(MatcherCompile, AnUnusedPathExtracterIsDropped) {
  for (bool used : {false, true}) {
    TCompiledPart part;
    part.Matcher.ReplacementCount = 1;
    part.Matcher.SearchText = u"a";
    part.Matcher.ReplacementText[0] = used ? u"%FILENAME%" : u"%MATCH%";
    part.Compile();
    // Whether the extracter is needed is settled once the parts are compiled: %FILENAME% in a
    // replacement keeps it, while %MATCH% needs only the match, so the pointer is null after this
    // call.
    part.Context.EndPrepare();
    EXPECT_EQ(part.Context.PathExtracter() != nullptr, used);
  }
}

// Two parts compiled in one context share their named groups, so the main replacement can insert
// text that the section part captured.
TEST(MatcherCompile, MainPartUsesANamedGroupOfTheSectioningPart) {
  TScandroftCompileContext context;
  context.BeginPrepare(true, false);
  TScandroftMatcher section(pkSectionPart), main(pkMainPart);
  section.SearchType = main.SearchType = stRegex;
  section.SearchText = u"(?<tag>[a-z]+):";
  main.SearchText = u"\\d+";
  main.ReplacementCount = 1;
  main.ReplacementText[0] = u"<${tag}=$0>";
  // The section part is compiled first so that tag is known when ${tag} in the main replacement is
  // read. Both are compiled before either is finished, because finishing drops captures that
  // nothing reads, and the only reader of tag is in the main part.
  section.Compile(context);
  main.Compile(context);
  main.FinishCompile();
  section.FinishCompile();

  auto data = TVXEditorDataBuffered::CreateFromText(u"abc: 12", dfUTF8);
  TVXDataCursor start(0), limit(data->Size);
  // The section match has to come before BuildReplacement, as it sets tag to abc. The main part
  // then searches from the same start and finds 12, so <${tag}=$0> becomes <abc=12>.
  ASSERT_TRUE(section.FindMatch(*data, limit, 0, start, 0));
  ASSERT_TRUE(main.FindMatch(*data, limit, 0, start, 0));
  TVXEditorDataBuffered out;
  main.BuildReplacement(out);
  WideString text;
  out.GetAllText(text);
  EXPECT_EQ(WideToUtf8(text), "<abc=12>");
}

TEST(MatcherCompile, FinishCompileDropsTheCapturesNothingReads) {
  TCompiledPart part;
  TScandroftMatcher& m = part.Matcher;
  m.SearchType = stRegex;
  m.SearchText = u"(a)(b)(c)";
  m.ReplacementCount = 1;
  // Only group 2 is read, so the captures of groups 1 and 3 can go.
  m.ReplacementText[0] = u"\\2";
  part.Compile();
  auto data = TVXEditorDataBuffered::CreateFromText(u"xabc", dfUTF8);
  TVXDataCursor start(0), limit(data->Size);
  ASSERT_TRUE(m.FindMatch(*data, limit, 0, start, 0));
  TPattern& p = *m.Items[0]->Matcher->FPattern;
  // In xabc group 1 takes part in the match at position 1, yet it reports -1 because its capture
  // was dropped. Group 2 still reports 2, and the bounds of the whole match, 1 to 4, do not depend
  // on the groups kept.
  EXPECT_EQ(TPatternGroup::FindByNumber(p.FGroups, 1)->GetLastStart(), -1);
  EXPECT_EQ(TPatternGroup::FindByNumber(p.FGroups, 2)->GetLastStart(), 2);
  EXPECT_EQ(m.MatchStart.Position, 1);
  EXPECT_EQ(m.MatchEnd.Position, 4);
}

// Regexes cost a few hundred bytes a character once compiled: a part's
// regexes together are refused past a limit, before any of it is parsed;
// the excess is what the box selects. Plain text has a higher limit.
TEST(MatcherCompile, RegexTextsPastTheLengthLimitAreRefused) {
  const std::size_t limit = TScandroftMatcher::MaxRegexLength;
  const WideString over(limit + 1, u'a');
  // Only search texts count toward the limit: x and the long text make limit + 2 characters, while
  // delimiters and replacements are left out. The long text spans characters 6 to 1,048,583, and
  // its last two are the excess, hence [2097162,2097166]. It is a named variable because Delimited
  // keeps just the pointer.
  const WideString delimited = u"x=>1\r\n" + over + u"=>2";
  const TCompileCase cases[] = {
      {"one regex",
       [&](TScandroftMatcher& m) {
         m.SearchType = stRegex;
         m.SearchText = over;
       },
       "regex box 0 [2097152,2097154]"},
      {"a list's items together",
       [&](TScandroftMatcher& m) {
         m.SearchType = stRegexList;
         // Together the items have limit + 1 characters. The range counts within the second item
         // and selects its last character, from 1,048,574 to 1,048,575, doubled to bytes.
         m.SearchList = {u"b.", WideString(limit - 1, u'a')};
       },
       "regex box 0 [2097148,2097150]"},
      {"a delimited list", Delimited(stRegexDelimited, delimited.c_str(), 1),
       "regex box 0 [2097162,2097166]"},
      {"plain text is not limited",
       [&](TScandroftMatcher& m) {
         m.SearchType = stLiteral;
         m.SearchText = WideString(4 * limit, u'b');
       },
       "type 0; "},
  };
  for (const TCompileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Only the start is compared, since a case that compiles prints its whole search text, here
    // millions of characters.
    EXPECT_EQ(Outcome(c.SetUp).substr(0, std::string(c.Expected).size()), c.Expected);
  }
  TCompiledPart part(pkMainPart, true, false);
  part.Matcher.SearchType = stRegex;
  part.Matcher.SearchText = over;
  try {
    part.Compile();
    // Reached only when Compile does not throw; without it the test would pass with no message
    // checked.
    ADD_FAILURE() << "compiled";
  } catch (const EMXMRegexParser& e) {
    EXPECT_NE(e.Message().find("1,048,576 characters"), std::string::npos) << e.Message();
  }
}

// Plain and hex search texts are refused past their own limit before any
// copy is made: a single text selects its excess, a list nothing.
TEST(MatcherCompile, SearchTextsPastTheLengthLimitAreRefused) {
  const std::size_t limit = TScandroftMatcher::MaxSearchTextLength;
  const TCompileCase cases[] = {
      {"one text",
       [&](TScandroftMatcher& m) {
         m.SearchType = stLiteral;
         m.SearchText = WideString(limit + 1, u'a');
       },
       "kind 4 box 0 [33554432,33554434]"},
      {"hex bytes",
       [&](TScandroftMatcher& m) {
         m.SearchType = stHex;
         // Hex data counts one per byte, so two bytes too many select limit to limit + 2, where
         // one wide character too many also spans two.
         m.SearchData = AnsiString(limit + 2, 'a');
       },
       "kind 4 box 0 [16777216,16777218]"},
      {"a list's items together",
       [&](TScandroftMatcher& m) {
         m.SearchType = stLiteralList;
         // The items have limit + 1 characters together, each being within the limit by itself;
         // the fault selects nothing.
         m.SearchList = {u"bc", WideString(limit - 1, u'a')};
       },
       "kind 4 box 0 [0,0]"},
      {"a delimited list",
       [&](TScandroftMatcher& m) {
         m.SearchType = stLiteralDelimited;
         // Unlike with regexes, the whole delimited text counts here. The six characters of the
         // first line, its break included, push it over, so the last six are selected: 12 bytes.
         m.SearchText = u"x=>1\r\n" + WideString(limit, u'a');
         m.ReplaceDelimiter = "=>";
         m.ReplacementCount = 1;
       },
       "kind 4 box 0 [33554432,33554444]"},
      {"the extra part's box",
       [&](TScandroftMatcher& m) {
         m.SearchType = stLiteral;
         // The length is the same as in the first row, but for the extra part the search text is
         // box 4 instead of 0.
         m.SearchText = WideString(limit + 1, u'a');
       },
       "kind 4 box 4 [", pkExtraPart},
      {"a regex list of literal items keeps the regex limit",
       [&](TScandroftMatcher& m) {
         m.SearchType = stRegexList;
         // These items hold nothing special and could become plain text, but the length is checked
         // while they still count as regexes, so the lower limit applies.
         m.SearchList = {WideString(limit + 1, u'a')};
       },
       "regex box 0 [2097152,"},
  };
  for (const TCompileCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Outcome(c.SetUp, c.Kind).substr(0, std::string(c.Expected).size()), c.Expected);
  }
}

}  // namespace
}  // namespace scandroft
