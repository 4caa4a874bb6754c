/*
 * Tests the token graph, its capture groups and the pattern around them, mostly on graphs that
 * BuildPattern makes from short regexes. Some tests look at the tokens directly, and others hand
 * the pattern to a TPatternMatcher, which takes ownership, and check the match it finds. Match
 * positions in wide-string data are byte offsets, two per code unit, which explains the expected
 * numbers below.
 */
#include <gtest/gtest.h>

#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/pattern_char.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

// The plain constructor leaves the repeat at 0..0 while the factories set 1..1, so code that
// creates a token by hand must call SetRepeat itself.
TEST(PatternGraph, RepetitionDefaults) {
  TPatternToken plain;
  EXPECT_EQ(plain.FMin, 0);
  EXPECT_EQ(plain.FMax, 0);
  for (TPatternToken* t : {TPatternToken::CreateAnyChar(), TPatternToken::CreateEmpty(), TPatternToken::CreateLineEnd(),
                           TPatternToken::CreateLiteralString(u"ab", false), TPatternToken::CreateTextAnchor(true)}) {
    EXPECT_EQ(t->FMin, 1);
    EXPECT_EQ(t->FMax, 1);
    delete t;
  }
  std::unique_ptr<TPatternToken> t(TPatternToken::CreateAnyChar());
  t->SetRepeat(0, MaxRepeat, false, false);
  EXPECT_EQ(t->FMax, 2147483647);
}

// The flag is dropped where no character has case, which lets such a literal count as exact text
// in both modes. Where case exists, the stored text is in lower case.
TEST(PatternGraph, CaseInsensitiveLiteralsOnlyWhereCaseExists) {
  std::unique_ptr<TPatternToken> digit(TPatternToken::CreateLiteralChar(u'7', false, true));
  EXPECT_FALSE(digit->FCaseInsensitive);
  std::unique_ptr<TPatternToken> digits(TPatternToken::CreateLiteralString(u"123", true));
  EXPECT_FALSE(digits->FCaseInsensitive);
  std::unique_ptr<TPatternToken> word(TPatternToken::CreateLiteralString(u"AbC", true));
  EXPECT_TRUE(word->FCaseInsensitive);
  EXPECT_EQ(word->FText, u"abc");
  std::unique_ptr<TPatternToken> letter(TPatternToken::CreateLiteralChar(u'Q', false, true));
  EXPECT_EQ(letter->FChar, u'q');
}

// A token frees its class unless the class is shared. If it freed DigitChars, other tokens built
// on that set would be left with a dangling pointer.
TEST(PatternGraph, FreeingATokenKeepsASharedClass) {
  InitSharedCharSets();
  delete TPatternToken::CreateCharClass(DigitChars, false);
  EXPECT_TRUE(DigitChars->Contains(u'5'));
}

TEST(PatternGroup, CapturesNamesAndGrowth) {
  TPattern p;
  auto* word = new TPatternGroup("WORT", 1);
  auto* other = new TPatternGroup("Straße", 2);
  p.AddGroup(word);
  p.AddGroup(other);
  EXPECT_EQ(TPatternGroup::FindByName(p.FGroups, "wort"), word);
  // Names compare without case but character by character, so "ß" does not equal "SS".
  EXPECT_EQ(TPatternGroup::FindByName(p.FGroups, "STRASSE"), nullptr);
  EXPECT_EQ(TPatternGroup::FindByName(p.FGroups, "STRAßE"), other);
  EXPECT_EQ(TPatternGroup::FindByNumber(p.FGroups, 2), other);
  // The index follows the sorted names, not the order of adding: "Straße" comes before "WORT"
  // although it was added second. Asking again after another lookup must give the same answer.
  EXPECT_EQ(p.IndexOfGroupName(other), 0);
  EXPECT_EQ(p.IndexOfGroupName(word), 1);
  EXPECT_EQ(p.IndexOfGroupName(other), 0);
  EXPECT_EQ(p.GroupCount(), 2);

  EXPECT_EQ(word->GetLastStart(), -1);
  EXPECT_EQ(word->GetLastLength(), 0);
  // Sixteen captures fill the initial capacity exactly, and the next push doubles it to 32.
  for (int i = 0; i < 16; ++i) word->PushCapture(TVXDataCursor(i), TVXDataCursor(i + 2));
  EXPECT_EQ(word->Capacity(), 16u);
  // The cursors come in reverse order here, and the length is still 10 - 4 = 6.
  word->PushCapture(TVXDataCursor(10), TVXDataCursor(4));
  EXPECT_EQ(word->Capacity(), 32u);
  EXPECT_EQ(word->GetLastLength(), 6);
  word->PopCapture();
  // The top is again the capture pushed with i = 15.
  EXPECT_EQ(word->GetLastStart(), 15);
  // Records an entry that reads just like a group without captures: start -1 and length 0.
  word->PushNoCapture();
  EXPECT_EQ(word->GetLastStart(), -1);
  EXPECT_EQ(word->GetLastLength(), 0);
  word->ClearCaptures();
  EXPECT_EQ(word->FCount, 0);
}

