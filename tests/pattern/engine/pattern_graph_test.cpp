#include <gtest/gtest.h>

#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/pattern_char.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

TEST(PatternGraph, RepetitionDefaults) {
  TPatternToken Plain;
  EXPECT_EQ(Plain.FMin, 0);
  EXPECT_EQ(Plain.FMax, 0);
  for (TPatternToken* T : {TPatternToken::CreateAnyChar(), TPatternToken::CreateEmpty(), TPatternToken::CreateLineEnd(),
                           TPatternToken::CreateLiteralString(u"ab", false), TPatternToken::CreateTextAnchor(true)}) {
    EXPECT_EQ(T->FMin, 1);
    EXPECT_EQ(T->FMax, 1);
    delete T;
  }
  std::unique_ptr<TPatternToken> T(TPatternToken::CreateAnyChar());
  T->SetRepeat(0, MaxRepeat, false, false);
  EXPECT_EQ(T->FMax, 2147483647);
}

TEST(PatternGraph, CaseInsensitiveLiteralsOnlyWhereCaseExists) {
  std::unique_ptr<TPatternToken> Digit(TPatternToken::CreateLiteralChar(u'7', false, true));
  EXPECT_FALSE(Digit->FCaseInsensitive);
  std::unique_ptr<TPatternToken> Digits(TPatternToken::CreateLiteralString(u"123", true));
  EXPECT_FALSE(Digits->FCaseInsensitive);
  std::unique_ptr<TPatternToken> Word(TPatternToken::CreateLiteralString(u"AbC", true));
  EXPECT_TRUE(Word->FCaseInsensitive);
  EXPECT_EQ(Word->FText, u"abc");
  std::unique_ptr<TPatternToken> Letter(TPatternToken::CreateLiteralChar(u'Q', false, true));
  EXPECT_EQ(Letter->FChar, u'q');
}

TEST(PatternGraph, FreeingATokenKeepsASharedClass) {
  InitSharedCharSets();
  delete TPatternToken::CreateCharClass(DigitChars, false);
  EXPECT_TRUE(DigitChars->Contains(u'5'));
}

TEST(PatternGroup, CapturesNamesAndGrowth) {
  TPattern P;
  auto* Word = new TPatternGroup("WORT", 1);
  auto* Other = new TPatternGroup("Straße", 2);
  P.AddGroup(Word);
  P.AddGroup(Other);
  EXPECT_EQ(TPatternGroup::FindByName(P.FGroups, "wort"), Word);
  EXPECT_EQ(TPatternGroup::FindByName(P.FGroups, "STRASSE"), nullptr);
  EXPECT_EQ(TPatternGroup::FindByName(P.FGroups, "STRAßE"), Other);
  EXPECT_EQ(TPatternGroup::FindByNumber(P.FGroups, 2), Other);
  EXPECT_EQ(P.IndexOfGroupName(Other), 0);
  EXPECT_EQ(P.IndexOfGroupName(Word), 1);
  EXPECT_EQ(P.IndexOfGroupName(Other), 0);
  EXPECT_EQ(P.GroupCount(), 2);

  EXPECT_EQ(Word->GetLastStart(), -1);
  EXPECT_EQ(Word->GetLastLength(), 0);
  for (int I = 0; I < 16; ++I) Word->PushCapture(TVXDataCursor(I), TVXDataCursor(I + 2));
  EXPECT_EQ(Word->Capacity(), 16u);
  Word->PushCapture(TVXDataCursor(10), TVXDataCursor(4));
  EXPECT_EQ(Word->Capacity(), 32u);
  EXPECT_EQ(Word->GetLastLength(), 6);
  Word->PopCapture();
  EXPECT_EQ(Word->GetLastStart(), 15);
  Word->PushNoCapture();
  EXPECT_EQ(Word->GetLastStart(), -1);
  EXPECT_EQ(Word->GetLastLength(), 0);
  Word->ClearCaptures();
  EXPECT_EQ(Word->FCount, 0);
}

TEST(PatternGroup, SaveAndRestoreAll) {
  for (TDataKind K : AllDataKinds()) {
    auto Data = MakeData(K, u"h\u00E9llo world");
    TIndexMap Map(*Data);
    TPatternMatcher M(BuildPattern(u"(\\S+) (x)?(\\S+)"));
    ASSERT_TRUE(M.FindFirst(Data.get()));
    M.CacheGroupTexts();
    TPatternGroupSaved* Saved = TPatternGroup::SaveAll(M.FPattern->FGroups);
    M.ClearGroups();
    TPatternGroup::RestoreAll(M.FPattern->FGroups, Data.get(), Saved);
    TPatternGroupSaved::FreeChain(Saved);
    TPatternGroup* G1 = M.FPattern->FGroups->FNext;
    EXPECT_EQ(Map.Index(G1->GetLastStart()), 0);
    EXPECT_EQ(Map.Index(G1->GetLastEnd()), 5);
    EXPECT_EQ(G1->FNext->FCount, 0);
    EXPECT_EQ(M.GetGroupText(nullptr), u"h\u00E9llo world");
    // The restored cursors read the same text again.
    TPatternGroup* G3 = G1->FNext->FNext;
    G3->DropCache();
    EXPECT_EQ(M.GetGroupText(G3), u"world") << KindName(K);
  }
}

