#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/editor_model/support/test_editor_text.h"
#include "tests/support/file_io.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace scandroft {
namespace {

using test::TFixedMetrics;
using test::TTextRig;

// A tab runs to the next stop: from column 3 to 8, then to 16 and 24, so the x ends at 25. Column
// leaders are stops that come first; past the last one the multiples of the tab size count again,
// so the three tabs end at 4, 10 and 16.
TEST(TextGeometryTest, TabStopsAndColumnLeaders) {
  TTextRig rig;
  rig.Load(u"abc\t\t\tx", dfWin1252);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 4), 8);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 7), 25);
  rig.Model->SetColumnLeaders({4, 10});
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 4), 4);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 5), 10);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 6), 16);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 7), 17);
  // The tab size matters only behind the leaders: after 4 and 10 the next multiple of 4 is 12.
  rig.Model->SetTabSize(4);
  EXPECT_EQ(rig.Model->ColumnAt(0, 0, 6), 12);
}

// The second argument is the column at which the text begins; the third shows a mark in place of
// each space and at the start of each tab.
TEST(TextGeometryTest, ExpandTabs) {
  TTextRig rig;
  rig.Model->SetTabSize(4);
  EXPECT_EQ(rig.Model->ExpandTabs(u"a\tb", 0, true), u"a\u00bb  b");
  EXPECT_EQ(rig.Model->ExpandTabs(u"a\tb", 0, false), u"a   b");
  // Starting at column 1, the b ends at column 4, itself a stop, so the tab takes four whole
  // columns. From column 0 it would take one.
  EXPECT_EQ(rig.Model->ExpandTabs(u"a b\t", 1, true), u"a\u00b7b\u00bb   ");
  EXPECT_EQ(rig.Model->ExpandTabs(u"abc\t", 0, false), u"abc ");
  // A mark takes no column before a tab.
  EXPECT_EQ(rig.Model->ExpandTabs(u"e\u0301\tx", 0, false), u"e\u0301   x");
}

// Tabs expand as expand -t 4,10,/8 does, and columns count its output.
TEST(TextGeometryTest, TabsAgreeWithExpand) {
  test::TTempDir dir;
  // The fixed seed gives the same lines on each run. A length is a multiple of 3 up to 27, and 0
  // is possible, so empty lines can occur.
  std::mt19937 random(99);
  std::uniform_int_distribution<int> pick(0, 9);
  std::string text;
  for (int line = 0; line < 200; ++line) {
    int length = pick(random) * 3;
    for (int i = 0; i < length; ++i) text += pick(random) < 3 ? '\t' : char('a' + pick(random));
    text += '\n';
  }
  test::WriteFile(dir / "in.txt", text);
  test::TRun expand = test::RunProgram("expand -t 4,10,/8 " + dir / "in.txt");
  ASSERT_EQ(expand.Status, 0);
  TTextRig rig;
  // The tab size is still 8, so the stops are 4, 10 and then multiples of 8, which is what the
  // option given to expand asks for.
  rig.Model->SetColumnLeaders({4, 10});
  rig.Load(WideString(text.begin(), text.end()), dfWin1252);
  std::size_t at = 0;
  for (std::int32_t line = 0; line < rig.Model->LastLine(); ++line) {
    // The program's output is walked in step with the model's lines. The break is left out of
    // expected, as LineTextEnd leaves it out of raw.
    std::size_t end = expand.Out.find('\n', at);
    std::string expected = expand.Out.substr(at, end - at);
    at = end + 1;
    WideString raw;
    rig.Data->GetRangeText(raw, rig.Model->LineStart(line), rig.Model->LineTextEnd(line));
    EXPECT_EQ(WideToUtf8(rig.Model->ExpandTabs(raw, 0, false)), expected) << "line " << line;
    TTextCaretPos lineEnd = rig.At(rig.Model->LineTextEnd(line));
    // The text is ASCII, so the byte count of the expanded line is also its column count.
    EXPECT_EQ(lineEnd.Column, static_cast<int>(expected.size())) << "line " << line;
  }
}

