#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "pattern/engine/pattern_char.h"

namespace scandroft {
namespace {

using Char = std::unique_ptr<TPatternChar>;

TEST(PatternChar, ConstructorsAndMembership) {
  InitSharedCharSets();
  Char Az(TPatternChar::CreateRange(u'a', u'z')), Za(TPatternChar::CreateRange(u'z', u'a'));
  EXPECT_TRUE(TPatternChar::Equals(Az.get(), Za.get()));
  EXPECT_EQ(Za->Lo, u'a');
  EXPECT_EQ(Za->Hi, u'z');
  Char K(TPatternChar::CreateBothCases(u'k'));
  EXPECT_TRUE(K->Contains(u'k') && K->Contains(u'K'));
  Char Digit(TPatternChar::CreateBothCases(u'7'));
  EXPECT_TRUE(Digit->Contains(u'7'));
  EXPECT_EQ(Digit->Lo, Digit->Hi);
  Char Set(TPatternChar::CreateSet(u"abc"));
  Char Ac(TPatternChar::CreateRange(u'a', u'c')), Ad(TPatternChar::CreateRange(u'a', u'd'));
  EXPECT_TRUE(TPatternChar::Equals(Ac.get(), Set.get()));
  EXPECT_FALSE(TPatternChar::Equals(Ac.get(), Ad.get()));
  Char Clone(TPatternChar::Clone(*DigitChars));
  EXPECT_FALSE(Clone->Shared);
  EXPECT_TRUE(TPatternChar::Equals(Clone.get(), DigitChars));
}

TEST(PatternChar, SharedSets) {
  InitSharedCharSets();
  EXPECT_TRUE(DigitChars->Shared);
  EXPECT_TRUE(DigitChars->Contains(u'0'));
  EXPECT_EQ(DigitChars->Members.size(), 10u);
  for (WideChar C : {u'7', u'B', u'f'}) EXPECT_TRUE(HexDigits->Contains(C));
  EXPECT_FALSE(HexDigits->Contains(u'G'));
  EXPECT_FALSE(HexDigitsUpper->Contains(u'a'));
  EXPECT_TRUE(HexDigitsLower->Contains(u'a'));
  EXPECT_TRUE(AsciiWordChars->Contains(u'_') && AsciiWordChars->Contains(u'Q') && AsciiWordChars->Contains(u'3'));
  EXPECT_FALSE(LineBreakChars->Contains(u'\t'));
  EXPECT_TRUE(TabAndLineBreakChars->Contains(u'\t'));
  for (WideChar C : {u' ', char16_t(0xA0), char16_t(0x2028), u'\t'}) EXPECT_TRUE(WhiteSpaceChars->Contains(C));
  EXPECT_FALSE(WhiteSpaceChars->Contains(0x85));
}

TEST(PatternChar, SetOperations) {
  Char Low(TPatternChar::CreateRange(0, 5));
  Char Inv(TPatternChar::Invert(*Low));
  EXPECT_EQ(Inv->Lo, 6);
  EXPECT_EQ(Inv->Hi, 0xFFFF);
  EXPECT_FALSE(Inv->Contains(5));

  Char Ac(TPatternChar::CreateRange(u'a', u'c')), Xz(TPatternChar::CreateRange(u'x', u'z'));
  Char None(TPatternChar::Intersect(*Ac, *Xz));
  EXPECT_TRUE(None->IsEmpty());
  Char Both(TPatternChar::Union(*Ac, *Xz));
  EXPECT_TRUE(Both->Contains(u'b') && Both->Contains(u'y'));
  EXPECT_FALSE(Both->Contains(u'm'));

  Char Letters(TPatternChar::CreateRange(u'a', u'z'));
  Char Vowels(TPatternChar::CreateSet(u"aeiou"));
  TPatternChar::Subtract(*Letters, *Vowels);
  EXPECT_EQ(Letters->Lo, u'b');
  EXPECT_EQ(Letters->Hi, u'z');
  EXPECT_FALSE(Letters->Contains(u'e'));
  EXPECT_TRUE(Letters->Contains(u'f'));
  Char Same(TPatternChar::CreateRange(u'b', u'c'));
  TPatternChar::Subtract(*Same, *Ac);
  EXPECT_TRUE(Same->IsEmpty());

  Char K(TPatternChar::CreateChar(u'k'));
  Char Folded(TPatternChar::CaseFold(*K));
  Char Expected(TPatternChar::CreateSet(u"Kk"));
  EXPECT_TRUE(TPatternChar::Equals(Folded.get(), Expected.get()));
  // A title-case letter keeps itself next to its two mappings.
  Char Dz(TPatternChar::CreateChar(0x01C5));
  Char DzFolded(TPatternChar::CaseFold(*Dz));
  for (WideChar C : {char16_t(0x01C4), char16_t(0x01C5), char16_t(0x01C6)}) EXPECT_TRUE(DzFolded->Contains(C));
  Char Empty(new TPatternChar);
  EXPECT_TRUE(Char(TPatternChar::CaseFold(*Empty))->IsEmpty());
  EXPECT_TRUE(Char(TPatternChar::CreateCategories(0))->IsEmpty());
}

TEST(PatternChar, CategoriesFollowTheTables) {
  Char Zl(TPatternChar::CreateCategories(1u << 23));
  EXPECT_EQ(Zl->Lo, 0x2028);
  EXPECT_EQ(Zl->Hi, 0x2028);
  Char Nd(TPatternChar::CreateCategories(1u << 8));
  EXPECT_TRUE(Nd->Contains(u'5') && Nd->Contains(0x0660));
  EXPECT_FALSE(Nd->Contains(u'a'));
}

// Random classes against set logic over every code unit.
TEST(PatternChar, OperationsAgreeWithSetLogic) {
  std::mt19937 Rng(7);
  auto Random = [&]() {
    const unsigned Lo = Rng() % 300, Hi = Lo + Rng() % 300;
    WideString Members;
    Char C(TPatternChar::CreateRange(Lo, Hi));
    for (unsigned I = Lo; I <= Hi; ++I) C->Members[I - Lo] = (Rng() % 3) == 0;
    return C;
  };
  for (int Round = 0; Round < 40; ++Round) {
    Char A = Random(), B = Random();
    Char U(TPatternChar::Union(*A, *B)), I(TPatternChar::Intersect(*A, *B)), N(TPatternChar::Invert(*A));
    Char S(TPatternChar::Clone(*A));
    TPatternChar::Subtract(*S, *B);
    for (unsigned C = 0; C < 700; ++C) {
      const WideChar W = static_cast<WideChar>(C);
      ASSERT_EQ(U->Contains(W), A->Contains(W) || B->Contains(W));
      ASSERT_EQ(I->Contains(W), A->Contains(W) && B->Contains(W));
      ASSERT_EQ(S->Contains(W), A->Contains(W) && !B->Contains(W));
      ASSERT_EQ(N->Contains(W), !A->Contains(W));
    }
    EXPECT_EQ(S->IsEmpty(), !S->Contains(S->Lo));
  }
}

}  // namespace
}  // namespace scandroft
