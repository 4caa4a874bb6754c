#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundations/unicode/char_decoding.h"

using namespace scandroft;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A fetch that fails the test on any read outside the data.
struct CheckedAt {
  const Bytes& D;
  std::uint8_t operator()(std::int64_t p) const {
    if (p < 0 || p >= std::int64_t(D.size())) {
      ADD_FAILURE() << "read at " << p << " of " << D.size();
      return 0;
    }
    return D[p];
  }
};

// Reads all characters forward, recording the positions reached.
std::u16string Forward(TVXDataFormat f, const Bytes& d, std::vector<std::int64_t>* stops = nullptr) {
  const TVXCharDecoder dec = CharDecoderFor(f);
  std::u16string s;
  std::int64_t p = 0;
  const std::int64_t n = d.size();
  while (p < n) {
    s += dec.Next(CheckedAt{d}, p, n);
    if (stops) stops->push_back(p);
  }
  return s;
}

std::u16string Backward(TVXDataFormat f, const Bytes& d, std::vector<std::int64_t>* stops = nullptr) {
  const TVXCharDecoder dec = CharDecoderFor(f);
  std::u16string s;
  const std::int64_t n = d.size();
  std::int64_t p = n;
  while (p > 0) {
    s.insert(s.begin(), dec.Previous(CheckedAt{d}, p, n));
    if (stops) stops->insert(stops->begin(), p);
  }
  return s;
}

}  // namespace

struct DecodeCase {
  TVXDataFormat Format;
  Bytes Data;
  std::u16string Forward, Backward;
};

