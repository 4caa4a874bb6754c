/*
 * Exercises an editor model with a syntax parser attached: colouring, the pending edit, bracket
 * highlights, a parser that throws, mouse tokens and clones. A TSyntaxRig holds the data, the
 * model and a view; a test loads text, attaches a parser and compares the resulting runs with a
 * lexing of the whole text, or reads back what was painted. Edits are gathered in the model until
 * the next colouring uses them up. Parsers are locals declared after the rig, so they are
 * destroyed first and the model has to let go of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/syntax/editor_syntax.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "platform/exceptions.h"
#include "tests/editor_controls/support/coloring_rig.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft {
namespace {

using test::TBlockParser;
using test::TColoringRig;
using test::TSyntaxRig;
using test::TToyColors;
using test::TWordParser;

// As a TBlockParser's SyncLimit this makes text of any length coloured inside the call. The
// parser's constructor sets 0, which may leave the work to a parser thread, and the checks right
// after a call would then come too early.
constexpr std::int64_t kForeground = std::numeric_limits<std::int64_t>::max();

std::string EditText(const TSyntaxEdit& edit) {
  return std::to_string(edit.EditPos) + "," + std::to_string(edit.EditEnd) + "," +
         std::to_string(edit.EditDelta);
}

std::string RangeText(const TBracketRange& r) {
  return r.Empty() ? "-" : std::to_string(r.Start) + ".." + std::to_string(r.End);
}

// A parser that finds brackets itself: "<" and ">" next to each other, and
// notes every position it is asked about. Its runs are all plain.
class TAngleParser final : public TSyntaxParserStatic {
 public:
  // This flag makes the model ask FindBracketMatch instead of matching plain brackets itself.
  TAngleParser() { HasBrackets = true; }
  std::vector<std::int64_t> Asked;

  int GetSyntaxColorCount() const override { return test::kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int) const override { return "Angle"; }
  void AssignColors(const TSyntaxColors&) override {}
  // On entry start is the position asked about. A match sets all four bounds; no match is told by
  // -1 in start and matchStart, with the two stops left as they came in.
  void FindBracketMatch(std::int64_t& start, std::int64_t& stop, std::int64_t& matchStart,
                        std::int64_t& matchStop) override {
    // Noted before any test, so questions that find nothing count too.
    Asked.push_back(start);
    TVXDataCursor cursor(start);
    EditorData->LocateCursor(cursor);
    // At the end of the data there is nothing to read, so 0 stands in and falls through to the
    // no-match case.
    WideChar ch = start < EditorData->Size ? EditorData->ReadNext(cursor) : 0;
    if (ch == u'<' && start + 1 < EditorData->Size) {
      stop = start + 1;
      matchStart = start + 1;
      matchStop = start + 2;
      return;
    }
    start = matchStart = -1;
  }

 private:
  TToyColors FColors;
};

// ---- Attaching parsers ----

TEST(EditorSyntaxTest, AttachingColoursThePageAndSwitchingOffFreesTheState) {
  TSyntaxRig rig;
  rig.Load("if x do\nend");
  TWordParser parser;
  rig.Model->SetSyntaxParser(&parser);
  ASSERT_NE(rig.Model->SyntaxData(), nullptr);
  EXPECT_TRUE(rig.Model->SyntaxData()->IsParsed(0, rig.Data->Size));
  EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(),
                                    test::ToyStyles(rig.Text(), false)),
            "");
  rig.Model->SetSyntaxParser(nullptr);
  EXPECT_EQ(rig.Model->SyntaxData(), nullptr);
  EXPECT_EQ(rig.Model->SyntaxParser(), nullptr);
}

TEST(EditorSyntaxTest, ADecoratorTakesOverThePlugInsColouringAndGivesItBack) {
  TSyntaxRig rig;
  rig.Load("ab if x\nab end");
  TWordParser words;
  test::THighlighter highlighter(false);
  highlighter.SetPlugIn(&words);
  rig.Model->SetSyntaxParser(&words);
  // Kept to compare addresses: the decorator must take over this very object as its plug-in data,
  // and the model must get the same one back.
  TSyntaxData* plain = rig.Model->SyntaxData();
  rig.Model->SetSyntaxParser(&highlighter);
  auto* decorated = dynamic_cast<TSyntaxDataPlugIn*>(rig.Model->SyntaxData());
  ASSERT_NE(decorated, nullptr);
  EXPECT_EQ(decorated->PlugInData(), plain);
  // The offset is the plug-in's 10 styles, so an "ab" with word style 2 is expected as 12.
  EXPECT_EQ(TColoringRig::CheckRuns(*decorated,
                                    test::HighlightedStyles(rig.Text(), false, words.GetSyntaxColorCount())),
            "");
  rig.Model->SetSyntaxParser(&words);
  EXPECT_EQ(rig.Model->SyntaxData(), plain);
}

TEST(EditorSyntaxTest, ADestroyedParserTakesItsStateAlong) {
  TSyntaxRig rig;
  rig.Load("if x");
  {
    // The parser dies at the end of this block while still attached; nothing detaches it first.
    TWordParser parser;
    rig.Model->SetSyntaxParser(&parser);
    ASSERT_NE(rig.Model->SyntaxData(), nullptr);
  }
  EXPECT_EQ(rig.Model->SyntaxParser(), nullptr);
  EXPECT_EQ(rig.Model->SyntaxData(), nullptr);
  rig.TakePaint();
  rig.PaintPage();
  EXPECT_NE(rig.TakePaint(), "");
}

// ---- The pending edit ----

TEST(EditorSyntaxTest, EditsAddUpToOnePendingEditUntilTheNextColouring) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<std::function<void(TSyntaxRig&)>> Edits;
    // The end is counted in the text after the edits. Typing 3 bytes at 5 gives 5,8,3; removing
    // 1..5 then pulls the start to 1, the end to 8-4=4 and the delta to 3-4=-1. Undoing typed text
    // keeps its place as 5,5,0, while -1,-1,0 means no edit.
    std::string Expected;  // pos,end,delta
  };
  auto type = [](std::int64_t at, std::string s) {
    return [=](TSyntaxRig& rig) { rig.Type(at, s); };
  };
  auto del = [](std::int64_t at, std::int64_t n) {
    return [=](TSyntaxRig& rig) { rig.Delete(at, n); };
  };
  auto paste = [](std::int64_t at, std::string s) {
    return [=](TSyntaxRig& rig) { rig.Paste(at, s); };
  };
  const std::string text = "0123456789abcdefghij";
  const TCase cases[] = {
      {"typing", text, {type(5, "abc")}, "5,8,3"},
      {"typing then a removal before it", text, {type(5, "abc"), del(1, 4)}, "1,4,-1"},
      {"a removal then typing before it", text, {del(10, 2), type(3, "x")}, "3,11,-1"},
      {"a paste after typing", text, {type(2, "x"), paste(15, "yy\nz")}, "2,19,5"},
      {"undo of typing", text, {type(5, "abc"), [](TSyntaxRig& r) { r.Undo(); }}, "5,5,0"},
      {"typing into empty data", "", {type(0, "abc")}, "-1,-1,0"},
      {"removing everything", text, {del(0, 20)}, "-1,-1,0"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyntaxRig rig;
    rig.View->Window = false;  // nothing colours in between
    TWordParser parser;
    rig.Model->SetSyntaxParser(&parser);
    rig.Load(c.Text);
    for (const auto& edit : c.Edits) edit(rig);
    EXPECT_EQ(EditText(rig.Model->PendingEdit()), c.Expected);
    ASSERT_NE(rig.Model->SyntaxData(), nullptr);
    rig.Model->ParseRange(true, 0, rig.Data->Size);
    EXPECT_FALSE(rig.Model->PendingEdit().Pending());
    EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(), test::ToyStyles(rig.Text(), false)),
              "");
  }
}

TEST(EditorSyntaxTest, TypingInsideColouredTextRecoloursFromTheRunBeforeTheEdit) {
  TSyntaxRig rig;
  std::string text;
  for (int i = 0; i < 100; ++i) text += "word /* note */ \"s\" 42\n";  // 23 bytes
  rig.Load(text);
  TBlockParser parser;
  parser.SyncLimit = kForeground;
  rig.Model->SetSyntaxParser(&parser);
  rig.Model->ParseRange(true, 0, rig.Data->Size);
  rig.Model->SetTopLine(48);
  std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
  std::int64_t tokens = 0;
  // Hooked in after the first full colouring, so only tokens lexed because of the typing are
  // counted.
  parser.OnToken = [&](std::int64_t pos) {
    lowest = std::min(lowest, pos);
    ++tokens;
  };
  const std::int64_t line50 = 50 * 23;
  // A line is "word " (5 bytes), then the comment from offset 5 to 15, so offset 8 is the "n" of
  // "note".
  rig.Type(line50 + 8, "x");  // inside the comment
  EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(), test::ToyStyles(rig.Text(), true)),
            "");
  // From the run before the edit to the end of the page, not from the start.
  EXPECT_GE(lowest, line50);
  EXPECT_LE(tokens, 10 * 8);  // eight tokens a line, the page ends at line 58
}

