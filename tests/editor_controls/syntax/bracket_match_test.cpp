/*
 * Checks how a bracket's partner is found and how a found range follows edits. One test feeds
 * texts and carets from a table to FindPlainBracketMatch, over the same characters stored once
 * with one byte and once with two bytes each. The other moves a TBracketRange by hand through
 * Inserted and Deleted, with no text behind it. In both tables -1 stands for a range that does not
 * exist.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "editor_controls/syntax/bracket_match.h"
#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"

namespace scandroft {
namespace {

TEST(BracketMatchTest, PlainMatchingAtOrBeforeTheCaret) {
  struct Case {
    const char* text;
    int caret;
    // Either both are set or both are -1: a bracket without a partner is not reported at all.
    int bracket, match;  // character indexes; -1: none
  } cases[] = {
      {"(a(b)c)", 0, 0, 6},
      {"(a(b)c)", 2, 2, 4},
      {"(a(b)c)", 6, 6, 0},
      {"(a(b)c)", 7, 6, 0},   // after the closer: the one before the caret
      {"(a(b)c)", 5, 4, 2},   // on "c": the ")" before
      {"(a(b)c)", 1, 0, 6},   // on "a": the "(" before
      {"a(b", 1, -1, -1},     // unbalanced opener
      {"a)b", 1, -1, -1},     // unbalanced closer
      {"x", 1, -1, -1},
      {"", 0, -1, -1},
      {"([)]", 0, 0, 2},      // only its own pair counts
      {"{[()]}", 1, 1, 4},
      {"f(x) + (y)", 3, 3, 1},
      {"((", 2, -1, -1},      // the one before has no partner
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.caret));
    const std::string bytes = c.text;
    auto byteData = TVXEditorDataBuffered::CreateFromBytes(bytes, dfBytes);
    TVXEditorDataWideString wideData(WideString(bytes.begin(), bytes.end()));
    for (int width : {1, 2}) {
      TVXEditorData& data = width == 1 ? static_cast<TVXEditorData&>(*byteData) : wideData;
      TBracketRange bracket, match;
      // The caret and the ranges are byte offsets. Caret 7 in "(a(b)c)" goes in as 14 with
      // two-byte characters, and the bracket comes back as 12..14, its partner as 0..2.
      const bool found = FindPlainBracketMatch(data, c.caret * width, bracket, match);
      EXPECT_EQ(found, c.bracket >= 0) << width;
      EXPECT_EQ(bracket.Start, c.bracket >= 0 ? c.bracket * width : -1) << width;
      EXPECT_EQ(bracket.End, c.bracket >= 0 ? (c.bracket + 1) * width : -1) << width;
      EXPECT_EQ(match.Start, c.match >= 0 ? c.match * width : -1) << width;
      EXPECT_EQ(match.End, c.match >= 0 ? (c.match + 1) * width : -1) << width;
    }
  }
}

TEST(BracketMatchTest, AHighlightMovesWithInsertionsAndGoesWithRemovals) {
  struct Case {
    const char* name;
    bool insert;
    std::int64_t position, count;
    std::int64_t start, end;
  } cases[] = {
      {"insertion before", true, 3, 4, 14, 15},
      {"insertion at its start", true, 10, 4, 14, 15},
      {"insertion after", true, 11, 4, 10, 11},
      {"removal before", false, 3, 4, 6, 7},
      {"removal ending at its start", false, 6, 4, 6, 7},
      {"removal of it", false, 9, 2, -1, -1},
      {"removal starting on it", false, 10, 1, -1, -1},
      {"removal after", false, 11, 5, 10, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The range covers one byte at 10. Removing 3..7 shifts it by 4 to 6..7, while removing 9..11
    // takes its byte away and leaves -1..-1.
    TBracketRange range{10, 11};
    if (c.insert)
      range.Inserted(c.position, c.count);
    else
      range.Deleted(c.position, c.count);
    EXPECT_EQ(range.Start, c.start);
    EXPECT_EQ(range.End, c.end);
  }
  TBracketRange wide{10, 12};
  wide.Inserted(11, 2);  // inside the character: gone
  EXPECT_TRUE(wide.Empty());
}

}  // namespace
}  // namespace scandroft
