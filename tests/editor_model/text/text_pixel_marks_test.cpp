// Pixels on long lines: the caret's cell, a click and painting go on from
// points a model noted on earlier walks. After each kind of change they must
// agree with a model that measures the same text for the first time.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/editor_model/support/test_editor_text.h"

namespace scandroft {
namespace {

using test::TFixedMetrics;
using test::TTextRig;

// What a model is set to; a fresh model gets the same.
struct TSettings {
  std::int32_t TabSize = 8;
  std::vector<std::int32_t> Leaders;
  bool ShowSpaces = false;
  bool OtherFont = false;  // 'x' 11 pixels wide, size 12
  std::int32_t Wrap = 0;
  std::int32_t WrapIndent = 0;
};

void BaseMetrics(TFixedMetrics& metrics) {
  metrics.SetCharWidth(u'W', 13).SetCharWidth(u'i', 3).SetCharWidth(0x00B7, 5);
}

void Apply(TTextRig& rig, const TSettings& settings) {
  rig.Model->SetTabSize(settings.TabSize);
  rig.Model->SetColumnLeaders(settings.Leaders);
  rig.Model->SetShowSpaces(settings.ShowSpaces);
  TFontSpec font = rig.View->Font();
  const int size = settings.OtherFont ? 12 : 10;
  if (font.Size != size) {
    if (settings.OtherFont) rig.Host.Metrics.SetCharWidth(u'x', 11);
    font.Size = size;
    rig.View->SetFont(font);
  }
  rig.Model->SetWordWrap(settings.Wrap, settings.WrapIndent);
}

// Prose with tabs, spaces, combining marks, pairs and characters of other
// widths, 40,000 units on one line.
WideString LongLine() {
  WideString line;
  std::mt19937 random(11);
  const WideStringView pieces[] = {u"ab\t", u"e\u0301", u"\U0001F600", u"xyz ", u"Wi", u"  x"};
  while (line.size() < 40000) line += pieces[random() % std::size(pieces)];
  return line;
}

std::string Cell(const TRect& r) {
  char text[64];
  std::snprintf(text, sizeof text, "%d,%d-%d,%d", r.Left, r.Top, r.Right, r.Bottom);
  return text;
}

std::string Hit(TTextRig& rig, int x, int y) {
  auto base = rig.Model->PointToCaretPos(x, y, false, true);
  const auto& pos = static_cast<const TTextCaretPos&>(*base);
  return std::to_string(pos.Offset) + "/" + std::to_string(pos.Column) + "+" +
         std::to_string(pos.VirtualColumns) + " pref " + std::to_string(pos.PreferredColumn);
}

// Cells of positions on every row, clicks along them and a page painted far
// right, in the rig (asked in an order that leaves marks first at the far
// end) and in a fresh model.
void ExpectAsFresh(TTextRig& rig, const TSettings& settings, std::mt19937& random) {
  WideString now;
  rig.Data->GetRangeText(now, 0, rig.Data->Size);
  TTextRig fresh([&](TFixedMetrics& metrics) {
    BaseMetrics(metrics);
    if (settings.OtherFont) metrics.SetCharWidth(u'x', 11);
  });
  Apply(fresh, settings);
  fresh.Load(now, rig.Data->Format);
  const std::int32_t last = rig.Model->LastLine();
  ASSERT_EQ(last, fresh.Model->LastLine());
  for (std::int32_t line = 0; line <= last && line < rig.Model->LinesPerPage(); ++line) {
    SCOPED_TRACE("row " + std::to_string(line));
    const std::int64_t start = rig.Model->LineStart(line);
    const std::int64_t end = rig.Model->LineTextEnd(line);
    ASSERT_EQ(start, fresh.Model->LineStart(line));
    std::vector<std::int64_t> offsets{end, start + (end - start) / 2};
    std::uniform_int_distribution<std::int64_t> anywhere(start, end);
    for (int i = 0; i < 10; ++i) offsets.push_back(anywhere(random));
    const int y = line * 16 + 4;
    std::vector<int> xs;
    for (std::int64_t offset : offsets) {
      rig.Model->WrapPointHint = fresh.Model->WrapPointHint = line;
      const TTextCaretPos pos = rig.At(offset);
      const TTextCaretPos freshPos = fresh.At(offset);
      if (pos.Line != line) continue;  // a row's end shown on the next row
      ASSERT_EQ(pos.Offset, freshPos.Offset);
      const TRect cell = rig.Model->CaretPosToPoint(pos);
      EXPECT_EQ(Cell(cell), Cell(fresh.Model->CaretPosToPoint(freshPos))) << offset;
      for (int dx : {-1, 0, 1, 4, 7}) xs.push_back(cell.Left + dx);
    }
    for (int x : xs) EXPECT_EQ(Hit(rig, x, y), Hit(fresh, x, y)) << x;
  }
  // Far right on the page: the rig's marks against a first walk.
  // (The widest line a model has painted only grows: the fresh one's sets
  // the place.)
  fresh.Model->PaintLine(0, last);
  const std::int32_t scroll = fresh.Model->MaxLineWidth() / 3 * 2;
  for (TTextRig* r : {&rig, &fresh}) {
    r->Model->PaintLine(0, last);
    r->Model->SetHorzScroll(scroll);
    r->TakePaint();
    r->Model->PaintLine(0, last);
  }
  const std::int32_t rigScroll = rig.Model->HorzScroll();
  const std::string rigPaint = rig.TakePaint();
  rig.Model->SetHorzScroll(0);
  ASSERT_EQ(rigScroll, fresh.Model->HorzScroll());
  EXPECT_EQ(rigPaint, fresh.TakePaint());
}

TEST(TextPixelMarksTest, CellsClicksAndPaintingAgreeWithAFreshWalkAfterEachChange) {
  for (TVXDataFormat format : {dfUTF8, dfUTF16LE}) {
    SCOPED_TRACE(DataFormatNames[format]);
    TTextRig rig(BaseMetrics);
    rig.Load(LongLine(), format);
    const std::int64_t unit = format == dfUTF8 ? 1 : 2;
    std::mt19937 random(3);
    TSettings settings;
    struct TChange {
      const char* Name;
      std::function<void()> Make;
    };
    const TChange changes[] = {
        {"as loaded", [] {}},
        {"a tab inserted at the start", [&] { rig.Data->InsertTextAt(0, u"\t"); }},
        {"a letter replaced by a wide one",  // the same size, other widths
         [&] {
           rig.Data->DeleteRange(unit, 2 * unit);
           rig.Data->InsertTextAt(unit, u"W");
         }},
        {"tab size 3", [&] { rig.Model->SetTabSize(settings.TabSize = 3); }},
        {"column leaders",
         [&] { rig.Model->SetColumnLeaders(settings.Leaders = {5, 11}); }},
        {"spaces shown", [&] { rig.Model->SetShowSpaces(settings.ShowSpaces = true); }},
        {"another font",
         [&] {
           settings.OtherFont = true;
           Apply(rig, settings);
         }},
        {"wrapped at 5,000 columns, indented",
         [&] {
           settings.Wrap = 5000;
           settings.WrapIndent = 2;
           rig.Model->SetWordWrap(settings.Wrap, settings.WrapIndent);
         }},
        {"wrapped at 7,000 columns",
         [&] {
           settings.Wrap = 7000;
           settings.WrapIndent = 0;
           rig.Model->SetWordWrap(settings.Wrap, settings.WrapIndent);
         }},
        {"text typed on a wrapped row",
         [&] { rig.Data->InsertTextAt(rig.Model->LineStart(3), u"\tWWW"); }},
        {"unwrapped", [&] {
           settings.Wrap = 0;
           rig.Model->SetWordWrap(0, 0);
         }},
    };
    for (const TChange& change : changes) {
      SCOPED_TRACE(change.Name);
      change.Make();
      ExpectAsFresh(rig, settings, random);
    }
  }
}

// Painting far right starts near the view's left edge and places every
// character where measuring from the line's start puts it.
TEST(TextPixelMarksTest, PaintingFarRightPlacesCharactersAsFromTheLineStart) {
  WideString line;
  while (line.size() < 100000) line += u"0123456789";
  TTextRig rig;
  rig.Load(line, dfWin1252);
  rig.Model->PaintLine(0, 0);
  const std::int32_t scroll = 8 * 70000 + 3;
  rig.Model->SetHorzScroll(scroll);
  ASSERT_EQ(rig.Model->HorzScroll(), scroll);
  rig.TakePaint();
  rig.Model->PaintLine(0, 0);
  const std::string log = rig.TakePaint();
  std::set<std::int64_t> shown;
  std::size_t drawn = 0;
  for (std::size_t at = log.find("text "); at != std::string::npos; at = log.find("text ", at + 1)) {
    int x = 0, y = 0;
    char text[1024] = {};
    ASSERT_EQ(std::sscanf(log.c_str() + at, "text %d,%d \"%1000[^\"]\"", &x, &y, text), 3);
    for (int i = 0; text[i]; ++i, ++drawn) {
      const std::int64_t index = (std::int64_t(x) + 8 * i + scroll) / 8;
      EXPECT_EQ(text[i], '0' + index % 10) << "at x " << x + 8 * i;
      shown.insert(index);
    }
  }
  for (std::int64_t index = scroll / 8; index < (scroll + 400) / 8; ++index)
    EXPECT_TRUE(shown.count(index)) << index;
  // Only a few hundred characters left of the view are drawn, not 70,000 characters.
  EXPECT_LT(drawn, 1000u);
}

}  // namespace
}  // namespace scandroft