// ---- Brackets ----

TEST(EditorSyntaxTest, PlainBracketsAtTheCaret) {
  struct TCase {
    const char* Text;
    std::int64_t Caret;
    const char* Bracket;
    const char* Partner;
  };
  const TCase cases[] = {
      {"(a(b)c)", 0, "0..1", "6..7"},  // nested pairs by count
      {"(a(b)c)", 7, "6..7", "0..1"},  // after a closer: the one before the caret
      {"(a(b)c)", 2, "2..3", "4..5"},
      {"x(a", 1, "-", "-"},            // unbalanced
      {"a)", 2, "-", "-"},
      {"{[()]}", 3, "3..4", "2..3"},  // a closer at the caret wins over the opener before it
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Text) + " at " + std::to_string(c.Caret));
    TSyntaxRig rig;
    rig.Load(c.Text);
    TWordParser parser;
    rig.Model->SetSyntaxParser(&parser);
    rig.Model->SetMatchBrackets(true);
    rig.Place(c.Caret);
    rig.Model->UpdateBracketMatch();
    EXPECT_EQ(RangeText(rig.Model->Bracket()), c.Bracket);
    EXPECT_EQ(RangeText(rig.Model->BracketPartner()), c.Partner);
  }
}

TEST(EditorSyntaxTest, AParserWithBracketsIsAskedAndNothingElse) {
  TSyntaxRig rig;
  rig.Load("(x) <>");
  TAngleParser parser;
  rig.Model->SetSyntaxParser(&parser);
  rig.Model->SetMatchBrackets(true);
  rig.Place(0);  // a plain "(" the parser does not know
  // Placing the caret may already have asked the parser, so the list starts afresh for the one
  // call under test.
  parser.Asked.clear();
  rig.Model->UpdateBracketMatch();
  EXPECT_EQ(RangeText(rig.Model->Bracket()), "-");
  // No character lies before caret 0, so there is one question. Plain matching would have paired 0
  // with 2.
  EXPECT_EQ(parser.Asked, std::vector<std::int64_t>{0});
  rig.Place(5);  // between < and >: the parser finds nothing there, then "<" before it
  parser.Asked.clear();
  rig.Model->UpdateBracketMatch();
  EXPECT_EQ(RangeText(rig.Model->Bracket()), "4..5");
  EXPECT_EQ(RangeText(rig.Model->BracketPartner()), "5..6");
  EXPECT_EQ(parser.Asked, (std::vector<std::int64_t>{5, 4}));
}

