// Colouring with schemes: toggles and their back items, nested
// sub-syntaxes, empty matches, errors, actions and the size cutoff.
#include <gtest/gtest.h>

#include "editor_controls/schemes/cscs_parser.h"
#include "editor_controls/schemes/cscs_syntax_data.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/scheme_text.h"
#include "tests/editor_model/support/stub_editor.h"
#include "tests/editor_model/support/test_view_host.h"

namespace scandroft::test {
namespace {

// The runs of the whole text coloured at once.
std::string Colour(const TSchemeText& scheme, const std::string& text) {
  auto parser = LoadScheme(scheme);
  TColoringRig rig(*parser, text);
  rig.ParseRange(0, rig.Size());
  return RunList(rig.Syntax());
}

TSchemeText Toggle() {
  // "<" switches into sub-syntax 1 (a toggle), whose ">" switches back.
  TSchemeText s;
  s.Items = {{"<", 2, 3}};
  s.Subs = {{1, 3, {{">", 2, 1}}}};
  return s;
}

TEST(CSCSWalkTest, Runs) {
  TSchemeText empty;
  empty.Items = {{"^", 5}};
  TSchemeText first;
  first.Items = {{"ab", 1}, {"a.", 2}, {"\\w+", 3}};
  TSchemeText nested;  // "ab" coloured by sub-syntax 1's items only
  nested.Items = {{"ab", 7, 3, false, false, 4}};
  nested.Subs = {{0, 9, {{"b", 10}}}};
  TSchemeText backInMain;
  backInMain.Items = {{"q", 1, 1}};
  TSchemeText ignored;  // targets naming nothing, and a kind that is neither
  ignored.Items = {{"a", 1, 9}, {"b", 2, 3}};
  ignored.Subs = {{7, 0, {{"c", 3, 1}}}};
  TSchemeText twoToggles;  // back from 2 goes to 1, back from 1 to main
  twoToggles.Items = {{"\\[", 1, 3}};
  twoToggles.Subs = {{1, 0, {{"\\{", 2, 4}, {"\\]", 3, 1}}}, {1, 0, {{"\\}", 4, 1}}}};
  struct Case {
    const char* Why;
    TSchemeText Scheme;
    std::string Text, Runs;
  };
  const Case kCases[] = {
      {"toggle and back", Toggle(), "a<b>c", "0:0 1:1 2:2 3:3 4:0"},
      {"empty anchor colours one character", empty, "ab\ncd", "0:1 1:0 3:1 4:0"},
      {"the earlier item wins", first, "ab ax ", "0:1 2:0 3:2 5:0"},
      {"nested target", nested, "zabz", "0:0 1:2 2:3 3:0"},
      {"back in the main syntax stays there", backInMain, "aqa", "0:0 1:1 2:0"},
      {"targets that are not followed", ignored, "abc", "0:1 1:2 2:0"},
      {"back over a nested toggle", twoToggles, "[{}]x", "0:1 1:3 2:6 3:4 4:0"},
  };
  for (const Case& c : kCases) EXPECT_EQ(Colour(c.Scheme, c.Text), c.Runs) << c.Why;
}

TEST(CSCSWalkTest, Errors) {
  TSchemeText back;  // a back item in a nested sub-syntax
  back.Items = {{"xy", 1, 3}};
  back.Subs = {{0, 0, {{"y", 2, 1}}}};
  TSchemeText circular;  // a nested item naming its own sub-syntax
  circular.Items = {{"xy", 1, 3}};
  circular.Subs = {{0, 0, {{"y", 2, 3}}}};
  struct Case {
    TSchemeText Scheme;
    const char* Message;
  };
  const Case kCases[] = {
      {back, "Toggle back subsyntax only allowed in subsyntaxes of type \"toggle\""},
      {circular, "Circular nesting of subschemes not allowed"},
  };
  for (const Case& c : kCases) {
    auto parser = LoadScheme(c.Scheme);
    TColoringRig rig(*parser, "axyz");
    try {
      rig.ParseRange(0, rig.Size());
      ADD_FAILURE() << c.Message;
    } catch (const ECSCSError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
}

TEST(CSCSWalkTest, EmptyMatchesSwitchAtMostOncePerPlace) {
  TSchemeText toAndFro;  // an empty switch in and an empty back item
  toAndFro.Items = {{"(?=x)", 1, 3}};
  toAndFro.Subs = {{1, 0, {{"(?=x)", 2, 1}, {"y", 3}}}};
  TSchemeText pingPong;  // two toggles that switch to each other
  pingPong.Items = {{"(?=x)", 1, 3}};
  pingPong.Subs = {{1, 0, {{"(?=x)", 2, 4}}}, {1, 0, {{"(?=x)", 3, 3}}}};
  // The second switch at 0 stays: 'x' takes the item's colour, and the walk
  // goes on in the sub-syntax it is in. A switch at a new place is allowed.
  EXPECT_EQ(Colour(toAndFro, "xyx"), "0:3 1:4 2:2");
  EXPECT_EQ(Colour(pingPong, "xax"), "0:3 1:2 2:4");
}

TEST(CSCSWalkTest, ActionsRecordTheirParameters) {
  TSchemeText s;
  s.Items = {{"(\\w+)@(\\w+)", 1, 0, false, false, 3, "mailto:$1", "$2"},
             {"#\\d+", 2, 0, false, false, 2},
             {"!", 3, 3, false, false, 1}};
  s.Subs = {{0, 0, {{"!", 4}}}};
  auto parser = LoadScheme(s);
  TColoringRig rig(*parser, "see ann@host or #12 !");
  rig.ParseRange(0, rig.Size());
  const auto& data = dynamic_cast<TCSCSSyntaxData&>(rig.Syntax());
  ASSERT_EQ(data.Actions.size(), 2u);  // the nested match records nothing
  EXPECT_EQ(data.Actions[0].Position, 4);
  EXPECT_EQ(data.Actions[0].Action, actEmail);
  EXPECT_EQ(data.Actions[0].Param1, "mailto:ann");
  EXPECT_EQ(data.Actions[0].Param2, "host");
  EXPECT_EQ(data.Actions[1].Position, 16);
  EXPECT_EQ(data.Actions[1].Param1, "#12");  // no templates: the whole match
  EXPECT_EQ(data.Actions[1].Param2, "#12");

  TTestViewHost host;
  TRecordingView view{host};
  TStubEditor editor{&view};
  view.SetModel(&editor);
  parser->Attach(&rig.Syntax(), &rig.Data());
  EXPECT_FALSE(parser->ClickAt(editor, 5));  // no handler
  std::string fired;
  parser->OnAction = [&](TVXLinearEditor&, TCSCSAction action, std::int64_t start,
                         std::int64_t stop, const std::string& text, const std::string& p1,
                         const std::string& p2) {
    fired = std::to_string(action) + " " + std::to_string(start) + "-" + std::to_string(stop) +
            " " + text + " " + p1 + " " + p2;
  };
  EXPECT_FALSE(parser->ClickAt(editor, 1));  // an item without an action
  EXPECT_EQ(fired, "");
  EXPECT_TRUE(parser->ClickAt(editor, 6));
  EXPECT_EQ(fired, "3 4-12 ann@host mailto:ann host");
  EXPECT_TRUE(parser->ClickAt(editor, 17));
  EXPECT_EQ(fired, "2 16-19 #12 #12 #12");
  EXPECT_FALSE(parser->HintAt(editor, 17));  // no hover handler
}

// One edit, then a small window coloured: every byte the state calls valid
// has the colour of a whole colouring.
TEST(CSCSWalkTest, AWindowLeavesNoStaleRuns) {
  TSchemeText comment;  // a match that reaches past the window's end
  comment.Items = {{"/\\*.*?(?:\\*/|\\z)", 5, 0, false, true}, {"\\w+", 7}};
  TSchemeText key;  // a match that looked ahead into the edited text
  key.Items = {{"\\w+(?=[ \\t]*=)", 16}, {"=", 13}};
  TSchemeText quotes;  // line-restartable: a quote opened before a nested string
  quotes.Items = {{"\"[^\"\\r\\n]*\"?", 9, 3}};
  quotes.Subs = {{0, 9, {{"\\w", 10}}}};
  struct Case {
    const char* Why;
    TSchemeText Scheme;
    std::string Text;
    std::int64_t At;
    std::string Insert;  // empty: remove one byte at At
    std::int64_t Start, Stop;
  };
  const Case kCases[] = {
      {"comment opened", comment, "k k k k k k k k k k", 0, "/*", 0, 4},
      {"lookahead lost its '='", key, "key =1\nx y\n", 4, "", 7, 8},
      {"quote opened", quotes, "x \"ab\" c " + std::string(6000, 'd') + "\ne", 0, "\"", 0, 1},
  };
  for (const Case& c : kCases) {
    auto parser = LoadScheme(c.Scheme);
    TColoringRig rig(*parser, c.Text);
    rig.ParseRange(0, rig.Size());
    if (c.Insert.empty()) rig.Delete(c.At, 1);
    else rig.Insert(c.At, c.Insert);
    rig.ParseRange(c.Start, c.Stop);
    EXPECT_EQ(rig.CheckValid(WholeStyles(*parser, rig.Text())), "") << c.Why;
  }
}

// A walk that fails after recording actions (a nested item naming its own
// sub-syntax) must not leave its records to the next colouring, where they
// would answer a hover at their old places.
TEST(CSCSWalkTest, AFailedWalkLeavesNoRecordsBehind) {
  TSchemeText s;
  s.Items = {{"#\\d+", 2, 0, false, false, 2}, {"xy", 1, 3}};
  s.Subs = {{0, 0, {{"y", 2, 3}}}};
  auto parser = LoadScheme(s);
  TColoringRig rig(*parser, "#1 #2 xy");
  EXPECT_THROW(rig.ParseRange(0, rig.Size()), ECSCSError);
  rig.Delete(6, 2);
  rig.Insert(0, "ab ");
  rig.ParseRange(0, rig.Size());
  const auto& data = dynamic_cast<TCSCSSyntaxData&>(rig.Syntax());
  ASSERT_EQ(data.Actions.size(), 2u);
  EXPECT_EQ(data.GetActionAt(3).Param1, "#1");
  EXPECT_EQ(data.GetActionAt(6).Param1, "#2");
  EXPECT_EQ(data.GetActionAt(0).Action, actNone);
}

// The thread stopped before its first pass ended: the runs go back to
// before the edit, and the records from there on were never moved over it.
TEST(CSCSWalkTest, AnAbortedPassDropsTheRecordsAfterTheEdit) {
  TCSCSSyntaxData data;
  data.BeginParse(30, -1, -1, 0);
  data.AddRun(1, 0);
  data.AddRun(2, 10);
  data.AddRun(3, 20);
  data.AddAction({10, actOpenBrowser, "a", "a"});
  data.AddAction({20, actOpenBrowser, "b", "b"});
  data.EndParse(0, 30);
  data.BeginParse(35, 25, 30, 5);
  data.AddAction({26, actOpenBrowser, "pass", "pass"});
  data.AbortParse();
  EXPECT_EQ(data.ParsedTo, 20);
  ASSERT_EQ(data.Actions.size(), 1u);
  EXPECT_EQ(data.Actions[0].Param1, "a");
  EXPECT_TRUE(data.PendingActions.empty());
}

TEST(CSCSWalkTest, LargeTextsAreColouredOnlyByRestartableSchemes) {
  std::string text;
  while (text.size() < static_cast<std::size_t>(TCSCSParser::kCutoffSize))
    text += std::string(99, ' ') + '\n';
  text += "key";
  TSchemeText restartable;
  restartable.Items = {{"key", 7}};
  TSchemeText toggles = restartable;
  toggles.Subs = {{1, 0, {{"x"}}}};
  for (const TSchemeText& s : {restartable, toggles}) {
    auto parser = LoadScheme(s);
    TColoringRig rig(*parser, text);
    rig.ParseRange(rig.Size() - 10, rig.Size());
    std::int64_t runStart = 0;
    const std::int32_t style = rig.Syntax().GetRunAt(runStart, rig.Size() - 1);
    EXPECT_EQ(style, parser->LineRestartable ? 1 : 0);
  }
}

}  // namespace
}  // namespace scandroft::test
