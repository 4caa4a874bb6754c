// The syntax-coloured hexadecimal model: the pending edit, colouring by
// rows, coloured painting, tokens under the mouse, and a throwing parser.
#include <gtest/gtest.h>

#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "editor_controls/hex/editor_hex_syntax.h"
#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_data.h"
#include "tests/editor_controls/support/hex_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"
#include "tests/editor_model/support/golden.h"

namespace scandroft::test {
namespace {

// No offset exceeds this value. Given as the SyncLimit of a parser, it keeps the parse out of the
// thread, so its outcome can be checked right after PaintPage.
constexpr std::int64_t kForeground = std::numeric_limits<std::int64_t>::max();

// Runs the test sets: style 2 red, 3 bold blue with the hand cursor, 4 on a
// yellow background, the others in the default colours. Clicks on style 3
// are taken; hovers are noted.
class TRunsParser final : public TSyntaxParserStatic {
 public:
  TRunsParser() {
    for (int i = 0; i < kToyStyleCount; ++i) FColors.At(i).FGColor = clDefault;
    // Colours hold blue in the high byte and red in the low one: 0x0000FF is red, 0xFF0000 blue
    // and 0x00FFFF yellow.
    FColors.At(2).FGColor = 0x0000FF;
    FColors.At(3).FGColor = 0xFF0000;
    FColors.At(3).Style = fsBold;
    FColors.At(3).Cursor = crSyntaxHandPoint;
    FColors.At(4).BGColor = 0x00FFFF;
  }
  int GetSyntaxColorCount() const override { return kToyStyleCount; }
  TSyntaxColor& GetSyntaxColors(int index) override { return FColors.At(index); }
  std::string GetSyntaxColorNames(int) const override { return "Runs"; }
  // Ignores the colours passed in, so the styles stay as the constructor set them.
  void AssignColors(const TSyntaxColors&) override {}
  // A click is noted before it is judged, so Clicks also lists the ones that were offered and
  // refused. SyntaxData is tested first because it may be null.
  bool ClickAt(TVXLinearEditor&, std::int64_t position) override {
    Clicks.push_back(position);
    return SyntaxData && SyntaxData->GetStyleAt(position) == 3;
  }
  bool HintAt(TVXLinearEditor&, std::int64_t position) override {
    Hints.push_back(position);
    return false;
  }
  std::vector<std::int64_t> Clicks, Hints;

 private:
  TToyColors FColors;
};

class HexSyntaxTest : public ::testing::Test {
 protected:
  HexSyntaxTest() : rig(THexRig::With<TVXEditorHexSyntax>({0, 0, 400, 32})) {}

  TVXEditorHexSyntax& Model() { return static_cast<TVXEditorHexSyntax&>(*rig->Model); }
  // Puts the runs straight into the syntax data, each given as its first byte and its style and
  // reaching to the next run's start. The parser must be attached before, since that gives the
  // model its SyntaxData, and ParseRange comes after, once the runs are there. The paint log is
  // emptied last. The cast to a reference throws if the data is of another type.
  void Load(const std::string& bytes, std::initializer_list<TSyntaxRun> runs) {
    rig->Load(bytes);
    Model().SetSyntaxParser(&parser);
    auto& state = dynamic_cast<TSyntaxDataStatic&>(*Model().SyntaxData());
    state.Runs.assign(runs.begin(), runs.end());
    Model().ParseRange(true, 0, rig->Data->Size);
    rig->TakePaint();
  }

