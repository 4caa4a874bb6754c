// Incremental colouring equals colouring the whole text: random edits
// between random windows, each coloured through the parse protocol, and
// after every merge each byte of the valid range has the style a parse of
// the whole current text gives it.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/model_edits.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft::test {
namespace {

// Goes back to just after the previous line break, or to 0. A position on a line break belongs to
// the line it ends: in "ab\ncd" 2 gives 0 and 4 gives 3.
std::int64_t LineStart(const std::string& text, std::int64_t pos) {
  while (pos > 0 && text[static_cast<std::size_t>(pos - 1)] != '\n') --pos;
  return pos;
}

// The runs, the valid range and the pending edit, for failure messages.
struct TState {
  // Copies the runs and bounds, so a state taken before a parse still shows the old ones when a
  // failure is printed.
  explicit TState(const TColoringRig& rig)
      : Runs(rig.Syntax().Runs),
        From(rig.Syntax().ParsedFrom),
        To(rig.Syntax().ParsedTo),
        Edit{rig.Edit.EditPos, rig.Edit.EditEnd, rig.Edit.EditDelta} {}
  std::vector<TSyntaxRun> Runs;
  std::int64_t From, To;
  std::int64_t Edit[3];
};

std::ostream& operator<<(std::ostream& out, const TState& state) {
  for (const TSyntaxRun& r : state.Runs) out << r.Position << ':' << r.Style << ' ';
  return out << " valid " << state.From << ".." << state.To << " edit " << state.Edit[0] << ','
             << state.Edit[1] << ',' << state.Edit[2];
}

// One character for one, so positions in the failure message still index the printed text.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? '|' : c;
  return out;
}

// Each seed is a fresh text with 250 rounds of edits and a parse.
constexpr unsigned kSeeds = 200;

struct Setup {
  friend void PrintTo(const Setup& setup, std::ostream* out) { *out << setup.name; }
  const char* name;
  bool blocks;     // the reference lexes comments and strings
  bool decorated;  // a highlighter over the parser
  bool lineWindows;  // windows begin at line starts (line-restartable parsers)
};

class IncrementalTest : public ::testing::TestWithParam<Setup> {
 protected:
  // Hands out the parser under test. Undecorated, it moves out of FPlugIn; decorated, FPlugIn
  // keeps the inner parser, because the highlighter gets only a raw pointer. Each call replaces
  // the previous inner parser, so the highlighter over it must be gone by then, as it is when the
  // seed loop's local ends.
  std::unique_ptr<TSyntaxParser> MakeParser() {
    if (GetParam().blocks)
      FPlugIn = std::make_unique<TBlockParser>();
    else
      FPlugIn = std::make_unique<TWordParser>();
    if (!GetParam().decorated) return std::move(FPlugIn);
    auto highlighter = std::make_unique<THighlighter>(GetParam().blocks);
    highlighter->SetPlugIn(FPlugIn.get());
    return highlighter;
  }

  std::vector<std::int32_t> Expected(const std::string& text) const {
    if (GetParam().decorated) return HighlightedStyles(text, GetParam().blocks, kToyStyleCount);
    return ToyStyles(text, GetParam().blocks);
  }

  std::unique_ptr<TSyntaxParser> FPlugIn;  // kept while decorated
};

TEST_P(IncrementalTest, EqualsAWholeParseAfterEveryMerge) {
  for (unsigned seed = 1; seed <= kSeeds; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::unique_ptr<TSyntaxParser> parser = MakeParser();
    TColoringRig rig(*parser, RandomToyText(random, 300));
    // A number from 0 to n-1; for n of 0 or less it is 0, as the distribution needs a lower bound
    // not above the upper.
    auto below = [&](std::int64_t n) {
      return std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(n - 1, 0))(
          random);
    };
    for (int step = 0; step < 250; ++step) {
      // Zero to three edits, so some rounds colour a new window with none, and others have several
      // edits to merge.
      const int edits = static_cast<int>(below(4));
      std::string log;
      for (int e = 0; e < edits; ++e) {
        if (rig.Size() > 0 && below(5) < 2) {
          const std::int64_t at = below(rig.Size());
          // Cut at the end of the text: at 95 of 100 bytes, at most 5 are removed.
          const std::int64_t n = std::min<std::int64_t>(1 + below(12), rig.Size() - at);
          log += "del " + std::to_string(at) + "+" + std::to_string(n) + "; ";
          rig.Delete(at, n);
        } else {
          const std::int64_t at = below(rig.Size() + 1);
          std::string t = RandomToyText(random, 1 + static_cast<int>(below(3)));
          log += "ins " + std::to_string(at) + " '" + t + "'; ";
          rig.Insert(at, t);
        }
      }
      const std::string text = rig.Text();
      std::int64_t start = below(rig.Size() + 1);
      // Done before stop is derived, so the window's length counts from the line start.
      if (GetParam().lineWindows) start = LineStart(text, start);
      std::int64_t stop = std::min(rig.Size(), start + 1 + below(400));
      if (below(20) == 0) {
        start = 0;
        stop = rig.Size();
      }
      const TState before(rig);
      rig.ParseRange(start, stop);
      // Only the valid range is compared, as windows may leave the rest of the text uncoloured.
      std::string problem = rig.CheckValid(Expected(text));
      // The plug-in's own runs are checked as well, since the highlighter's colouring is laid over
      // them.
      if (problem.empty() && GetParam().decorated) {
        auto& data = dynamic_cast<TSyntaxDataPlugIn&>(rig.Syntax());
        problem = TColoringRig::CheckRuns(*data.PlugInData(), ToyStyles(text, GetParam().blocks));
        if (!problem.empty()) problem = "plug-in: " + problem;
      }
      ASSERT_EQ(problem, "") << "step " << step << ", window " << start << ".." << stop
                             << "\ntext " << Escaped(text) << "\nbefore " << before
                             << "\nafter " << TState(rig) << "\nedits " << log;
    }
    rig.ParseRange(0, rig.Size());
    rig.ParseRange(0, rig.Size());
    // For empty text the value is compared with itself, so nothing is required of it.
    EXPECT_EQ(rig.Syntax().ParsedFrom, rig.Size() > 0 ? 0 : rig.Syntax().ParsedFrom);
    EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
    EXPECT_EQ(rig.CheckValid(Expected(rig.Text())), "");
  }
}

// Line windows go with the word parser and not with the block parser, whose comments and strings
// may cross lines. The last argument names the cases; GoogleTest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(
    Parsers, IncrementalTest,
    ::testing::Values(Setup{"LineRestartable", false, false, true},
                      Setup{"NotRestartable", true, false, false},
                      Setup{"DecoratedLineRestartable", false, true, true},
                      Setup{"DecoratedNotRestartable", true, true, false}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

// The same through the model: its commands record the edits, its painting
// colours the page.
TEST(ModelIncrementalTest, EveryCommandLeavesThePageAsAWholeParseColoursIt) {
  // The text returned is empty on success; ASSERT stops at the first seed that fails.
  for (std::uint32_t seed = 1; seed <= 20; ++seed)
    ASSERT_EQ(RunRandomModelCommands(seed, 80, std::numeric_limits<std::int64_t>::max()), "");
}

}  // namespace
}  // namespace scandroft::test
