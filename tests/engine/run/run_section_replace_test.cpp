// Replacing section by section gives what a whole-file replace of the same
// text gives: the same bytes, and matches with the same offsets in the file
// as read and in the target, also when a list is replaced in passes.
#include <algorithm>
#include <functional>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

// What a match says, for comparing two runs.
using TMatchView = std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::string, std::string, int>;

std::vector<TMatchView> MatchesOf(TResultsFile& file) {
  std::vector<TMatchView> all;
  for (int i = 0; i < file.SectionCount(); ++i) {
    TResultsSection& s = *file.Sections(i);
    for (int j = 0; j < s.MatchCount(); ++j) {
      const TResultsMatch& m = *s.Matches(j);
      all.emplace_back(m.FileStart(), m.FileStop(), m.TargetStart(), m.TargetStop(), WideToUtf8(m.Text()),
                       WideToUtf8(m.Replacement()), m.Step());
    }
  }
  std::sort(all.begin(), all.end());
  return all;
}

class SectionReplaceRun : public TRunTest {
 protected:
  // Runs Action over one file as it is, then with line sections; the
  // results of both and the bytes each left.
  struct TBoth {
    std::string Whole, Lines;
    std::vector<TMatchView> WholeMatches, LineMatches;
  };
  TBoth WholeAndLines(const std::string& text, TExecutionMode mode,
                      const std::function<void(TScandroftAction&)>& asLines) {
    TBoth both;
    const std::string f = Put("f.txt", text);
    Action.TargetType = ttSame;
    TScandroftAction whole = Action;
    TRunOutcome out = Run(mode);
    EXPECT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    both.Whole = ReadFile(f);
    if (TResultsFile* r = Record(out, f)) both.WholeMatches = MatchesOf(*r);

    Put("f.txt", text);
    asLines(Action);
    out = Run(mode);
    EXPECT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    both.Lines = ReadFile(f);
    if (TResultsFile* r = Record(out, f)) both.LineMatches = MatchesOf(*r);
    EXPECT_EQ(Leftovers(), "");
    Action = whole;
    return both;
  }
};

TEST_F(SectionReplaceRun, AListReplacedInPassesLineByLineIsTheWholeFileReplace) {
  // Later items meet the text earlier ones made, in lines of changing length.
  const std::string text = "xa ya\nb a\nnone\naab\n\nlast ab";
  for (TExecutionMode mode : {emExecute, emPreview}) {
    SCOPED_TRACE(mode == emExecute ? "execute" : "preview");
    SetList(Action, atReplace, {"a", "b"}, {"bb", "c"});
    Action.Concurrent = false;
    const TBoth both = WholeAndLines(text, mode, [](TScandroftAction& a) { a.SectionType = scLine; });
    if (mode == emExecute) {
      EXPECT_EQ(both.Whole, "xcc ycc\nc cc\nnone\nccccc\n\nlccst ccc");
      EXPECT_EQ(both.Lines, both.Whole);
    }
    ASSERT_EQ(both.WholeMatches.size(), 24u);
    EXPECT_EQ(both.LineMatches, both.WholeMatches);
  }
}

TEST_F(SectionReplaceRun, AMatchStandingForItsSectionExpandsItsGroups) {
  const std::string text = "id 12 and 7\nno digits\nx99\n";
  SetRegex(Action, atReplace, "[^\\n]*?(\\d+)[^\\n]*", "n=\\1");
  const TBoth both = WholeAndLines(text, emExecute, [](TScandroftAction& a) {
    a.SearchText = u"(\\d+)";
    a.SectionType = scLine;
    a.ReplaceSections = true;
  });
  EXPECT_EQ(both.Whole, "n=12\nno digits\nn=99\n");
  EXPECT_EQ(both.Lines, both.Whole);
  // One match spanning each replaced line, at the same places.
  EXPECT_EQ(both.LineMatches.size(), 2u);
  EXPECT_EQ(both.LineMatches, both.WholeMatches);
}

TEST_F(SectionReplaceRun, EachItemReplacesTheSectionsItStandsFor) {
  const std::string f = Put("f.txt", "a cat\nthe dog\nboth dog cat\nnone\n");
  SetList(Action, atReplace, {"cat", "dog"}, {"CAT LINE", "DOG LINE"});
  Action.Concurrent = true;  // the first match in the line stands for it
  Action.TargetType = ttSame;
  Action.SectionType = scLine;
  Action.ReplaceSections = true;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_EQ(ReadFile(f), "CAT LINE\nDOG LINE\nDOG LINE\nnone\n");
}

// Where no match stands for a section (inverted sections, sections found
// with find-all), the single replacement is built as for a match that is the
// whole section: match placeholders take the section, counters count it,
// regex escapes apply and group references insert nothing.
TEST_F(SectionReplaceRun, ASectionWithoutAStandingMatchTakesTheSingleReplacementExpanded) {
  struct TCase {
    const char* Label;
    std::function<void(TScandroftAction&)> Set;
    std::string Expected;
  };
  const std::string text = "a cat\nplain\nthe dog\ncat and dog\n";
  const std::vector<TCase> cases = {
      {"inverted literal",
       [](TScandroftAction& a) {
         SetLiteral(a, atReplace, "cat", "<%MATCH%|%LINELEFT%%LINERIGHT%|%MATCHFILEN%|%LINEN%|%MATCHSTART%>");
         a.InvertResults = true;
       },
       "a cat\n<plain||1|2|6>\n<the dog||2|3|12>\ncat and dog\n"},
      {"inverted regex with an escape and a group",
       [](TScandroftAction& a) {
         SetRegex(a, atReplace, "(c)at", "[\\1\\t%MATCH%$1]");
         a.InvertResults = true;
       },
       "a cat\n[\tplain]\n[\tthe dog]\ncat and dog\n"},
      {"find-all over a list",
       [](TScandroftAction& a) {
         SetList(a, atReplace, {"cat", "dog"});
         a.Replacement = u"<%MATCH% %MATCHN%>";
         a.SectionFindAll = true;
         a.ReplaceSections = true;
       },
       "a cat\nplain\nthe dog\n<cat and dog 1>\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    Action = TScandroftAction();
    c.Set(Action);
    Action.SectionType = scLine;
    Action.TargetType = ttSame;
    const std::string f = Put("f.txt", text);
    TRunOutcome out = Run(emExecute);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(ReadFile(f), c.Expected);
  }
}

}  // namespace
}  // namespace scandroft::test