TEST(TextGeometryTest, CombiningMarksTakeNoColumn) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig;
    rig.Load(u"e\u0301x", format);
    // The e takes one byte and the accent two in UTF-8; in UTF-16 they take two bytes each.
    std::int64_t behindAccent = format == dfUTF8 ? 3 : 4;
    EXPECT_EQ(rig.At(behindAccent).Column, 1);
    EXPECT_EQ(rig.At(rig.Data->Size).Column, 2);
    std::int32_t col = 0;
    // Column 1 is reached before the accent as well as behind it. The walk must take the mark
    // along, or the caret would split the letter.
    EXPECT_EQ(rig.Model->OffsetFromColumn(0, 1, 0, rig.Data->Size, col, false), behindAccent);
    EXPECT_EQ(col, 1);
  }
}

// A character above U+FFFF is one column; no walk stops inside it.
TEST(TextGeometryTest, ASurrogatePairIsOneColumn) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig;
    rig.Load(u"a\U0001F600b", format);
    std::int64_t unit = format == dfUTF8 ? 1 : 2;
    // The a takes one byte and the pair four in UTF-8; in UTF-16 it is two and four.
    std::int64_t behindPair = format == dfUTF8 ? 5 : 6;
    TTextCaretPos pos = rig.At(0);
    rig.Model->SetCaretColumn(pos, 2, false, true, false);
    EXPECT_EQ(pos.Offset, behindPair);
    EXPECT_EQ(pos.Column, 2);
    // Both values of the last argument must land behind the pair, since column 2 is exactly its
    // end.
    rig.Model->SetCaretColumn(pos, 2, false, true, true);
    EXPECT_EQ(pos.Offset, behindPair);
    EXPECT_EQ(rig.At(behindPair + unit).Column, 3);
    EXPECT_EQ(rig.Model->CaretPosToPoint(rig.At(behindPair)).Left, 16);
  }
}

// Columns on a long line, asked in any order and after edits, agree with a
// model that walks the line from its start for each question alone.
TEST(TextGeometryTest, ColumnsOfALongLineAgreeWithAFreshWalkInAnyOrderAndAfterEdits) {
  // Tabs, marks and pairs recur every 13 code units, so a column can't be had by dividing the
  // offset; the text before it has to be walked.
  WideString line;
  for (int i = 0; line.size() < 40000; ++i)
    line += i % 5 == 0 ? u"ab\t" : i % 5 == 1 ? u"e\u0301" : i % 5 == 2 ? u"\U0001F600" : u"xyz";
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig;
    rig.Load(line, format);
    std::mt19937 random(7);
    const std::int64_t unit = format == dfUTF8 ? 1 : 2;
    std::int32_t tabSize = 8;
    std::vector<std::int32_t> leaders;
    // After each edit the same text goes into a fresh model as well.
    auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      WideString now;
      rig.Data->GetRangeText(now, 0, rig.Data->Size);
      const std::int64_t end = rig.Model->LineTextEnd(0);
      std::vector<std::int64_t> offsets;
      // Even steps from the end towards the start put near offsets after far ones, then random
      // ones follow in no order. The random ones are rounded down to a code unit, so 7 becomes 6
      // in UTF-16.
      for (std::int64_t at = rig.Data->Size; at > 0; at -= rig.Data->Size / 7) offsets.push_back(at);
      std::uniform_int_distribution<std::int64_t> anywhere(0, end);
      for (int i = 0; i < 12; ++i) offsets.push_back(anywhere(random) / unit * unit);
      for (std::int64_t offset : offsets) {
        // A new model for each offset has no earlier answers to lean on, so a difference points at
        // something rig kept from before a question or an edit.
        TTextRig fresh;
        fresh.Model->SetTabSize(tabSize);
        fresh.Model->SetColumnLeaders(leaders);
        fresh.Load(now, format);
        const TTextCaretPos expected = fresh.At(offset);
        const TTextCaretPos got = rig.At(offset);
        // A failed assertion leaves only the lambda, so the checks after later edits still run.
        ASSERT_EQ(got.Offset, expected.Offset) << offset;
        EXPECT_EQ(got.Column, expected.Column) << offset;
        // The neighbouring columns can fall inside a tab or past the line's end, where the two
        // models must also choose alike.
        for (std::int32_t column : {expected.Column - 1, expected.Column, expected.Column + 1}) {
          std::int32_t reached = 0, freshReached = 0;
          EXPECT_EQ(rig.Model->OffsetFromColumn(0, column, 0, end, reached, true),
                    fresh.Model->OffsetFromColumn(0, column, 0, end, freshReached, true))
              << column;
          EXPECT_EQ(reached, freshReached) << column;
        }
      }
    };
    check("as loaded");
    // A tab before everything moves each column by a different amount.
    rig.Data->InsertTextAt(0, u"\t");
    check("a tab inserted");
    // The same size as before, other columns: only the change tells.
    rig.Data->DeleteRange(unit, 2 * unit);
    // The line now starts with tab, tab, b, tab instead of tab, a, b, tab. The b ends at column 17
    // instead of 10 and the tab behind it at 24 instead of 16, though the byte count is unchanged.
    rig.Data->InsertTextAt(unit, u"\t");
    check("a letter replaced by a tab");
    // The variable must change along with the model, because check hands it to each fresh one. The
    // same holds for leaders.
    tabSize = 3;
    rig.Model->SetTabSize(tabSize);
    check("tab size 3");
    leaders = {5, 11};
    rig.Model->SetColumnLeaders(leaders);
    check("column leaders");
  }
}