TEST(CharDecoding, DecodesEachFormatBothWays) {
  const DecodeCase cases[] = {
      {dfBytes, {0x41, 0xE9, 0x80}, u"A\u00E9\u0080", u"A\u00E9\u0080"},
      {dfISO8859_1, {0xFF}, u"\u00FF", u"\u00FF"},
      {dfUTF16LE, {0x41, 0x00, 0xAC, 0x20}, u"A\u20AC", u"A\u20AC"},
      {dfUTF16BE, {0x00, 0x41, 0x20, 0xAC}, u"A\u20AC", u"A\u20AC"},
      {dfUTF32LE, {0x41, 0, 0, 0, 0xAC, 0x20, 0, 0}, u"A\u20AC", u"A\u20AC"},
      {dfUTF32BE, {0, 0, 0, 0x41, 0, 0, 0x20, 0xAC}, u"A\u20AC", u"A\u20AC"},
      {dfUTF8, {0xC3, 0xA9}, u"\u00E9", u"\u00E9"},
      {dfUTF8, {0xE2, 0x82, 0xAC, 0x41}, u"\u20ACA", u"\u20ACA"},
      // A lead without its continuation byte reads as itself.
      {dfUTF8, {0xC3, 0x41}, u"\u00C3A", u"\u00C3A"},
      {dfUTF8, {0x80}, u"\u0080", u"\u0080"},
      {dfUTF8, {0x41, 0x80}, u"A\u0080", u"A\u0080"},
      {dfUTF8, {0xFF, 0xF8}, u"\u00FF\u00F8", u"\u00FF\u00F8"},
      // Lead bytes too close to the end stand alone.
      {dfUTF8, {0xE2, 0x82}, u"\u00E2\u0082", u"\u00E2\u0082"},
      {dfUTF8, {0xF0, 0x9F, 0x98}, u"\u00F0\u009F\u0098", u"\u00F0\u009F\u0098"},
      // A four-byte sequence is a surrogate pair both ways.
      {dfUTF8, {0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600", u"\U0001F600"},
      {dfUTF8, {0x61, 0xF4, 0x8F, 0xBF, 0xBF, 0x62}, u"a\U0010FFFFb", u"a\U0010FFFFb"},
      {dfUTF8, {0xF0, 0x90, 0x80, 0x80}, u"\U00010000", u"\U00010000"},
      // UTF-32 units above U+FFFF are pairs too; those beyond U+10FFFF keep
      // their low 16 bits.
      {dfUTF32LE, {0x00, 0xF6, 0x01, 0x00, 0x41, 0, 0, 0}, u"\U0001F600A", u"\U0001F600A"},
      {dfUTF32BE, {0x00, 0x10, 0xFF, 0xFF}, u"\U0010FFFF", u"\U0010FFFF"},
      {dfUTF32BE, {0x00, 0x11, 0x00, 0x41}, u"A", u"A"},
      // Code pages through their tables.
      {dfWin1252, {0x80, 0x81, 0x41}, u"\u20AC\u0081A", u"\u20AC\u0081A"},
      {dfWin1251, {0xE9}, u"\u0439", u"\u0439"},
      {dfEBCDIC037, {0xC1, 0x6F}, u"A?", u"A?"},
      {dfWin932, {0x82, 0xA0, 0x41, 0xA1}, u"\u3042A\uFF61", u"\u3042A\uFF61"},
      // A lone 0x80 is the euro sign in every double-byte code page.
      {dfWin932, {0x80}, u"\u20AC", u"\u20AC"},
      {dfWin936, {0x80}, u"\u20AC", u"\u20AC"},
      {dfWin949, {0x80}, u"\u20AC", u"\u20AC"},
      {dfWin950, {0x80}, u"\u20AC", u"\u20AC"},
      // A lead byte with a trail below 0x40 reads as the lead byte (two bytes).
      {dfWin936, {0x81, 0x30}, u"\u0081", u"\u0081"},
      // 0x82 0x82 0x82 0xA0: backward, the run of three lead-capable bytes
      // before A0 is odd, so 82 A0 pairs, as forward.
      {dfWin932, {0x82, 0x82, 0x82, 0xA0}, u"\uFF42\u3042", u"\uFF42\u3042"},
      // The three-bytes-per-surrogate form gives the same pair.
      {dfUTF8, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, u"\U0001F600", u"\U0001F600"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.Format) << " size " << c.Data.size());
    EXPECT_EQ(Forward(c.Format, c.Data), c.Forward);
    EXPECT_EQ(Backward(c.Format, c.Data), c.Backward);
  }
}

TEST(CharDecoding, SurrogatePairStopsBetweenItsHalves) {
  const Bytes d = {0x41, 0xF0, 0x9F, 0x98, 0x80, 0x42};
  std::vector<std::int64_t> f, r;
  Forward(dfUTF8, d, &f);
  Backward(dfUTF8, d, &r);
  EXPECT_EQ(f, (std::vector<std::int64_t>{1, 3, 5, 6}));
  EXPECT_EQ(r, (std::vector<std::int64_t>{0, 1, 3, 5}));

  // From the middle position either way.
  const TVXCharDecoder dec = CharDecoderFor(dfUTF8);
  std::int64_t p = 3;
  EXPECT_EQ(dec.Next(CheckedAt{d}, p, 6), u'\xDE00');
  EXPECT_EQ(p, 5);
  p = 3;
  EXPECT_EQ(dec.Previous(CheckedAt{d}, p, 6), u'\xD83D');
  EXPECT_EQ(p, 1);
}

TEST(CharDecoding, Utf32PairStopsTwoBytesIntoTheUnit) {
  const Bytes d = {0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00, 0x42, 0, 0, 0};
  std::vector<std::int64_t> f, r;
  EXPECT_EQ(Forward(dfUTF32LE, d, &f), u"A\U0001F600B");
  Backward(dfUTF32LE, d, &r);
  EXPECT_EQ(f, (std::vector<std::int64_t>{4, 6, 8, 12}));
  EXPECT_EQ(r, (std::vector<std::int64_t>{0, 4, 6, 8}));
}

TEST(CharDecoding, FourByteFormsBeyondTheLastCharacterAreInvalidBytes) {
  // Beyond U+10FFFF, or a lead no character has: each byte on its own.
  for (const Bytes& d : {Bytes{0xF4, 0x90, 0x80, 0x80}, Bytes{0xF7, 0xBF, 0xBF, 0xBF}, Bytes{0xF5, 0x80, 0x80, 0x80}}) {
    std::vector<std::int64_t> f;
    const std::u16string s = Forward(dfUTF8, d, &f);
    EXPECT_EQ(s, std::u16string(d.begin(), d.end()));
    EXPECT_EQ(f, (std::vector<std::int64_t>{1, 2, 3, 4}));
    EXPECT_EQ(Backward(dfUTF8, d), s);
  }
}

TEST(CharDecoding, FixedWidthTailIsNeverReadPastTheEnd) {
  // Odd-sized UTF-16 and short UTF-32: the missing bytes count as 0.
  EXPECT_EQ(Forward(dfUTF16LE, {0x41, 0x00, 0x42}), u"AB");
  EXPECT_EQ(Backward(dfUTF16LE, {0x41, 0x00, 0x42}), u"\u4100\u4200");
  EXPECT_EQ(Forward(dfUTF32BE, {0, 0, 0}), std::u16string(1, u'\0'));
  EXPECT_EQ(Backward(dfUTF32LE, {0x41, 0, 0}), u"\u4100");
}

TEST(CharDecoding, ReadingOutsideTheDataReadsNothing) {
  const Bytes d = {0x41};
  const TVXCharDecoder dec = CharDecoderFor(dfUTF8);
  std::int64_t p = 1;
  EXPECT_EQ(dec.Next(CheckedAt{d}, p, 1), 0);
  EXPECT_EQ(p, 2);
  p = 0;
  EXPECT_EQ(dec.Previous(CheckedAt{d}, p, 1), 0);
  EXPECT_EQ(p, -1);
}

struct AlignCase {
  TVXDataFormat Format;
  Bytes Data;
  std::int64_t Pos;
  std::int64_t Forward, Backward;
};

TEST(CharDecoding, AlignPosition) {
  const AlignCase cases[] = {
      {dfUTF16LE, {1, 0, 2, 0, 3, 0}, 3, 4, 2},
      {dfUTF16LE, {1, 0, 2, 0, 3, 0}, 4, 4, 4},
      {dfUTF16LE, {1, 0, 2, 0, 3, 0}, -5, 0, 0},
      {dfUTF16LE, {1, 0, 2, 0, 3, 0}, 9, 6, 6},
      {dfUTF32LE, {1, 0, 0, 0, 2, 0}, 5, 6, 4},  // clamped to the short tail
      {dfUTF8, {0xE2, 0x82, 0xAC}, 2, 3, 0},
      {dfUTF8, {0xE2, 0x82, 0xAC}, 1, 3, 0},
      {dfUTF8, {0x41, 0x80, 0x80, 0x42}, 2, 3, 0},
      {dfUTF8, {0x41, 0xC3, 0xA9}, 1, 1, 1},
      {dfBytes, {1, 2, 3}, 2, 2, 2},
      // Double-byte: the parity of the lead-capable run before the position.
      {dfWin932, {0x41, 0x82, 0xA0, 0x41}, 2, 3, 1},
      {dfWin932, {0x82, 0xA0, 0x41}, 1, 2, 0},
      {dfWin932, {0x82, 0x82, 0x82, 0xA0}, 2, 2, 2},
      {dfWin932, {0x82, 0x82, 0x82, 0xA0}, 3, 4, 2},
      {dfWin932, {0x41, 0x42}, 1, 1, 1},
  };
  for (const AlignCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.Format) << " at " << c.Pos);
    const TVXCharDecoder dec = CharDecoderFor(c.Format);
    const std::int64_t n = c.Data.size();
    EXPECT_EQ(dec.Align(CheckedAt{c.Data}, c.Pos, n, true), c.Forward);
    EXPECT_EQ(dec.Align(CheckedAt{c.Data}, c.Pos, n, false), c.Backward);
  }
}

