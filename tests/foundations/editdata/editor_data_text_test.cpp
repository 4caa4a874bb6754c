/*
 * Tests how editor data judges and changes its own text: which case it is in, which line breaks it
 * uses, which encoding its bytes suggest, and which byte-order mark belongs to a format. Tables
 * fix the known answers. For encoding detection and the eight-bit check, seeded random inputs are
 * also compared with simple loops written here. A recording listener shows the single edits and
 * format switches behind a result. Several detection tests change the global SystemDataFormat and
 * put it back afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>

#include "foundations/editdata/big_buffer.h"
#include "foundations/editdata/eight_bit_text.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/editdata/write_bom.h"
#include "foundations/unicode/data_format.h"
#include "platform/streams.h"
#include "platform/strings.h"
#include "tests/foundations/editdata/recording_listener.h"

namespace scandroft {
namespace {

using testing::RecordingListener;

// An apostrophe does not start a new word, so "Don't Stop" is title case, but a hyphen does:
// "X-Ray" is title case and "x-Ray" is nothing. A single capital fits several cases and gives
// cmNone, as does text without letters.
TEST(DetectCase, Table) {
  struct Case { const char16_t* Text; TCaseMode Want; };
  const Case cases[] = {
      {u"ABC", cmUpper},         {u"abc", cmLower},       {u"Hello World", cmTitle},
      {u"Hello world", cmSentence}, {u"Hello", cmSentence}, {u"A", cmNone},
      {u"123", cmNone},          {u"hello World", cmNone}, {u"Don't Stop", cmTitle},
      {u"Don\u2019t Stop", cmTitle}, {u"McDonald", cmNone}, {u"\u00c9T\u00c9", cmUpper},
      {u"x-Ray", cmNone},         {u"X-Ray", cmTitle},
  };
  for (const Case& k : cases) {
    TVXEditorDataWideString d(k.Text);
    EXPECT_EQ(d.DetectCase(TVXDataCursor(0), d.Size), k.Want) << std::string(k.Text, k.Text + 1);
  }
  // Only the range counts.
  TVXEditorDataWideString d(u"abc DEF");
  // Positions are in bytes at two per unit, so 8 is the fifth unit, the "D".
  EXPECT_EQ(d.DetectCase(TVXDataCursor(8), d.Size), cmUpper);
}

// Turns line and page breaks into names so that a failure message can be read. Other characters
// are cut to one byte, which is enough for the ASCII used here.
std::string Visible(WideStringView s) {
  std::string out;
  for (WideChar c : s) {
    switch (c) {
      case u'\r': out += "<CR>"; break;
      case u'\n': out += "<LF>"; break;
      case u'\f': out += "<FF>"; break;
      case 0x85: out += "<NEL>"; break;
      case 0x2028: out += "<LS>"; break;
      case 0x2029: out += "<PS>"; break;
      default: out += char(c);
    }
  }
  return out;
}

// Edits gives byte positions as they stand after the edits before them. In "a\rb\nc\r\n" the CR is
// at 2, so an LF goes in at 4. That moves the lone LF to 8, where its CR is inserted, and the last
// CRLF needs no edit. The other break characters stay as they are in all three styles, and an
// unknown style such as 7 changes nothing.
TEST(ConvertLineBreaks, EachStyleWithItsSingleEdits) {
  struct Case { int Style; const char16_t* In; const char* Out; const char* Edits; };
  const Case cases[] = {
      {lbsCRLF, u"a\rb\nc\r\n", "a<CR><LF>b<CR><LF>c<CR><LF>",
       "inserted@4:? changed inserted@8:? changed"},
      {lbsCRLF, u"a\r", "a<CR><LF>", "inserted@4:? changed"},
      {lbsLF, u"a\r\nb\rc", "a<LF>b<LF>c",
       "deleted@2:? changed deleted@6:? changed inserted@6:? changed"},
      {lbsLF, u"a\r", "a<LF>", "deleted@2:? changed inserted@2:? changed"},
      {lbsCR, u"a\r\nb\nc", "a<CR>b<CR>c",
       "deleted@4:? changed deleted@6:? changed inserted@6:? changed"},
      {lbsCRLF, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {lbsLF, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {lbsCR, u"\f\u0085\u2028\u2029", "<FF><NEL><LS><PS>", ""},
      {7, u"a\r\nb", "a<CR><LF>b", ""},
  };
  for (const Case& k : cases) {
    TVXEditorDataWideString d(k.In);
    RecordingListener l;
    d.Listener = &l;
    d.ConvertLineBreaks(k.Style);
    WideString s;
    d.GetAllText(s);
    EXPECT_EQ(Visible(s), k.Out) << "style " << k.Style << " " << Visible(k.In);
    std::string edits = l.Summary();
    // The handed-over objects hold one break character each.
    for (char& ch : edits)
      if (ch == '\r' || ch == '\n') ch = '?';
    EXPECT_EQ(edits, k.Edits) << "style " << k.Style << " " << Visible(k.In);
  }
}

std::unique_ptr<TVXEditorDataBigBuffer> Bytes(const AnsiString& s, TVXDataFormat f) {
  return TVXEditorDataBigBuffer::CreateFromString(s, f);
}

// Builds UTF-16 by adding a zero byte to each character, before it for big-endian and after it for
// little-endian. This holds for ASCII only.
AnsiString Utf16(const std::string& ascii, bool bigEndian) {
  AnsiString out;
  for (char c : ascii) {
    if (bigEndian) out += '\0';
    out += c;
    if (!bigEndian) out += '\0';
  }
  return out;
}

TEST(DetectDataFormat, Table) {
  struct Case {
    const char* Name;
    AnsiString Bytes;
    TVXDataFormat Before;
    bool ReportBinary, DetectUnicode;
    bool Result;
    TVXDataFormat After;
    // The default lets most rows leave out the last field; only the rows for a UTF-8 system name
    // it.
    TVXDataFormat System = dfWin1252;
  };
  // Zeros at offsets 2 and 3, one even and one odd, fit neither byte order of UTF-16. The length
  // is given because the literal contains zeros.
  AnsiString zerosBoth("ab\0\0cd", 6);
  const Case cases[] = {
      {"ASCII", "plain text", dfWin1252, false, true, false, dfWin1252},
      {"UTF-8", "caf\xC3\xA9 cr\xC3\xA8me", dfWin1252, false, true, false, dfUTF8},
      {"UTF-16 LE", Utf16("some text", false), dfWin1252, false, true, false, dfUTF16LE},
      {"UTF-16 BE", Utf16("some text", true), dfWin1252, false, true, false, dfUTF16BE},
      {"binary reported", zerosBoth, dfWin1252, true, true, true, dfBytes},
      {"binary not reported", zerosBoth, dfWin1252, false, true, false, dfWin1252},
      {"NUL without Unicode", AnsiString("a\0b", 3), dfWin1252, false, false, true, dfBytes},
      {"no NUL without Unicode", "abc", dfKOI8R, true, false, false, dfKOI8R},
      {"invalid UTF-8", "caf\xC3\xA9 \xE9t\xE9", dfWin1250, false, true, false, dfWin1250},
      // Unmarked UTF-8 is plain text, judged like a code page under every
      // system.
      {"UTF-8, binary", AnsiString("a\0\0b", 4), dfUTF8, true, true, true, dfBytes},
      {"UTF-8, UTF-16", Utf16("some text", false), dfUTF8, false, true, false, dfUTF16LE},
      {"UTF-8 system, binary", AnsiString("a\0\0b", 4), dfUTF8, true, true, true, dfBytes, dfUTF8},
      {"UTF-8 system, UTF-16", Utf16("some text", false), dfUTF8, false, true, false, dfUTF16LE, dfUTF8},
      {"UTF-8 system, invalid", "caf\xE9", dfUTF8, false, true, false, dfUTF8, dfUTF8},
      {"UTF-16 BE already", AnsiString("a\0\0b", 4), dfUTF16BE, true, true, false, dfUTF16BE},
      {"empty", "", dfWin1252, true, true, false, dfWin1252},
  };
  // The system format is global, so it must be restored for later tests. The loop uses EXPECT and
  // not ASSERT, because a fatal failure would return before the restoring line.
  const TVXDataFormat saved = SystemDataFormat;
  for (const Case& k : cases) {
    SystemDataFormat = k.System;
    auto d = Bytes(k.Bytes, k.Before);
    EXPECT_EQ(d->DetectDataFormat(k.ReportBinary, k.DetectUnicode), k.Result) << k.Name;
    EXPECT_EQ(d->Format, k.After) << k.Name;
  }
  SystemDataFormat = saved;
}

// The zeros must make up more than a quarter of the bytes. With 100 bytes, 25 zeros are still too
// few and 26 are enough. All are at odd offsets, the high bytes of little-endian units.
TEST(DetectDataFormat, ZeroShareThreshold) {
  for (int zeros : {25, 26}) {
    AnsiString s(100, 'x');
    for (int i = 0; i < zeros; ++i) s[2 * i + 1] = '\0';
    auto d = Bytes(s, dfWin1252);
    d->DetectDataFormat(false, true);
    EXPECT_EQ(d->Format, zeros == 25 ? dfWin1252 : dfUTF16LE) << zeros;
  }
}

TEST(DetectDataFormat, OnlyTheFirst64KBCount) {
  // A sequence cut off by the limit still counts as UTF-8.
  AnsiString cut(65535, 'a');
  // C3 lands at offset 65535, the last byte examined. A9 and the invalid FF lie beyond the limit
  // and must have no influence.
  cut += "\xC3\xA9\xFF";
  cut[10] = '\xC3', cut[11] = '\xA9';
  auto d = Bytes(cut, dfWin1252);
  d->DetectDataFormat(false, true);
  EXPECT_EQ(d->Format, dfUTF8);
  // An invalid byte inside the 64 KB rules UTF-8 out.
  AnsiString bad = cut;
  // Offset 65534 is still within the limit, so this single byte outweighs the whole sequence at
  // offset 10.
  bad[65534] = '\xFF';
  auto e = Bytes(bad, dfWin1252);
  e->DetectDataFormat(false, true);
  EXPECT_EQ(e->Format, dfWin1252);
}

TEST(DetectDataFormat, ListenerSeesEverySwitch) {
  auto d = Bytes("caf\xC3\xA9", dfWin1252);
  RecordingListener l;
  d->Listener = &l;
  d->DetectDataFormat(false, true);
  // Two switches, each reported by a pair of events: first to bytes for the examination, then to
  // the format found.
  EXPECT_EQ(l.Summary(), "resetting reset resetting reset");
  // Unmarked UTF-8 is judged like a code page under every system: it is
  // switched to bytes and back.
  for (const TVXDataFormat system : {dfWin1252, dfUTF8}) {
    const TVXDataFormat saved = SystemDataFormat;
    SystemDataFormat = system;
    RecordingListener quiet;
    auto u = Bytes("abc", dfUTF8);
    u->Listener = &quiet;
    u->DetectDataFormat(false, true);
    SystemDataFormat = saved;
    EXPECT_EQ(quiet.Summary(), "resetting reset resetting reset");
    EXPECT_EQ(u->Format, dfUTF8);
  }
}

// The detection as a plain byte-by-byte loop: the fast one must agree with
// it on every input.
std::pair<bool, TVXDataFormat> ReferenceDetect(const AnsiString& s, TVXDataFormat before, bool reportBinary,
                                               bool detectUnicode) {
  // Formats 1 to 7 other than dfUTF8 are taken as already settled and are not examined.
  if (before >= 1 && before <= 7 && before != dfUTF8) return {false, before};
  const std::size_t n = std::min<std::size_t>(s.size(), 65536);
  // Without Unicode detection one zero byte is enough to call the data binary, and reportBinary is
  // not consulted.
  if (!detectUnicode) {
    const bool zero = s.substr(0, n).find('\0') != AnsiString::npos;
    return {zero, zero ? dfBytes : before};
  }
  // zeros counts all zero bytes for the share test, while the two parity flags tell on which side
  // of a 16-bit unit they lie.
  std::int64_t zeros = 0;
  bool zeroAtEven = false, zeroAtOdd = false, highBit = false;
  // Continuation bytes still expected. -1 means an invalid sequence was met and stays to the end,
  // since neither branch below runs for it. E2 82 AC goes 2, 1, 0; E9 followed by "t" goes 2, -1.
  int pending = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint8_t b = std::uint8_t(s[i]);
    if (b == 0) {
      ++zeros;
      (i % 2 == 0 ? zeroAtEven : zeroAtOdd) = true;
      // Zeros on both sides rule out UTF-16, and the answer is given at once, even if valid UTF-8
      // came before or would follow.
      if (zeroAtEven && zeroAtOdd) return {reportBinary, reportBinary ? dfBytes : before};
    }
    if (pending > 0) {
      pending = (b & 0xC0) == 0x80 ? pending - 1 : -1;
    } else if (pending == 0 && (b & 0x80)) {
      highBit = true;
      // Only the lead byte's pattern sets the length. Over-long forms and encoded surrogates, such
      // as C0 80 and ED A0 80, pass as well-formed here.
      pending = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    }
  }
  // A pending count above zero means the text or the limit cut the last sequence short, which
  // still counts as UTF-8. This comes before the zero tests, so valid UTF-8 with a few zeros is
  // not taken for UTF-16.
  if (highBit && pending != -1) return {false, dfUTF8};
  if (zeros <= std::int64_t(n) / 4) return {false, before};
  // An ASCII character in little-endian UTF-16 has its zero byte second, at an odd offset; in
  // big-endian it comes first.
  if (zeroAtOdd && !zeroAtEven) return {false, dfUTF16LE};
  if (zeroAtEven && !zeroAtOdd) return {false, dfUTF16BE};
  return {false, before};
}

// Random text with the pieces that decide: sequences whole, cut short, over-
// long or encoding surrogates, NULs at even and odd places, byte-order marks,
// stray bytes; some inputs run past 64 KB with a piece right at the edge.
TEST(DetectDataFormat, AgreesWithTheByteByByteLoop) {
  const AnsiString pieces[] = {
      "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xC0\x80",
      "\xE0\x80\x80", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80", AnsiString(1, '\0'), AnsiString("a\0", 2),
      "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\x80", "\xFF", "\xBF\xBF",
  };
  // The fixed seed repeats the same inputs on each run, so a reported round number is enough to
  // reproduce a failure.
  std::mt19937 rng(99);
  for (int round = 0; round < 3000; ++round) {
    const bool big = round % 50 == 0;
    AnsiString s;
    // Long inputs aim at 65528 to 65543 bytes, on either side of the limit of 65536. The others
    // stay below 300 before a last piece is added.
    const std::size_t length = big ? 65536 - 8 + rng() % 16 : rng() % 300;
    // The chance, in percent, that the next item is a special piece. It varies by input from 1 to
    // 40, giving both nearly plain and heavily mixed text.
    const int density = 1 + rng() % 40;
    while (s.size() < length) {
      if (int(rng() % 100) < density) s += pieces[rng() % std::size(pieces)];
      else s += char('a' + rng() % 26);
    }
    if (round % 7 == 0) s = Utf16(s.substr(0, s.size() / 2), rng() % 2);  // many NULs, one parity
    if (s.size() > 65536 && round % 100 == 0) s.replace(65535, 1, "\xE2");  // a sequence cut by the edge
    const TVXDataFormat before = std::array{dfWin1252, dfBytes, dfUTF8, dfWin1251}[rng() % 4];
    const bool reportBinary = rng() % 2, detectUnicode = rng() % 5 != 0;
    // Under a code page system and under a UTF-8 one.
    const TVXDataFormat saved = SystemDataFormat;
    SystemDataFormat = round % 2 ? dfUTF8 : dfWin1252;
    auto d = Bytes(s, before);
    // The reference takes no system format, so the same answer is demanded under both.
    const auto want = ReferenceDetect(s, before, reportBinary, detectUnicode);
    const bool got = d->DetectDataFormat(reportBinary, detectUnicode);
    // Restored before the assertions, because a failing ASSERT leaves the test at once.
    SystemDataFormat = saved;
    ASSERT_EQ(got, want.first) << round;
    ASSERT_EQ(d->Format, want.second) << round;
  }
}

// Sequences that straddle the sixteen-byte blocks, and blocks that are all
// ASCII after an invalid byte or after a cut sequence.
TEST(DetectDataFormat, SequencesAcrossBlocks) {
  // The offsets pass through every position within a sixteen-byte block several times.
  for (std::size_t at = 0; at < 140; ++at)
    for (const AnsiString& piece : {AnsiString("\xF0\x9F\x98\x80"), AnsiString("\xF0\x9F"), AnsiString("\xFF"),
                                    AnsiString("\xE2\x82\xAC\0", 4), AnsiString("\0\0", 2)}) {
      AnsiString s(at, 'x');
      s += piece;
      // Whole blocks to the end: 16 bytes, or 64.
      s += AnsiString((at % 2 ? 32 : 64) + (16 - s.size() % 16) % 16, 'y');
      auto d = Bytes(s, dfWin1252);
      const auto want = ReferenceDetect(s, dfWin1252, true, true);
      EXPECT_EQ(d->DetectDataFormat(true, true), want.first) << at;
      EXPECT_EQ(d->Format, want.second) << at;
    }
}

// The answer is true only if there are bytes above 7F and none of them form a valid UTF-8
// sequence. One valid sequence anywhere, before or after the stray bytes, makes it false, and so
// does pure ASCII.
TEST(ReadsAsEightBitText, Table) {
  const struct {
    const char* Name;
    AnsiString Bytes;
    bool Want;
  } cases[] = {
      {"empty", "", false},
      {"ASCII", "plain", false},
      {"Latin-1 letter", "K\xFC" "bel", true},
      {"UTF-8", "K\xC3\xBC" "bel", false},
      {"UTF-8 with a stray byte", "K\xC3\xBC" "bel \xFF", false},
      {"stray byte, then UTF-8", "\xFF K\xC3\xBC" "bel", false},
      {"four bytes", "\xF0\x9F\x98\x80 \xE9", false},
      {"surrogate pair in three-byte halves", "\xED\xA0\xBD\xED\xB8\x80 \xE9", false},
      {"lone encoded surrogate", "\xED\xA0\x80", true},
      {"over-long", "\xC0\xAF \xE0\x80\xAF", true},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", true},
      {"lead without all its continuations", "\xE4\xB8" "a", true},
      {"cut off at the end", "caf\xC3", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadsAsEightBitText(*Bytes(c.Bytes, dfUTF8)), c.Want) << c.Name;
}

// Whole files count, and a character across the edge of a block is seen.
TEST(ReadsAsEightBitText, ReadsPastTheFirstBlock) {
  for (std::size_t at = 65530; at < 65540; ++at) {
    // All the leading bytes are invalid as UTF-8, so only the three-byte character at the end can
    // turn the answer to false.
    AnsiString s(at, '\xFC');
    s += "\xE2\x82\xAC";
    EXPECT_FALSE(ReadsAsEightBitText(*Bytes(s, dfUTF8))) << at;
    // Dropping the last byte leaves E2 82, an incomplete sequence, and the answer must flip.
    s.resize(at + 2);
    EXPECT_TRUE(ReadsAsEightBitText(*Bytes(s, dfUTF8))) << at;
  }
}

// Against the runtime's own UTF-8 rules, with the reader's pairs of
// three-byte surrogate halves added.
TEST(ReadsAsEightBitText, AgreesWithTheRuntimesRules) {
  const AnsiString pieces[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xC3", "\xE2\x82", "\xC0\x80",
                               "\xED\xA0\x80", "\xED\xB0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"};
  // Tells whether a three-byte surrogate half starts at p. Second bytes A0 to AF belong to a high
  // half, B0 to BF to a low one. The bounds check lets callers pass a p near the end.
  const auto halfAt = [](const AnsiString& s, std::size_t p, unsigned char low, unsigned char high) {
    return p + 2 < s.size() && (unsigned char)(s[p]) == 0xED && (unsigned char)(s[p + 1]) >= low &&
           (unsigned char)(s[p + 1]) <= high && ((unsigned char)(s[p + 2]) & 0xC0) == 0x80;
  };
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    AnsiString s;
    const std::size_t length = rng() % 40;
    while (s.size() < length) s += rng() % 3 ? AnsiString(1, char('a' + rng() % 26)) : pieces[rng() % std::size(pieces)];
    bool invalid = false, valid = false;
    // Goes on byte by byte, even inside a sequence already accepted. A continuation byte may thus
    // set invalid too, but its lead has set valid, and that alone decides the result.
    for (std::size_t p = 0; p < s.size(); ++p) {
      if ((unsigned char)(s[p]) < 0x80) continue;
      // Looks three bytes ahead and three back, so both halves of a pair count as valid. A half
      // without its partner does not.
      const bool pair = (halfAt(s, p, 0xA0, 0xAF) && halfAt(s, p + 3, 0xB0, 0xBF)) ||
                        (p >= 3 && halfAt(s, p - 3, 0xA0, 0xAF) && halfAt(s, p, 0xB0, 0xBF));
      if (pair || Utf8SequenceLength(AnsiStringView(s).substr(p)) > 1) valid = true;
      else invalid = true;
    }
    ASSERT_EQ(ReadsAsEightBitText(*Bytes(s, dfUTF8)), invalid && !valid) << round;
  }
}

// Wide-string data has a fixed format, so detection reports nothing and switches nothing, even
// with both options on.
TEST(DetectDataFormat, WideStringDataStaysAsItIs) {
  TVXEditorDataWideString d(u"a");
  EXPECT_FALSE(d.DetectDataFormat(true, true));
  EXPECT_EQ(d.Format, dfUTF16LE);
}

TEST(WriteBOM, MarksOfEachFormat) {
  struct Case { TVXDataFormat Format; AnsiString Want; };
  // Code pages and raw bytes have no mark and must write nothing. The UTF-32 marks contain zero
  // bytes, so their length is given. The little-endian one starts with the same FF FE as UTF-16,
  // and only the two zeros tell them apart.
  const Case cases[] = {
      {dfUTF8, "\xEF\xBB\xBF"},         {dfUTF16LE, "\xFF\xFE"},
      {dfUTF16BE, "\xFE\xFF"},          {dfUTF32LE, AnsiString("\xFF\xFE\0\0", 4)},
      {dfUTF32BE, AnsiString("\0\0\xFE\xFF", 4)}, {dfWin1252, ""}, {dfWin932, ""}, {dfBytes, ""},
  };
  for (const Case& k : cases) {
    TMemoryStream s;
    WriteBOM(s, k.Format);
    EXPECT_EQ(s.ToString(), k.Want) << int(k.Format);
  }
}

}  // namespace
}  // namespace scandroft