// The tab covers columns 0 to 8. With nearest set, a target of 3 goes back to 0, while 4, halfway,
// already goes on to 8; without it even 2 goes on to the tab's end. The column returned is the one
// reached, not the one asked for.
TEST(TextGeometryTest, NearestColumnInsideATab) {
  TTextRig rig;
  rig.Load(u"\tx", dfWin1252);
  struct Case {
    int target;
    bool nearest;
    std::int64_t offset;
    int col;
  } cases[] = {{2, true, 0, 0}, {3, true, 0, 0}, {4, true, 1, 8}, {6, true, 1, 8},
               {2, false, 1, 8}, {9, true, 2, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + (c.nearest ? " nearest" : ""));
    std::int32_t col = -1;
    EXPECT_EQ(rig.Model->OffsetFromColumn(0, c.target, 0, 2, col, c.nearest), c.offset);
    EXPECT_EQ(col, c.col);
  }
}

TEST(TextGeometryTest, ASoftWrapPointBelongsToTheNextLineUnlessHinted) {
  TTextRig rig;
  rig.Model->SetWordWrap(10, 0);
  rig.Load(u"abcd efgh ijkl", dfWin1252);  // lines at 0 and 10
  TTextCaretPos pos;
  rig.Model->WrapPointHint = -1;
  rig.Model->SetCaretOffset(pos, false, 10, false);
  EXPECT_EQ(pos.Line, 1);
  EXPECT_EQ(pos.Column, 0);
  TRect next = rig.Model->CaretPosToPoint(pos);
  EXPECT_EQ(next.Left, 0);
  EXPECT_EQ(next.Top, 16);
  rig.Model->WrapPointHint = 0;
  rig.Model->SetCaretOffset(pos, false, 10, false);
  EXPECT_EQ(pos.Line, 0);
  EXPECT_EQ(pos.Column, 10);
  TRect end = rig.Model->CaretPosToPoint(pos);
  EXPECT_EQ(end.Left, 80);
  EXPECT_EQ(end.Top, 0);
  // A hint for a line the position is not on is not taken.
  rig.Model->WrapPointHint = 0;
  EXPECT_EQ(rig.Model->CaretPosToPoint(rig.At(12)).Top, 16);
}

