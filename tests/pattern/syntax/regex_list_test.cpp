#include <gtest/gtest.h>

#include <list>

#include "pattern/syntax/regex_list.h"
#include "pattern/syntax/replace_parser.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

// Compiles a list and reports each match with the item that matched.
class TListRun {
 public:
  explicit TListRun(bool Shared = false) : Parser(false, Shared) {}

  void Add(std::string_view Regex) {
    Items.emplace_back(Regex);
    Parser.ParseItem(false, false, false, TRegexText::FromUtf8(Regex),
                     TPatternEvent::Of<&TListRun::OnMatch>(this), &Items.back());
  }

  std::string Run(std::string_view Subject) {
    TPattern* P = Parser.ExtractPattern();
    TPatternMatcher M(P);
    TVXEditorDataWideString Data(test::Widen(Subject));
    std::string Out;
    for (bool Found = M.FindFirst(&Data); Found; Found = M.FindNext()) {
      if (!Out.empty()) Out += ' ';
      Out += std::to_string(M.MatchStart() / 2) + '-' + std::to_string(M.MatchEnd() / 2) + ':' +
             (Last ? *Last : std::string("?"));
    }
    return Out;
  }

  TPatternEventResult OnMatch(TPatternToken& Token, TBackTrackInfo&) {
    Last = static_cast<std::string*>(Token.FItem);
    return perContinue;
  }

  TRegexParserMulti Parser;
  std::list<std::string> Items;
  std::string* Last = nullptr;
};

TEST(RegexList, ItemsAreAlternativesThatTellWhichMatched) {
  TListRun L;
  L.Add("a");
  L.Add("b");
  L.Add("x|yy");
  EXPECT_EQ(L.Run("ba yy x"), "0-1:b 1-2:a 3-5:x|yy 6-7:x|yy");
}

TEST(RegexList, ReferencesCountFromTheItemsOwnGroups) {
  TListRun L;
  L.Add("(a)\\1");
  L.Add("(b)\\1");
  L.Add("(?P<n>c)(?(1)d)");
  EXPECT_EQ(L.Run("ab aa bb cd"), "3-5:(a)\\1 6-8:(b)\\1 9-11:(?P<n>c)(?(1)d)");
}

TEST(RegexList, EmptyItemsAddNothing) {
  TListRun L;
  L.Add("");
  L.Add("(?#nothing)");
  L.Add("q");
  EXPECT_EQ(L.Run("aq"), "1-2:q");
}

TEST(RegexList, Errors) {
  struct Case {
    const char* First;
    const char* Second;
    const char* Message;
    int Start, End;
  };
  const Case kCases[] = {
      {"(a)", "\\1", "Backreference to undefined capturing group 1", 1, 2},
      {"a", "(b(c)", "The regex has 1 more opening round brackets than closing round brackets", 5, 5},
      {"a", "|b", "The regex has an empty alternative, which will always match and effectively "
                  "truncate the regex at this point", 0, 1},
      {"a", "b|", "The regex has an empty alternative, which will always match and effectively "
                  "truncate the regex at this point", 1, 2},
      {"(a)", "(?(2)x)", "Conditional references undefined capturing group 2", 4, 5},
  };
  for (const Case& C : kCases) {
    TRegexParserMulti Parser(false, false);
    Parser.ParseItem(false, false, false, TRegexText::FromUtf8(C.First), {}, nullptr);
    try {
      Parser.ParseItem(false, false, false, TRegexText::FromUtf8(C.Second), {}, nullptr);
      ADD_FAILURE() << C.Second;
    } catch (const ERegexParser& E) {
      EXPECT_EQ(E.Message(), C.Message) << C.Second;
      EXPECT_EQ(E.ErrorStart, C.Start) << C.Second;
      EXPECT_EQ(E.ErrorEnd, C.End) << C.Second;
    }
    // After an error the parser starts a new list.
    Parser.ParseItem(false, false, false, TRegexText(u"z"), {}, nullptr);
    std::unique_ptr<TPattern> P(Parser.ExtractPattern());
    EXPECT_EQ(test::MatchAll(P.release(), "az"), "1-2");
  }
  TRegexParserMulti Empty(false, false);
  EXPECT_EQ(Empty.ExtractPattern(), nullptr);
}

// Each item's replacement refers to that item's own groups.
TEST(RegexList, ReplacementsOfItems) {
  TRegexParserMulti Parser(false, false);
  TRegexReplaceParser ReplaceParser(false);
  const char* const kItems[][2] = {{"(a)x", "[$1]"}, {"(b)(c)y", "<$1$2>"}, {"(d)z", "{$1$2}"}};
  std::vector<std::unique_ptr<TPatternReplacement>> Replacements;
  for (const auto& Item : kItems) {
    Parser.ParseItem(false, false, false, TRegexText::FromUtf8(Item[0]), {},
                     reinterpret_cast<void*>(Replacements.size()));
    Replacements.emplace_back(ReplaceParser.Parse(Parser.ItemGroups(), Parser.PatternGroups(),
                                                  TRegexText::FromUtf8(Item[1])));
  }
  EXPECT_EQ(Parser.ItemFirstGroup()->FNumber, 1);
  TPattern* P = Parser.ExtractPattern();
  TPatternMatcher M(P);
  TVXEditorDataWideString Data(u"ax bcy dz");
  std::string Out;
  std::size_t Item = 0;
  for (bool Found = M.FindFirst(&Data); Found; Found = M.FindNext(), ++Item)
    Out += RegexUtf8(M.BuildReplacement(*Replacements[Item]));
  EXPECT_EQ(Out, "[a]<bc>{d}");
}

}  // namespace
}  // namespace scandroft
