#include "foundations/editdata/line_text_skip.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundations/editdata/big_buffer.h"
#include "foundations/unicode/string_tools.h"
#include "tests/foundations/editdata/data_wrappers.h"

namespace scandroft {
namespace {

using testing::SpanMode;
using testing::SpanWrapper;

// The line's end and start as a character loop finds them, with and
// without the skip between its reads.
std::int64_t LineEnd(TVXEditorData& data, std::int64_t from, TLineTextSkip* skip) {
  TVXDataCursor c(from);
  data.LocateCursor(c);
  while (c.Position < data.Size) {
    if (skip && skip->Forward(data, c, data.Size)) continue;
    TVXDataCursor after = c;
    if (IsLineBreakChar(data.ReadNext(after))) break;
    c = after;
  }
  return c.Position;
}

std::int64_t LineStart(TVXEditorData& data, std::int64_t from, TLineTextSkip* skip) {
  TVXDataCursor c(from);
  data.LocateCursor(c);
  while (c.Position > 0) {
    if (skip && skip->Backward(data, c, 0)) continue;
    TVXDataCursor before = c;
    if (IsLineBreakChar(data.ReadPrevious(before))) break;
    c = before;
  }
  return c.Position;
}

// Line breaks read from 0 up to `to`, a CR LF counted once.
// With counting, the skip passes the ASCII breaks too and counts them.
std::int64_t Breaks(TVXEditorData& data, std::int64_t to, TLineTextSkip* skip, bool counting = false) {
  std::int64_t n = 0;
  TVXDataCursor c(0);
  data.LocateCursor(c);
  while (c.Position < to) {
    if (skip && counting && skip->ForwardCounting(data, c, to, n)) continue;
    if (skip && !counting && skip->Forward(data, c, to)) continue;
    const WideChar ch = data.ReadNext(c);
    if (ch == u'\r' && c.Position < to) {
      TVXDataCursor next = c;
      if (data.ReadNext(next) == u'\n') c = next;
      ++n;
    } else if (IsLineBreakChar(ch)) {
      ++n;
    }
  }
  return n;
}

// Bytes that break lines in one format and not in another, lead and
// continuation bytes (well formed, cut short, over-long), and plain text.
const std::uint8_t kAlphabet[] = {'a', ' ', '\t', '\n', '\r', 0x0B, 0x0C, 0x85, 0xC2, 0xE2, 0x80, 0xA8,
                                  0xA9, 0xF2, 0xF0, 0x9F, 0xED, 0xA0, 0x15, 0x25, 0xE9, 0xC0, 0x0E, 0x7F};

TEST(LineTextSkip, FindsWhatTheCharacterLoopFinds) {
  const TVXDataFormat formats[] = {dfUTF8, dfWin1252, dfISO8859_1, dfEBCDIC037, dfDOS437, dfBytes, dfUTF16LE};
  std::mt19937 random(5);
  for (const TVXDataFormat format : formats) {
    for (int round = 0; round < 40; ++round) {
      AnsiString bytes;
      const int length = 1 + int(random() % 200);
      for (int i = 0; i < length; ++i) {
        // Mostly plain text, so that runs long enough to skip occur (runs of
        // eight and more in every other round).
        bytes += random() % (round % 2 ? 3 : 25) ? 'x' : char(kAlphabet[random() % sizeof kAlphabet]);
      }
      for (const SpanMode mode : {SpanMode::Chopped, SpanMode::None}) {
        SpanWrapper data(TVXEditorDataBigBuffer::CreateFromString(bytes, format), mode, round + 1);
        const auto owner = TVXEditorDataBigBuffer::CreateFromString(bytes, format);
        TVXEditorData& whole = *owner;
        TLineTextSkip skip;
        // Every place a reader can stand on, both ways.
        std::vector<std::int64_t> places{0};
        for (TVXDataCursor c(0); c.Position < whole.Size;) {
          whole.LocateCursor(c);
          whole.ReadNext(c);
          places.push_back(c.Position);
        }
        for (TVXDataCursor c(whole.Size); c.Position > 0;) {
          whole.LocateCursor(c);
          whole.ReadPrevious(c);
          places.push_back(c.Position);
        }
        for (const std::int64_t p : places) {
          SCOPED_TRACE(::testing::Message() << "format " << int(format) << " round " << round << " at " << p);
          EXPECT_EQ(LineEnd(data, p, &skip), LineEnd(whole, p, nullptr));
          EXPECT_EQ(LineEnd(whole, p, &skip), LineEnd(whole, p, nullptr));
          EXPECT_EQ(LineStart(data, p, &skip), LineStart(whole, p, nullptr));
          EXPECT_EQ(LineStart(whole, p, &skip), LineStart(whole, p, nullptr));
          EXPECT_EQ(Breaks(whole, p, &skip), Breaks(whole, p, nullptr));
          EXPECT_EQ(Breaks(whole, p, &skip, true), Breaks(whole, p, nullptr));
          EXPECT_EQ(Breaks(data, p, &skip, true), Breaks(whole, p, nullptr));
        }
      }
    }
  }
}

TEST(LineTextSkip, StopsAtTheBreaksOfEachFormat) {
  struct Case {
    TVXDataFormat Format;
    const char* Bytes;
    std::int64_t From, End;
  };
  // 0x85 is NEL alone in UTF-8 (an invalid byte reads as itself) and in
  // Latin-1, an ellipsis in code page 1252; C2 85 and E2 80 A8 are NEL and
  // LS in UTF-8; EBCDIC's line feed is 0x25 and its NEL 0x15.
  const Case cases[] = {
      {dfUTF8, "abc\x85xyz", 0, 3},        {dfUTF8, "abc\xC2\x85xyz", 0, 3},
      {dfUTF8, "ab\xE2\x80\xA8z", 0, 2},   {dfUTF8, "ab\xE2\x80\xA0z", 0, 6},
      {dfISO8859_1, "abc\x85xyz", 0, 3},   {dfWin1252, "abc\x85xyz", 0, 7},
      {dfEBCDIC037, "\x81\x82\x25\x83", 0, 2}, {dfEBCDIC037, "\x81\x15\x0A", 0, 1},
      {dfUTF8, "tab\there\vx", 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    auto data = TVXEditorDataBigBuffer::CreateFromString(c.Bytes, c.Format);
    TLineTextSkip skip;
    EXPECT_EQ(LineEnd(*data, c.From, &skip), c.End);
    EXPECT_EQ(LineStart(*data, c.End, &skip), LineStart(*data, c.End, nullptr));
  }
}

TEST(LineTextSkip, CountsTheBreaksItPasses) {
  struct Case {
    TVXDataFormat Format;
    const char* Bytes;
    std::int64_t Bound, Stop, Breaks;
  };
  // A CR LF counts once; a CR at the bound counts alone; a CR whose next
  // byte lies beyond what the skip sees, and a byte that needs decoding,
  // are left to the caller.
  const Case cases[] = {
      {dfUTF8, "a\nb\r\nc\rd\ve\ff", 11, 11, 5}, {dfUTF8, "ab\r\ncd", 3, 3, 1},
      {dfUTF8, "ab\n\xC3\xA9\n", 6, 3, 1},        {dfUTF8, "\n\n\n", 3, 3, 3},
      {dfUTF8, "0123456\n\n\n\n\n\n\n\n\nabcdefgh\r\n01234567\n", 35, 35, 11},
      {dfUTF8, "0123456\n\v1234567\f", 17, 17, 3},
      {dfISO8859_1, "a\r\n\x85z", 5, 3, 1},       {dfEBCDIC037, "\x81\x25\x82", 3, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bytes);
    auto data = TVXEditorDataBigBuffer::CreateFromString(c.Bytes, c.Format);
    TLineTextSkip skip;
    TVXDataCursor cursor(0);
    data->LocateCursor(cursor);
    std::int64_t breaks = 0;
    skip.ForwardCounting(*data, cursor, c.Bound, breaks);
    EXPECT_EQ(cursor.Position, c.Stop);
    EXPECT_EQ(breaks, c.Breaks);
  }
}

// Long ASCII runs are counted many bytes at a time: a run of thousands of
// LFs (more than a byte can count per lane), and a byte the fast loop must
// stop at (VT, FF, CR, a non-ASCII byte) at every place around its groups.
TEST(LineTextSkip, LongRunsCountAsTheCharacterLoopCounts) {
  std::vector<std::string> texts{std::string(5000, '\n'), std::string(4100, '\n') + "x\r\n" + std::string(70, '\n')};
  std::string code;
  for (int i = 0; code.size() < 3000; ++i) code += "\tif err != nil {" + std::string(std::size_t(i % 7), ' ') + "}\n";
  for (const char odd : {'\v', '\f', '\r', '\xC3'})
    for (std::size_t at = 1000; at < 1040; ++at) {
      std::string text = code;
      text[at] = odd;
      if (odd == '\xC3') text.insert(at + 1, "\xA9");
      texts.push_back(text);
    }
  for (const std::string& text : texts) {
    auto data = TVXEditorDataBigBuffer::CreateFromString(text, dfUTF8);
    for (const std::int64_t to : {std::int64_t(text.size()), std::int64_t(text.size()) - 17, std::int64_t(4095)}) {
      if (to < 0 || to > std::int64_t(text.size())) continue;
      TLineTextSkip skip;
      ASSERT_EQ(Breaks(*data, to, &skip, true), Breaks(*data, to, nullptr)) << text.size() << " to " << to;
    }
  }
}

TEST(LineTextSkip, PassesPlainBytesOnlyWhereTheyAreCharacters) {
  TLineTextSkip skip;
  auto utf8 = TVXEditorDataBigBuffer::CreateFromString("plain text\nmore", dfUTF8);
  TVXDataCursor c(0);
  utf8->LocateCursor(c);
  EXPECT_TRUE(skip.Forward(*utf8, c, utf8->Size));
  EXPECT_EQ(c.Position, 10);
  EXPECT_FALSE(skip.Forward(*utf8, c, utf8->Size));  // at the break
  c.Position = utf8->Size;
  utf8->LocateCursor(c);
  EXPECT_TRUE(skip.Backward(*utf8, c, 0));
  EXPECT_EQ(c.Position, 11);
  // Two bytes a character: nothing is passed.
  auto utf16 = TVXEditorDataBigBuffer::CreateFromString(AnsiString("a\0b\0", 4), dfUTF16LE);
  TVXDataCursor d(0);
  utf16->LocateCursor(d);
  EXPECT_FALSE(skip.Forward(*utf16, d, utf16->Size));
}

}  // namespace
}  // namespace scandroft
