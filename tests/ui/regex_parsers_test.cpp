// The colouring parsers of the search and replacement boxes: runs, clicks,
// brackets and colours.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"
#include "tests/ui/regex_test_support.h"
#include "ui/colors/regex_colors.h"

namespace scandroft::test {
namespace {

TEST(PlaceholderParserTest, RefusedClosingSignOpensTheNext) {
  TSyntaxParserPlaceholders parser;
  // Without a handler no pair of signs counts as a placeholder, so the text stays one plain run.
  EXPECT_EQ(Runs(parser, "%a%b%"), "0:0");
  parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%b%"; };
  // The signs at 0 and 2 enclose %a%, which is refused. The sign at 2 is then tried as an opening
  // one, and %b% gets style 2 from there to the end.
  EXPECT_EQ(Runs(parser, "%a%b%"), "0:0 2:2");
  // Two placeholders that touch keep a run each, at 1 and 4, though both have style 2.
  EXPECT_EQ(Runs(parser, "x%b%%b%y"), "0:0 1:2 4:2 7:0");
}

TEST(PlaceholderParserTest, AWindowColoursOnToTheEnd) {
  TSyntaxParserPlaceholders parser;
  parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%long%"; };
  TColoringRig rig(parser, "ab %lo% cd", dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(RunsText(rig.Syntax(), rig.Size()), "0:0");
  // Typing inside the text makes a placeholder that reaches past the window.
  rig.Insert(6, "ng");
  // The text is now "ab %long% cd", 12 bytes, with the placeholder at 3-9. The window ends at 6,
  // inside it, yet the parse must go on, since the edit changed colours past the window.
  rig.ParseRange(0, 6);
  EXPECT_EQ(rig.Syntax().ParsedTo, rig.Size());
  EXPECT_EQ(RunsText(rig.Syntax(), rig.Size()), "0:0 3:2 9:0");
}

// Windows after edits colour as the whole text does.
TEST(PlaceholderParserTest, IncrementalEqualsWhole) {
  // The pieces are mostly halves of placeholders, so that an edit can make or break one: typing
  // "a" after the first sign of the refused %b% gives the accepted %ab%.
  const char* const pieces[] = {"%", "a", "b", "%a%", "%b", " ", "\n", "x%"};
  auto accept = [](const WideString& t) { return t == u"%a%" || t == u"%ab%" || t == u"%b %"; };
  for (unsigned seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The seed fixes the edits of a round, so a failure can be repeated from the trace.
    std::mt19937 random(seed);
    // Gives 0 to n - 1, and 0 for an empty range, which the distribution itself does not allow.
    auto below = [&](std::int64_t n) {
      return std::uniform_int_distribution<std::int64_t>(0, std::max<std::int64_t>(n - 1, 0))(random);
    };
    std::string text;
    while (text.size() < 200) text += pieces[below(std::size(pieces))];
    TSyntaxParserPlaceholders parser;
    parser.OnCheckPlaceholder = accept;
    TColoringRig rig(parser, text, dfUTF8);
    for (int step = 0; step < 100; ++step) {
      std::string log;
      if (rig.Size() > 0 && below(3) == 0) {
        const std::int64_t at = below(rig.Size());
        // One to four bytes, cut at the end of the text.
        const std::int64_t n = std::min<std::int64_t>(1 + below(4), rig.Size() - at);
        log = "del " + std::to_string(at) + "+" + std::to_string(n);
        rig.Delete(at, n);
      } else {
        // One more than the size, so that text is also added at the very end.
        const std::int64_t at = below(rig.Size() + 1);
        const char* piece = pieces[below(std::size(pieces))];
        log = "ins " + std::to_string(at) + " " + piece;
        rig.Insert(at, piece);
      }
      // The size given is far beyond the text, so no run is left out. This is the state after the
      // edit and before the window is coloured.
      const std::string before = RunsText(rig.Syntax(), 1 << 20);
      const std::int64_t start = below(rig.Size() + 1);
      // A window has 1 to 40 bytes, fewer near the end of the text and none when it starts there.
      rig.ParseRange(start, std::min(rig.Size(), start + 1 + below(40)));
      log += " window " + std::to_string(start) + "\nbefore " + before + "\nafter " + RunsText(rig.Syntax(), 1 << 20) + "\ntext " + rig.Text();
      // The reference gets its own parser, because a parser follows one rig's text at a time.
      TSyntaxParserPlaceholders whole;
      whole.OnCheckPlaceholder = accept;
      TColoringRig fresh(whole, rig.Text(), dfUTF8);
      fresh.ParseRange(0, fresh.Size());
      std::vector<std::int32_t> styles(std::size_t(fresh.Size()));
      for (std::int64_t p = 0; p < fresh.Size(); ++p) {
        std::int64_t runStart;
        styles[std::size_t(p)] = fresh.Syntax().GetRunAt(runStart, p);
      }
      // A mismatch ends the test at once, as later steps build on the runs of this one.
      ASSERT_EQ(rig.CheckValid(styles), "") << "step " << step << " " << log;
    }
  }
}

struct TRunCase {
  const char* Text;
  const char* Runs;
};

TEST(RegexParserTest, Runs) {
  // Styles 7 to 11 are the nesting levels and 3 marks a fault. A bar takes its group's colour, 7
  // in "(a|b)", but has 2 outside a group. An unclosed bracket is marked by itself, and what
  // follows keeps its usual style: "(ab" has 3 at 0 and 0 from 1 on.
  const TRunCase cases[] = {
      {"a(b)c", "0:0 1:7 2:0 3:7 4:0"},
      {"((a))", "0:7 1:8 2:0 3:8 4:7"},
      // The sixth level takes the first colour again.
      {"((((((a))))))", "0:7 1:8 2:9 3:10 4:11 5:7 6:0 7:7 8:11 9:10 10:9 11:8 12:7"},
      {"(ab", "0:3 1:0"},
      {"[ab", "0:3 1:5"},
      {"a|b", "0:0 1:2 2:0"},
      {"(a|b)", "0:7 1:0 2:7 3:0 4:7"},
      {"[^a-z\\d]+", "0:5 2:5 3:5 4:5 5:6 7:5 8:2"},
      {"a(?#note)\\d{2,3}", "0:0 1:4 9:2 11:2"},
      {"(?x:a)", "0:3 4:0 5:7"},
      {"\\q", "0:3"},
  };
  TSyntaxParserRegex parser;
  for (const TRunCase& c : cases) EXPECT_EQ(Runs(parser, c.Text), c.Runs) << c.Text;
}

TEST(ReplaceParserTest, Runs) {
  TSyntaxParserRegexReplace parser;
  EXPECT_EQ(Runs(parser, "a$1\\nb"), "0:0 1:2 3:2 5:0");
  // An unclosed reference is not marked as a fault: the dollar sign and the rest become two plain
  // runs.
  EXPECT_EQ(Runs(parser, "${1x"), "0:0 1:0");
  parser.OnCheckPlaceholder = [](const WideString& t) { return t == u"%name%"; };
  // %other% is refused at 7, and its closing sign at 13 starts a plain run of its own.
  EXPECT_EQ(Runs(parser, "x%name%%other%"), "0:0 1:2 7:0 13:0");
}

TEST(RegexParserTest, ColourIndexes) {
  TSyntaxParserPlaceholders placeholders;
  TSyntaxParserRegexReplace replace;
  TSyntaxParserRegex regex;
  TSyntaxParserRegexList list;
  TSyntaxParserLiteralReplaceList literals;
  // Plain points to the parser's own field, so the checks compare addresses and not colours that
  // happen to be equal.
  const struct {
    TSyntaxParser* Parser;
    TSyntaxColor* Plain;
    int Count;
  } parsers[] = {{&placeholders, &placeholders.ColorPlain, 3},
                 {&replace, &replace.ColorPlain, 4},
                 {&regex, &regex.ColorPlain, 12},
                 {&list, &list.ColorPlain, 13},
                 {&literals, &literals.ColorPlain, 6}};
  for (const auto& p : parsers) {
    EXPECT_EQ(p.Parser->GetSyntaxColorCount(), p.Count);
    // 20 is past the largest count, 13, and falls back to plain text.
    EXPECT_EQ(&p.Parser->GetSyntaxColors(20), p.Plain);
    EXPECT_EQ(p.Parser->GetSyntaxColorNames(20), "Literal text");
    EXPECT_EQ(&p.Parser->GetSyntaxColors(1), p.Plain);
  }
  EXPECT_EQ(&list.GetSyntaxColors(7), &list.ColorNest[0]);
  EXPECT_EQ(list.GetSyntaxColorNames(11), "Regex nesting level 5");
  EXPECT_EQ(list.GetSyntaxColorNames(12), "List delimiter");
  // The list has its delimiter at 12, but the single regex ends at 11, so here the same index
  // means plain text.
  EXPECT_EQ(&regex.GetSyntaxColors(12), &regex.ColorPlain);
  EXPECT_EQ(&literals.GetSyntaxColors(5), &literals.ColorDelimiter);
  EXPECT_EQ(literals.GetSyntaxColorNames(3), "Syntax error");
}

TEST(RegexParserTest, AssignColorsByKindOfSet) {
  TSyntaxParserRegexList list;
  TSyntaxParserLiteralReplaceList literals;
  auto wob = TSyntaxColors::Create<TSyntaxColorsRegexListWOB>();
  list.AssignColors(*wob);
  literals.AssignColors(*wob);
  EXPECT_EQ(list.ColorPlain, wob->GetColors(0));
  EXPECT_EQ(list.ColorNest[4], wob->GetColors(11));
  EXPECT_EQ(list.ColorDelimiter, wob->GetColors(12));
  // An entry of the set is not the parser's style number: this delimiter is style 5 of the literal
  // list and entry 12 of the set.
  EXPECT_EQ(literals.ColorDelimiter, wob->GetColors(12));
  EXPECT_EQ(literals.ColorComment, wob->GetColors(4));

  // A single-regex set leaves the delimiter; a general set gives the
  // comment and section-header colours.
  auto regexSet = TSyntaxColors::Create<TSyntaxColorsRegex>();
  list.AssignColors(*regexSet);
  EXPECT_EQ(list.ColorDelimiter, wob->GetColors(12));
  auto general = TSyntaxColors::Create();
  general->GetColors(6).FGColor = 0x123456;
  general->GetColors(13).FGColor = 0x654321;
  list.AssignColors(*general);
  EXPECT_EQ(list.ColorComment.FGColor, 0x123456u);
  EXPECT_EQ(list.ColorDelimiter.FGColor, 0x654321u);
  EXPECT_EQ(list.ColorCharClass, regexSet->GetColors(5));  // unchanged
  literals.AssignColors(*general);
  EXPECT_EQ(literals.ColorError, general->GetColors(16));
  // A reset takes the list set's defaults.
  list.ResetColors();
  EXPECT_EQ(list.ColorDelimiter, TSyntaxColors::Create<TSyntaxColorsRegexList>()->GetColors(12));
}

// An editor and a view that know each other. The members depend on their order, as the view takes
// the host and the editor takes the view; the way back from view to editor can be set only once
// both exist.
struct TEditorRig {
  TTestViewHost Host;
  TRecordingView View{Host};
  TStubEditor Editor{&View};
  TEditorRig() { View.SetModel(&Editor); }
};

TEST(RegexParserTest, ClickSelectsTheToken) {
  TEditorRig e;
  TSyntaxParserRegex parser;
  TColoringRig rig(parser, "ab(c\\d)+e", dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_TRUE(parser.ClickAt(e.Editor, 5));
  EXPECT_EQ(e.Editor.TakeCalls(), "SelectOffsets 4-6 | ClampOffset 6");
  // The "+" at 7 belongs to the group's token, so the click selects the whole "(c\d)+", 2-8.
  EXPECT_TRUE(parser.ClickAt(e.Editor, 7));
  EXPECT_EQ(e.Editor.TakeCalls(), "SelectOffsets 2-8 | ClampOffset 8");

  TSyntaxParserPlaceholders placeholders;
  placeholders.OnCheckPlaceholder = [](const WideString&) { return true; };
  TColoringRig literal(placeholders, "ab %x% c", dfUTF8);
  literal.ParseRange(0, literal.Size());
  EXPECT_TRUE(placeholders.ClickAt(e.Editor, 4));
  EXPECT_EQ(e.Editor.TakeCalls(), "SelectOffsets 3-6 | ClampOffset 6");
  // Plain text is not handled, and the editor must not be called at all.
  EXPECT_FALSE(placeholders.ClickAt(e.Editor, 1));
  EXPECT_EQ(e.Editor.TakeCalls(), "");
}

// Formats a bracket and its partner as "start-stop start-stop". FindBracketMatch takes the
// position in start and changes it to the bracket's range, or to a negative value if there is no
// pair.
std::string Bracket(TSyntaxParser& parser, std::int64_t at) {
  std::int64_t start = at, stop = -1, matchStart = -1, matchStop = -1;
  parser.FindBracketMatch(start, stop, matchStart, matchStop);
  if (start < 0) return "none";
  return std::to_string(start) + "-" + std::to_string(stop) + " " + std::to_string(matchStart) +
         "-" + std::to_string(matchStop);
}

TEST(RegexParserTest, BracketPartners) {
  TSyntaxParserRegex parser;
  EXPECT_TRUE(parser.HasBrackets);
  TColoringRig rig(parser, "(ab)+", dfUTF8);
  rig.ParseRange(0, rig.Size());
  EXPECT_EQ(Bracket(parser, 0), "0-1 3-5");
  // The quantifier counts as part of the closing bracket, so its position 4 leads to 3-5 and back
  // to the "(" at 0.
  EXPECT_EQ(Bracket(parser, 4), "3-5 0-1");
  EXPECT_EQ(Bracket(parser, 1), "none");

  // In an open group: no partner for it, one for a closed group inside.
  TColoringRig open(parser, "(a(?:b)[cd]", dfUTF8);
  // The parser now answers for this second text. The opening "(?:" is one bracket of three
  // characters, 2-5, and the class brackets at 7 and 10 are a pair too.
  open.ParseRange(0, open.Size());
  EXPECT_EQ(Bracket(parser, 0), "none");
  EXPECT_EQ(Bracket(parser, 2), "2-5 6-7");
  EXPECT_EQ(Bracket(parser, 10), "10-11 7-8");
}

}  // namespace
}  // namespace scandroft::test