// Random well-formed UTF-8 (all sequence lengths, supplementary characters
// included) reads the same forward and backward, stopping at the same places.
TEST(CharDecoding, WellFormedUtf8ReadsAlikeBothWays) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::u16string want;
    Bytes d;
    for (int i = rng() % 20; i > 0; --i) {
      const std::uint32_t ranges[][2] = {{0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF},
                                         {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
      const auto& r = ranges[rng() % 5];
      const std::uint32_t cp = r[0] + rng() % (r[1] - r[0] + 1);
      if (cp < 0x80) {
        d.push_back(cp);
      } else if (cp < 0x800) {
        d.insert(d.end(), {std::uint8_t(0xC0 | cp >> 6), std::uint8_t(0x80 | (cp & 0x3F))});
      } else if (cp < 0x10000) {
        d.insert(d.end(), {std::uint8_t(0xE0 | cp >> 12), std::uint8_t(0x80 | ((cp >> 6) & 0x3F)),
                           std::uint8_t(0x80 | (cp & 0x3F))});
      } else {
        d.insert(d.end(), {std::uint8_t(0xF0 | cp >> 18), std::uint8_t(0x80 | ((cp >> 12) & 0x3F)),
                           std::uint8_t(0x80 | ((cp >> 6) & 0x3F)), std::uint8_t(0x80 | (cp & 0x3F))});
      }
      if (cp >= 0x10000) {
        want += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        want += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        want += char16_t(cp);
      }
    }
    std::vector<std::int64_t> f, r;
    EXPECT_EQ(Forward(dfUTF8, d, &f), want);
    EXPECT_EQ(Backward(dfUTF8, d, &r), want);
    if (!f.empty()) {
      f.pop_back();
      f.insert(f.begin(), 0);
    }
    EXPECT_EQ(f, r);
  }
}