TEST(EditorSyntaxTest, EditsMoveOrDropTheHighlight) {
  struct TCase {
    const char* Name;
    std::function<void(TVXEditorData&)> Edit;
    const char* Bracket;
    const char* Partner;
  };
  auto insert = [](std::int64_t at, std::string bytes) {
    return [=](TVXEditorData& d) { d.InsertBytesAt(at, TBytes(bytes.begin(), bytes.end())); };
  };
  // Takes a count, while DeleteRange wants an end: remove(4, 2) deletes 4..6, which covers the
  // partner at 5..6.
  auto remove = [](std::int64_t at, std::int64_t count) {
    return [=](TVXEditorData& d) { d.DeleteRange(at, at + count); };
  };
  // "ab(cd)ef" with the caret at 2: bracket 2..3, partner 5..6. Inside an
  // update nothing recomputes the highlight.
  const TCase cases[] = {
      {"insert before", insert(1, "xyz"), "5..6", "8..9"},
      {"insert at the bracket", insert(2, "x"), "3..4", "6..7"},
      {"insert between", insert(4, "x"), "2..3", "6..7"},
      {"insert after", insert(7, "x"), "2..3", "5..6"},
      {"delete before", remove(0, 2), "0..1", "3..4"},
      {"delete the partner", remove(4, 2), "2..3", "-"},
      {"delete across the bracket", remove(1, 2), "-", "3..4"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSyntaxRig rig;
    rig.Load("ab(cd)ef");
    TWordParser parser;
    rig.Model->SetSyntaxParser(&parser);
    rig.Model->SetMatchBrackets(true);
    rig.Place(2);
    rig.Model->UpdateBracketMatch();
    ASSERT_EQ(RangeText(rig.Model->Bracket()), "2..3");
    rig.Model->Undo = nullptr;  // the data is edited directly
    // The update holds back the recomputation, so the ranges below are the old ones moved by the
    // edit. Bracket and partner are moved separately, and one can go while the other stays.
    rig.Model->BeginUpdate();
    c.Edit(*rig.Data);
    EXPECT_EQ(RangeText(rig.Model->Bracket()), c.Bracket);
    EXPECT_EQ(RangeText(rig.Model->BracketPartner()), c.Partner);
    EXPECT_TRUE(rig.Model->BracketsDirty());
    rig.Model->EndUpdate();
    EXPECT_FALSE(rig.Model->BracketsDirty());  // recomputed when the update closed
  }
}

TEST(EditorSyntaxTest, TheHighlightMovesWithTheCaretAndRepaintsOnlyWhatChanged) {
  TSyntaxRig rig;
  rig.Load("(a)\n\n\n\n[b]");
  TWordParser parser;
  rig.Model->SetSyntaxParser(&parser);
  rig.Model->SetMatchBrackets(true);
  rig.Place(1);
  rig.Model->UpdateBracketMatch();
  ASSERT_EQ(RangeText(rig.Model->Bracket()), "0..1");
  rig.View->Frames.clear();
  rig.Place(7);
  EXPECT_EQ(RangeText(rig.Model->Bracket()), "7..8");
  // One repaint covering the old and the new pair: lines 0 to 4.
  EXPECT_EQ(rig.View->TakeFrames(), "frame 0,0-400,160");
  rig.Place(5);  // nothing at or before the caret: the pair goes
  EXPECT_EQ(RangeText(rig.Model->Bracket()), "-");
  // Frames are cleared first, because dropping the pair at caret 5 needed a repaint of its own.
  rig.View->Frames.clear();
  rig.Place(4);  // still nothing: nothing to repaint
  EXPECT_EQ(rig.View->TakeFrames(), "");
}

// ---- A parser that throws ----

TEST(EditorSyntaxTest, AThrowingParseSwitchesColouringOffAndPaintsPlain) {
  TSyntaxRig rig;
  rig.Load("word \"s\" /* c */ 42\nmore");
  TBlockParser parser;
  parser.SyncLimit = kForeground;
  // Position 5 is the opening quote, so "word" and the blank are already coloured when the parse
  // throws. The foreground limit makes it throw inside SetSyntaxParser.
  parser.OnToken = [](std::int64_t pos) {
    if (pos == 5) throw Exception("broken");
  };
  rig.Model->SetSyntaxParser(&parser);
  EXPECT_EQ(rig.Model->SyntaxParser(), nullptr);
  EXPECT_EQ(rig.Model->SyntaxData(), nullptr);
  // The parser outlives the freed state, so it must not keep pointing to it.
  EXPECT_EQ(parser.SyntaxData, nullptr);
  rig.TakePaint();
  rig.PaintPage();
  std::string painted = rig.TakePaint();
  // Half a colouring must not show either, such as the run for "word" lexed before the throw.
  for (const char* toyColor : {"#020202", "#030303", "#040404", "#050505", "#080808", "#090909"})
    EXPECT_EQ(painted.find(toyColor), std::string::npos) << toyColor;
  // Attached again (and no longer throwing), it colours.
  parser.OnToken = nullptr;
  rig.Model->SetSyntaxParser(&parser);
  ASSERT_NE(rig.Model->SyntaxData(), nullptr);
  EXPECT_EQ(TColoringRig::CheckRuns(*rig.Model->SyntaxData(), test::ToyStyles(rig.Text(), true)),
            "");
}

// ---- Tokens under the mouse ----

// A URL-like parser: style 2 has the hand cursor; clicks and hints noted.
class TClickParser final : public TSyntaxParser {
 public:
  TClickParser() {
    LineRestartable = true;
    // This entry's cursor is what the model is expected to show, as crHandPoint, over a link.
    FColors.At(2).Cursor = crSyntaxHandPoint;
  }
  std::vector<std::string> Calls;
  // What ClickAt answers: false hands the double click back to the text model.
  bool Handles = true;

  int GetSyntaxColorCount() const override { return test::kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int) const override { return "Click"; }
  void AssignColors(const TSyntaxColors&) override {}
  // "link" words are style 2, the rest plain.
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t, std::int64_t max) override {
    // Ignores the window asked for and widens it to run from 0 to max, since the lexing below
    // starts at byte 0. Both bounds are passed back, so the caller learns what was coloured.
    start = 0;
    stop = max;
    AnsiString bytes;
    EditorData->GetAllBytes(EditorData->Format, bytes);
    // No real style, so the first byte opens a run at 0.
    std::int32_t last = -1;
    auto add = [&](std::int32_t style, std::size_t at) {
      // A run is added only where the style changes, and lasts until the next: "see link here"
      // gives style 0 at 0, 2 at 4 and 0 at 8.
      if (style != last) SyntaxData->AddRun(style, static_cast<std::int64_t>(at));
      last = style;
    };
    for (std::size_t i = 0; i < bytes.size();) {
      bool link = bytes.compare(i, 4, "link") == 0;
      add(link ? 2 : 0, i);
      i += link ? 4 : 1;
    }
  }
  bool ClickAt(TVXLinearEditor&, std::int64_t position) override {
    Calls.push_back("click " + std::to_string(position));
    return Handles;
  }
  bool HintAt(TVXLinearEditor&, std::int64_t position) override {
    Calls.push_back("hint " + std::to_string(position));
    return true;
  }

 private:
  TToyColors FColors;
};

