// Counting many matches in one call against finding them one at a time:
// the same matches, in batches of any size, over every kind of data and
// within limits.
#include <gtest/gtest.h>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/buffered_data.h"
#include "tests/engine/matcher_support.h"

namespace scandroft {
namespace {

using test::TCompiledPart;
using test::TFound;

// One form of the test text, labelled for failure messages. The entry owns its data, so a
// reference into it lasts only as long as the vector DataOf returned.
struct TData {
  const char* Name;
  std::unique_ptr<TVXEditorData> Data;
};

// UTF-8 whole, UTF-16 whole, a block chain built a character at a time (so
// that matches cross its joins) and 8-bit text where the text fits.
std::vector<TData> DataOf(WideStringView text) {
  std::vector<TData> out;
  out.push_back({"UTF-8", TVXEditorDataBigBuffer::CreateFromString(WideToUtf8(WideString(text)), dfUTF8)});
  out.push_back({"UTF-16", TVXEditorDataBuffered::CreateFromText(text, dfUTF16LE)});
  std::unique_ptr<TVXEditorData> pieces = TVXEditorDataBuffered::CreateFromText(u"", dfUTF8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A surrogate pair goes in with one append, since half a pair is no character on its own:
    // U+1F600 is the two units D83D DE00, so n is 2. The loop's own step adds one more, hence the
    // n - 1 below.
    const std::size_t n = (text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size()) ? 2 : 1;
    pieces->AppendText(text.substr(i, n));
    i += n - 1;
  }
  out.push_back({"pieces", std::move(pieces)});
  AnsiString latin;
  for (WideChar c : text) {
    if (c > 0xFF) return out;
    latin += char(c);
  }
  out.push_back({"8-bit", TVXEditorDataBigBuffer::CreateFromString(latin, dfWin1252)});
  return out;
}

// Every match from start as the engine asks for them, up to limit.
std::vector<TFound> OneByOne(TScandroftMatcher& m, TVXEditorData& data, TVXDataCursor pos,
                             const TVXDataCursor& limit, std::int64_t lower) {
  std::vector<TFound> out;
  while (m.FindMatch(data, limit, 0, pos, lower)) {
    out.push_back({m.MatchStart.Position, m.MatchEnd.Position, m.MatchedItem});
    // A match that reaches the limit ends the search, so no empty match is looked for right behind
    // it.
    if (m.MatchEnd.Position >= limit.Position) break;
    const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
    pos = m.MatchEnd;
    data.LocateCursor(pos);
    // After an empty match the cursor must move one character on, or the same empty match would
    // come back and the loop would not end.
    if (empty) data.ReadNext(pos);
  }
  return out;
}

void CompileRegex(TCompiledPart& part, const char16_t* regex, bool caseSensitive = true) {
  part.Matcher.SearchType = stRegex;
  part.Matcher.SearchText = regex;
  part.Matcher.CaseSensitive = caseSensitive;
  part.Compile();
}

// Walks from the first byte with ReadNext, so the same index gives the byte position that suits
// the encoding of the data at hand. An index past the end stops at data.Size.
TVXDataCursor CharAt(TVXEditorData& data, int index) {
  TVXDataCursor c(0);
  data.LocateCursor(c);
  for (int i = 0; i < index && c.Position < data.Size; ++i) data.ReadNext(c);
  return c;
}

struct TCountCase {
  const char16_t* Regex;
  bool CaseSensitive;
};

// The words around nil try the boundaries: \bnil\b takes the first and the one in parentheses, but
// not nil_, where the underscore continues the word. The row of Q gives matches that touch each
// other.
const std::u16string kText =
    u"ABC def_9 ÉTÉ Ωmega x_1 nil, nil_ (nil) 12-34 aab ab \U0001F600Zz\tQQQQQQQQ\n"
    u"  __init__ IDENTIFIER_2 fooBar éÉé \r\nend ZZ9 a\U0001F600b 2026-12-17 XYZ XYz";

TEST(CountMatches, MatchTheOneByOneSearchTable) {
  // Patterns such as x*, \b and $ can match nothing at all, which tries the step past empty
  // matches. The lookbehinds and \b depend on text before the match, which a batch starting in
  // mid-text must still see.
  const TCountCase cases[] = {
      {u"\\p{Lu}", true},
      {u"[A-Z]", true},
      {u"[a-z]", false},
      {u"\\b[A-Za-z_]\\w*\\b", true},
      {u"\\w+", true},
      {u"\\bnil\\b", true},
      {u"x*", true},
      {u"\\b", true},
      {u"[^\\n]*", true},
      {u"(?<=a)b", true},
      {u"(?<![A-Z])[A-Z]", true},
      {u"(a)\\1", true},
      {u"\\d{2,}", true},
      {u"[a-z]b", true},
      {u"[A-Z][a-z]", true},
      {u"\\d{4}-\\d{2}-\\d{2}", true},
      {u"^\\s*\\w", true},
      {u"$", true},
      {u".", true},
      {u"Q|Z?", true},
      {u"\U0001F600|b", true},
  };
  for (const TCountCase& c : cases) {
    TCompiledPart part;
    CompileRegex(part, c.Regex, c.CaseSensitive);
    TScandroftMatcher& m = part.Matcher;
    ASSERT_TRUE(m.CountsInOneCall()) << WideToUtf8(c.Regex);
    for (TData& d : DataOf(kText)) {
      TVXEditorData& data = *d.Data;
      const int length = int(kText.size());
      struct TRange {
        const char* Name;
        int Start, Limit, Lower;
      };
      // A Limit of -1 stands for the end of the data. In the second range the lower bound,
      // character 3, lies before the start, character 5, so the two are not the same position.
      for (const TRange& r : {TRange{"whole", 0, -1, 0}, TRange{"within limits", 5, length - 6, 3}}) {
        const TVXDataCursor start = CharAt(data, r.Start);
        TVXDataCursor limit(data.Size);
        if (r.Limit >= 0) limit = CharAt(data, r.Limit);
        data.LocateCursor(limit);
        const std::int64_t lower = CharAt(data, r.Lower).Position;
        const std::vector<TFound> all = OneByOne(m, data, start, limit, lower);
        std::int64_t nonEmpty = 0;
        for (const TFound& f : all) nonEmpty += f.End > f.Start;
        // A batch of 1 stops after every match, 2 and 7 stop in the middle of the text, and 1 <<
        // 20 is more than the text can hold, so one call takes all.
        for (std::int64_t most : {1, 2, 7, 1 << 20}) {
          for (bool countEmpty : {false, true}) {
            SCOPED_TRACE(WideToUtf8(c.Regex) + " " + d.Name + " " + r.Name + " batches of " +
                         std::to_string(most) + (countEmpty ? " counting empty ones" : ""));
            std::int64_t found = 0, counted = 0;
            TVXDataCursor pos = start;
            // The guard ends the loop if a batch should fail to move forward; the text has far
            // fewer than 10000 matches, even with empty ones.
            for (int guard = 0; guard < 10000; ++guard) {
              const TScandroftMatcher::TCounted got = m.CountMatches(data, limit, 0, pos, lower, most, countEmpty);
              ASSERT_LE(got.Found, most);
              found += got.Found;
              counted += got.Counted;
              // This has to come before the lookup below: with no match at all, found - 1 would be
              // -1.
              if (got.Found == 0) break;
              // Each batch ends on the match the search one by one finds there.
              ASSERT_LE(found, std::int64_t(all.size()));
              const TFound& last = all[std::size_t(found - 1)];
              ASSERT_EQ(m.MatchStart.Position, last.Start);
              ASSERT_EQ(m.MatchEnd.Position, last.End);
              if (!got.More) break;
              const bool empty = m.MatchEnd.Position == m.MatchStart.Position;
              // The next batch starts from the last match by the same steps as OneByOne, so both
              // searches go on from the same place after empty and non-empty matches alike.
              pos = m.MatchEnd;
              data.LocateCursor(pos);
              if (empty) data.ReadNext(pos);
            }
            EXPECT_EQ(found, std::int64_t(all.size()));
            // Found includes empty matches whatever countEmpty says, as does the batch size; only
            // Counted leaves them out when it is false.
            EXPECT_EQ(counted, countEmpty ? std::int64_t(all.size()) : nonEmpty);
          }
        }
      }
    }
  }
}

// A run of one-byte matches is taken many at a time: a batch still stops at
// its size and at the limit inside the run.
TEST(CountMatches, RunsOfOneByteMatchesStopAtTheBatchAndTheLimit) {
  TCompiledPart part;
  CompileRegex(part, u"\\p{Lu}");
  TScandroftMatcher& m = part.Matcher;
  auto data = TVXEditorDataBigBuffer::CreateFromString("ab" + std::string(1000, 'Q') + "cd", dfUTF8);
  TVXDataCursor start(0), limit(700), end(data->Size);
  data->LocateCursor(start);
  data->LocateCursor(limit);
  data->LocateCursor(end);
  // The run of Q begins at byte 2, so 300 matches end at byte 302. More is true because the run
  // goes on.
  TScandroftMatcher::TCounted c = m.CountMatches(*data, end, 0, start, 0, 300, false);
  EXPECT_EQ(c.Counted, 300);
  EXPECT_TRUE(c.More);
  EXPECT_EQ(m.MatchEnd.Position, 302);
  // Counting from byte 0 again, the limit cuts the run before the batch size does: 700 - 2 = 698
  // matches, the last one at 699-700, and nothing more to find.
  c = m.CountMatches(*data, limit, 0, start, 0, 5000, false);
  EXPECT_EQ(c.Counted, 698);
  EXPECT_FALSE(c.More);
  EXPECT_EQ(m.MatchStart.Position, 699);
  EXPECT_EQ(m.MatchEnd.Position, 700);
}

// A start that fails hands on to the very next byte, which may begin one.
TEST(CountMatches, AFailedStartTriesTheNextByte) {
  TCompiledPart part;
  CompileRegex(part, u"[A-Z][a-z]");
  auto data = TVXEditorDataBigBuffer::CreateFromString("Ab XYz XYZ QRs", dfUTF8);
  TVXDataCursor start(0), limit(data->Size);
  data->LocateCursor(limit);
  // The three matches are Ab at 0, Yz at 4 and Rs at 12. X at 3 fails on Y, and Yz is found only
  // if Y is then tried as a start; QRs works the same way.
  const TScandroftMatcher::TCounted c = part.Matcher.CountMatches(*data, limit, 0, start, 0, 100, false);
  EXPECT_EQ(c.Counted, 3);
  EXPECT_EQ(part.Matcher.MatchStart.Position, 12);
}

TEST(CountMatches, StoppedCountsNothing) {
  TCompiledPart part;
  CompileRegex(part, u"\\w+", false);
  auto data = TVXEditorDataBigBuffer::CreateFromString("aa bb cc", dfUTF8);
  TVXDataCursor start(0), limit(data->Size);
  // Abort comes after the compile, because compiling again lets a stopped matcher search again.
  part.Matcher.Abort();
  EXPECT_EQ(part.Matcher.CountMatches(*data, limit, 0, start, 0, 100, false).Found, 0);
}

}  // namespace
}  // namespace scandroft
