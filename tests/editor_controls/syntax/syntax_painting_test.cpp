/*
 * Checks what the editor draws for coloured text and where the caret lands on it, by comparing the
 * text log of a paint with expected colours, positions or golden records. In the fixture, Load
 * puts text, a parser and hand-set colour runs into the rig, and PaintLines returns the log of one
 * fresh paint. View, host and model settings are made around these calls. The long-line test
 * builds its own rig, and the path elision test needs none, since it works on strings alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor_controls/syntax/path_elision.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/golden.h"

namespace scandroft {
namespace {

using test::ExpectGolden;
using test::TFixedMetrics;
using test::TSyntaxRig;

// A parser whose runs the test sets: style 2 red, 3 bold blue, 4 yellow
// background, 5 underlined, 6 italic, others default; only style 7 is
// spell-checked.
class TRunsParser final : public TSyntaxParserStatic {
 public:
  TRunsParser() {
    // Colour values keep red in the lowest byte, so 0x0000FF appears in the paint log as #ff0000,
    // and 0x00FFFF as #ffff00.
    FColors.At(2).FGColor = 0x0000FF;
    FColors.At(3).FGColor = 0xFF0000;
    FColors.At(3).Style = fsBold;
    FColors.At(4).FGColor = clDefault;
    FColors.At(4).BGColor = 0x00FFFF;
    FColors.At(5).Style = fsUnderline;
    FColors.At(6).Style = fsItalic;
    // Styles 2 and 3 are left out because they have text colours of their own; clDefault lets the
    // font or active line colour show through.
    for (int i : {0, 1, 5, 6, 7, 8, 9}) FColors.At(i).FGColor = clDefault;
    FColors.At(7).SpellCheck = true;
  }
  int GetSyntaxColorCount() const override { return test::kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int) const override { return "Runs"; }
  void AssignColors(const TSyntaxColors&) override {}

 private:
  test::TToyColors FColors;
};

// A rig with a page of three lines of 120 pixels, bold text 9 pixels wide.
class SyntaxPaintingTest : public ::testing::Test {
 protected:
  SyntaxPaintingTest()
      : rig([](TFixedMetrics& m) { m.SetStyleWidth(fsBold, 9).SetStyleWidth(fsBold | fsItalic, 9); },
            {0, 0, 120, 48}) {}

  // Loads text with runs {position, style}, colours it and drops the paint.
  void Load(std::string_view text, std::initializer_list<TSyntaxRun> runs) {
    // The order matters: the parser has to be set before SyntaxData is of the static kind, and the
    // runs must be in place before ParseRange goes over the text. The cast to a reference throws
    // if the data is of another kind, so a wrong setup fails here and not in a later comparison.
    rig.Load(text);
    rig.Model->SetSyntaxParser(&parser);
    auto& state = dynamic_cast<TSyntaxDataStatic&>(*rig.Model->SyntaxData());
    state.Runs.assign(runs.begin(), runs.end());
    rig.Model->ParseRange(true, 0, rig.Data->Size);
    rig.TakePaint();
    rig.View->TakeFrames();
  }
  std::string PaintLines(int from, int to) {
    // Paint left over from earlier steps is thrown away first, so the returned log holds only what
    // this call drew.
    rig.TakePaint();
    rig.Model->PaintLine(from, to);
    rig.View->TakeFrames();
    return rig.TakePaint();
  }

  TSyntaxRig rig;
  TRunsParser parser;
};

// "fg/bg" of the first drawn text holding `piece`.
std::string ColorsOf(const std::string& log, const std::string& piece) {
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    // A text entry reads: text x,y "characters" #rrggbb/#rrggbb. Other kinds of entry are skipped.
    if (line.rfind("text ", 0) != 0) continue;
    std::size_t open = line.find('"');
    std::size_t at = line.find(" #");
    // The search is limited to the quoted part, so a piece cannot match a digit or letter in the
    // coordinates or colours.
    if (line.substr(open, at - open).find(piece) == std::string::npos) continue;
    // Fifteen characters are two colours of seven and the slash between them; the + 1 steps over
    // the space.
    return line.substr(at + 1, 15);
  }
  return "(not drawn)";
}

TEST_F(SyntaxPaintingTest, ColourPriorityOfAPiece) {
  struct TCase {
    const char* Name;
    std::int32_t Style;          // of the whole line
    std::int64_t Anchor, Caret;  // a selection when they differ
    std::int64_t RangeA, RangeB;  // the search range (equal: none)
    bool ActiveLine, Focus, DefaultSelectionColors;
    const char* Piece;
    const char* Colors;
  };
  // "a(x)b": the pair ( ) is highlighted with the caret at 1, 3 or 4. The
  // bracket's text colour is the font colour, so the run's shows.
  const TCase cases[] = {
      {"run colour", 2, 5, 5, 0, 0, false, true, false, "x", "#ff0000/#ffffff"},
      {"selection", 2, 2, 3, 0, 0, false, true, false, "x", "#ffffff/#3399ff"},
      {"selection colours left open keep the run's", 2, 2, 3, 0, 0, false, true, true, "x",
       "#ff0000/#ffffff"},
      {"search range", 2, 5, 5, 2, 3, false, true, false, "x", "#ff0000/#d3e5f8"},
      {"selection over search range", 2, 2, 3, 2, 3, false, true, false, "x",
       "#ffffff/#3399ff"},
      {"bracket", 2, 1, 1, 0, 0, false, true, false, "(", "#ff0000/#00ffff"},
      {"bracket over search range", 2, 1, 1, 0, 5, false, true, false, "(", "#ff0000/#00ffff"},
      {"bracket strictly inside the selection", 2, 0, 4, 0, 0, false, true, false, "(",
       "#ff0000/#00ffff"},
      {"selection ending on the bracket", 2, 0, 4, 0, 0, false, true, false, ")",
       "#ffffff/#3399ff"},
      {"selection starting on the partner", 2, 1, 3, 0, 0, false, true, false, "(",
       "#ffffff/#3399ff"},
      {"active line, default text", 0, 5, 5, 0, 0, true, true, false, "a", "#00ff00/#a6caf0"},
      {"active line, own text colour", 2, 5, 5, 0, 0, true, true, false, "a", "#ff0000/#a6caf0"},
      {"active line, own background", 4, 5, 5, 0, 0, true, true, false, "a", "#00ff00/#ffff00"},
      {"active line without focus", 0, 5, 5, 0, 0, true, false, false, "a", "#000000/#ffffff"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    rig.Host.Focus = c.Focus;
    rig.View->ActiveLineHighlight = c.ActiveLine;
    rig.View->ActiveLineTextColor = 0x00FF00;
    // With clDefault for both colours a selection changes nothing in the drawing, which the third
    // case relies on.
    rig.View->SelectionColor = c.DefaultSelectionColors ? clDefault : clHighlight;
    rig.View->SelectionTextColor = c.DefaultSelectionColors ? clDefault : clHighlightText;
    Load("a(x)b", {{0, c.Style}});
    rig.Model->SetMatchBrackets(true);
    // The search range is made out of a selection, so this comes before the caret and the case's
    // own selection are set, which replace that temporary one.
    if (c.RangeA != c.RangeB) {
      rig.Model->SelectOffsets(false, c.RangeA, c.RangeB);
      rig.Model->SelectionToSearchRange();
    }
    rig.Place(c.Caret);
    if (c.Anchor != c.Caret) rig.Model->SelectOffsets(false, c.Anchor, c.Caret);
    // The pair is looked up after the caret has reached its final place. With 0 to 4 selected, "("
    // at 1 lies strictly inside and keeps the bracket colours, while ")" at 3 ends at 4 together
    // with the selection and takes the selection colours.
    rig.Model->UpdateBracketMatch();
    EXPECT_EQ(ColorsOf(PaintLines(0, 0), c.Piece), c.Colors);
  }
}

TEST_F(SyntaxPaintingTest, TheSelectionEdgeOnAHighlightedBracket) {
  Load("f(a, b) x", {{0, 2}, {1, 0}, {2, 2}});
  rig.Model->SetMatchBrackets(true);
  // With the caret at 1 the pair is the brackets at 1 and 6. The selection made afterwards starts
  // right at the partner, 6, and runs to the end of the text at 9.
  rig.Place(1);
  rig.Model->UpdateBracketMatch();
  rig.Model->SelectOffsets(false, 6, 9);  // from the partner on
  ExpectGolden("syntax_selection_on_bracket", PaintLines(0, 0));
}

TEST_F(SyntaxPaintingTest, MarksUnderlineAndPageBreaks) {
  rig.Model->SetShowSpaces(true);
  rig.Model->ShowParaMarkers = true;
  // The underlined run starts at 7, just after the form feed, and holds the two spaces at 8 and 9.
  // They show as marks in the first paint and as bare underlined spaces in the second.
  Load("a\tb  c\fu  v\n", {{0, 0}, {2, 2}, {7, 5}});
  std::string log = "-- shown\n" + PaintLines(0, 1);
  rig.Model->SetShowSpaces(false);
  log += "-- hidden: underline over the spaces of the underlined run\n" + PaintLines(0, 1);
  ExpectGolden("syntax_marks", log);
}

TEST_F(SyntaxPaintingTest, TheActiveLineWithAndWithoutFocus) {
  rig.View->ActiveLineHighlight = true;
  rig.Model->SetShowSpaces(true);
  // One line covers three kinds of run: "a" with default colours, "b " with its own text colour
  // and "c" with its own background. Only the focus differs between the two paints.
  Load("ab c\nd", {{0, 0}, {1, 2}, {3, 4}});
  std::string log = "-- focused\n" + PaintLines(0, 0);
  rig.Host.Focus = false;
  log += "-- unfocused\n" + PaintLines(0, 0);
  ExpectGolden("syntax_active_line", log);
}

TEST_F(SyntaxPaintingTest, ParagraphMarksAreAlikeOnEmptyAndFilledLines) {
  rig.Model->ShowParaMarkers = true;
  Load("ab\n\ncd", {{0, 2}});
  auto marks = [&] {
    std::string log = PaintLines(0, 1);
    std::vector<std::string> found;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      if (line.find("\"\u00b6\"") != std::string::npos)
        found.push_back(line.substr(line.find(" #") + 1, 15));
    return found;
  };
  std::vector<std::string> plain = marks();
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0], plain[1]);
  // Offsets 1 to 5 take in both line breaks, at 2 and 3, so both marks are selected and must
  // change colour together.
  rig.Model->SelectOffsets(false, 1, 5);
  std::vector<std::string> selected = marks();
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0], selected[1]);
  EXPECT_NE(selected[0], plain[0]);
}

TEST(SyntaxPaintingLongLineTest, AThousandCharactersInOneRunArePiecesOfAtMost128) {
  // The page is wider than the 1000 * 8 = 8000 pixels of the line, so the width of the page cuts
  // nothing off.
  TSyntaxRig rig(nullptr, {0, 0, 8200, 32});
  std::string line;
  for (int i = 0; i < 1000; ++i) line += static_cast<char>('a' + i % 26);
  rig.Load(line);
  TRunsParser parser;
  rig.Model->SetSyntaxParser(&parser);
  rig.TakePaint();
  rig.Model->PaintLine(0, 0);
  std::istringstream log(rig.TakePaint());
  std::string joined;
  int x = 0;
  int pieces = 0;
  for (std::string entry; std::getline(log, entry);) {
    if (entry.rfind("text ", 0) != 0) continue;
    // The number after "text " is the left edge; stoi stops at the comma.
    int origin = std::stoi(entry.substr(5));
    std::size_t open = entry.find('"');
    // The line has only letters, so the second quote is sure to be the closing one.
    std::string text = entry.substr(open + 1, entry.find('"', open + 1) - open - 1);
    EXPECT_LE(text.size(), 128u);
    EXPECT_EQ(origin, x);  // pieces touch
    x += 8 * static_cast<int>(text.size());
    joined += text;
    ++pieces;
  }
  EXPECT_EQ(joined, line);
  // 1000 characters make seven pieces of 128 and a last one of 104.
  EXPECT_EQ(pieces, 8);
}

TEST_F(SyntaxPaintingTest, TheCaretStaysOnCharactersDrawnBold) {
  // "ab" bold (9 pixels each), then "cd" plain.
  Load("abcd", {{0, 3}, {2, 0}});
  std::string log = PaintLines(0, 0);
  EXPECT_NE(log.find("text 18,0 \"cd\""), std::string::npos) << log;
  // Left edges of the characters: two steps of 9 for the bold pair, then two of 8 for the plain
  // pair.
  const int xs[] = {0, 9, 18, 26, 34};
  for (int offset = 0; offset <= 4; ++offset) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(rig.Model->CaretPosToPoint(*rig.Model->CaretPosFromOffset(offset)).Left, xs[offset]);
    if (offset < 4) {
      // One pixel right of its left edge a point must lead back to the same character. Offset 4 is
      // left out, as no character starts there.
      auto pos = rig.Model->PointToCaretPos(xs[offset] + 1, 4, false, false);
      EXPECT_EQ(AsTextCaretPos(*pos).Offset, offset);
    }
  }
  // With an edit pending the runs are not trusted: plain widths.
  rig.Model->Undo = nullptr;  // the data is edited directly
  // The edit stays pending until EndUpdate. Meanwhile offset 2 is measured as 2 * 8 = 16, and
  // afterwards as 2 * 9 = 18 again.
  rig.Model->BeginUpdate();
  rig.Data->InsertBytesAt(4, TBytes{'e'});
  EXPECT_EQ(rig.Model->CaretPosToPoint(*rig.Model->CaretPosFromOffset(2)).Left, 16);
  rig.Model->EndUpdate();
  EXPECT_EQ(rig.Model->CaretPosToPoint(*rig.Model->CaretPosFromOffset(2)).Left, 18);
}

TEST_F(SyntaxPaintingTest, SpellCheckingVisitsOnlyRunsMeantForIt) {
  // "one" checked, "two 3x" not, "four five" checked, "six" not.
  Load("one two 3x four five six", {{0, 7}, {3, 0}, {10, 7}, {20, 0}});
  std::vector<std::string> words;
  std::int64_t pos = 0, end = 0;
  bool skipped = false;
  std::vector<bool> skips;
  for (;;) {
    // The flag is cleared before each call, so it tells only whether unchecked text was passed
    // over on the way to this word: true for "four", false for "five".
    skipped = false;
    rig.Model->NextSpellCheckWord(pos, end, skipped);
    // A negative position means that no word is left, which ends the loop without a visit to
    // "six".
    if (pos < 0) break;
    words.push_back(rig.Text().substr(static_cast<std::size_t>(pos),
                                      static_cast<std::size_t>(end - pos)));
    skips.push_back(skipped);
    // The next search goes on from the end of the word just found.
    pos = end;
  }
  EXPECT_EQ(words, (std::vector<std::string>{"one", "four", "five"}));
  EXPECT_EQ(skips, (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace scandroft

namespace scandroft {
namespace {

TEST(PathElision, FoldersGiveWayFromTheMiddleThenTheNameFromItsMiddle) {
  // Every UTF-16 unit counts as 8 pixels, so a room of Chars * 8 pixels holds exactly Chars units.
  const auto width8 = [](WideStringView s) { return static_cast<int>(s.size()) * 8; };
  const std::u16string path = u"/home/user/docs/report.txt";
  struct Case {
    int Chars;
    std::u16string Shown;
  };
  // The full path has 26 units. At 25 dropping "user" gives 23 units, which fits; at 18 "docs"
  // goes too, for exactly 18; at 17 only the name is left behind the ellipsis, 12 units. The
  // ellipsis is shown even when there is no room at all.
  const Case cases[] = {
      {26, path},
      {25, u"/home/…/docs/report.txt"},
      {18, u"/home/…/report.txt"},
      {17, u"…/report.txt"},
      {12, u"…/report.txt"},
      {11, u"repor….txt"},  // the name alone, cut in its middle
      {3, u"r…t"},
      {2, u"…"},
      {0, u"…"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ElidePathMiddle(path, c.Chars * 8, width8), c.Shown) << c.Chars;
  // A relative path and a bare name; a surrogate pair is never split.
  EXPECT_EQ(ElidePathMiddle(u"a/b/c/d/e.txt", 11 * 8, width8), u"a/…/d/e.txt");
  // The form with "d" needs 11 units, so at 10 that folder goes as well and 9 units remain.
  EXPECT_EQ(ElidePathMiddle(u"a/b/c/d/e.txt", 10 * 8, width8), u"a/…/e.txt");
  // The text has five units, two of them the surrogate pair, which is dropped whole.
  EXPECT_EQ(ElidePathMiddle(u"x\U0001F600yz", 3 * 8, width8), u"x…z");
}

}  // namespace
}  // namespace scandroft
