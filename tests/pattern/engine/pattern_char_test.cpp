/*
 * Checks the character class that the engine's tokens match with: a range Lo to Hi with one
 * membership entry per code unit. Fixed cases cover construction, the shared sets, case folding
 * and Unicode categories, and a randomized test then compares the set operations with plain
 * boolean logic. Factories and most operations return a new object, held here in a unique_ptr,
 * while the shared sets are global, must be initialized before use and are not freed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "pattern/engine/pattern_char.h"

namespace scandroft {
namespace {

using Char = std::unique_ptr<TPatternChar>;

TEST(PatternChar, ConstructorsAndMembership) {
  InitSharedCharSets();
  Char az(TPatternChar::CreateRange(u'a', u'z')), za(TPatternChar::CreateRange(u'z', u'a'));
  EXPECT_TRUE(TPatternChar::Equals(az.get(), za.get()));
  EXPECT_EQ(za->Lo, u'a');
  EXPECT_EQ(za->Hi, u'z');
  Char k(TPatternChar::CreateBothCases(u'k'));
  EXPECT_TRUE(k->Contains(u'k') && k->Contains(u'K'));
  Char digit(TPatternChar::CreateBothCases(u'7'));
  EXPECT_TRUE(digit->Contains(u'7'));
  // A character without case yields a one-member class, not two equal entries.
  EXPECT_EQ(digit->Lo, digit->Hi);
  Char set(TPatternChar::CreateSet(u"abc"));
  Char ac(TPatternChar::CreateRange(u'a', u'c')), ad(TPatternChar::CreateRange(u'a', u'd'));
  EXPECT_TRUE(TPatternChar::Equals(ac.get(), set.get()));
  EXPECT_FALSE(TPatternChar::Equals(ac.get(), ad.get()));
  // A clone of a shared set belongs to the caller, so the Shared flag must not be copied along
  // with the members.
  Char clone(TPatternChar::Clone(*DigitChars));
  EXPECT_FALSE(clone->Shared);
  EXPECT_TRUE(TPatternChar::Equals(clone.get(), DigitChars));
}

TEST(PatternChar, SharedSets) {
  InitSharedCharSets();
  EXPECT_TRUE(DigitChars->Shared);
  EXPECT_TRUE(DigitChars->Contains(u'0'));
  EXPECT_EQ(DigitChars->Members.size(), 10u);
  for (WideChar c : {u'7', u'B', u'f'}) EXPECT_TRUE(HexDigits->Contains(c));
  EXPECT_FALSE(HexDigits->Contains(u'G'));
  EXPECT_FALSE(HexDigitsUpper->Contains(u'a'));
  EXPECT_TRUE(HexDigitsLower->Contains(u'a'));
  EXPECT_TRUE(AsciiWordChars->Contains(u'_') && AsciiWordChars->Contains(u'Q') && AsciiWordChars->Contains(u'3'));
  EXPECT_FALSE(LineBreakChars->Contains(u'\t'));
  EXPECT_TRUE(TabAndLineBreakChars->Contains(u'\t'));
  for (WideChar c : {u' ', char16_t(0xA0), char16_t(0x2028), u'\t'}) EXPECT_TRUE(WhiteSpaceChars->Contains(c));
  // NEL is not white space here, although U+2028 and the no-break space are.
  EXPECT_FALSE(WhiteSpaceChars->Contains(0x85));
}

TEST(PatternChar, SetOperations) {
  Char low(TPatternChar::CreateRange(0, 5));
  Char inv(TPatternChar::Invert(*low));
  // The bounds of a result fit its members: removing 0 to 5 moves Lo to 6.
  EXPECT_EQ(inv->Lo, 6);
  EXPECT_EQ(inv->Hi, 0xFFFF);
  EXPECT_FALSE(inv->Contains(5));

  Char ac(TPatternChar::CreateRange(u'a', u'c')), xz(TPatternChar::CreateRange(u'x', u'z'));
  Char none(TPatternChar::Intersect(*ac, *xz));
  EXPECT_TRUE(none->IsEmpty());
  Char both(TPatternChar::Union(*ac, *xz));
  EXPECT_TRUE(both->Contains(u'b') && both->Contains(u'y'));
  EXPECT_FALSE(both->Contains(u'm'));

  Char letters(TPatternChar::CreateRange(u'a', u'z'));
  Char vowels(TPatternChar::CreateSet(u"aeiou"));
  // Unlike Union and Intersect, this changes its first argument in place. Losing "a" moves Lo up
  // to "b", while "e" becomes a gap inside unchanged outer bounds.
  TPatternChar::Subtract(*letters, *vowels);
  EXPECT_EQ(letters->Lo, u'b');
  EXPECT_EQ(letters->Hi, u'z');
  EXPECT_FALSE(letters->Contains(u'e'));
  EXPECT_TRUE(letters->Contains(u'f'));
  Char same(TPatternChar::CreateRange(u'b', u'c'));
  TPatternChar::Subtract(*same, *ac);
  EXPECT_TRUE(same->IsEmpty());

  Char k(TPatternChar::CreateChar(u'k'));
  Char folded(TPatternChar::CaseFold(*k));
  // Every unit whose lower case is k's: the KELVIN SIGN too, as for the
  // case-insensitive literal k.
  Char expected(TPatternChar::CreateSet(u"Kk\u212A"));
  EXPECT_TRUE(TPatternChar::Equals(folded.get(), expected.get()));
  Char dotted(TPatternChar::CaseFold(*Char(TPatternChar::CreateSet(u"hi"))));
  // Folding goes by lower case: U+0130 maps down to "i" and so joins it, but the dotless U+0131 is
  // its own lower case and stays out.
  EXPECT_TRUE(dotted->Contains(0x0130) && dotted->Contains(u'I') && !dotted->Contains(0x0131));
  // A title-case letter keeps itself next to its two mappings.
  Char dz(TPatternChar::CreateChar(0x01C5));
  Char dzFolded(TPatternChar::CaseFold(*dz));
  for (WideChar c : {char16_t(0x01C4), char16_t(0x01C5), char16_t(0x01C6)}) EXPECT_TRUE(dzFolded->Contains(c));
  Char empty(new TPatternChar);
  EXPECT_TRUE(Char(TPatternChar::CaseFold(*empty))->IsEmpty());
  EXPECT_TRUE(Char(TPatternChar::CreateCategories(0))->IsEmpty());
}

TEST(PatternChar, CategoriesFollowTheTables) {
  // The mask has one bit per category. Bit 23 selects a single character, so both bounds meet at
  // U+2028.
  Char zl(TPatternChar::CreateCategories(1u << 23));
  EXPECT_EQ(zl->Lo, 0x2028);
  EXPECT_EQ(zl->Hi, 0x2028);
  Char nd(TPatternChar::CreateCategories(1u << 8));
  // Bit 8 covers decimal digits of other scripts too, such as the Arabic-Indic zero U+0660.
  EXPECT_TRUE(nd->Contains(u'5') && nd->Contains(0x0660));
  EXPECT_FALSE(nd->Contains(u'a'));
}

// Random classes against set logic over every code unit.
TEST(PatternChar, OperationsAgreeWithSetLogic) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  auto random = [&]() {
    const unsigned lo = rng() % 300, hi = lo + rng() % 300;
    WideString members;
    Char c(TPatternChar::CreateRange(lo, hi));
    // About one unit in three stays a member, and Lo and Hi are left alone, so the operations also
    // meet inputs whose end units are not members.
    for (unsigned i = lo; i <= hi; ++i) c->Members[i - lo] = (rng() % 3) == 0;
    return c;
  };
  for (int round = 0; round < 40; ++round) {
    Char a = random(), b = random();
    Char u(TPatternChar::Union(*a, *b)), i(TPatternChar::Intersect(*a, *b)), n(TPatternChar::Invert(*a));
    Char s(TPatternChar::Clone(*a));
    TPatternChar::Subtract(*s, *b);
    // No range reaches beyond 299 + 299 = 598, so the probes also cover units above both operands.
    for (unsigned c = 0; c < 700; ++c) {
      const WideChar w = static_cast<WideChar>(c);
      ASSERT_EQ(u->Contains(w), a->Contains(w) || b->Contains(w));
      ASSERT_EQ(i->Contains(w), a->Contains(w) && b->Contains(w));
      ASSERT_EQ(s->Contains(w), a->Contains(w) && !b->Contains(w));
      ASSERT_EQ(n->Contains(w), !a->Contains(w));
    }
    // After Subtract, Lo must be a real member unless nothing is left. Bounds that were not
    // tightened would show up here.
    EXPECT_EQ(s->IsEmpty(), !s->Contains(s->Lo));
  }
}

}  // namespace
}  // namespace scandroft
