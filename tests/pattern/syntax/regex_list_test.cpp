/*
 * Joins several regexes into one pattern, one ParseItem call for each, and checks how the items
 * stay apart inside it. TListRun gives each item a callback and a pointer to its text; the
 * callback stores that pointer during matching, and Run reads it after each match. The other tests
 * drive the parser directly, to check errors in a later item and replacements tied to an item's
 * own groups. ExtractPattern comes after the last item, since it hands over the finished list.
 */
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
  explicit TListRun(bool shared = false) : Parser(false, shared) {}

  // The text must be stored before ParseItem is called, because the address of the stored copy is
  // what the callback later receives. The callback is also bound to this object, so the object
  // must stay in place while the pattern is in use.
  void Add(std::string_view regex) {
    Items.emplace_back(regex);
    Parser.ParseItem(false, false, false, TRegexText::FromUtf8(regex),
                     TPatternEvent::Of<&TListRun::OnMatch>(this), &Items.back());
  }

  // Writes each match as start-end:item, separated by spaces. For items a and b over "ba" this
  // gives "0-1:b 1-2:a".
  std::string Run(std::string_view subject) {
    TPattern* p = Parser.ExtractPattern();
    TPatternMatcher m(p);
    TVXEditorDataWideString data(test::Widen(subject));
    std::string out;
    for (bool found = m.FindFirst(&data); found; found = m.FindNext()) {
      if (!out.empty()) out += ' ';
      // The matcher reports byte offsets in UTF-16 text, so halving them gives character
      // positions. Last is not cleared between matches, so the question mark can appear only until
      // the callback has run once.
      out += std::to_string(m.MatchStart() / 2) + '-' + std::to_string(m.MatchEnd() / 2) + ':' +
             (Last ? *Last : std::string("?"));
    }
    return out;
  }

  // The cast is valid only because Add passed a std::string pointer as the item.
  TPatternEventResult OnMatch(TPatternToken& token, TBackTrackInfo&) {
    Last = static_cast<std::string*>(token.FItem);
    return perContinue;
  }

  TRegexParserMulti Parser;
  // A std::list keeps its elements at fixed addresses as it grows. A vector could move them and
  // leave the pointers held by earlier items dangling.
  std::list<std::string> Items;
  std::string* Last = nullptr;
};

// The alternation inside the third item does not split it: both yy at 3-5 and x at 6-7 are
// reported under its full text.
TEST(RegexList, ItemsAreAlternativesThatTellWhichMatched) {
  TListRun l;
  l.Add("a");
  l.Add("b");
  l.Add("x|yy");
  EXPECT_EQ(l.Run("ba yy x"), "0-1:b 1-2:a 3-5:x|yy 6-7:x|yy");
}

// In the second item \1 means (b), although that is the second group of the list. The condition in
// the third item likewise counts from 1 and finds the named group n.
TEST(RegexList, ReferencesCountFromTheItemsOwnGroups) {
  TListRun l;
  l.Add("(a)\\1");
  l.Add("(b)\\1");
  l.Add("(?P<n>c)(?(1)d)");
  EXPECT_EQ(l.Run("ab aa bb cd"), "3-5:(a)\\1 6-8:(b)\\1 9-11:(?P<n>c)(?(1)d)");
}

// An empty alternative would match at position 0. Instead, items that are empty or hold just a
// comment are dropped without an error, so "aq" matches only at q.
TEST(RegexList, EmptyItemsAddNothing) {
  TListRun l;
  l.Add("");
  l.Add("(?#nothing)");
  l.Add("q");
  EXPECT_EQ(l.Run("aq"), "1-2:q");
}

// Only the second item is at fault, and positions count from the start of its own text. The first
// case also shows that groups do not leak between items: (a) exists in the list, yet \1 in the
// next item is undefined.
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
  for (const Case& c : kCases) {
    TRegexParserMulti parser(false, false);
    parser.ParseItem(false, false, false, TRegexText::FromUtf8(c.First), {}, nullptr);
    try {
      parser.ParseItem(false, false, false, TRegexText::FromUtf8(c.Second), {}, nullptr);
      ADD_FAILURE() << c.Second;
    } catch (const ERegexParser& e) {
      EXPECT_EQ(e.Message(), c.Message) << c.Second;
      EXPECT_EQ(e.ErrorStart, c.Start) << c.Second;
      EXPECT_EQ(e.ErrorEnd, c.End) << c.Second;
    }
    // After an error the parser starts a new list.
    parser.ParseItem(false, false, false, TRegexText(u"z"), {}, nullptr);
    std::unique_ptr<TPattern> p(parser.ExtractPattern());
    // Each failed list began with an item matching a. Had it survived the error, "az" would also
    // match at 0-1.
    EXPECT_EQ(test::MatchAll(p.release(), "az"), "1-2");
  }
  // A list without items gives a null pointer, so callers have to check the result.
  TRegexParserMulti empty(false, false);
  EXPECT_EQ(empty.ExtractPattern(), nullptr);
}

// Each item's replacement refers to that item's own groups.
TEST(RegexList, ReplacementsOfItems) {
  TRegexParserMulti parser(false, false);
  TRegexReplaceParser replaceParser(false);
  const char* const kItems[][2] = {{"(a)x", "[$1]"}, {"(b)(c)y", "<$1$2>"}, {"(d)z", "{$1$2}"}};
  std::vector<std::unique_ptr<TPatternReplacement>> replacements;
  for (const auto& item : kItems) {
    parser.ParseItem(false, false, false, TRegexText::FromUtf8(item[0]), {},
                     reinterpret_cast<void*>(replacements.size()));
    // ItemGroups takes no item argument and describes the current item, so each replacement is
    // parsed before the next ParseItem call.
    replacements.emplace_back(replaceParser.Parse(parser.ItemGroups(), parser.PatternGroups(),
                                                  TRegexText::FromUtf8(item[1])));
  }
  // The last item holds the fourth group of the whole list, but its number starts again at 1.
  EXPECT_EQ(parser.ItemFirstGroup()->FNumber, 1);
  TPattern* p = parser.ExtractPattern();
  TPatternMatcher m(p);
  TVXEditorDataWideString data(u"ax bcy dz");
  std::string out;
  std::size_t item = 0;
  // The counter picks the right replacement only because the subject holds the matches in the same
  // order as the items.
  for (bool found = m.FindFirst(&data); found; found = m.FindNext(), ++item)
    out += RegexUtf8(m.BuildReplacement(*replacements[item]));
  // The third item has one group, so its $2 adds nothing and the result is {d}. Spaces between
  // matches are missing because only replacements are collected.
  EXPECT_EQ(out, "[a]<bc>{d}");
}

}  // namespace
}  // namespace scandroft
