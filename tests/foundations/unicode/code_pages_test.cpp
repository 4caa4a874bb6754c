/*
 * Checks the single-byte code pages in both directions: the tables that turn a byte into a
 * character and the encoders that turn a character back into a byte. Reference() loads the
 * expected mapping from a data file once, and the decode and encode tests walk the same list of
 * pages. Smaller tests pin chosen characters, the table checksums and the 8-bit default. The
 * encoders report a loss through the global ConversionLostCharacters, so a test clears it before
 * it encodes and leaves it clear; Default8BitDataFormat is likewise saved and put back.
 */
#include "foundations/unicode/code_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "foundations/unicode/conversion_flag.h"
#include "tests/foundations/unicode/checksum.h"

namespace scandroft {
namespace {

using test_support::Fnv1a64;

// One code page as Python's codecs map it, from the reference file that the
// generator writes straight from the codecs.
struct ReferencePage {
  // The number of a TVXDataFormat as the file gives it; the tests cast it back to look up the
  // table and the encoder.
  int Format;
  std::string Name;
  std::optional<char16_t> Bytes[256];  // nothing where the codec assigns no character
};

// A data line holds the format number, the name and 256 entries in byte order, each a hexadecimal
// code unit or "-" for an unassigned byte; blank lines and lines starting with # are skipped. A
// file that cannot be opened gives an empty list.
std::vector<ReferencePage> LoadReference() {
  std::ifstream in(SCANDROFT_UNICODE_TEST_DATA "/code_pages_reference.txt");
  std::vector<ReferencePage> pages;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    ReferencePage page;
    fields >> page.Format >> page.Name;
    for (int b = 0; b < 256; ++b) {
      std::string entry;
      fields >> entry;
      if (entry != "-") page.Bytes[b] = static_cast<char16_t>(std::stoul(entry, nullptr, 16));
    }
    // Reading the last entry up to the end of the line sets only the end-of-file bit, so the
    // stream still tests true and the complete page is kept.
    if (fields) pages.push_back(std::move(page));
  }
  return pages;
}

// The list is built on the first call and lives until the program ends, so references to its pages
// stay valid across tests.
const std::vector<ReferencePage>& Reference() {
  static const std::vector<ReferencePage> pages = LoadReference();
  return pages;
}

// The two formats for which the tests replace the reference character of byte 0x95 by U+2022. The
// encode test makes the same replacement, so U+2219 has no byte in KOI8-R.
bool IsKOI8(int format) { return format == dfKOI8R || format == dfKOI8U; }

// Unassigned bytes that the encoders still map back from their own value.
std::vector<int> EncodeExtras(int format) {
  // The lists are deliberately incomplete: ISO 8859-6 skips 0xA4, which is assigned there, and DOS
  // 869 leaves out 0x87, which decodes to its own value but encodes as lost.
  switch (format) {
    case dfISO8859_6: return {0xA1, 0xA2, 0xA3, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB};
    case dfISO8859_8: return {0xA1};
    case dfDOS869: return {0x80, 0x81, 0x82, 0x83, 0x84, 0x85};
    default: return {};
  }
}

TEST(CodePages, EveryFormatHasItsTableAndEncoder) {
  // The tests below loop over this list and would pass without checking anything if it were empty,
  // so the count is pinned here.
  ASSERT_EQ(Reference().size(), 46u);
  for (int v = 0; v < kDataFormatCount; ++v) {
    auto f = static_cast<TVXDataFormat>(v);
    // ISO 8859-1 lies inside the range but has neither table nor encoder: its bytes equal their
    // code points.
    bool expected = IsDefinedFormat(v) && v >= dfWin1250 && v <= dfEBCDIC1026 && v != dfISO8859_1;
    EXPECT_EQ(IsCodePageFormat(v), expected) << v;
    EXPECT_EQ(CodePageToUnicode(f) != nullptr, expected) << v;
    EXPECT_EQ(CodePageEncoder(f) != nullptr, expected) << v;
  }
  // A non-null encoder could still belong to a neighbouring page, so a few are compared by
  // address.
  EXPECT_EQ(CodePageEncoder(dfWin1250), &EncodeWin1250);
  EXPECT_EQ(CodePageEncoder(dfISO8859_11), &EncodeISO8859_11);
  EXPECT_EQ(CodePageEncoder(dfDOS437), &EncodeDOS437);
  EXPECT_EQ(CodePageEncoder(dfKOI8U), &EncodeKOI8U);
  EXPECT_EQ(CodePageEncoder(dfEBCDIC1026), &EncodeEBCDIC1026);
}

// The decode tables against the codecs: unassigned bytes decode to their
// own value; KOI8 byte 0x95 is the bullet U+2022.
TEST(CodePages, DecodeTablesMatchTheCodecs) {
  for (const ReferencePage& page : Reference()) {
    SCOPED_TRACE(page.Name);
    // The table is indexed right after the lookup, so a null pointer has to end the test first.
    const WideChar* table = CodePageToUnicode(static_cast<TVXDataFormat>(page.Format));
    ASSERT_NE(table, nullptr);
    for (int b = 0; b < 256; ++b) {
      char16_t expected = page.Bytes[b].value_or(static_cast<char16_t>(b));
      if (IsKOI8(page.Format) && b == 0x95) expected = 0x2022;
      ASSERT_EQ(table[b], expected) << "byte " << b;
    }
  }
}

// Every encoder over all 65,536 code units: the exact inverse of the codec
// over its assigned bytes (the first byte wins where several decode alike,
// as in EBCDIC 875), plus the listed extras and ASCII as itself in the
// ASCII-based formats; everything else is 0x3F with the flag set.
TEST(CodePages, EncodersAreTheExactInversePlusTheExtras) {
  for (const ReferencePage& page : Reference()) {
    SCOPED_TRACE(page.Name);
    std::map<char16_t, int> expected;
    for (int b = 0; b < 256; ++b) {
      if (!page.Bytes[b]) continue;
      char16_t c = *page.Bytes[b];
      if (IsKOI8(page.Format) && b == 0x95) c = 0x2022;
      // emplace keeps an entry that is already there, so going up through the bytes lets the
      // lowest one win. In EBCDIC 875 both 0x3F and 0xFD decode to U+001A, and 0x3F is the
      // expected code.
      expected.emplace(c, b);
    }
    for (int b : EncodeExtras(page.Format)) {
      // An extra must be a byte the codec leaves unassigned; otherwise it would contradict the
      // inverse built above.
      ASSERT_FALSE(page.Bytes[b]);
      expected.emplace(static_cast<char16_t>(b), b);
    }
    // The EBCDIC formats are numbered above dfKOI8U and stay out. For most pages this adds nothing
    // new, but in DOS 864 byte 0x25 decodes to U+066A, so the percent sign enters the map here and
    // both characters encode to 0x25.
    if (page.Format <= dfKOI8U) {
      for (int c = 0; c < 0x80; ++c) expected.emplace(static_cast<char16_t>(c), c);
    }
    TCodePageEncoder encode = CodePageEncoder(static_cast<TVXDataFormat>(page.Format));
    // The counter is an int because a char16_t would wrap to 0 before reaching 0x10000.
    for (int c = 0; c < 0x10000; ++c) {
      // Encoders never clear the flag, so without this reset one lost character would mark the
      // following ones as lost too.
      ConversionLostCharacters = false;
      std::uint8_t b = encode(static_cast<char16_t>(c));
      auto it = expected.find(static_cast<char16_t>(c));
      // The byte alone does not prove success, since 0x3F is also the right code for some
      // characters, such as the question mark in ASCII-based pages. The flag tells the two apart.
      if (it != expected.end()) {
        ASSERT_EQ(b, it->second) << "U+" << std::hex << c;
        ASSERT_FALSE(ConversionLostCharacters) << "U+" << std::hex << c;
      } else {
        ASSERT_EQ(b, 0x3F) << "U+" << std::hex << c;
        ASSERT_TRUE(ConversionLostCharacters) << "U+" << std::hex << c;
      }
    }
  }
  ConversionLostCharacters = false;
}

// Lost is the expected state of the flag after encoding C. It separates a true 0x3F, as for U+001A
// in EBCDIC 875, from the replacement, as for U+0081 in Windows 1252.
struct EncodeCase {
  TVXDataFormat Format;
  char16_t C;
  std::uint8_t Byte;
  bool Lost;
};

TEST(CodePages, EdgeCases) {
  const EncodeCase cases[] = {
      {dfWin1252, 0x20AC, 0x80, false},    {dfWin1252, 0x0081, 0x3F, true},
      {dfISO8859_6, 0x00A2, 0xA2, false},  {dfISO8859_6, 0x00B0, 0x3F, true},
      {dfDOS869, 0x0085, 0x85, false},     {dfDOS869, 0x0087, 0x3F, true},
      {dfISO8859_8, 0x00D7, 0xAA, false},  {dfISO8859_8, 0x00A1, 0xA1, false},
      {dfKOI8R, 0x2022, 0x95, false},      {dfKOI8R, 0x2219, 0x3F, true},
      {dfKOI8U, 0x2022, 0x95, false},      {dfEBCDIC037, u'A', 0xC1, false},
      {dfEBCDIC037, u'?', 0x6F, false},    {dfEBCDIC037, 0x20AC, 0x3F, true},
      {dfEBCDIC875, 0x001A, 0x3F, false},  {dfDOS864, u'%', 0x25, false},
      {dfDOS864, 0x066A, 0x25, false},     {dfWin1251, 0x0439, 0xE9, false},
      {dfWin1250, 0xD800, 0x3F, true},     {dfEBCDIC1026, 0xDFFF, 0x3F, true},
      {dfISO8859_16, 0xDBFF, 0x3F, true},
  };
  for (const EncodeCase& k : cases) {
    ConversionLostCharacters = false;
    EXPECT_EQ(CodePageEncoder(k.Format)(k.C), k.Byte)
        << DataFormatNames[k.Format] << " U+" << std::hex << int(k.C);
    EXPECT_EQ(ConversionLostCharacters.load(), k.Lost)
        << DataFormatNames[k.Format] << " U+" << std::hex << int(k.C);
  }
  ConversionLostCharacters = false;
  // Decoding has no loss flag: an unassigned byte such as 0x81 in Windows 1252 comes back as its
  // own value. The U+001A results are real assignments.
  EXPECT_EQ(CodePageToUnicode(dfWin1252)[0x81], 0x0081);
  EXPECT_EQ(CodePageToUnicode(dfISO8859_6)[0xB0], 0x00B0);
  EXPECT_EQ(CodePageToUnicode(dfISO8859_8)[0xD7], 0x00D7);
  EXPECT_EQ(CodePageToUnicode(dfEBCDIC424)[0x70], 0x0070);
  EXPECT_EQ(CodePageToUnicode(dfEBCDIC037)[0x3F], 0x001A);
  EXPECT_EQ(CodePageToUnicode(dfEBCDIC875)[0x3F], 0x001A);
  EXPECT_EQ(CodePageToUnicode(dfEBCDIC875)[0xFD], 0x001A);
  EXPECT_EQ(CodePageToUnicode(dfKOI8R)[0x95], 0x2022);
}

// The flag is only ever set by the encoders, never cleared.
TEST(CodePages, TheFlagStaysSetUntilCleared) {
  ConversionLostCharacters = false;
  // U+4E00 has no byte in Windows 1252 and sets the flag; the successful encode of a plain letter
  // after it must leave it set. A caller can therefore convert a whole text and look at the flag
  // once.
  EncodeWin1252(0x4E00);
  EXPECT_TRUE(ConversionLostCharacters);
  EncodeWin1252(u'a');
  EXPECT_TRUE(ConversionLostCharacters);
  ConversionLostCharacters = false;
}

TEST(CodePages, TryEncodeLeavesTheFlagAlone) {
  ConversionLostCharacters = false;
  std::uint8_t b = 0;
  EXPECT_TRUE(TryEncodeCodePage(dfWin1251, 0x0439, b));
  EXPECT_EQ(b, 0xE9);
  // U+00E9 is a different thing from byte 0xE9: Windows 1251 gives that byte to U+0439 and has no
  // code for U+00E9. Formats without a code page encoder are refused as well, even for an ASCII
  // letter.
  EXPECT_FALSE(TryEncodeCodePage(dfWin1251, 0x00E9, b));
  EXPECT_FALSE(TryEncodeCodePage(dfISO8859_1, u'a', b));
  EXPECT_FALSE(TryEncodeCodePage(dfWin932, u'a', b));
  EXPECT_FALSE(ConversionLostCharacters);
}

TEST(CodePages, Default8BitToWideCharFollowsTheSetting) {
  // The setting is global, so it is saved here and restored at the end for the tests that follow.
  const TVXDataFormat saved = Default8BitDataFormat;
  // Byte 0xE9 goes through the table of the chosen format where there is one. ISO 8859-1, the
  // double-byte Windows 932 and UTF-8 have none here, and the byte's own value comes back.
  const std::pair<TVXDataFormat, char16_t> cases[] = {
      {dfWin1252, 0x00E9}, {dfISO8859_1, 0x00E9}, {dfWin1251, 0x0439},
      {dfWin874, 0x0E49},  {dfWin932, 0x00E9},    {dfUTF8, 0x00E9},
      {dfEBCDIC037, 0x005A},
  };
  for (auto [format, expected] : cases) {
    Default8BitDataFormat = format;
    EXPECT_EQ(Default8BitToWideChar(0xE9), expected) << DataFormatNames[format];
  }
  // Windows 1252 and ISO 8859-1 agree on 0xE9, so 0x80 is used to tell them apart: U+0080 in one,
  // the euro sign in the other.
  Default8BitDataFormat = dfISO8859_1;
  EXPECT_EQ(Default8BitToWideChar(0x80), 0x0080);
  Default8BitDataFormat = dfWin1252;
  EXPECT_EQ(Default8BitToWideChar(0x80), 0x20AC);
  Default8BitDataFormat = saved;
}

// The hash covers the 256 entries in order, so a changed or swapped entry shows up without the
// reference file. A deliberate change to a table needs a new value here.
TEST(CodePages, DecodeTablesHaveThePinnedChecksums) {
  const std::pair<TVXDataFormat, std::uint64_t> pinned[] = {
      {dfWin1250, 0x2CF329295B5C3DE0ull},
      {dfWin1251, 0xF9D08BD1CDA4DF3Full},
      {dfWin1252, 0x577DB6D912423900ull},
      {dfWin1253, 0xB4F2358A98C3A4D6ull},
      {dfWin1254, 0x8958DE9B87CF735Eull},
      {dfWin1255, 0x48BF1B961693D9F8ull},
      {dfWin1256, 0x8577DCE5F9A09088ull},
      {dfWin1257, 0xE0AE3DDA5CEE6F25ull},
      {dfWin1258, 0x5375CAD06EE0245Aull},
      {dfWin874, 0xF822E3528EBF7EE9ull},
      {dfISO8859_2, 0x6985E26BE4B180D2ull},
      {dfISO8859_3, 0x1AE2097FBBC5D762ull},
      {dfISO8859_4, 0xF30622056889954Cull},
      {dfISO8859_5, 0xAAD2ACD08E3C7E6Aull},
      {dfISO8859_6, 0x4AC14EA77939ABADull},
      {dfISO8859_7, 0x50C2FFA57E6FD827ull},
      {dfISO8859_8, 0x38B715F447B5FE08ull},
      {dfISO8859_9, 0x5E505410BA85208Cull},
      {dfISO8859_10, 0x434D4B61136A752Bull},
      {dfISO8859_11, 0x637CDD48467F65FBull},
      {dfISO8859_13, 0x4887BD4663664C32ull},
      {dfISO8859_14, 0x7DB1E20823DCBF17ull},
      {dfISO8859_15, 0x697526D493D95980ull},
      {dfISO8859_16, 0x22CAF6AD716D0054ull},
      {dfDOS437, 0x16DA57E1BDA71051ull},
      {dfDOS737, 0x2618B1DBD02FE828ull},
      {dfDOS775, 0x8BC55C65669CD741ull},
      {dfDOS850, 0x68899963231CDD5Dull},
      {dfDOS852, 0xD861A9A50812298Aull},
      {dfDOS855, 0xA2BC7B4B139864A6ull},
      {dfDOS857, 0x737F54BEC32F8A04ull},
      {dfDOS860, 0x07C40F39A1FB587Cull},
      {dfDOS861, 0x7E391BB12FDBFCDAull},
      {dfDOS862, 0xFED2699410551878ull},
      {dfDOS863, 0x0CBCCD56F40205E6ull},
      {dfDOS864, 0xA65CE4C8F5A71703ull},
      {dfDOS865, 0x6EA266066167DF85ull},
      {dfDOS866, 0xA7E9CDE0A5E33825ull},
      {dfDOS869, 0x85A0DB403C28B731ull},
      {dfKOI8R, 0x10D40A4F79E36563ull},
      {dfKOI8U, 0x879690F99D5ACA56ull},
      {dfEBCDIC037, 0x8E4DAE0B058DB3C5ull},
      {dfEBCDIC424, 0x029387C5786CE174ull},
      {dfEBCDIC500, 0xDC5436D8BAEB1E95ull},
      {dfEBCDIC875, 0x28B501EAAB874CE8ull},
      {dfEBCDIC1026, 0x2928F8629660CE30ull},
  };
  for (auto [format, checksum] : pinned) {
    EXPECT_EQ(Fnv1a64(CodePageToUnicode(format), 256), checksum) << DataFormatNames[format];
  }
}

}  // namespace
}  // namespace scandroft
