#include "foundations/unicode/unicode_astral.h"
#include "foundations/unicode/unicode_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tests/foundations/unicode/checksum.h"

namespace scandroft {
namespace {

using test_support::Fnv1a64;

// Pins the loaded tables: a change of the generator, its sources or the
// loader shows here. tools/gen/gen_tables.py prints the same values.
TEST(UnicodeTables, LoadedTablesHaveThePinnedChecksums) {
  EXPECT_EQ(Fnv1a64(UnicodeCategories, kUnicodeTableSize), 0x9742E28371CA3B25ull);
  EXPECT_EQ(Fnv1a64(UnicodeUpperTable, kUnicodeTableSize), 0xAEA6AACE36074851ull);
  EXPECT_EQ(Fnv1a64(UnicodeLowerTable, kUnicodeTableSize), 0xB940D9DF04CA2B2Cull);
}

struct CategoryCase {
  char16_t C;
  TUnicodeCategory Category;
};

// Unicode 4.0.0, not today's Unicode: U+200B is still Zs, U+1D62 Ll and the
// Georgian letters Lo; later additions such as U+0237 and U+2D00 are Cn.
TEST(UnicodeTables, CategoriesFollowUnicode4) {
  const CategoryCase cases[] = {
      {0x0020, ucZs}, {0x00A0, ucZs}, {0x200B, ucZs}, {0x00AD, ucCf}, {0x0009, ucCc},
      {0x0085, ucCc}, {0x2028, ucZl}, {0x2029, ucZp}, {0xD800, ucCs}, {0xDFFF, ucCs},
      {0xE000, ucCo}, {0xF8FF, ucCo}, {0x0237, ucCn}, {0x2D00, ucCn}, {0xFFFF, ucCn},
      {0x1D62, ucLl}, {0x10D0, ucLo}, {0x00AA, ucLl}, {0x00A7, ucSo}, {0x180E, ucZs},
      {0x2183, ucNl}, {0x13A0, ucLo}, {u'A', ucLu}, {u'a', ucLl}, {0x01C5, ucLt},
      {0x02B0, ucLm}, {0x0300, ucMn}, {0x0903, ucMc}, {0x20DD, ucMe}, {u'7', ucNd},
      {0x00B2, ucNo}, {u'_', ucPc}, {u'-', ucPd}, {u'(', ucPs}, {u')', ucPe},
      {0x00AB, ucPi}, {0x00BB, ucPf}, {u'!', ucPo}, {u'+', ucSm}, {u'$', ucSc},
      {u'^', ucSk}, {0x00A9, ucSo}, {0x4E00, ucLo}, {0xAC00, ucLo},
  };
  for (const CategoryCase& k : cases) {
    EXPECT_EQ(UnicodeCategories[k.C], k.Category) << "U+" << std::hex << int(k.C);
  }
}

// Whole code points: the BMP through the table, the planes above through
// the runs of unicode_astral.cpp (Deseret, mathematical letters, CJK
// extension B, tags, private use; gaps and later additions are Cn).
TEST(UnicodeTables, CategoryOfWholeCodePoints) {
  const struct {
    char32_t C;
    TUnicodeCategory Category;
  } cases[] = {
      {U'a', ucLl},      {0x00B2, ucNo},    {0xFFFF, ucCn},    {0x10000, ucLo},
      {0x1000C, ucCn},   {0x10400, ucLu},   {0x10428, ucLl},   {0x104A0, ucNd},
      {0x1D400, ucLu},   {0x1D41A, ucLl},   {0x1D7CE, ucNd},   {0x1D165, ucMc},
      {0x1D100, ucSo},   {0x20000, ucLo},   {0x2A6D6, ucLo},   {0x2A6D7, ucCn},
      {0x1F600, ucCn},   {0xE0001, ucCf},   {0xE0100, ucMn},   {0xF0000, ucCo},
      {0x10FFFD, ucCo},  {0x10FFFF, ucCn},  {0x110000, ucCn},
  };
  for (const auto& k : cases)
    EXPECT_EQ(UnicodeCategoryOf(k.C), k.Category) << "U+" << std::hex << int(k.C);
}

// The ranges of a set of categories above U+FFFF hold exactly the code
// points whose category is in the set (Cn, the gaps, included).
TEST(UnicodeTables, AstralRangesHoldTheirCategories) {
  for (std::uint32_t set : {1u << ucLu, (1u << ucLl) | (1u << ucNd), 1u << ucCn, (1u << ucCo) | (1u << ucMn)}) {
    const auto ranges = AstralRangesOf(set);
    std::size_t i = 0;
    for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
      while (i < ranges.size() && ranges[i].second < c) ++i;
      const bool inRanges = i < ranges.size() && ranges[i].first <= c;
      ASSERT_EQ(inRanges, ((set >> UnicodeCategoryOf(c)) & 1u) != 0) << "U+" << std::hex << int(c);
    }
  }
}

// Simple case mappings above U+FFFF: Deseret moves by 40 both ways; other
// letters (mathematical ones included) and code points below map to
// themselves.
TEST(UnicodeTables, CaseMappingsAboveFFFF) {
  const struct {
    char32_t C, Lower, Upper;
  } cases[] = {
      {0x10400, 0x10428, 0x10400}, {0x10427, 0x1044F, 0x10427}, {0x10428, 0x10428, 0x10400},
      {0x1044F, 0x1044F, 0x10427}, {0x10450, 0x10450, 0x10450}, {0x1D400, 0x1D400, 0x1D400},
      {0x20000, 0x20000, 0x20000}, {U'A', U'A', U'A'},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(AstralLowerOf(k.C), k.Lower) << "U+" << std::hex << int(k.C);
    EXPECT_EQ(AstralUpperOf(k.C), k.Upper) << "U+" << std::hex << int(k.C);
  }
}

struct CaseMapping {
  char16_t C;
  char16_t Upper;
  char16_t Lower;
};

// The simple one-to-one mappings only: no special casing.
TEST(UnicodeTables, CaseMappingsAreTheSimpleOnesOfUnicode4) {
  const CaseMapping cases[] = {
      {u'a', u'A', u'a'},        {u'Z', u'Z', u'z'},        {0x00DF, 0x00DF, 0x00DF},
      {0xFB00, 0xFB00, 0xFB00},  {0xFB17, 0xFB17, 0xFB17},  {0x0130, 0x0130, 0x0069},
      {0x0131, 0x0049, 0x0131},  {0x017F, 0x0053, 0x017F},  {0x1F80, 0x1F88, 0x1F80},
      {0x03C2, 0x03A3, 0x03C2},  {0x01C5, 0x01C4, 0x01C6},  {0x10A0, 0x10A0, 0x10A0},
      {0x00FF, 0x0178, 0x00FF},  {0x0178, 0x0178, 0x00FF},  {0x0410, 0x0410, 0x0430},
      {0xFF41, 0xFF21, 0xFF41},  {0x13A0, 0x13A0, 0x13A0},  {0x0237, 0x0237, 0x0237},
      {0xD800, 0xD800, 0xD800},  {0x2170, 0x2160, 0x2170},  {0x24D0, 0x24B6, 0x24D0},
  };
  for (const CaseMapping& k : cases) {
    EXPECT_EQ(UnicodeUpperTable[k.C], k.Upper) << "U+" << std::hex << int(k.C);
    EXPECT_EQ(UnicodeLowerTable[k.C], k.Lower) << "U+" << std::hex << int(k.C);
  }
}

TEST(UnicodeTables, IsBreakableSpace) {
  const std::pair<char16_t, bool> cases[] = {
      {0x0020, true},  {0x0009, true},  {0x002D, true},  {0x2028, true},  {0x2029, true},
      {0x000A, true},  {0x3000, true},  {0x2010, true},  {0x00A0, false}, {0x2007, false},
      {0x2011, false}, {0x202F, false}, {u'a', false},   {0x00AD, false}, {u'.', false},
  };
  for (auto [c, expected] : cases) {
    EXPECT_EQ(IsBreakableSpace(c), expected) << "U+" << std::hex << int(c);
  }
}

TEST(UnicodeTables, WideUpperAndLowerCaseKeepTheLength) {
  EXPECT_EQ(WideUpperCase(u"stra\u00DFe \u0131i"), u"STRA\u00DFE II");
  EXPECT_EQ(WideLowerCase(u"\u0130STANBUL \u01C5"), u"istanbul \u01C6");
  EXPECT_EQ(WideUpperCase(u""), u"");
  // A lone surrogate and a pair pass through unchanged.
  WideString text = u"a\U0001D400" u"\xD800" u"b";
  EXPECT_EQ(WideUpperCase(text), u"A\U0001D400\xD800" u"B");
  EXPECT_EQ(WideLowerCase(text).size(), text.size());
}

// --- the run-length loaders on small blobs -----------------------------------

std::vector<std::uint8_t> Blob(std::initializer_list<int> bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

TEST(UnicodeTableLoader, CategoryRunsRepeatedLiteralAndEmpty) {
  static std::uint8_t table[kUnicodeTableSize];
  // 3 x Lu, an empty run, then the literal run Ll Nd, then one stray byte.
  auto blob = Blob({3, 0, ucLu, 0, 0, 0xFE, 0xFF, ucLl, ucNd, 7});
  LoadUnicodeCategories(blob, table);
  EXPECT_EQ(table[0], ucLu);
  EXPECT_EQ(table[2], ucLu);
  EXPECT_EQ(table[3], ucLl);
  EXPECT_EQ(table[4], ucNd);
  EXPECT_EQ(table[5], ucCn);  // not reached: unassigned
  EXPECT_EQ(table[0xFFFF], ucCn);
}

TEST(UnicodeTableLoader, CategoryRunsPastTheEndAreCutShort) {
  static std::uint8_t table[kUnicodeTableSize];
  // 0x7FFF x Lo three times reaches past U+FFFF; then a truncated literal run.
  auto blob = Blob({0xFF, 0x7F, ucLo, 0xFF, 0x7F, ucLo, 0xFF, 0x7F, ucSm, 0xF0, 0xFF, ucZs});
  LoadUnicodeCategories(blob, table);
  EXPECT_EQ(table[0x7FFE], ucLo);
  EXPECT_EQ(table[0xFFFD], ucLo);
  EXPECT_EQ(table[0xFFFE], ucSm);
  EXPECT_EQ(table[0xFFFF], ucSm);
}

TEST(UnicodeTableLoader, CaseRunsOfMappingsAndIdentity) {
  static WideChar table[kUnicodeTableSize];
  // 0x41 code points map to themselves, then 2 mappings, then a count whose
  // values are cut off by the end of the blob.
  auto blob = Blob({0xBF, 0xFF, 2, 0, 0x61, 0x00, 0x62, 0x00, 5, 0, 0x63});
  LoadUnicodeCaseTable(blob, table);
  EXPECT_EQ(table[0x40], 0x40);
  EXPECT_EQ(table[0x41], 0x61);
  EXPECT_EQ(table[0x42], 0x62);
  EXPECT_EQ(table[0x43], 0x43);
  EXPECT_EQ(table[0xFFFF], 0xFFFF);
}

TEST(UnicodeTableLoader, CaseRunsPastTheEndAreCutShort) {
  static WideChar table[kUnicodeTableSize];
  auto blob = Blob({0x01, 0x80, 0x01, 0x80, 0x01, 0x80, 2, 0, 0x34, 0x12, 0x78, 0x56});
  LoadUnicodeCaseTable(blob, table);  // 3 x 32767 identity, then nothing fits
  EXPECT_EQ(table[0xFFFF], 0xFFFF);
  EXPECT_EQ(table[0x1234], 0x1234);
}

}  // namespace
}  // namespace scandroft
