// The indentation rule on its own: blocks from indents and blank
// paragraphs, tab settings and page size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor_controls/ide/indent_folding.h"

namespace scandroft {
namespace {

// Indents in spaces, -1 for a blank paragraph; "(first,last)" per range.
std::string Blocks(const std::vector<int>& indents, int linesPerPage = 40) {
  TIndentBlocks blocks(linesPerPage);
  for (std::size_t i = 0; i < indents.size(); ++i)
    blocks.Add(static_cast<std::int32_t>(i), indents[i]);
  blocks.Finish(static_cast<std::int32_t>(indents.size()));
  std::string out;
  for (std::size_t i = 0; i < blocks.Firsts.size(); ++i)
    out += "(" + std::to_string(blocks.Firsts[i]) + "," + std::to_string(blocks.Lasts[i]) + ")";
  return out;
}

TEST(IndentFoldingTest, BlocksFromIndents) {
  struct TCase {
    const char* Name;
    std::vector<int> Indents;
    int LinesPerPage;
    const char* Ranges;
  };
  const int B = -1;
  const TCase cases[] = {
      {"a block closes at the next shallower content", {0, 2, 2, 0}, 40, "(0,2)"},
      {"blanks neither close nor end a block", {0, 2, B, 2, B, 0}, 40, "(0,3)"},
      {"a block starts at the blank before it", {0, B, 2, 0}, 40, "(1,2)"},
      {"deep blocks fold only beyond half a page", {0, 1, 2, 3, 4, 0}, 20, "(2,4)(1,4)(0,4)"},
      {"a deep long block folds", {0, 1, 2, 3, 4, 4, 4, 0}, 4, "(3,6)(2,6)(1,6)(0,6)"},
      {"the whole text from paragraph 0 gives nothing", {0, 0, 0}, 40, ""},
      {"blocks still open at the end run to it", {B, B, 2, 2, 4, 4, B}, 40, "(3,6)(1,6)"},
      {"a block of one deeper paragraph", {0, 2, 0}, 40, "(0,1)"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Blocks(c.Indents, c.LinesPerPage), c.Ranges);
  }
}

TEST(IndentFoldingTest, AtMostSixtyFourBlocksAreOpen) {
  // Indents 0..69, then 0: only the first 64 deeper paragraphs open blocks.
  std::vector<int> indents;
  for (int i = 0; i < 70; ++i) indents.push_back(i);
  indents.push_back(0);
  for (int linesPerPage : {2, 1000}) {
    SCOPED_TRACE(linesPerPage);
    TIndentBlocks blocks(linesPerPage);
    for (std::size_t i = 0; i < indents.size(); ++i)
      blocks.Add(static_cast<std::int32_t>(i), indents[i]);
    // Short pages fold every block above the lowest (indent 0, never
    // closed); long ones only the four lowest positions.
    EXPECT_EQ(blocks.Firsts.size(), linesPerPage == 2 ? 63u : 3u);
    EXPECT_EQ(blocks.Firsts.back(), 0);
    EXPECT_EQ(blocks.Lasts.back(), 69);
  }
}

TEST(IndentFoldingTest, IndentWidths) {
  struct TCase {
    const char16_t* Leading;
    std::vector<std::int32_t> Stops;
    std::int32_t Width;
  };
  const TCase cases[] = {
      {u"  \tx", {}, 8},
      {u"  \tx", {4, 12}, 4},
      {u"  \t\tx", {4, 12}, 12},
      {u"  \t\t\tx", {4, 12}, 16},  // beyond the stops: every tab size
      {u"    x", {}, 4},
      {u"x", {}, 0},
      {u"  \n", {}, -1},
      {u" \t\r", {}, -1},
      {u"\f", {}, -1},
      {u"\u2028", {}, -1},
      {u"\x01", {}, 0},  // another control character is content
      {u"   ", {}, -1},   // blanks up to the text's end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Leading, c.Leading + std::char_traits<char16_t>::length(c.Leading)));
    TIndentSettings settings{8, c.Stops, 20};
    EXPECT_EQ(IndentWidth(c.Leading, settings), c.Width);
  }
}

}  // namespace
}  // namespace scandroft
