#include "foundations/unicode/dbcs_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/resources.h"
#include "tests/foundations/unicode/checksum.h"

namespace scandroft {
namespace {

using test_support::Fnv1a64;

const TVXDataFormat kDBCSFormats[] = {dfWin932, dfWin936, dfWin949, dfWin950};

struct PinnedChecksums {
  TVXDataFormat Format;
  std::uint64_t Single, Lead, Rows, ToDBCS;
};

// The code pages load when first asked for, from any thread: a fresh
// process whose first double-byte text comes through the decoders, from
// several threads at once, reads it right.
TEST(DBCSTables, TheFirstDecodeLoadsTheTables) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        bool right = true;
        std::vector<std::thread> threads;
        std::mutex lock;
        for (int i = 0; i < 4; ++i)
          threads.emplace_back([&] {
            const bool ok = DecodeText("\x93\xfa\x96\x7b", dfWin932) == u"\u65E5\u672C" &&
                            DecodeText("\xd6\xd0", dfWin936) == u"\u4E2D" &&
                            DecodeText("\xb0\xa1", dfWin949) == u"\uAC00" &&
                            DecodeText("\xa4\xa4", dfWin950) == u"\u4E2D";
            std::lock_guard guard(lock);
            right = right && ok;
          });
        for (std::thread& t : threads) t.join();
        std::exit(right ? 0 : 3);
      },
      testing::ExitedWithCode(0), "");
}

// tools/gen/gen_tables.py prints these for the tables as the loader builds them.
TEST(DBCSTables, LoadedTablesHaveThePinnedChecksums) {
  const PinnedChecksums pinned[] = {
      {dfWin932, 0x44B45920E53ED720ull, 0x8921A30D0AB44659ull, 0x0F6290806D6D8F2Eull,
       0x1225A1B05BE9AB63ull},
      {dfWin936, 0xC3245FA6C8A16B25ull, 0xCC07885F731005F2ull, 0xFEE68A77FB2098AEull,
       0xFA11EB1A2EAFF81Dull},
      {dfWin949, 0xC3245FA6C8A16B25ull, 0xCC07885F731005F2ull, 0x2237EA634AB6CA8Eull,
       0x3BE60C65FD22B3B4ull},
      {dfWin950, 0xC3245FA6C8A16B25ull, 0xCC07885F731005F2ull, 0xD1E243F6BCC44257ull,
       0xF5ADEBF3FC9EAD72ull},
  };
  for (const PinnedChecksums& p : pinned) {
    const TDBCSToUnicode& t = DBCSToUnicode(p.Format);
    SCOPED_TRACE(DataFormatNames[p.Format]);
    EXPECT_EQ(Fnv1a64(t.SingleByteTable, 256), p.Single);
    EXPECT_EQ(Fnv1a64(t.LeadTable, 256), p.Lead);
    EXPECT_EQ(Fnv1a64(&t.Rows[0][0], std::size_t(t.RowCount) * kDBCSTrailCount), p.Rows);
    EXPECT_EQ(Fnv1a64(UnicodeToDBCS(p.Format).data(), 0x10000), p.ToDBCS);
  }
}

TEST(DBCSTables, CodePage932EdgeCases) {
  const TDBCSToUnicode& t = DBCSToUnicode(dfWin932);
  const TUnicodeToDBCS& e = UnicodeToDBCS(dfWin932);
  EXPECT_EQ(t.SingleChar(0xA1), 0xFF61);
  EXPECT_EQ(t.SingleChar(0x80), 0x20AC);
  EXPECT_EQ(t.SingleByteTable[0x81], 0x81);  // a lead byte has no single character
  EXPECT_EQ(t.PairChar(0x81, 0xAD), 0xAD);   // no character there
  EXPECT_EQ(t.PairChar(0x81, 0xB8), 0x2208);
  EXPECT_EQ(t.PairChar(0x82, 0xA0), 0x3042);
  EXPECT_EQ(e[0x3042], 0x82A0);
  EXPECT_EQ(t.PairChar(0x82, 0x0A), 0x82);  // a trail below 0x40 gives the lead byte
  EXPECT_TRUE(t.IsLeadByte(0x81));
  EXPECT_TRUE(t.IsLeadByte(0xFC));
  EXPECT_FALSE(t.IsLeadByte(0xA0));
  EXPECT_FALSE(t.IsLeadByte(0xFD));
  EXPECT_EQ(t.RowCount, 60);
}

