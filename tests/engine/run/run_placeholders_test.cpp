// Section and line placeholders as a run fills them: a file searched whole
// takes each match's line for its section, so every section type that
// makes lines the sections gives the same values, for literal and regex
// searches, collected and replaced.
#include <functional>

#include <gtest/gtest.h>

#include "engine/placeholders/search_errors.h"
#include "model/results/results.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"
#include "ui/prefs/data_format_prefs.h"
#include "ui/prefs/prefs.h"

namespace scandroft::test {
namespace {

class PlaceholderRun : public TRunTest {
 protected:
  PlaceholderRun() {
    Preferences->DataFormats.clear();
    Preferences->DefaultDataFormat = dfUTF8;
  }
  TScopedSystemFormat FSystem{dfUTF8};
};

TEST_F(PlaceholderRun, LineAndSectionValuesAgreeAcrossSectionTypesSearchesAndActions) {
  using TTag = std::function<std::string(int number, const std::string& line)>;
  struct TCase {
    const char* Name;
    TSectionType Sections;
    const char* Replacement;
    TTag Tag;  // what one match becomes
  };
  const TTag all = [](int n, const std::string& l) {
    const std::string v = std::to_string(n) + ":" + l;
    return "[" + v + ":" + v + "]";
  };
  const TTag section = [](int n, const std::string& l) { return "[" + std::to_string(n) + ":" + l + "]"; };
  const TCase cases[] = {
      {"whole file count lines", scWholeFileCountLines, "[%LINEN%:%LINE%:%SECTIONN%:%SECTION%]", all},
      {"line", scLine, "[%LINEN%:%LINE%:%SECTIONN%:%SECTION%]", all},
      {"line breaks", scLineBreaks, "[%LINEN%:%LINE%:%SECTIONN%:%SECTION%]",
       [&](int n, const std::string& l) { return all(n, l + "\n"); }},
      {"whole file", scWholeFile, "[%SECTIONN%:%SECTION%]", section},
      {"split along line breaks", scSplit, "[%SECTIONN%:%SECTION%]", section},
  };
  const std::string one = "one cat", two = "two cat cat";
  for (const TCase& c : cases) {
    for (const bool regex : {false, true}) {
      for (const TActionType type : {atCollect, atReplace}) {
        SCOPED_TRACE(std::string(c.Name) + (regex ? " regex " : " literal ") +
                     (type == atCollect ? "collect" : "replace"));
        TTempDir out;
        Action = TScandroftAction();
        (regex ? SetRegex : SetLiteral)(Action, type, "cat", c.Replacement);
        Action.SectionType = c.Sections;
        Action.SectionSearchType = stRegex;
        Action.SectionSearchText = u"\\n";
        Action.TargetDelimiter = "|";
        Action.TargetType = type == atCollect ? ttSingle : ttSame;
        Action.TargetLocation = out / "out.txt";
        const std::string f = Put("f.txt", one + "\n" + two + "\n");
        TRunOutcome run = Run(emExecute);
        ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
        const std::string a = c.Tag(1, one), b = c.Tag(2, two);
        if (type == atCollect) EXPECT_EQ(ReadFile(out / "out.txt"), a + "|" + b + "|" + b);
        else EXPECT_EQ(ReadFile(f), "one " + a + "\ntwo " + b + " " + b + "\n");
      }
    }
  }
}

// A later pass searches the text the earlier one left: its lines are
// counted in that text, not on from where the earlier pass stopped.
TEST_F(PlaceholderRun, ALaterPassCountsTheLinesOfTheTextItSearches) {
  const std::string f = Put("f.txt", "qq\nqq\nqq\nzzzzzzzz\nb\n");
  SetList(Action, atReplace, {"qq", "b"}, {"", "<%LINEN%>"});
  Action.Concurrent = false;  // a pass per item
  Action.TargetType = ttSame;
  TRunOutcome run = Run(emExecute);
  ASSERT_EQ(run.Results->ErrorType(), etNone) << run.Results->ErrorMessage();
  EXPECT_EQ(ReadFile(f), "\n\n\nzzzzzzzz\n<5>\n");
}

// In a file searched whole a match's line is known only once it is found:
// the main part cannot search for it, while sectioned files can.
TEST_F(PlaceholderRun, TheMainSearchTakesTheLineOnlyFromSectionedFiles) {
  Put("f.txt", "cat1\ncat1\ncat3\n");
  for (const bool regex : {false, true}) {
    for (const char* text : {"cat%LINEN%", "cat%SECTIONN%"}) {
      SCOPED_TRACE(std::string(text) + (regex ? " regex" : " literal"));
      (regex ? SetRegex : SetLiteral)(Action, atSearch, text, "");
      Action.SectionType = scWholeFileCountLines;
      try {
        Run(emPreview);
        ADD_FAILURE() << "accepted";
      } catch (const ERegexParser& e) {
        EXPECT_NE(e.Message().find("only available in the search text of the main action when the files are sectioned"),
                  std::string::npos)
            << e.Message();
      }
      Action.SectionType = scLine;
      TRunOutcome run = Run(emPreview);
      EXPECT_EQ(run.Results->MatchCount(), 2);
    }
  }
}

}  // namespace
}  // namespace scandroft::test