// A point goes to the nearer caret stop: b spans pixels 8 to 16, so x 11 lands before it and 13
// behind it. At x 60 the nearest column is 8; the caret stops at column 3 but keeps 8 as its
// preferred column, or stands 5 virtual columns past the end where that is allowed.
TEST(TextGeometryTest, PointsToPositions) {
  TTextRig rig;
  rig.Load(u"abc\n\nxy", dfWin1252);
  struct Case {
    const char* name;
    int x, y;
    // An exact request gives no position for a point well off the text, even when virtual columns
    // are allowed. A point close behind the last letter, such as x 27, is still taken.
    bool exactOnly, allowVirtual;
    std::int64_t offset;  // -1: no position
    int line, column, preferred, virtualColumns;
  } cases[] = {
      {"left half of b", 11, 5, false, false, 1, 0, 1, 1, 0},
      {"right half of b", 13, 5, false, false, 2, 0, 2, 2, 0},
      {"beyond the end", 60, 5, false, false, 3, 0, 3, 8, 0},
      {"beyond the end, virtual", 60, 5, false, true, 3, 0, 8, 8, 5},
      {"beyond the end, exact", 60, 5, true, false, -1, 0, 0, 0, 0},
      {"just beyond the end, exact", 27, 5, true, false, 3, 0, 3, 3, 0},
      {"an empty line", 21, 20, false, false, 4, 1, 0, 3, 0},
      {"an empty line, virtual", 21, 20, false, true, 4, 1, 3, 3, 3},
      {"an empty line, exact", 21, 20, true, true, -1, 0, 0, 0, 0},
      {"below the text", 3, 150, false, false, 5, 2, 0, 0, 0},
      {"above the text, exact", 5, -3, true, false, -1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TCaretPos> base = rig.Model->PointToCaretPos(c.x, c.y, c.exactOnly,
                                                                 c.allowVirtual);
    if (c.offset < 0) {
      EXPECT_EQ(base, nullptr);
      continue;
    }
    ASSERT_NE(base, nullptr);
    const TTextCaretPos& pos = AsTextCaretPos(*base);
    EXPECT_EQ(pos.Offset, c.offset);
    EXPECT_EQ(pos.Line, c.line);
    EXPECT_EQ(pos.Column, c.column);
    EXPECT_EQ(pos.PreferredColumn, c.preferred);
    EXPECT_EQ(pos.VirtualColumns, c.virtualColumns);
  }
}

// Records where a canvas puts each code unit.
class TPlacingCanvas final : public ICanvas {
 public:
  std::vector<std::pair<WideChar, int>> Units;
  bool IsNull() const override { return false; }
  void FillRect(const TRect&, TRgb) override {}
  void DrawText(TPoint origin, const TRect&, WideStringView text, TFontStyles, TRgb, TRgb,
                std::span<const int> advances) override {
    // Each code unit has its own advance, so the running sum gives its left edge even after a tab
    // or a mark of width 0.
    int x = origin.X;
    for (std::size_t i = 0; i < text.size(); ++i) {
      Units.push_back({text[i], x});
      x += advances[i];
    }
  }
  void DrawIcon(TPoint, TIconId) override {}
};

// Painting, caret cells and clicks place every character alike: with
// proportional widths, tabs, shown spaces and marks.
TEST(TextGeometryTest, PaintingCaretsAndClicksAgree) {
  // With unequal widths an x can't be reckoned as column times 8; painting, caret and click must
  // each measure the characters.
  TTextRig rig([](TFixedMetrics& metrics) {
    metrics.SetCharWidth(u'i', 3).SetCharWidth(u'W', 14).SetCharWidth(0x0301, 0);
    metrics.SetCharWidth(0x00BB, 11).SetOverhang(u'W', 2);
  });
  rig.Model->SetShowSpaces(true);
  const std::u16string text = u"iW\ti  e\u0301W\tWi\t\tx";
  rig.Load(text);
  TPlacingCanvas placing;
  rig.View->SetCanvas(&placing);
  rig.Model->PaintLine(0, 0);
  // The placing canvas is destroyed before the rig, so the view must not be left pointing at it.
  rig.View->SetCanvas(&rig.Canvas);
  // Each unit of text, a tab included, is drawn as one unit, so index i serves both lists; the
  // text is UTF-16, so its offset is twice i.
  ASSERT_EQ(placing.Units.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    SCOPED_TRACE(i);
    TTextCaretPos pos = rig.At(2 * static_cast<std::int64_t>(i));
    TRect cell = rig.Model->CaretPosToPoint(pos);
    EXPECT_EQ(cell.Left, placing.Units[i].second);
    if (text[i] == 0x0301) continue;  // not a caret stop
    std::unique_ptr<TCaretPos> hit = rig.Model->PointToCaretPos(cell.Left, 4, true, false);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(AsTextCaretPos(*hit).Offset, pos.Offset);
    EXPECT_EQ(AsTextCaretPos(*hit).Column, pos.Column);
  }
}

TEST(TextGeometryTest, ColumnSpansOfLines) {
  TTextRig rig;
  rig.Load(u"abcdef\nab\n\n\tx", dfWin1252);
  struct Case {
    int line, left, right;
    std::int64_t start, end;
    int gap, pad;
  } cases[] = {
      {0, 1, 5, 1, 5, 0, 0},   {0, 0, 3, 0, 3, 0, 0},   {0, 4, 9, 4, 6, 0, 3},
      {1, 4, 6, 9, 9, 2, 2},   {2, 1, 3, 10, 10, 1, 2}, {3, 1, 5, 12, 12, 0, 0},
      {3, 2, 10, 12, 13, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line " + std::to_string(c.line) + " columns " + std::to_string(c.left) + "-" +
                 std::to_string(c.right));
    std::int64_t start = -1, end = -1;
    std::int32_t gap = -1, pad = -1;
    rig.Model->MeasureLine(c.line, c.left, c.right, start, end, gap, pad);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(gap, c.gap);
    EXPECT_EQ(pad, c.pad);
  }
}

TEST(TextGeometryTest, ABlockIsPaddedToItsColumns) {
  TTextRig rig;
  rig.Load(u"abcdef\nab\n\nabc\tdefgh", dfWin1252);
  rig.Model->SelectOffsets(true, 1, 16);  // line 0 column 1 to line 3 column 9
  ASSERT_EQ(rig.Model->Selection().End.Column, 9);
  WideString text;
  rig.Model->GetSelectedText(text);
  EXPECT_EQ(text, u"bcdef   \nb       \n        \nbc     d\n");
  auto data = rig.Model->GetSelectedData();
  // The padded block comes as UTF-16 although the text is Win-1252: four rows of nine units make
  // 72 bytes.
  EXPECT_EQ(data->Size, static_cast<std::int64_t>(text.size() * 2));
  // A block on one line gives the bytes as they stand.
  rig.Model->SelectOffsets(true, 12, 16);
  rig.Model->GetSelectedText(text);
  EXPECT_EQ(text, u"bc\td");
  data = rig.Model->GetSelectedData();
  EXPECT_EQ(data->Format, dfWin1252);
  EXPECT_EQ(data->Size, 4);
}

TEST(TextGeometryTest, VirtualColumnsAndTheDataEnd) {
  TTextRig rig;
  rig.Load(u"ab", dfWin1252);
  TTextCaretPos pos = rig.At(0);
  // Virtual columns are allowed here, so the caret keeps column 5: two columns of text and three
  // past the end. Its offset can't pass the data's end.
  rig.Model->SetCaretColumn(pos, 5, true, true, false);
  EXPECT_EQ(pos.Offset, 2);
  EXPECT_EQ(pos.Column, 5);
  EXPECT_EQ(pos.VirtualColumns, 3);
  TRect cell = rig.Model->CaretPosToPoint(pos);
  EXPECT_EQ(cell.Left, 40);
  EXPECT_EQ(cell.Right, 48);
  rig.Model->SetCaretColumn(pos, 5, false, true, false);
  EXPECT_EQ(pos.Column, 2);
  EXPECT_EQ(pos.VirtualColumns, 0);
  // An offset beyond the data is cut back to its size.
  rig.Model->SetCaretOffset(pos, false, 99, false);
  EXPECT_EQ(pos.Offset, 2);
}

}  // namespace
}  // namespace scandroft
