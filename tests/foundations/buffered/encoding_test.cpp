// Re-encoding against Python's codecs (fixtures from
// tools/gen/make_encoding_fixtures.py) and the encoder's own rules.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "foundations/editdata/buffered_data.h"
#include "foundations/editdata/wide_string_data.h"
#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/conversion_flag.h"
#include "foundations/unicode/encoding.h"
#include "tests/foundations/buffered/test_sources.h"
#include "tests/support/data_contents.h"

namespace scandroft {
namespace {

using test::AllBytes;
using test::SameBytes;

struct Encoded {
  bool Lost;
  std::string Bytes;
};
struct Sample {
  std::string UTF8;
  std::map<int, Encoded> Formats;
};

// A lone "-" stands for an empty byte string, since reading fields with >> can never yield an
// empty one. Two digits make one byte, so "C3A9" gives C3 A9, and an odd last digit is dropped.
// Digits that are not hexadecimal make stoi throw.
std::string FromHex(const std::string& hex) {
  std::string out;
  if (hex == "-") return out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return out;
}

// Reads two kinds of line: "sample", an index and the UTF-8 text in hex open a new sample; a
// format number, a loss flag and hex bytes add one encoding to the latest sample. A sample line
// must therefore come before its format lines. A file that cannot be opened yields an empty list,
// which the caller's size check turns into a failure.
std::vector<Sample> LoadFixtures() {
  std::ifstream in(SCANDROFT_BUFFERED_TEST_DATA "/encoding_fixtures.txt");
  std::vector<Sample> samples;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    if (first == "sample") {
      int index;
      std::string hex;
      // The index is read only to step over it; samples are numbered by their order in the file.
      fields >> index >> hex;
      samples.push_back({FromHex(hex), {}});
    } else {
      int lost;
      std::string hex;
      fields >> lost >> hex;
      // The map is keyed by the number of the TVXDataFormat value, which the test casts back. A
      // second line for the same format would replace the first.
      samples.back().Formats[std::stoi(first)] = {lost != 0, FromHex(hex)};
    }
  }
  return samples;
}

// Takes each encoding that holds the whole sample as a source and converts it to each format
// listed for that sample, so the fixtures supply both the input and the expected output.
TEST(EncodingFixtureTest, EveryPairOfFormatsMatchesPythonsCodecs) {
  const auto samples = LoadFixtures();
  ASSERT_EQ(samples.size(), 10u);
  int checked = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (const auto& [from, source] : samples[i].Formats) {
      // Bytes that already lost characters cannot yield the other encodings of the full sample, so
      // they serve as targets but not as sources.
      if (source.Lost) continue;  // the sample does not fit this format
      {
        // The string decoder reads what the data reads.
        auto data = TVXEditorDataBuffered::CreateFromBytes(source.Bytes, TVXDataFormat(from));
        WideString text;
        data->GetAllText(text);
        EXPECT_EQ(DecodeText(source.Bytes, TVXDataFormat(from)), text) << "from " << from;
      }
      for (const auto& [to, target] : samples[i].Formats) {
        SCOPED_TRACE("sample " + std::to_string(i) + " from " + std::to_string(from) + " to " +
                     std::to_string(to));
        // Through a new object...
        auto data = TVXEditorDataBuffered::CreateFromBytes(source.Bytes, TVXDataFormat(from));
        // The flag is shared by all conversions. It is cleared before each one so that a loss from
        // an earlier pair cannot pass for a loss in this one.
        ConversionLostCharacters = false;
        TVXDataCursor start(0);
        // The cursor is located in the data before CreateConverted reads from it.
        data->LocateCursor(start);
        auto converted = TVXEditorDataBuffered::CreateConverted(*data, start, data->Size,
                                                                TVXDataFormat(to));
        EXPECT_TRUE(SameBytes(AllBytes(*converted), target.Bytes));
        EXPECT_EQ(ConversionLostCharacters.load(), target.Lost);
        // ... and in place.
        ConversionLostCharacters = false;
        // This changes the object that was just the source of CreateConverted, so it has to come
        // last. A fresh object is made for the next target format.
        data->ConvertDataFormat(TVXDataFormat(to));
        EXPECT_EQ(data->Format, to);
        EXPECT_TRUE(SameBytes(AllBytes(*data), target.Bytes));
        EXPECT_EQ(ConversionLostCharacters.load(), target.Lost && from != to);
        EXPECT_NO_THROW(data->CheckInvariants());
        ++checked;
      }
    }
  }
  // Guards against fixtures that load but hold few usable formats: the loops would then run hardly
  // at all and the test would pass without proving much.
  EXPECT_GT(checked, 150);
}

