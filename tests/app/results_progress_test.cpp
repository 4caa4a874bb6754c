// The results pane's progress, redraw pacing and match columns.
#include "app/panes/results_progress.h"

#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/data_format.h"

namespace scandroft {
namespace {

// Checks how far a run has come in percent, when the results may be redrawn and which column a
// match starts in. A TRedrawPacer is told the start and end of a rebuild and makes the next one
// wait as long again, while RedrawStep lets results that can be taken or appended go ahead of that
// wait. Columns are counted in text stored as bytes of a given format.
TEST(ResultsProgress, ThePercentageStaysWithin0And100) {
  struct Case {
    std::int64_t Done, Total;
    int Want;
  };
  // Fractions are cut, not rounded: 198 of 199 is 99.49 and 10049 of 10050 is 99.99, and both give
  // 99, so 100 appears only once the total is reached.
  const Case cases[] = {
      {0, 0, 0},          {5, 0, 100},       // nothing to count: done is all
      {0, 57, 0},         {28, 57, 49},      {57, 57, 100},
      {1, 199, 0},        {198, 199, 99},    {199, 199, 100},  // once 199 %
      {100, 10050, 0},    {5025, 10050, 50}, {10049, 10050, 99},
      {10050, 10050, 100},
      {400, 199, 100},    {20000, 10050, 100},  // files that grew meanwhile
      {-3, 57, 0},
      {INT64_MAX - 1, INT64_MAX, 99},  // no overflow on huge totals
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressPercent(c.Done, c.Total), c.Want) << c.Done << " of " << c.Total;
}

TEST(ResultsProgress, ARebuildWaitsAsLongAsTheLastOneTookAcrossTheOld32BitWrap) {
  TRedrawPacer pacer;
  EXPECT_TRUE(pacer.RebuildDue(1));
  // A rebuild of 300 ms ending 10 ms before 2^32 ms.
  const std::uint64_t wrap = std::uint64_t(1) << 32;
  pacer.Rebuilt(wrap - 310, wrap - 10);
  EXPECT_EQ(pacer.LastDuration(), 300u);
  EXPECT_FALSE(pacer.RebuildDue(wrap - 10));
  // The rebuild ended at wrap - 10 and took 300, so wrap + 290 is the last moment still refused.
  EXPECT_FALSE(pacer.RebuildDue(wrap + 290));  // a 32-bit count reads 290 here
  EXPECT_TRUE(pacer.RebuildDue(wrap + 291));
  // A later rebuild far past the wrap still paces.
  pacer.Rebuilt(3 * wrap, 3 * wrap + 50);
  EXPECT_FALSE(pacer.RebuildDue(3 * wrap + 100));
  EXPECT_TRUE(pacer.RebuildDue(3 * wrap + 101));
  pacer.Reset();
  EXPECT_TRUE(pacer.RebuildDue(1));
}

TEST(ResultsProgress, TheRedrawRuleTakesAppendsOrPacesRebuilds) {
  TRedrawPacer pacer;
  pacer.Rebuilt(1000, 1500);  // due after 2000
  struct Case {
    bool NewResults, Stale, CanAppend;
    std::uint64_t Now;
    TRedrawStep Want;
  };
  // At 1600 a rebuild is not yet due, but new results and appends go ahead. Stale rules out the
  // append even with CanAppend set, so that step waits until past 2000.
  const Case cases[] = {
      {true, false, true, 1600, rdsTakeResults}, {false, false, true, 1600, rdsAppend},
      {false, true, true, 1600, rdsWait},        {false, true, true, 2001, rdsRebuild},
      {false, false, false, 1999, rdsWait},      {false, false, false, 2001, rdsRebuild},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RedrawStep(c.NewResults, c.Stale, c.CanAppend, pacer, c.Now), c.Want)
        << c.NewResults << c.Stale << c.CanAppend << " " << c.Now;
}

TEST(ResultsProgress, AColumnCountsCharactersNotBytes) {
  struct Case {
    const char* Name;
    std::string Bytes;
    TVXDataFormat Format;
    std::int64_t Offset;
    std::int32_t Want;
  };
  // The column is 1 plus the characters before the byte offset: one byte for a and two for a kana
  // put offset 3 at column 3. An offset past the end counts as the end, so 10 in a two-byte text
  // gives 3. The explicit lengths keep the zero bytes of the UTF-16 texts.
  const Case cases[] = {
      {"ascii", "abc x", dfUTF8, 4, 5},
      {"start", "abc", dfUTF8, 0, 1},
      {"utf-8 ää", "\xC3\xA4\xC3\xA4x", dfUTF8, 4, 3},  // 4 bytes, 2 characters
      {"utf-8 beyond the plane", "\xF0\x9F\x98\x80x", dfUTF8, 4, 2},
      {"utf-16", std::string("a\0\xE4\0x\0", 6), dfUTF16LE, 4, 3},
      {"utf-16 pair", std::string("\x3D\xD8\x00\xDEx\0", 6), dfUTF16LE, 4, 2},
      {"cp932 double-byte", "\x82\xA0\x82\xA2x", dfWin932, 4, 3},  // two kana
      {"cp932 mixed", "a\x82\xA0z", dfWin932, 3, 3},
      {"past the end", "ab", dfUTF8, 10, 3},
  };
  for (const Case& c : cases) {
    auto data = TVXEditorDataBigBuffer::CreateFromString(c.Bytes, c.Format);
    EXPECT_EQ(CharacterColumn(*data, c.Offset), c.Want) << c.Name;
  }
}

}  // namespace
}  // namespace scandroft
