// Matches that are only counted are found many per call: a run reports
// exactly what it reports when it finds them one at a time.
#include <gtest/gtest.h>

#include "engine/run/batch_runner.h"
#include "model/results/results.h"
#include "model/results/results_file.h"
#include "model/results/results_items.h"
#include "tests/engine/run/run_support.h"

namespace scandroft::test {
namespace {

class CountingRun : public TRunTest {
 protected:
  // Per file: its name, its count and the matches it keeps (start-stop).
  std::string Summary(const TRunOutcome& out) const {
    std::string s = "files " + std::to_string(out.Results->MatchedFileCount()) + ", matches " +
                    std::to_string(out.Results->MatchCount()) + "\n";
    for (int f = 0; f < out.Results->FileCount(); ++f) {
      TResultsFile* file = out.Results->Files(f);
      s += file->FileName().substr(Dir.Path().size() + 1) + ": " + std::to_string(file->MatchCount()) + " [";
      for (int i = 0; i < file->SectionCount(); ++i)
        for (int j = 0; j < file->Sections(i)->MatchCount(); ++j)
          s += std::to_string(file->Sections(i)->Matches(j)->FileStart()) + "-" +
               std::to_string(file->Sections(i)->Matches(j)->FileStop()) + " ";
      s += "]\n";
    }
    return s;
  }
};

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::string Utf16Le(const std::u16string& text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += char(c & 0xFF);
    bytes += char(c >> 8);
  }
  return bytes;
}

// Files in UTF-8 (one larger than the read window, so that matches cross
// the edges of its blocks), UTF-16 and 8-bit text, searched whole and
// through the window, quick and with kept matches: the counting path and
// the one-by-one path agree on every count and every kept match.
TEST_F(CountingRun, CountsAsMatchByMatchTable) {
  const std::string line = "  fooBar := NewThing(x_1, nil) // ÉTÉ aab ABC\n";
  Put("big.txt", Repeat(line, 3000));
  Put("small.txt", "nil Nil NIL x\n");
  Put("wide.txt", Utf16Le(u"Ωmega ABC \U0001F600Zz nil aab\n" + std::u16string(200, u'Q')));
  Put("latin.txt", "caf\xE9 \xC9T\xC9 nil aab\n");
  Put("none.txt", "----\n");
  const char* patterns[] = {"\\p{Lu}", "\\b[A-Za-z_]\\w*\\b", "x*", "(?<=a)b", "\\bnil\\b", "[A-Z]{2,}"};
  struct TWay {
    const char* Name;
    std::int64_t InMemoryLimit, WholeReadLimit;
  };
  for (const char* pattern : patterns) {
    for (const TWay& way : {TWay{"whole", -1, -1}, TWay{"through the window", 1 << 16, -1}}) {
      for (TExecutionMode mode : {emQuick, emPreview}) {
        SCOPED_TRACE(std::string(pattern) + ", " + way.Name + (mode == emQuick ? ", quick" : ", preview"));
        SetRegex(Action, atSearch, pattern);
        Action.CaseSensitive = true;
        Core.InMemoryLimitOverride = way.InMemoryLimit;
        Core.WholeReadLimit = way.WholeReadLimit;
        Core.CountManyAtOnce = false;
        const TRunOutcome one = Run(mode);
        ASSERT_EQ(one.Results->ErrorType(), etNone) << one.Results->ErrorMessage();
        Core.CountManyAtOnce = true;
        const TRunOutcome many = Run(mode);
        ASSERT_EQ(many.Results->ErrorType(), etNone) << many.Results->ErrorMessage();
        EXPECT_EQ(Summary(many), Summary(one));
      }
    }
  }
}

// The results' limit falls inside a file: what is kept stops there and the
// rest of that file and every later one is counted.
TEST_F(CountingRun, TheMatchLimitFallingMidFileTable) {
  constexpr int kLimit = TScandroftResults::MaxKeptMatches;
  struct TCase {
    const char* Name;
    int InA, InB;
  };
  for (const TCase& c : {TCase{"inside the first file", kLimit + 777, 500},
                         TCase{"inside the second file", kLimit - 300, 1200},
                         TCase{"right at the first file's end", kLimit, 3}}) {
    SCOPED_TRACE(c.Name);
    Put("a.txt", Repeat("Ab", c.InA));
    Put("b.txt", Repeat("Cd\n", c.InB));
    SetRegex(Action, atSearch, "\\p{Lu}");
    Action.CaseSensitive = true;
    Core.CountManyAtOnce = false;
    const TRunOutcome one = Run(emPreview);
    Core.CountManyAtOnce = true;
    const TRunOutcome many = Run(emPreview);
    EXPECT_EQ(many.Results->MatchCount(), c.InA + c.InB);
    EXPECT_EQ(Summary(many), Summary(one));
  }
}

}  // namespace
}  // namespace scandroft::test