// Lost is the expected state of ConversionLostCharacters after encoding Text, and Bytes already
// includes the substitute characters.
struct UnitCase {
  TVXDataFormat Format;
  std::u16string Text;
  std::string Bytes;
  bool Lost;
};

class EncodeTextTest : public ::testing::TestWithParam<UnitCase> {};

// Encodes the same text by two routes, through a data object and through EncodeText, and clears
// the flag between them so that each route has to set it by itself.
TEST_P(EncodeTextTest, GivesTheBytesAndTheFlag) {
  const UnitCase& t = GetParam();
  ConversionLostCharacters = false;
  auto data = TVXEditorDataBuffered::CreateFromText(t.Text, t.Format);
  EXPECT_TRUE(SameBytes(AllBytes(*data), t.Bytes));
  EXPECT_EQ(ConversionLostCharacters.load(), t.Lost);
  // The string encoder alone gives the same.
  ConversionLostCharacters = false;
  EXPECT_TRUE(SameBytes(EncodeText(t.Text, t.Format), t.Bytes));
  EXPECT_EQ(ConversionLostCharacters.load(), t.Lost);
}

// Literals with zero bytes carry an explicit length, because a plain C string would end at the
// first zero. For U+1F600 the pair D83D DE00 becomes 0001F600, stored as 00 F6 01 00 in
// little-endian UTF-32. A character the target lacks becomes "?" in the code pages and 3F in
// EBCDIC, and sets the flag. dfBytes takes each UTF-16 unit as two bytes, low byte first, so "AB"
// gives four bytes.
INSTANTIATE_TEST_SUITE_P(
    Units, EncodeTextTest,
    ::testing::Values(
        UnitCase{dfUTF8, u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC", false},
        // A pair is one four-byte character; a lone surrogate keeps three.
        UnitCase{dfUTF8, u"\U0001F600", "\xF0\x9F\x98\x80", false},
        UnitCase{dfUTF8, std::u16string(1, char16_t(0xD83D)) + u"x", "\xED\xA0\xBDx", false},
        UnitCase{dfUTF32LE, u"A\u20AC", std::string("A\0\0\0\xAC\x20\0\0", 8), false},
        UnitCase{dfUTF32BE, u"A", std::string("\0\0\0A", 4), false},
        // A pair is one 32-bit character; a lone surrogate stays a unit.
        UnitCase{dfUTF32LE, u"\U0001F600", std::string("\x00\xF6\x01\x00", 4), false},
        UnitCase{dfUTF32BE, u"\U0001F600" u"A", std::string("\x00\x01\xF6\x00\0\0\0A", 8), false},
        UnitCase{dfUTF32LE, std::u16string(1, char16_t(0xDC00)), std::string("\x00\xDC\0\0", 4), false},
        UnitCase{dfUTF16BE, u"\u20AC", "\x20\xAC", false},
        UnitCase{dfISO8859_1, u"\u00FF\u0141", "\xFF?", true},
        UnitCase{dfWin936, u"\u4E00", "\xD2\xBB", false},
        UnitCase{dfWin936, u"\uE000", "?", true},
        UnitCase{dfEBCDIC037, u"A\u4E00", "\xC1\x3F", true},
        UnitCase{dfBytes, u"AB", std::string("A\0B\0", 4), false}));

// Text outside the Basic Multilingual Plane survives UTF-32 both ways.
TEST(CreateConvertedTest, Utf32KeepsSupplementaryCharactersWhole) {
  // Six UTF-16 units but four characters, hence 4 * 4 = 16 bytes in UTF-32. The text ends in a
  // pair on purpose: the reading loop below gets its second half only if Position stays below Size
  // after the first.
  const std::u16string text = u"a\U0001F600b\U00010000";
  for (TVXDataFormat format : {dfUTF32LE, dfUTF32BE}) {
    auto utf32 = TVXEditorDataBuffered::CreateFromText(text, format);
    EXPECT_EQ(utf32->Size, 16) << int(format);
    std::u16string back;
    TVXDataCursor c(0);
    while (c.Position < utf32->Size) back += utf32->ReadNext(c);
    EXPECT_EQ(back, text) << int(format);
    TVXDataCursor start(0);
    auto utf8 = TVXEditorDataBuffered::CreateConverted(*utf32, start, utf32->Size, dfUTF8);
    // The literal is split before "b" because b is a hex digit and would otherwise be taken into
    // the escape \x80.
    EXPECT_EQ(AllBytes(*utf8), "a\xF0\x9F\x98\x80" "b\xF0\x90\x80\x80") << int(format);
  }
}

// An encoder needs a format that defines characters. Raw bytes and the undefined number 54 are
// refused in the constructor, before any text is encoded.
TEST(EncoderTest, RefusesFormatsWithoutCharacters) {
  EXPECT_THROW(TVXCharEncoder{dfBytes}, EConvertError);
  EXPECT_THROW(TVXCharEncoder{TVXDataFormat(54)}, EConvertError);
  EXPECT_NO_THROW(TVXCharEncoder{dfEBCDIC1026});
}

// A source of another kind (wide-string data) is read through its ReadNext.
TEST(CreateConvertedTest, ReadsAnyEditorData) {
  TVXEditorDataWideString wide;
  wide.SetText(u"a\U0001F600b");
  // Positions count bytes, not characters: "a" takes bytes 0 and 1, the pair bytes 2 to 5 and "b"
  // bytes 6 and 7.
  TVXDataCursor start(2);  // from the pair on
  auto utf8 = TVXEditorDataBuffered::CreateConverted(wide, start, wide.Size, dfUTF8);
  EXPECT_EQ(AllBytes(*utf8), "\xF0\x9F\x98\x80" "b");
  // An empty range at the very end still gives an object, with no bytes but with the format asked
  // for.
  TVXDataCursor end(wide.Size);
  auto empty = TVXEditorDataBuffered::CreateConverted(wide, end, wide.Size, dfUTF16BE);
  EXPECT_EQ(empty->Size, 0);
  EXPECT_EQ(empty->Format, dfUTF16BE);
}

// Follows the chain of blocks and collects the bytes used in each, so that tests can check how
// data is split and not just what it holds.
std::vector<std::int32_t> BlockCounts(const TVXEditorDataBuffered& d) {
  std::vector<std::int32_t> counts;
  for (TVXDataBuffer* b = d.FirstBlock(); b; b = b->Next) counts.push_back(b->Count);
  return counts;
}

// 100000 units take 200000 bytes, that is three full blocks of 65536 and a rest of 3392. At one
// byte per character 100000 bytes remain, which is 65536 + 34464, so two blocks are enough and the
// others must be gone from the chain.
TEST(ConvertDataFormatTest, InPlaceToOneByteKeepsTheBlocksItNeeds) {
  std::u16string text(100000, u'x');
  auto data = TVXEditorDataBuffered::CreateFromText(text, dfUTF16LE);
  ASSERT_EQ(BlockCounts(*data), (std::vector<std::int32_t>{65536, 65536, 65536, 3392}));
  data->ConvertDataFormat(dfWin1252);
  EXPECT_EQ(BlockCounts(*data), (std::vector<std::int32_t>{65536, 34464}));
  EXPECT_EQ(data->Size, 100000);
  EXPECT_EQ(AllBytes(*data), std::string(100000, 'x'));
}

// Each ASCII byte grows to two, so the contents of a full block no longer fit in one block and
// must be spread over more.
TEST(ConvertDataFormatTest, RebuildingKeepsBlocksWithinTheirSize) {
  auto data = TVXEditorDataBuffered::CreateFromBytes(std::string(200000, 'a'), dfUTF8);
  data->ConvertDataFormat(dfUTF16LE);
  EXPECT_EQ(data->Size, 400000);
  for (std::int32_t n : BlockCounts(*data)) EXPECT_LE(n, kBlockSize);
  EXPECT_NO_THROW(data->CheckInvariants());
}

// Both code pages have the euro sign, at 80 in the first and at A4 in the second, while E9 is the
// same letter in both. Nothing is lost, although a byte changes.
TEST(ConvertDataFormatTest, BetweenCodePagesByteForByte) {
  auto data = TVXEditorDataBuffered::CreateFromBytes("caf\xE9 \x80", dfWin1252);
  ConversionLostCharacters = false;
  data->ConvertDataFormat(dfISO8859_15);
  EXPECT_EQ(AllBytes(*data), "caf\xE9 \xA4");  // the euro sign moves
  EXPECT_FALSE(ConversionLostCharacters.load());
}

// Bytes cut off or malformed: the string decoder, the buffered data and the
// base's insertion into wide-string data all read the same characters.
TEST(DecodeTextTest, ReadsBrokenBytesAsTheDataDoes) {
  // No expected text is written out here. What GetAllText reads from the buffered data is the
  // yardstick, and the other two routes are compared with it.
  const std::vector<std::pair<std::string, TVXDataFormat>> cases = {
      {"a\xC3", dfUTF8},
      {"\xF0\x9F\x98", dfUTF8},
      {"\xED\xA0\xBD\xED\xB8\x80", dfUTF8},
      {"\x80\xBFz", dfUTF8},
      {std::string("A\0B", 3), dfUTF16LE},
      {std::string("\0\0\xD8", 3), dfUTF32BE},
      {"\x82", dfWin932},
      {"\x81\x20", dfWin936},
      {"\xFF\x00", dfBytes},
  };
  for (const auto& [bytes, format] : cases) {
    SCOPED_TRACE(int(format));
    auto data = TVXEditorDataBuffered::CreateFromBytes(bytes, format);
    WideString expected;
    data->GetAllText(expected);
    EXPECT_EQ(DecodeText(bytes, format), expected);
    // The target starts empty, so its whole text afterwards is what the insertion decoded.
    TVXEditorDataWideString wide(u"");
    TVXDataCursor at(0);
    wide.InsertBytesAs(at, bytes, format);
    WideString text;
    wide.GetAllText(text);
    EXPECT_EQ(text, expected);
  }
}

// Five UTF-8 bytes hold two characters, which take one byte each in the target. The cursor
// therefore moves from 1 to 3, past the converted bytes and not past the source length.
TEST(InsertBytesAsTest, ConvertsIntoTheDataFormat) {
  auto data = TVXEditorDataBuffered::CreateFromText(u"ab", dfWin1252);
  TVXDataCursor c(1);
  data->LocateCursor(c);
  data->InsertBytesAs(c, "\xC3\xA9\xE2\x82\xAC", dfUTF8);
  EXPECT_EQ(c.Position, 3);
  EXPECT_TRUE(SameBytes(AllBytes(*data), "a\xE9\x80" "b"));
  // Text data refuses an undefined format, as reading such bytes does.
  TVXEditorDataWideString wide(u"x");
  TVXDataCursor w(0);
  EXPECT_THROW(wide.InsertBytesAs(w, "y", static_cast<TVXDataFormat>(2)), EInvalidOperation);
  // The refused insertion left the data as it was: two bytes, the single unit "x".
  EXPECT_EQ(wide.Size, 2);
}

}  // namespace
}  // namespace scandroft