TEST(PatternGroup, SaveAndRestoreAll) {
  for (TDataKind k : AllDataKinds()) {
    auto data = MakeData(k, u"h\u00E9llo world");
    // The accented letter takes a different number of bytes in different encodings, so raw cursors
    // cannot be compared across data kinds. The map turns them into character indexes.
    TIndexMap map(*data);
    TPatternMatcher m(BuildPattern(u"(\\S+) (x)?(\\S+)"));
    ASSERT_TRUE(m.FindFirst(data.get()));
    m.CacheGroupTexts();
    TPatternGroupSaved* saved = TPatternGroup::SaveAll(m.FPattern->FGroups);
    // Wipes the live captures, so the values checked below can come only from the saved chain.
    m.ClearGroups();
    TPatternGroup::RestoreAll(m.FPattern->FGroups, data.get(), saved);
    // Freed before the checks, so the restored groups must not depend on the saved chain.
    TPatternGroupSaved::FreeChain(saved);
    // The list has an entry ahead of group 1, hence the step to FNext.
    TPatternGroup* g1 = m.FPattern->FGroups->FNext;
    EXPECT_EQ(map.Index(g1->GetLastStart()), 0);
    EXPECT_EQ(map.Index(g1->GetLastEnd()), 5);
    // The optional (x) took no part in the match, and restoring must not invent a capture for it.
    EXPECT_EQ(g1->FNext->FCount, 0);
    EXPECT_EQ(m.GetGroupText(nullptr), u"h\u00E9llo world");
    // The restored cursors read the same text again.
    TPatternGroup* g3 = g1->FNext->FNext;
    // Without this the cached text could answer and hide a wrong cursor.
    g3->DropCache();
    EXPECT_EQ(m.GetGroupText(g3), u"world") << KindName(k);
  }
}

TEST(Pattern, AnchorAtEndAppendsToEveryBranch) {
  std::unique_ptr<TPattern> p(BuildPattern(u"a|b"));
  p->AnchorAtEnd();
  for (TPatternToken* b = p->FMainChain; b; b = b->FAlternative) {
    ASSERT_NE(b->FNext, nullptr);
    EXPECT_TRUE(b->FNext->FAnchor && !b->FNext->FBackward);
  }
  TVXEditorDataWideString data(u"ab");
  TPatternMatcher m(p.release());
  ASSERT_TRUE(m.FindFirst(&data));
  // The "a" at offset 0 is not at the end of the text, so the match is "b", the second unit, at
  // byte offset 2. An anchor on the last branch alone would have let "a" match first.
  EXPECT_EQ(m.MatchStart(), 2);
}

TEST(Pattern, LiteralText) {
  TBuildOptions join;
  join.JoinLiterals = true;
  std::unique_ptr<TPattern> p(BuildPattern(u"ab{3}c", join));
  EXPECT_TRUE(p->IsLiteral());
  // A fixed repeat still counts as literal and is written out: a, three times b, c.
  EXPECT_EQ(p->GetLiteralText(), u"abbbc");
  // A literal compiled in one case mode is no plain search in the other.
  EXPECT_TRUE(p->IsLiteral(false));
  EXPECT_FALSE(p->IsLiteral(true));
  TBuildOptions folded = join;
  folded.CaseInsensitive = true;
  std::unique_ptr<TPattern> f(BuildPattern(u"AbC", folded)), digits(BuildPattern(u"1-2", folded));
  EXPECT_TRUE(f->IsLiteral(true));
  EXPECT_FALSE(f->IsLiteral(false));
  EXPECT_EQ(f->GetLiteralText(), u"abc");
  // Digits and the hyphen have no case, so the same pattern is literal in both modes.
  EXPECT_TRUE(digits->IsLiteral(false) && digits->IsLiteral(true));
  // One example for each thing that rules a literal out: alternatives, an open repeat, any
  // character, a boundary, a class and a capture group, the last even though "(ab)" matches fixed
  // text.
  for (const char16_t* regex : {u"ab|c", u"ab+", u"a.c", u"a\\b", u"[ab]", u"(ab)"}) {
    std::unique_ptr<TPattern> q(BuildPattern(regex, join));
    EXPECT_FALSE(q->IsLiteral()) << Utf8(regex);
  }
}

