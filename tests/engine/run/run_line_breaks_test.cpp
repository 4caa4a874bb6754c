// Line breaks typed in a search or replacement text: they stand for the
// break each file writes (LF, CR LF or CR), while a regex's \n and \r keep
// their meaning.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/results/results.h"
#include "model/results/results_file.h"
#include "tests/engine/run/run_support.h"
#include "tests/support/file_io.h"

namespace scandroft::test {
namespace {

// The same text with each "\n" written as brk.
std::string With(const std::string& text, const std::string& brk) {
  std::string out;
  for (char c : text) c == '\n' ? out += brk : out += c;
  return out;
}

class LineBreakRun : public TRunTest {
 protected:
  // The files with matches, and how many.
  std::map<std::string, int> Found(const TRunOutcome& outcome) const {
    std::map<std::string, int> found;
    for (const auto& [name, count] : Counts(outcome))
      if (count > 0) found[name] = count;
    return found;
  }
  // One file per break style: lf.txt, crlf.txt, cr.txt.
  void PutEachStyle(const std::string& text) {
    Put("lf.txt", text);
    Put("crlf.txt", With(text, "\r\n"));
    Put("cr.txt", With(text, "\r"));
  }
};

constexpr char kGo[] = "// Package bufio\npackage bufio\n\nimport (\n\t\"bytes\"\n)\n\nfunc Reader() {}\n";

TEST_F(LineBreakRun, ATypedBreakFindsEveryStyleWhateverTheBoxWrote) {
  PutEachStyle(kGo);
  struct TCase {
    const char* Name;
    std::string Search;
  };
  const std::vector<TCase> cases = {
      {"typed LF", "package bufio\n\nimport ("},
      {"typed CR LF", "package bufio\r\n\r\nimport ("},
      {"typed CR", "package bufio\r\rimport ("},
      {"Enter after a word", "reader() {}\r\n"},
      {"break first", "\nimport"},
  };
  for (const TCase& c : cases) {
    SetLiteral(Action, atSearch, c.Search);
    const TRunOutcome out = Run(emPreview);
    EXPECT_EQ(Found(out), (std::map<std::string, int>{{"cr.txt", 1}, {"crlf.txt", 1}, {"lf.txt", 1}}))
        << c.Name;
  }
}

TEST_F(LineBreakRun, ListItemsAndCaseFollowTheFileToo) {
  PutEachStyle(kGo);
  SetList(Action, atSearch, {"IMPORT (\r\n\t\"BYTES\"", "nothing\nhere"});
  const TRunOutcome out = Run(emPreview);
  EXPECT_EQ(Found(out), (std::map<std::string, int>{{"cr.txt", 1}, {"crlf.txt", 1}, {"lf.txt", 1}}));
}

TEST_F(LineBreakRun, ABreakNeverMatchesHalfACrLf) {
  // Two typed breaks are two line breaks, not the CR and the LF of one.
  Put("crlf.txt", "a\r\nb\r\n\r\nc");
  SetLiteral(Action, atSearch, "a\n\nb");
  EXPECT_TRUE(Found(Run(emPreview)).empty());
  SetLiteral(Action, atSearch, "b\n\nc");
  EXPECT_EQ(Found(Run(emPreview)), (std::map<std::string, int>{{"crlf.txt", 1}}));
}

TEST_F(LineBreakRun, RegexEscapesKeepTheirMeaning) {
  PutEachStyle("one\ntwo\n");
  // Literal in effect, but typed as escapes: only LF data holds "\n".
  SetRegex(Action, atSearch, "one\\ntwo");
  EXPECT_EQ(Found(Run(emPreview)), (std::map<std::string, int>{{"lf.txt", 1}}));
  SetRegex(Action, atSearch, "one\\r\\ntwo");
  EXPECT_EQ(Found(Run(emPreview)), (std::map<std::string, int>{{"crlf.txt", 1}}));
}

TEST_F(LineBreakRun, ATypedBreakInAReplacementWritesTheFilesOwnBreak) {
  PutEachStyle("a=1\nb=2\n");
  Put("none.txt", "a=1");
  Put("utf16.txt", std::string("\xFF\xFE" "a\0=\0" "1\0\r\0\n\0", 12));
  // Typed as the window's box writes Enter.
  SetLiteral(Action, atReplace, "a=1", "a=1\r\nc=3");
  Action.TargetType = ttSame;
  Action.BackupType = btNone;
  const TRunOutcome out = Run(emExecute);
  ASSERT_EQ(out.Results->ErrorType(), etNone) << out.Results->ErrorMessage();
  EXPECT_EQ(ReadFile(Dir / "lf.txt"), "a=1\nc=3\nb=2\n");
  EXPECT_EQ(ReadFile(Dir / "crlf.txt"), "a=1\r\nc=3\r\nb=2\r\n");
  EXPECT_EQ(ReadFile(Dir / "cr.txt"), "a=1\rc=3\rb=2\r");
  EXPECT_EQ(ReadFile(Dir / "none.txt"), "a=1\nc=3");
  EXPECT_EQ(ReadFile(Dir / "utf16.txt"),
            std::string("\xFF\xFE" "a\0=\0" "1\0\r\0\n\0" "c\0=\0" "3\0\r\0\n\0", 22));
}

TEST_F(LineBreakRun, ABreakReplacedByABreakTakesEachFilesStyle) {
  // Joining lines and splitting them again, over files of every style.
  PutEachStyle("x;y\n");
  SetLiteral(Action, atReplace, ";", "\n");
  Action.TargetType = ttSame;
  Action.BackupType = btNone;
  Run(emExecute);
  EXPECT_EQ(ReadFile(Dir / "lf.txt"), "x\ny\n");
  EXPECT_EQ(ReadFile(Dir / "crlf.txt"), "x\r\ny\r\n");
  EXPECT_EQ(ReadFile(Dir / "cr.txt"), "x\ry\r");
}

}  // namespace
}  // namespace scandroft::test