// Only real single-byte characters are registered: characters that 932 has
// no byte for must not encode to the value of a lead byte (0x81..0x9F,
// 0xE0..0xFC), which would swallow the next byte when read back.
TEST(DBCSTables, CodePage932RegistersOnlyRealSingleBytes) {
  const TUnicodeToDBCS& e = UnicodeToDBCS(dfWin932);
  for (char16_t c : {0x0081, 0x0085, 0x009F, 0x00E0, 0x00E9, 0x00FC, 0x00A0, 0x00FD, 0x00FF}) {
    EXPECT_EQ(e[c], kNoDBCSCode) << "U+" << std::hex << int(c);
  }
  EXPECT_EQ(e[0x0000], 0x00);
  EXPECT_EQ(e[u'A'], u'A');
  EXPECT_EQ(e[u'\\'], 0x5C);
  EXPECT_EQ(e[0xFF9F], 0xDF);
  EXPECT_EQ(e[0x20AC], 0x80);
}

// A pair the table marks as no character decodes to U+FFFD, lead and
// trail together, never to its trail byte.
TEST(DBCSTables, PairsThatAreNoCharacterDecodeAsReplacement) {
  const TVXCharDecoder big5 = CharDecoderFor(dfWin950);
  EXPECT_EQ(big5.DbcsPair(0xC7, 0x40), 0xFFFD);
  EXPECT_EQ(big5.DbcsPair(0xA4, 0xA4), 0x4E2D);
  EXPECT_EQ(big5.DbcsPair(0xA4, 0x0A), 0xA4);
  EXPECT_EQ(CharDecoderFor(dfWin932).DbcsPair(0x81, 0xAD), 0xFFFD);
  EXPECT_EQ(CharDecoderFor(dfWin936).DbcsPair(0xA1, 0xE8), 0x00A4);  // a real character below U+0100
}

TEST(DBCSTables, EuroAndAsciiInEveryCodePage) {
  for (TVXDataFormat f : kDBCSFormats) {
    SCOPED_TRACE(DataFormatNames[f]);
    const TUnicodeToDBCS& e = UnicodeToDBCS(f);
    EXPECT_EQ(e[0x20AC], 0x80);
    for (int c = 0; c < 0x80; ++c) EXPECT_EQ(e[c], c);
    EXPECT_EQ(e[0xE000], kNoDBCSCode);  // the user-defined areas are left out
    EXPECT_EQ(e[0xD800], kNoDBCSCode);
  }
  // A few characters of each code page.
  EXPECT_EQ(UnicodeToDBCS(dfWin936)[0x4E2D], 0xD6D0);  // 中
  EXPECT_EQ(UnicodeToDBCS(dfWin949)[0xAC00], 0xB0A1);  // 가
  EXPECT_EQ(UnicodeToDBCS(dfWin950)[0x4E2D], 0xA4A4);  // 中
  EXPECT_EQ(UnicodeToDBCS(dfWin950)[0x2027], 0xA145);
  EXPECT_EQ(DBCSToUnicode(dfWin936).PairChar(0xA1, 0xE8), 0x00A4);  // ¤: a pair below U+0100
  EXPECT_EQ(UnicodeToDBCS(dfWin936)[0x00A4], 0xA1E8);
}

