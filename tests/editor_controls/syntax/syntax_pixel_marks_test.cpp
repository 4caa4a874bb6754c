// Pixels on a long coloured line: the caret's cell, a click and painting go
// on from points noted on earlier walks, which hold widths of the runs'
// styles. When the styles change (the colours, the parser, the runs) they
// must agree with a model that measures the line for the first time.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "tests/editor_controls/support/syntax_rig.h"
#include "tests/editor_controls/support/toy_parsers.h"

namespace scandroft {
namespace {

using test::TFixedMetrics;
using test::TSyntaxRig;
using test::TWordParser;

// Bold is 9 pixels wide, and "d" reaches 2 pixels beyond its cell in bold,
// so a run that ends in it pushes the next one right.
void Metrics(TFixedMetrics& metrics) {
  metrics.SetStyleWidth(fsBold, 9).SetOverhang(u'd', 2, fsBold);
}

std::string LongLine() {
  static const char* const words[] = {"if ", "for ", "do ", "end ", "word ", "42 ", "x+y ", "\t"};
  std::mt19937 random(5);
  std::string line;
  while (line.size() < 40000) line += words[random() % std::size(words)];
  return line;
}

// What the parser is set to; a fresh model gets the same.
struct TColouring {
  bool Attached = true;
  TFontStyles KeywordStyle = fsBold;
};

void Colour(TSyntaxRig& rig, TWordParser& parser, const TColouring& colouring) {
  parser.GetSyntaxColors(test::tsKeyword).Style = colouring.KeywordStyle;
  rig.Model->SetSyntaxParser(colouring.Attached ? &parser : nullptr);
  if (colouring.Attached) rig.Model->ParseRange(false, 0, rig.Data->Size);
}

std::string Cell(const TRect& r) {
  return std::to_string(r.Left) + "-" + std::to_string(r.Right);
}

std::string Hit(TSyntaxRig& rig, int x) {
  auto pos = rig.Model->PointToCaretPos(x, 4, false, false);
  return std::to_string(AsTextCaretPos(*pos).Offset);
}

void ExpectAsFresh(TSyntaxRig& rig, const TColouring& colouring, std::mt19937& random) {
  TSyntaxRig fresh(Metrics);
  TWordParser freshParser;
  fresh.Load(rig.Text());
  Colour(fresh, freshParser, colouring);
  const std::int64_t size = rig.Data->Size;
  std::vector<std::int64_t> offsets{size, size - 1, size / 2};
  std::uniform_int_distribution<std::int64_t> anywhere(0, size);
  for (int i = 0; i < 12; ++i) offsets.push_back(anywhere(random));
  std::vector<int> xs;
  for (std::int64_t offset : offsets) {
    const TRect cell = rig.Model->CaretPosToPoint(*rig.Model->CaretPosFromOffset(offset));
    EXPECT_EQ(Cell(cell), Cell(fresh.Model->CaretPosToPoint(*fresh.Model->CaretPosFromOffset(offset))))
        << offset;
    for (int dx : {-1, 0, 1, 5, 8}) xs.push_back(cell.Left + dx);
  }
  for (int x : xs) EXPECT_EQ(Hit(rig, x), Hit(fresh, x)) << x;
  fresh.Model->PaintLine(0, 0);
  const std::int32_t scroll = fresh.Model->MaxLineWidth() / 3;
  for (TSyntaxRig* r : {&rig, &fresh}) {
    r->Model->PaintLine(0, 0);
    r->Model->SetHorzScroll(scroll);
    r->TakePaint();
    r->Model->PaintLine(0, 0);
  }
  const std::int32_t rigScroll = rig.Model->HorzScroll();
  const std::string rigPaint = rig.TakePaint();
  rig.Model->SetHorzScroll(0);
  ASSERT_EQ(rigScroll, fresh.Model->HorzScroll());
  EXPECT_EQ(rigPaint, fresh.TakePaint());
}

TEST(SyntaxPixelMarksTest, CellsClicksAndPaintingFollowTheStylesAsTheyChange) {
  TSyntaxRig rig(Metrics);
  TWordParser parser;
  rig.Load(LongLine());
  TColouring colouring;
  std::mt19937 random(9);
  struct TChange {
    const char* Name;
    std::function<void()> Make;
  };
  const TChange changes[] = {
      {"coloured", [&] { Colour(rig, parser, colouring); }},
      {"keywords plain",
       [&] { parser.GetSyntaxColors(test::tsKeyword).Style = colouring.KeywordStyle = 0; }},
      {"keywords bold again",
       [&] { parser.GetSyntaxColors(test::tsKeyword).Style = colouring.KeywordStyle = fsBold; }},
      {"a keyword typed near the start", [&] {
         rig.Type(6, "end ");
         rig.Model->ParseRange(false, 0, rig.Data->Size);
       }},
      {"a word turned into a keyword (same size)", [&] {
         const std::string text = rig.Text();
         const std::size_t at = text.find("word ");
         rig.Delete(static_cast<std::int64_t>(at), 4);
         rig.Type(static_cast<std::int64_t>(at), "for ");
         rig.Model->ParseRange(false, 0, rig.Data->Size);
       }},
      {"parser detached", [&] {
         colouring.Attached = false;
         Colour(rig, parser, colouring);
       }},
      {"parser attached again", [&] {
         colouring.Attached = true;
         Colour(rig, parser, colouring);
       }},
  };
  for (const TChange& change : changes) {
    SCOPED_TRACE(change.Name);
    change.Make();
    ExpectAsFresh(rig, colouring, random);
  }
}

}  // namespace
}  // namespace scandroft