  std::unique_ptr<THexRig> rig;
  TRunsParser parser;
};

TEST_F(HexSyntaxTest, EditsAddUpToOnePendingEditEndingAtItsLastByte) {
  Load(std::string(40, 'a'), {{0, 2}});
  // Not shown: nothing colours the rows and forgets the edit meanwhile.
  rig->View->SetModel(nullptr);
  EXPECT_EQ(Model().EditPos(), -1);
  // Three bytes at 10 give an edit from 10 to 12, its last new byte, with the data grown by 3.
  rig->Data->InsertBytesAt(10, TBytes(3, 'b'));
  EXPECT_EQ(std::vector<std::int64_t>({Model().EditPos(), Model().EditEnd(), Model().EditDelta()}),
            std::vector<std::int64_t>({10, 12, 3}));
  // Deleting bytes 5 and 6 moves the start down to 5, shifts the end from 12 to 10, and lowers the
  // delta from 3 to 1.
  rig->Data->DeleteRange(5, 7);
  EXPECT_EQ(std::vector<std::int64_t>({Model().EditPos(), Model().EditEnd(), Model().EditDelta()}),
            std::vector<std::int64_t>({5, 10, 1}));
  // Deleting every byte forgets the edit.
  rig->Data->DeleteRange(0, rig->Data->Size);
  EXPECT_EQ(Model().EditPos(), -1);
  // Into empty data nothing is recorded.
  rig->Data->InsertBytesAt(0, TBytes(4, 'c'));
  EXPECT_EQ(Model().EditPos(), -1);
  rig->View->SetModel(rig->Model.get());
}

TEST_F(HexSyntaxTest, ShownEditsAreColouredAtOnce) {
  Load(std::string(40, 'a'), {{0, 2}});
  rig->Place(3);
  rig->Model->InsertTypedChar('x');
  // Unlike in the test above the model is shown, so typing colours the row at once and leaves no
  // pending edit; -1 stands for none.
  EXPECT_EQ(Model().EditPos(), -1);
}

TEST_F(HexSyntaxTest, RunBoundariesSplitARowInBothColumns) {
  // Bytes 0-2 red, 3-4 bold blue, 5 on yellow, the rest default; the caret
  // on a red byte and the last row's empty cells in style 0.
  Load("abcdefghij", {{0, 2}, {3, 3}, {5, 4}, {6, 0}});
  // The caret at byte 1 cuts the red run a second time, between bytes 0 and 2. The second row
  // holds bytes 8 and 9 and six empty cells.
  rig->Place(1);
  rig->TakePaint();
  rig->PaintPage();
  ExpectGolden("hex_syntax_runs", rig->TakePaint());
}

TEST_F(HexSyntaxTest, WithoutAParserRowsLookPlain) {
  THexRig plain({0, 0, 400, 32});
  // Both rigs go through the same steps, with a selection as well, so the syntax model without a
  // parser must draw exactly what the plain hexadecimal model does.
  for (THexRig* r : {&plain, rig.get()}) {
    r->Load("abcdefghij");
    r->PlaceSelection(2, 6);
    r->TakePaint();
    r->PaintPage();
  }
  EXPECT_EQ(rig->TakePaint(), plain.TakePaint());
}

// The address takes 80 pixels and each byte 24, so byte 3 starts at 80 + 3 * 24 = 152. The
// characters start 25 cells after the address, at 280, and the one of byte 4 at 280 + 4 * 8 = 312.
TEST_F(HexSyntaxTest, CursorAndHintOfTheTokenUnderThePointer) {
  Load("abcdefghij", {{0, 2}, {3, 3}, {5, 0}});
  EXPECT_EQ(rig->Model->GetCursorAt(10, 4), crDefault);  // the address
  EXPECT_EQ(rig->Model->GetCursorAt(80, 4), crDefault);  // byte 0, red
  EXPECT_EQ(rig->Model->GetCursorAt(152, 4), crHandPoint);  // byte 3
  EXPECT_EQ(rig->Model->GetCursorAt(312, 4), crHandPoint);  // byte 4, its character
  // The parser is asked about a hint even where the cursor stays the default one, as over byte 0.
  // The address belongs to no byte and asks nothing.
  EXPECT_EQ(parser.Hints, (std::vector<std::int64_t>{0, 3, 4}));
}

// Only a double click over a byte reaches the parser, and MarginMouseDown returns the parser's
// answer: true on byte 3 in style 3, false on byte 0. The single click and the one on the address
// return false without asking it. JumpToItem takes the caret's byte, 4, in place of a mouse
// position.
TEST_F(HexSyntaxTest, DoubleClickOnATokenIsOfferedToTheParser) {
  Load("abcdefghij", {{0, 2}, {3, 3}, {5, 0}});
  EXPECT_TRUE(rig->Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 152, 4));
  EXPECT_FALSE(rig->Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 80, 4));
  EXPECT_FALSE(rig->Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft, 152, 4));
  EXPECT_FALSE(rig->Model->MarginMouseDown(TMouseButton::mbLeft, ssLeft | ssDouble, 10, 4));
  rig->Place(4);
  rig->Model->JumpToItem(false);
  EXPECT_EQ(parser.Clicks, (std::vector<std::int64_t>{3, 0, 4}));
}

