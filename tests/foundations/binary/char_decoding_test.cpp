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
  std::uint8_t operator()(std::int64_t P) const {
    if (P < 0 || P >= std::int64_t(D.size())) {
      ADD_FAILURE() << "read at " << P << " of " << D.size();
      return 0;
    }
    return D[P];
  }
};

// Reads all characters forward, recording the positions reached.
std::u16string Forward(TVXDataFormat F, const Bytes& D, std::vector<std::int64_t>* Stops = nullptr) {
  const TVXCharDecoder Dec = CharDecoderFor(F);
  std::u16string S;
  std::int64_t P = 0;
  const std::int64_t N = D.size();
  while (P < N) {
    S += Dec.Next(CheckedAt{D}, P, N);
    if (Stops) Stops->push_back(P);
  }
  return S;
}

std::u16string Backward(TVXDataFormat F, const Bytes& D, std::vector<std::int64_t>* Stops = nullptr) {
  const TVXCharDecoder Dec = CharDecoderFor(F);
  std::u16string S;
  const std::int64_t N = D.size();
  std::int64_t P = N;
  while (P > 0) {
    S.insert(S.begin(), Dec.Previous(CheckedAt{D}, P, N));
    if (Stops) Stops->insert(Stops->begin(), P);
  }
  return S;
}

}  // namespace

struct DecodeCase {
  TVXDataFormat Format;
  Bytes Data;
  std::u16string Forward, Backward;
};

TEST(CharDecoding, DecodesEachFormatBothWays) {
  const DecodeCase Cases[] = {
      {dfBytes, {0x41, 0xE9, 0x80}, u"A\u00E9\u0080", u"A\u00E9\u0080"},
      {dfISO8859_1, {0xFF}, u"\u00FF", u"\u00FF"},
      {dfUTF16LE, {0x41, 0x00, 0xAC, 0x20}, u"A\u20AC", u"A\u20AC"},
      {dfUTF16BE, {0x00, 0x41, 0x20, 0xAC}, u"A\u20AC", u"A\u20AC"},
      {dfUTF32LE, {0x41, 0, 0, 0, 0xAC, 0x20, 0, 0}, u"A\u20AC", u"A\u20AC"},
      {dfUTF32BE, {0, 0, 0, 0x41, 0, 0, 0x20, 0xAC}, u"A\u20AC", u"A\u20AC"},
      {dfUTF8, {0xC3, 0xA9}, u"\u00E9", u"\u00E9"},
      {dfUTF8, {0xE2, 0x82, 0xAC, 0x41}, u"\u20ACA", u"\u20ACA"},
      // A continuation byte missing after a lead counts as 0 and stays unread.
      {dfUTF8, {0xC3, 0x41}, u"\u00C0A", u"\u00C3A"},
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
  for (const DecodeCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(C.Format) << " size " << C.Data.size());
    EXPECT_EQ(Forward(C.Format, C.Data), C.Forward);
    EXPECT_EQ(Backward(C.Format, C.Data), C.Backward);
  }
}

TEST(CharDecoding, SurrogatePairStopsBetweenItsHalves) {
  const Bytes D = {0x41, 0xF0, 0x9F, 0x98, 0x80, 0x42};
  std::vector<std::int64_t> F, R;
  Forward(dfUTF8, D, &F);
  Backward(dfUTF8, D, &R);
  EXPECT_EQ(F, (std::vector<std::int64_t>{1, 3, 5, 6}));
  EXPECT_EQ(R, (std::vector<std::int64_t>{0, 1, 3, 5}));

  // From the middle position either way.
  const TVXCharDecoder Dec = CharDecoderFor(dfUTF8);
  std::int64_t P = 3;
  EXPECT_EQ(Dec.Next(CheckedAt{D}, P, 6), u'\xDE00');
  EXPECT_EQ(P, 5);
  P = 3;
  EXPECT_EQ(Dec.Previous(CheckedAt{D}, P, 6), u'\xD83D');
  EXPECT_EQ(P, 1);
}

TEST(CharDecoding, Utf32PairStopsTwoBytesIntoTheUnit) {
  const Bytes D = {0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00, 0x42, 0, 0, 0};
  std::vector<std::int64_t> F, R;
  EXPECT_EQ(Forward(dfUTF32LE, D, &F), u"A\U0001F600B");
  Backward(dfUTF32LE, D, &R);
  EXPECT_EQ(F, (std::vector<std::int64_t>{4, 6, 8, 12}));
  EXPECT_EQ(R, (std::vector<std::int64_t>{0, 4, 6, 8}));
}