TEST(EditorSyntaxTest, TheCursorAndHintsFollowTheTokenUnderTheMouse) {
  TSyntaxRig rig;
  rig.Load("see link here");
  TClickParser parser;
  rig.Model->SetSyntaxParser(&parser);
  // Columns are 8 pixels wide, so x=34 falls on column 4, the "l" of "link"; x=10 is the "e" at 1.
  EXPECT_EQ(rig.Model->GetCursorAt(4 * 8 + 2, 4), crHandPoint);
  EXPECT_EQ(rig.Model->GetCursorAt(1 * 8 + 2, 4), crDefault);
  EXPECT_EQ(parser.Calls, (std::vector<std::string>{"hint 4", "hint 1"}));
  rig.Model->BeginUpdate();
  EXPECT_EQ(rig.Model->GetCursorAt(4 * 8 + 2, 4), crDefault);  // not while updating
  rig.Model->EndUpdate();
}

TEST(EditorSyntaxTest, DoubleClicksAndJumpsGoToTheParser) {
  TSyntaxRig rig;
  rig.Load("see link here");
  TClickParser parser;
  rig.Model->SetSyntaxParser(&parser);
  EXPECT_TRUE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 5 * 8, 4));
  // A single click is not the parser's: the call list below has no entry for it.
  EXPECT_FALSE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft, 5 * 8, 4));
  rig.Place(6);
  // JumpToItem works from the caret, not from a mouse position, hence position 6.
  rig.Model->JumpToItem(true);
  EXPECT_EQ(parser.Calls, (std::vector<std::string>{"click 5", "click 6"}));
  // Not handled: the text model's own double click (on the text: nothing).
  parser.Handles = false;
  parser.Calls.clear();
  EXPECT_FALSE(rig.Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 5 * 8, 4));
  EXPECT_EQ(parser.Calls, std::vector<std::string>{"click 5"});
}