// The exception does not leave PaintPage. The model drops the parser and its syntax data, and the
// parser's own pointer to that data is cleared too, so neither side keeps a link to the other.
TEST_F(HexSyntaxTest, AThrowingParseSwitchesColouringOff) {
  TBlockParser blocks;
  blocks.SyncLimit = kForeground;
  blocks.OnToken = [](std::int64_t pos) {
    if (pos == 2) throw Exception("broken");
  };
  rig->Load("ab cd ef 12");
  Model().SetSyntaxParser(&blocks);
  rig->PaintPage();
  EXPECT_EQ(Model().SyntaxParser(), nullptr);
  EXPECT_EQ(Model().SyntaxData(), nullptr);
  EXPECT_EQ(blocks.SyntaxData, nullptr);
  THexRig plain({0, 0, 400, 32});
  plain.Load("ab cd ef 12");
  rig->TakePaint();
  plain.TakePaint();
  // After the failure the page must look exactly like that of a model that never had a parser.
  rig->PaintPage();
  plain.PaintPage();
  EXPECT_EQ(rig->TakePaint(), plain.TakePaint());
  // Attached again, no longer throwing, it colours.
  blocks.OnToken = nullptr;
  // A failure does not bar the parser for good: attaching it again starts with new syntax data.
  Model().SetSyntaxParser(&blocks);
  rig->PaintPage();
  ASSERT_NE(Model().SyntaxData(), nullptr);
  EXPECT_GT(Model().SyntaxData()->Count(), 0);
}

// Detaching the parser also drops runs that were already made, so the next page is drawn like one
// of the plain model.
TEST_F(HexSyntaxTest, SwitchingToNoParserDropsTheColours) {
  Load("abcdefghij", {{0, 2}, {3, 3}});
  Model().SetSyntaxParser(nullptr);
  EXPECT_EQ(Model().SyntaxData(), nullptr);
  THexRig plain({0, 0, 400, 32});
  plain.Load("abcdefghij");
  rig->TakePaint();
  plain.TakePaint();
  rig->PaintPage();
  plain.PaintPage();
  EXPECT_EQ(rig->TakePaint(), plain.TakePaint());
}

// A clone shares the parser but gets syntax data of its own, with the same number of runs, so the
// two models do not write to the same object.
TEST_F(HexSyntaxTest, ClonesCopyTheColouring) {
  Load("abcdefghij", {{0, 2}, {3, 3}});
  std::unique_ptr<TVXViewableEditor> clone = Model().Clone(rig->View.get());
  auto& copy = static_cast<TVXEditorHexSyntax&>(*clone);
  EXPECT_EQ(copy.SyntaxParser(), &parser);
  ASSERT_NE(copy.SyntaxData(), nullptr);
  EXPECT_EQ(copy.SyntaxData()->Count(), Model().SyntaxData()->Count());
  EXPECT_NE(copy.SyntaxData(), Model().SyntaxData());
}

}  // namespace
}  // namespace scandroft::test