TEST(Pattern, AnchorAtEndAppendsToEveryBranch) {
  std::unique_ptr<TPattern> P(BuildPattern(u"a|b"));
  P->AnchorAtEnd();
  for (TPatternToken* B = P->FMainChain; B; B = B->FAlternative) {
    ASSERT_NE(B->FNext, nullptr);
    EXPECT_TRUE(B->FNext->FAnchor && !B->FNext->FBackward);
  }
  TVXEditorDataWideString Data(u"ab");
  TPatternMatcher M(P.release());
  ASSERT_TRUE(M.FindFirst(&Data));
  EXPECT_EQ(M.MatchStart(), 2);
}

TEST(Pattern, LiteralText) {
  TBuildOptions Join;
  Join.JoinLiterals = true;
  std::unique_ptr<TPattern> P(BuildPattern(u"ab{3}c", Join));
  EXPECT_TRUE(P->IsLiteral());
  EXPECT_EQ(P->GetLiteralText(), u"abbbc");
  // A literal compiled in one case mode is no plain search in the other.
  EXPECT_TRUE(P->IsLiteral(false));
  EXPECT_FALSE(P->IsLiteral(true));
  TBuildOptions Folded = Join;
  Folded.CaseInsensitive = true;
  std::unique_ptr<TPattern> F(BuildPattern(u"AbC", Folded)), Digits(BuildPattern(u"1-2", Folded));
  EXPECT_TRUE(F->IsLiteral(true));
  EXPECT_FALSE(F->IsLiteral(false));
  EXPECT_EQ(F->GetLiteralText(), u"abc");
  EXPECT_TRUE(Digits->IsLiteral(false) && Digits->IsLiteral(true));
  for (const char16_t* Regex : {u"ab|c", u"ab+", u"a.c", u"a\\b", u"[ab]", u"(ab)"}) {
    std::unique_ptr<TPattern> Q(BuildPattern(Regex, Join));
    EXPECT_FALSE(Q->IsLiteral()) << Utf8(Regex);
  }
}

TEST(PatternToken, CanMatchLineBreak) {
  const std::pair<const char16_t*, bool> Cases[] = {
      {u"abc", false}, {u"a\nb", true},   {u"[a-z]", false}, {u"[^a-z]", true}, {u"[\u2028]", true},
      {u"x|.", true},  {u"(a|(b\\s))", true}, {u"$", false}, {u"\\d+", false}, {u"(a)\\1", true},
  };
  for (auto& [Regex, Expected] : Cases) {
    std::unique_ptr<TPattern> P(BuildPattern(Regex));
    EXPECT_EQ(TPatternToken::CanMatchLineBreak(P->FMainChain), Expected) << Utf8(Regex);
  }
}

TEST(PatternToken, SameChain) {
  std::unique_ptr<TPattern> A(BuildPattern(u"a(b|c)*d")), B(BuildPattern(u"a(b|c)*d")), C(BuildPattern(u"a(b|c)+d"));
  EXPECT_TRUE(TPatternToken::SameChain(A->FMainChain, A->FMainChain));
  EXPECT_FALSE(TPatternToken::SameChain(A->FMainChain, C->FMainChain));
  // Different capture groups: not the same.
  EXPECT_FALSE(TPatternToken::SameChain(A->FMainChain, B->FMainChain));
  std::unique_ptr<TPattern> D(BuildPattern(u"a(?:b|c)*d")), E(BuildPattern(u"a(?:b|c)*d"));
  EXPECT_TRUE(TPatternToken::SameChain(D->FMainChain, E->FMainChain));
}

// Chains of any length are walked without recursion.
TEST(PatternToken, HugeChainsDoNotOverflowTheStack) {
  constexpr int N = 100000;
  auto Chain = [](bool Alternatives) {
    TPatternToken* First = TPatternToken::CreateLiteralChar(u'a', false, false);
    TPatternToken* Last = First;
    for (int I = 1; I < N; ++I) {
      TPatternToken* T = TPatternToken::CreateLiteralChar(I == N - 1 ? u'b' : u'a', false, false);
      (Alternatives ? Last->FAlternative : Last->FNext) = T;
      Last = T;
    }
    return First;
  };
  for (bool Alternatives : {false, true}) {
    TPatternToken* A = Chain(Alternatives);
    TPatternToken* B = Chain(Alternatives);
    EXPECT_FALSE(TPatternToken::ContainsCapture(A));
    EXPECT_FALSE(TPatternToken::CanMatchLineBreak(A));
    EXPECT_TRUE(TPatternToken::SameChain(A, B));
    TPatternToken::FreeChain(B);
    auto* P = new TPattern;
    P->FMainChain = A;
    WideString Text(N - 1, u'a');
    Text += u'b';
    TVXEditorDataWideString Data(Text);
    TPatternMatcher M(P);
    ASSERT_TRUE(M.FindFirst(&Data));
    EXPECT_EQ(M.MatchEnd(), Alternatives ? 2 : 2 * N);
  }
}

}  // namespace
}  // namespace scandroft::test