// ---- Clones ----

TEST(EditorSyntaxTest, AClonePaintsTheSameColoursWithoutTouchingTheModel) {
  TSyntaxRig rig;
  rig.Load("if x do \"s\"\nend 42");
  TBlockParser parser;
  parser.SyncLimit = kForeground;
  rig.Model->SetSyntaxParser(&parser);
  rig.TakePaint();
  rig.PaintPage();
  const std::string screen = rig.TakePaint();
  std::unique_ptr<TVXViewableEditor> copy = rig.Model->Clone(rig.View.get());
  auto& clone = dynamic_cast<TVXEditorSyntax&>(*copy);
  EXPECT_EQ(clone.SyntaxParser(), &parser);
  ASSERT_NE(clone.SyntaxData(), nullptr);
  // The parser is shared, but the runs are the clone's own.
  EXPECT_NE(clone.SyntaxData(), rig.Model->SyntaxData());
  // The view shows the clone just for one paint. Its own model goes back in before the clone is
  // destroyed at the end of the test, so the view is not left with a dead pointer.
  rig.View->SetModel(&clone);
  clone.InvalidateCaretLine(rig.View->PageRect);
  rig.View->SetModel(rig.Model.get());
  EXPECT_EQ(rig.TakePaint(), screen);
  std::unique_ptr<TVXViewableEditor> settings = rig.Model->CloneSettings(rig.View.get());
  EXPECT_EQ(dynamic_cast<TVXEditorSyntax&>(*settings).SyntaxData(), nullptr);
}

}  // namespace
}  // namespace scandroft
