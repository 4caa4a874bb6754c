// What a run keeps stays bounded: at most the results' match limit of
// matches, the rest counted, and of a long line only a window around each
// match.
#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

class BoundedRun : public TRunTest {};

constexpr int kLimit = TScandroftResults::MaxKeptMatches;

int KeptMatches(const TScandroftResults& results) {
  int kept = 0;
  for (int f = 0; f < results.FileCount(); ++f)
    for (int s = 0; s < results.Files(f)->SectionCount(); ++s) kept += results.Files(f)->Sections(s)->MatchCount();
  return kept;
}

std::string Lines(int count) {
  std::string text;
  text.reserve(std::size_t(count) * 2);
  for (int i = 0; i < count; ++i) text += "x\n";
  return text;
}

struct TLimitCase {
  const char* Name;
  TActionType Type;
  int InA, InB;
  int Kept;
};

// The limit holds inside a file too: the file that reaches it keeps only
// what was left and counts the rest, as every file after it does.
TEST_F(BoundedRun, MatchLimitHoldsInsideAFileTable) {
  const TLimitCase cases[] = {
      {"one file past the limit", atSearch, kLimit + 50, 0, kLimit},
      {"the second file crosses it", atSearch, kLimit - 10, 30, kLimit},
      {"exactly the limit keeps all", atSearch, kLimit, 0, kLimit},
      {"a replace's preview", atReplace, kLimit + 50, 0, kLimit},
      {"a collect's preview", atCollect, kLimit + 50, 0, kLimit},
  };
  for (const TLimitCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Put("a.txt", Lines(c.InA));
    Put("b.txt", Lines(c.InB));
    SetLiteral(Action, c.Type, "x", "y");
    TRunOutcome out = Run(emPreview);
    ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
    EXPECT_EQ(out.Results->MatchCount(), c.InA + c.InB);
    EXPECT_EQ(KeptMatches(*out.Results), c.Kept);
  }
}

TEST_F(BoundedRun, MatchLimitHoldsInFileSections) {
  Put("a.txt", Lines(kLimit + 20));
  SetLiteral(Action, atSearch, "x");
  Action.SectionType = scLine;
  TRunOutcome out = Run(emPreview);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_EQ(out.Results->MatchCount(), kLimit + 20);
  EXPECT_EQ(KeptMatches(*out.Results), kLimit);
}

std::string Text(TVXEditorData& data, std::int64_t from = 0, std::int64_t to = -1) {
  WideString text;
  data.GetRangeText(text, from, to < 0 ? data.Size : to);
  return WideToUtf8(text);
}

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

struct TWindowCase {
  const char* Name;
  std::string Content;
  const char* Regex;
  std::vector<std::string> Sections;  // each section's text
  std::vector<std::string> Matches;   // each match's text, in order
};

// A line longer than 4,096 characters keeps a window of 100 characters on
// either side of each match, with "…" where it was cut; a match longer than
// 4,096 characters keeps its first and last 2,048. Shorter lines stay whole.
TEST_F(BoundedRun, LongLinesKeepAWindowAroundEachMatchTable) {
  const std::string y100 = std::string(100, 'y'), e100 = Repeat("é", 100);
  const std::string longMatch = "h" + std::string(5000, 'o') + "h";
  const TWindowCase cases[] = {
      {"a line of 4,096 characters stays whole",
       std::string(2000, 'y') + "hello" + std::string(2091, 'y') + "\nnext\n", "hello",
       {std::string(2000, 'y') + "hello" + std::string(2091, 'y')}, {"hello"}},
      {"cut on both sides", std::string(5000, 'y') + "hello" + std::string(5000, 'y') + "\n", "hello",
       {"…" + y100 + "hello" + y100 + "…"}, {"hello"}},
      {"at the line's start and the file's end", "hello" + std::string(5000, 'y') + "hello", "hello",
       {"hello" + y100 + "…", "…" + y100 + "hello"}, {"hello", "hello"}},
      {"characters, not bytes", Repeat("é", 5000) + "hello" + Repeat("é", 5000) + "\n", "hello",
       {"…" + e100 + "hello" + e100 + "…"}, {"hello"}},
      {"a match in the window joins it", std::string(5000, 'y') + "ab" + std::string(50, 'y') + "cd" +
                                             std::string(5000, 'y'),
       "ab|cd", {"…" + y100 + "ab" + std::string(50, 'y') + "cd" + std::string(48, 'y') + "…"}, {"ab", "cd"}},
      {"windows share no text", std::string(5000, 'y') + "ab" + std::string(150, 'y') + "cd" +
                                    std::string(5000, 'y'),
       "ab|cd", {"…" + y100 + "ab" + y100 + "…", "…" + std::string(50, 'y') + "cd" + y100 + "…"}, {"ab", "cd"}},
      {"a long match keeps its ends", std::string(5000, 'y') + longMatch + std::string(5000, 'y'), "ho+h",
       {"…" + y100 + "h" + std::string(2047, 'o') + "…" + std::string(2047, 'o') + "h" + y100 + "…"},
       {"h" + std::string(2047, 'o') + "…" + std::string(2047, 'o') + "h"}},
  };
  for (const TWindowCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Put("a.txt", c.Content);
    SetRegex(Action, atSearch, c.Regex);
    Action.CaseSensitive = true;
    TRunOutcome out = Run(emPreview);
    TResultsFile* a = Record(out, Dir / "a.txt");
    ASSERT_TRUE(a);
    std::vector<std::string> sections, matches;
    for (int s = 0; s < a->SectionCount(); ++s) {
      TResultsSection& section = *a->Sections(s);
      EXPECT_EQ(section.Number(), 1);
      sections.push_back(Text(*section.Data()));
      for (int m = 0; m < section.MatchCount(); ++m) {
        TResultsMatch& match = *section.Matches(m);
        matches.push_back(WideToUtf8(match.Text()));
        EXPECT_EQ(Text(*section.Data(), match.SectionStart(), match.SectionStop()), matches.back());
      }
    }
    EXPECT_EQ(sections, c.Sections);
    EXPECT_EQ(matches, c.Matches);
  }
}

// Only what the results keep is cut: a replace changes the whole line,
// and its matches point at their places in the file.
TEST_F(BoundedRun, ReplaceOnALongLineChangesTheWholeFile) {
  const std::string line = std::string(6000, 'y') + "hello" + std::string(6000, 'y') + "hello\n";
  const std::string path = Put("a.txt", line);
  SetLiteral(Action, atReplace, "hello", "bye");
  Action.TargetType = ttSame;
  TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_TRUE(ReadFile(path) == std::string(6000, 'y') + "bye" + std::string(6000, 'y') + "bye\n");
  TResultsFile* a = Record(out, path);
  ASSERT_TRUE(a);
  ASSERT_EQ(a->MatchCount(), 2);
  ASSERT_EQ(a->SectionCount(), 2);
  TResultsMatch& second = *a->Sections(1)->Matches(0);
  EXPECT_EQ(second.FileStart(), 12005);
  EXPECT_EQ(second.TargetStart(), 12003);
  EXPECT_EQ(WideToUtf8(second.Replacement()), "bye");
}

}  // namespace
}  // namespace scandroft::test