// Both directions over every pair: a pair that decodes to a character
// encodes back, and the code that encodes a character is the first in byte
// order (single bytes first) that decodes to it; characters that nothing
// decodes to have no code.
TEST(DBCSTables, EveryPairBothWays) {
  for (TVXDataFormat f : kDBCSFormats) {
    SCOPED_TRACE(DataFormatNames[f]);
    const TDBCSToUnicode& t = DBCSToUnicode(f);
    const TUnicodeToDBCS& e = UnicodeToDBCS(f);
    std::vector<std::uint32_t> first(0x10000, 0xFFFFFFFF);
    auto note = [&](char16_t c, std::uint32_t code) {
      if (first[c] == 0xFFFFFFFF) first[c] = code;
    };
    for (int b = 0; b < 256; ++b) {
      bool real = f == dfWin932 ? (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) : b < 0x80;
      if (real) note(t.SingleByteTable[b], b);
    }
    note(0x20AC, 0x80);
    int pairs = 0;
    for (int lead = 0; lead < 256; ++lead) {
      if (!t.IsLeadByte(lead)) continue;
      for (int trail = 0x40; trail < 0x100; ++trail) {
        char16_t c = t.PairChar(lead, trail);
        if (c == trail) continue;  // not a character
        ++pairs;
        EXPECT_FALSE(c >= 0xE000 && c <= 0xF8FF) << lead << " " << trail;
        note(c, lead * 256 + trail);
      }
    }
    EXPECT_GT(pairs, 7000);
    for (int c = 0; c < 0x10000; ++c) {
      std::uint16_t expected = first[c] == 0xFFFFFFFF ? kNoDBCSCode : first[c];
      ASSERT_EQ(e[c], expected) << "U+" << std::hex << c;
    }
  }
}

TEST(DBCSTables, OtherFormatsHaveNoTables) {
  EXPECT_THROW(DBCSToUnicode(dfWin1252), std::invalid_argument);
  EXPECT_THROW(UnicodeToDBCS(dfUTF8), std::invalid_argument);
  EXPECT_TRUE(IsDBCSFormat(dfWin950));
  EXPECT_FALSE(IsDBCSFormat(dfEBCDIC1026));
}

// A blob cut anywhere loads what is complete and never reads past its end;
// the address sanitizer build checks the "never".
TEST(DBCSTableLoader, TruncatedBlobsLoadOnlyCompleteRows) {
  std::span<const std::uint8_t> blob = FindUnicodeResource("VXUnicodeWin932");
  ASSERT_FALSE(blob.empty());
  auto toUnicode = std::make_unique<TDBCSToUnicode>();
  auto toDBCS = std::make_unique<TUnicodeToDBCS>();
  for (std::size_t size : {std::size_t(0), std::size_t(100), std::size_t(512), std::size_t(700),
                           std::size_t(2000), blob.size() - 1}) {
    std::vector<std::uint8_t> part(blob.begin(), blob.begin() + size);
    LoadDBCSTables(part, true, *toUnicode, *toDBCS);
    EXPECT_EQ((*toDBCS)[0x20AC], 0x80);
    for (int lead = 0; lead < 256; ++lead) {
      if (toUnicode->IsLeadByte(lead)) {
        EXPECT_LT(toUnicode->LeadTable[lead], toUnicode->RowCount);
      }
    }
  }
  LoadDBCSTables(blob.first(2000), true, *toUnicode, *toDBCS);
  EXPECT_TRUE(toUnicode->IsLeadByte(0x81));
  EXPECT_FALSE(toUnicode->IsLeadByte(0xFC));
  LoadDBCSTables(blob, true, *toUnicode, *toDBCS);
  EXPECT_EQ(toUnicode->RowCount, 60);
  EXPECT_EQ(toUnicode->PairChar(0x82, 0xA0), 0x3042);
}

TEST(DBCSTableLoader, RowsOutOfOrderStopTheLoader) {
  std::vector<std::uint8_t> blob(256, kNotALeadByte);
  blob[0x81] = 1;  // the first lead byte must have row 0
  blob[0x82] = 0;
  for (std::uint8_t b : {0x40, 0x40, 0x41, 0x30, 0x40, 0x40, 0x42, 0x30}) blob.push_back(b);
  auto toUnicode = std::make_unique<TDBCSToUnicode>();
  auto toDBCS = std::make_unique<TUnicodeToDBCS>();
  LoadDBCSTables(blob, false, *toUnicode, *toDBCS);
  EXPECT_EQ(toUnicode->RowCount, 0);
  EXPECT_FALSE(toUnicode->IsLeadByte(0x81));
  EXPECT_EQ((*toDBCS)[0x3041], kNoDBCSCode);
}

}  // namespace
}  // namespace scandroft