TEST(CharDecoding, MalformedFourByteFormsKeepOneCodeUnit) {
  // Overlong (below U+10000) and beyond U+10FFFF: no pair; four bytes
  // forward as one unit of their low 16 bits.
  for (const Bytes& D : {Bytes{0xF0, 0x80, 0x80, 0x80}, Bytes{0xF4, 0x90, 0x80, 0x80},
                         Bytes{0xF7, 0xBF, 0xBF, 0xBF}}) {
    std::vector<std::int64_t> F;
    const std::u16string S = Forward(dfUTF8, D, &F);
    EXPECT_EQ(S.size(), 1u);
    EXPECT_EQ(F, std::vector<std::int64_t>{4});
    EXPECT_FALSE(S[0] >= 0xD800 && S[0] <= 0xDFFF);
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
  const Bytes D = {0x41};
  const TVXCharDecoder Dec = CharDecoderFor(dfUTF8);
  std::int64_t P = 1;
  EXPECT_EQ(Dec.Next(CheckedAt{D}, P, 1), 0);
  EXPECT_EQ(P, 2);
  P = 0;
  EXPECT_EQ(Dec.Previous(CheckedAt{D}, P, 1), 0);
  EXPECT_EQ(P, -1);
}

struct AlignCase {
  TVXDataFormat Format;
  Bytes Data;
  std::int64_t Pos;
  std::int64_t Forward, Backward;
};

TEST(CharDecoding, AlignPosition) {
  const AlignCase Cases[] = {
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
  for (const AlignCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(C.Format) << " at " << C.Pos);
    const TVXCharDecoder Dec = CharDecoderFor(C.Format);
    const std::int64_t N = C.Data.size();
    EXPECT_EQ(Dec.Align(CheckedAt{C.Data}, C.Pos, N, true), C.Forward);
    EXPECT_EQ(Dec.Align(CheckedAt{C.Data}, C.Pos, N, false), C.Backward);
  }
}

// Random well-formed UTF-8 (all sequence lengths, supplementary characters
// included) reads the same forward and backward, stopping at the same places.
TEST(CharDecoding, WellFormedUtf8ReadsAlikeBothWays) {
  std::mt19937 Rng(7);
  for (int Round = 0; Round < 300; ++Round) {
    std::u16string Want;
    Bytes D;
    for (int i = Rng() % 20; i > 0; --i) {
      const std::uint32_t Ranges[][2] = {{0, 0x7F}, {0x80, 0x7FF}, {0x800, 0xD7FF},
                                         {0xE000, 0xFFFF}, {0x10000, 0x10FFFF}};
      const auto& R = Ranges[Rng() % 5];
      const std::uint32_t Cp = R[0] + Rng() % (R[1] - R[0] + 1);
      if (Cp < 0x80) {
        D.push_back(Cp);
      } else if (Cp < 0x800) {
        D.insert(D.end(), {std::uint8_t(0xC0 | Cp >> 6), std::uint8_t(0x80 | (Cp & 0x3F))});
      } else if (Cp < 0x10000) {
        D.insert(D.end(), {std::uint8_t(0xE0 | Cp >> 12), std::uint8_t(0x80 | ((Cp >> 6) & 0x3F)),
                           std::uint8_t(0x80 | (Cp & 0x3F))});
      } else {
        D.insert(D.end(), {std::uint8_t(0xF0 | Cp >> 18), std::uint8_t(0x80 | ((Cp >> 12) & 0x3F)),
                           std::uint8_t(0x80 | ((Cp >> 6) & 0x3F)), std::uint8_t(0x80 | (Cp & 0x3F))});
      }
      if (Cp >= 0x10000) {
        Want += char16_t(0xD800 + ((Cp - 0x10000) >> 10));
        Want += char16_t(0xDC00 + ((Cp - 0x10000) & 0x3FF));
      } else {
        Want += char16_t(Cp);
      }
    }
    std::vector<std::int64_t> F, R;
    EXPECT_EQ(Forward(dfUTF8, D, &F), Want);
    EXPECT_EQ(Backward(dfUTF8, D, &R), Want);
    if (!F.empty()) {
      F.pop_back();
      F.insert(F.begin(), 0);
    }
    EXPECT_EQ(F, R);
  }
}

struct BomCase {
  Bytes Data;
  TVXDataFormat Format;
  int Length;
};

TEST(CharDecoding, ByteOrderMarks) {
  const BomCase Cases[] = {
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
  for (const BomCase& C : Cases) {
    const TVXByteOrderMark M = RecogniseByteOrderMark(C.Data.data(), C.Data.size());
    EXPECT_EQ(M.Length, C.Length);
    if (C.Length) {
      EXPECT_EQ(M.Format, C.Format);
    }
  }
}