TEST(PatternToken, CanMatchLineBreak) {
  // The question is whether a match can contain a break, so "$", which consumes nothing, is false.
  // A backreference counts as true without a look at its group: "(a)\1" can never take a break,
  // yet the answer stays on the cautious side.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"abc", false}, {u"a\nb", true},   {u"[a-z]", false}, {u"[^a-z]", true}, {u"[\u2028]", true},
      {u"x|.", true},  {u"(a|(b\\s))", true}, {u"$", false}, {u"\\d+", false}, {u"(a)\\1", true},
      // A negated character takes every other break: \f, \r, NEL.
      {u"[^\n]", true}, {u"[^a]", true}, {u"[^\r]+x", true},
  };
  for (auto& [Regex, Expected] : cases) {
    std::unique_ptr<TPattern> p(BuildPattern(Regex));
    EXPECT_EQ(TPatternToken::CanMatchLineBreak(p->FMainChain), Expected) << Utf8(Regex);
  }
}

TEST(PatternToken, SameChain) {
  // The third pattern differs from the first only in its quantifier, which must be enough to make
  // the chains unequal.
  std::unique_ptr<TPattern> a(BuildPattern(u"a(b|c)*d")), b(BuildPattern(u"a(b|c)*d")), c(BuildPattern(u"a(b|c)+d"));
  EXPECT_TRUE(TPatternToken::SameChain(a->FMainChain, a->FMainChain));
  EXPECT_FALSE(TPatternToken::SameChain(a->FMainChain, c->FMainChain));
  // Different capture groups: not the same.
  EXPECT_FALSE(TPatternToken::SameChain(a->FMainChain, b->FMainChain));
  std::unique_ptr<TPattern> d(BuildPattern(u"a(?:b|c)*d")), e(BuildPattern(u"a(?:b|c)*d"));
  EXPECT_TRUE(TPatternToken::SameChain(d->FMainChain, e->FMainChain));
}

// Chains of any length are walked without recursion.
TEST(PatternToken, HugeChainsDoNotOverflowTheStack) {
  constexpr int n = 100000;
  // Links n tokens either as one long sequence or as n branches. All are "a" except the final "b",
  // so a walk has to reach the end to see the whole chain.
  auto chain = [](bool alternatives) {
    TPatternToken* first = TPatternToken::CreateLiteralChar(u'a', false, false);
    TPatternToken* last = first;
    for (int i = 1; i < n; ++i) {
      TPatternToken* t = TPatternToken::CreateLiteralChar(i == n - 1 ? u'b' : u'a', false, false);
      (alternatives ? last->FAlternative : last->FNext) = t;
      last = t;
    }
    return first;
  };
  for (bool alternatives : {false, true}) {
    TPatternToken* a = chain(alternatives);
    TPatternToken* b = chain(alternatives);
    EXPECT_FALSE(TPatternToken::ContainsCapture(a));
    EXPECT_FALSE(TPatternToken::CanMatchLineBreak(a));
    EXPECT_TRUE(TPatternToken::SameChain(a, b));
    // Chain b belongs to no pattern and is freed by hand, which also tests freeing at this length.
    // Chain a goes to the pattern and with it to the matcher.
    TPatternToken::FreeChain(b);
    auto* p = new TPattern;
    p->FMainChain = a;
    WideString text(n - 1, u'a');
    text += u'b';
    TVXEditorDataWideString data(text);
    TPatternMatcher m(p);
    ASSERT_TRUE(m.FindFirst(&data));
    // As alternatives, the first branch matches one "a" and ends at byte 2. As a sequence, all n
    // units are consumed, which is 2 * n bytes.
    EXPECT_EQ(m.MatchEnd(), alternatives ? 2 : 2 * n);
  }
}

}  // namespace
}  // namespace scandroft::test