struct BomCase {
  Bytes Data;
  TVXDataFormat Format;
  int Length;
};

TEST(CharDecoding, ByteOrderMarks) {
  const BomCase cases[] = {
      {{0xEF, 0xBB, 0xBF}, dfUTF8, 3},
      {{0xEF, 0xBB}, dfBytes, 0},
      {{0xFF, 0xFE}, dfUTF16LE, 2},
      {{0xFF, 0xFE, 0x41, 0x00}, dfUTF16LE, 2},
      {{0xFF, 0xFE, 0x00, 0x00}, dfUTF32LE, 4},
      {{0xFF, 0xFE, 0x00}, dfUTF16LE, 2},
      {{0xFE, 0xFF, 0x00, 0x41}, dfUTF16BE, 2},
      {{0x00, 0x00, 0xFE, 0xFF}, dfUTF32BE, 4},
      {{0x00, 0x00, 0xFE}, dfBytes, 0},
      {{}, dfBytes, 0},
  };
  for (const BomCase& c : cases) {
    const TVXByteOrderMark m = RecogniseByteOrderMark(c.Data.data(), c.Data.size());
    EXPECT_EQ(m.Length, c.Length);
    if (c.Length) {
      EXPECT_EQ(m.Format, c.Format);
    }
  }
}

// Over-long forms and lone encoded surrogates are invalid: every byte reads
// as an invalid byte does (its own value), forward and backward alike, and
// none of them reads as the character it would spell.
TEST(CharDecoding, OverlongFormsAndLoneSurrogatesReadAsInvalidBytes) {
  const DecodeCase cases[] = {
      {dfUTF8, {0x78, 0xC0, 0xAF, 0x79}, u"x\u00C0\u00AFy", u"x\u00C0\u00AFy"},
      {dfUTF8, {0xC1, 0x81}, u"\u00C1\u0081", u"\u00C1\u0081"},
      {dfUTF8, {0xE0, 0x80, 0xAF}, u"\u00E0\u0080\u00AF", u"\u00E0\u0080\u00AF"},
      {dfUTF8, {0xE0, 0x9F, 0xBF}, u"\u00E0\u009F\u00BF", u"\u00E0\u009F\u00BF"},
      {dfUTF8, {0x78, 0xF0, 0x81, 0x81, 0x81, 0x79}, u"x\u00F0\u0081\u0081\u0081y",
       u"x\u00F0\u0081\u0081\u0081y"},
      {dfUTF8, {0xF0, 0x8F, 0xBF, 0xBF}, u"\u00F0\u008F\u00BF\u00BF", u"\u00F0\u008F\u00BF\u00BF"},
      // A lead completed with zeros would spell U+0000 the same way.
      {dfUTF8, {0xE0, 0x41, 0x42}, u"\u00E0AB", u"\u00E0AB"},
      // Lone halves, either one, also when cut off.
      {dfUTF8, {0xED, 0xA0, 0x80}, u"\u00ED\u00A0\u0080", u"\u00ED\u00A0\u0080"},
      {dfUTF8, {0xED, 0xB0, 0x80, 0x41}, u"\u00ED\u00B0\u0080A", u"\u00ED\u00B0\u0080A"},
      {dfUTF8, {0xED, 0xA0, 0x41, 0x42}, u"\u00ED\u00A0AB", u"\u00ED\u00A0AB"},
      {dfUTF8, {0xED, 0xB0, 0x80, 0xED, 0xA0, 0x80}, u"\u00ED\u00B0\u0080\u00ED\u00A0\u0080",
       u"\u00ED\u00B0\u0080\u00ED\u00A0\u0080"},
      // A high and a low half in a row are still one character; ED below A0
      // is an ordinary character.
      {dfUTF8, {0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80, 0x41}, u"\U0001F600A", u"\U0001F600A"},
      {dfUTF8, {0xED, 0x9F, 0xBF}, u"\uD7FF", u"\uD7FF"},
      {dfUTF8, {0xE0, 0xA0, 0x80}, u"\u0800", u"\u0800"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.Data.size() << " first " << int(c.Data[0]));
    EXPECT_EQ(Forward(c.Format, c.Data), c.Forward);
    EXPECT_EQ(Backward(c.Format, c.Data), c.Backward);
  }
}

// Random runs of valid, over-long, surrogate and stray bytes: both
// directions stop at the same places and read the same units, a unit below
// U+0080 is always that one byte, and a surrogate unit always belongs to a
// pair.
TEST(CharDecoding, InvalidUtf8ReadsAlikeBothWays) {
  const Bytes pieces[] = {
      {0x41}, {0x2F}, {0xC3, 0xA9}, {0xE2, 0x82, 0xAC}, {0xF0, 0x9F, 0x98, 0x80},
      {0xC0, 0xAF}, {0xC1, 0xBF}, {0xE0, 0x80, 0xAF}, {0xE0, 0x9F, 0xBF}, {0xF0, 0x80, 0x80, 0xAF},
      {0xF0, 0x81, 0x81, 0x81}, {0xF0, 0x8F, 0xBF, 0xBF}, {0xED, 0xA0, 0x80}, {0xED, 0xAF, 0xBF},
      {0xED, 0xB0, 0x80}, {0xED, 0xBF, 0xBF}, {0x80}, {0xBF}, {0xFF}, {0xF8}};
  std::mt19937 rng(54);
  for (int round = 0; round < 2000; ++round) {
    Bytes d;
    for (int i = rng() % 8; i > 0; --i) {
      const Bytes& p = pieces[rng() % std::size(pieces)];
      d.insert(d.end(), p.begin(), p.end());
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::int64_t> f, r;
    const std::u16string fw = Forward(dfUTF8, d, &f);
    EXPECT_EQ(Backward(dfUTF8, d, &r), fw);
    std::int64_t at = 0;
    for (std::size_t i = 0; i < fw.size(); ++i) {
      if (fw[i] < 0x80) {
        EXPECT_EQ(d[at], fw[i]);
        EXPECT_EQ(f[i], at + 1);
      }
      if (fw[i] >= 0xD800 && fw[i] <= 0xDBFF) {
        EXPECT_TRUE(i + 1 < fw.size() && fw[i + 1] >= 0xDC00 && fw[i + 1] <= 0xDFFF);
      }
      if (fw[i] >= 0xDC00 && fw[i] <= 0xDFFF) {
        EXPECT_TRUE(i > 0 && fw[i - 1] >= 0xD800 && fw[i - 1] <= 0xDBFF);
      }
      at = f[i];
    }
    if (!f.empty()) {
      f.pop_back();
      f.insert(f.begin(), 0);
    }
    EXPECT_EQ(f, r);
  }
}

namespace {

// UTF-8 decoded the plain way: a character's shortest form with all its
// continuation bytes, a surrogate only with its other half beside it;
// anything else reads one byte as the unit of its value.
std::u16string ReferenceUtf8(const Bytes& d) {
  const std::size_t n = d.size();
  auto cont = [&](std::size_t i) { return i < n && d[i] >= 0x80 && d[i] <= 0xBF; };
  // 1: a high surrogate in three bytes at I, 2: a low one, else 0.
  auto half = [&](std::size_t i) {
    if (i + 2 >= n || d[i] != 0xED || d[i + 1] < 0xA0 || !cont(i + 2)) return 0;
    return d[i + 1] < 0xB0 ? 1 : 2;
  };
  std::u16string out;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t b = d[i];
    std::uint32_t cp = 0;
    int len = 0;
    if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      cp = (b & 0x1Fu) << 6 | (d[i + 1] & 0x3Fu), len = 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      cp = (b & 0x0Fu) << 12 | (d[i + 1] & 0x3Fu) << 6 | (d[i + 2] & 0x3Fu), len = 3;
      const int h = half(i);
      const bool paired = (h == 1 && half(i + 3) == 2) || (h == 2 && i >= 3 && half(i - 3) == 1);
      if (cp < 0x800 || (h != 0 && !paired)) len = 0;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      cp = (b & 0x07u) << 18 | (d[i + 1] & 0x3Fu) << 12 | (d[i + 2] & 0x3Fu) << 6 | (d[i + 3] & 0x3Fu);
      len = cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
    }
    if (len == 0) {
      out += char16_t(b);
      ++i;
    } else if (len == 4) {
      out += char16_t(0xD800 + ((cp - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
      i += 4;
    } else {
      out += char16_t(cp);
      i += std::size_t(len);
    }
  }
  return out;
}

}  // namespace

// A lead byte whose continuation bytes are missing, cut short or replaced
// by ASCII reads as itself: nothing after it is swallowed and no character
// is made up (Latin-1 text read as UTF-8 keeps its letters).
TEST(CharDecoding, LeadWithoutItsContinuationsReadsAsItself) {
  const DecodeCase cases[] = {
      {dfUTF8, {'c', 'a', 'f', 0xE9, ' ', 'x'}, u"caf\u00E9 x", u"caf\u00E9 x"},
      {dfUTF8, {'K', 0xE4, 's', 'e'}, u"K\u00E4se", u"K\u00E4se"},
      {dfUTF8, {0xE4, 0xB8, 'a'}, u"\u00E4\u00B8a", u"\u00E4\u00B8a"},
      {dfUTF8, {0xE2, 0x82, 0x41, 0xC3, 0xA9}, u"\u00E2\u0082A\u00E9", u"\u00E2\u0082A\u00E9"},
      {dfUTF8, {0xF0, 0x9F, 0x98, 0x41}, u"\u00F0\u009F\u0098A", u"\u00F0\u009F\u0098A"},
      {dfUTF8, {0xF0, 0x9F, 0x41, 0x80}, u"\u00F0\u009FA\u0080", u"\u00F0\u009FA\u0080"},
      {dfUTF8, {0xC3, 0xC3, 0xA9}, u"\u00C3\u00E9", u"\u00C3\u00E9"},
      {dfUTF8, {0xE9, 0xE2, 0x82, 0xAC}, u"\u00E9\u20AC", u"\u00E9\u20AC"},
      {dfUTF8, {'c', 'a', 'f', 0xC3}, u"caf\u00C3", u"caf\u00C3"},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "size " << c.Data.size() << " first " << int(c.Data[0]));
    EXPECT_EQ(Forward(c.Format, c.Data), c.Forward);
    EXPECT_EQ(Backward(c.Format, c.Data), c.Backward);
    EXPECT_EQ(ReferenceUtf8(c.Data), c.Forward);
  }
}

// Random bytes rich in leads and continuations read forward and backward as
// the plain decoder reads them, stopping at the same places.
TEST(CharDecoding, Utf8AgreesWithAPlainDecoderOverRandomBytes) {
  const std::uint8_t alphabet[] = {0x41, 0x20, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F, 0xA0, 0xAF, 0xB0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xC3, 0xDF, 0xE0, 0xE2, 0xE4, 0xED, 0xEF, 0xF0, 0xF1, 0xF4, 0xF5, 0xF8, 0xFF};
  std::mt19937 rng(81);
  for (int round = 0; round < 20000; ++round) {
    Bytes d(rng() % 12);
    for (std::uint8_t& b : d) b = rng() % 4 == 0 ? std::uint8_t(rng()) : alphabet[rng() % std::size(alphabet)];
    SCOPED_TRACE(testing::Message() << "round " << round);
    std::vector<std::int64_t> f, r;
    const std::u16string want = ReferenceUtf8(d);
    ASSERT_EQ(Forward(dfUTF8, d, &f), want);
    ASSERT_EQ(Backward(dfUTF8, d, &r), want);
    if (!f.empty()) {
      f.pop_back();
      f.insert(f.begin(), 0);
    }
    ASSERT_EQ(f, r);
  }
}
