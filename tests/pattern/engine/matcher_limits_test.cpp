// Complexity limits, record reuse and the event hooks of the matcher.
#include <gtest/gtest.h>

#include "foundations/editdata/wide_string_data.h"
#include "platform/exceptions.h"
#include "tests/pattern/engine/engine_test_support.h"

namespace scandroft::test {
namespace {

struct TLimitCase {
  const char16_t* Regex;
  WideChar Fill;
  std::size_t Length;
};

TEST(MatcherLimits, ExplodingPatternsGiveUpAsTooComplex) {
  const TLimitCase Cases[] = {
      {u"(a|aa)*c", u'a', 100000},   // resumptions
      {u"(?:a|b)*c", u'a', 400000},  // records
      {u"(.|\\n)*x", u'a', 400000},
      {u"(x+x+)+y", u'x', 60},
  };
  for (const TLimitCase& C : Cases) {
    TVXEditorDataWideString Data(WideString(C.Length, C.Fill));
    TPatternMatcher M(BuildPattern(C.Regex));
    EXPECT_FALSE(M.FindFirst(&Data)) << Utf8(C.Regex);
    EXPECT_TRUE(M.FTooComplex) << Utf8(C.Regex);
    EXPECT_EQ(M.FData, nullptr);
    EXPECT_LE(M.PeakRecords(), static_cast<std::size_t>(TPatternMatcher::MaxBackTrackRecords));
  }
}

TEST(MatcherLimits, LongRunsOfSingleCharactersStayCheap) {
  // Greedy single-character runs give back through one record, whatever
  // their length.
  TVXEditorDataWideString Data(WideString(2000000, u'a') + u"b");
  TPatternMatcher M(BuildPattern(u"a*ab"));
  ASSERT_TRUE(M.FindFirst(&Data));
  EXPECT_FALSE(M.FTooComplex);
  EXPECT_LT(M.PeakRecords(), 10u);
}

TEST(MatcherLimits, TheTooComplexFlagIsClearedByTheNextSearch) {
  TVXEditorDataWideString Long(WideString(100000, u'a'));
  TVXEditorDataWideString Short(u"aac");
  TPatternMatcher M(BuildPattern(u"(a|aa)*c"));
  EXPECT_FALSE(M.FindFirst(&Long));
  EXPECT_TRUE(M.FTooComplex);
  EXPECT_TRUE(M.FindFirst(&Short));
  EXPECT_FALSE(M.FTooComplex);
}

TEST(MatcherLimits, RecordsAreReusedAcrossSearches) {
  TVXEditorDataWideString Data(u"xx abababc abc yy");
  TPatternMatcher M(BuildPattern(u"(a|b)+c"));
  ASSERT_TRUE(M.FindFirst(&Data));
  const std::size_t Peak = M.PeakRecords();
  for (int I = 0; I < 1000; ++I) {
    ASSERT_TRUE(M.FindFirst(&Data));
    while (M.FindNext()) {
    }
  }
  EXPECT_EQ(M.PeakRecords(), Peak);
}

// ---------------------------------------------------------------- events

struct TRecorder {
  std::vector<std::pair<std::int64_t, std::int64_t>> Seen;
  std::vector<TPatternEventResult> Results;  // returned in turn, then perContinue
  std::size_t Calls = 0;

  TPatternEventResult On(TPatternToken&, TBackTrackInfo& R) {
    Seen.emplace_back(R.FEntryPos.Position / 2, R.FEndPos.Position / 2);
    return Calls < Results.size() ? Results[Calls++] : perContinue;
  }
};

// The n-th token of the main chain.
TPatternToken* Nth(TPattern* P, int N) {
  TPatternToken* T = P->FMainChain;
  while (N-- > 0) T = T->FNext;
  return T;
}

std::string RunOver(TPattern* P, WideStringView Text) {
  auto Data = MakeData(TDataKind::Wide, Text);
  return AllMatches(P, *Data);
}

TEST(MatcherEvents, OnMatchSeesTheTokenAndCanAcceptRejectOrAbandon) {
  {
    TRecorder R;
    TPattern* P = BuildPattern(u"a(b)c");
    Nth(P, 1)->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"xabc"), "1-4[2-3]");
    ASSERT_EQ(R.Seen.size(), 1u);
    EXPECT_EQ(R.Seen[0], std::make_pair(std::int64_t(2), std::int64_t(3)));
  }
  {
    TRecorder R;
    R.Results = {perAccept};
    TPattern* P = BuildPattern(u"a(b)c");
    Nth(P, 1)->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"abc"), "0-2[1-2]");
  }
  {
    TRecorder R;
    R.Results = {perReject};
    TPattern* P = BuildPattern(u"a(?:b|bc)");
    Nth(P, 1)->FSubPattern->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"abc"), "0-3");
  }
  {
    TRecorder R;
    R.Results = {perAbandon};
    TPattern* P = BuildPattern(u"a(?:b|bc)");
    Nth(P, 1)->FSubPattern->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"abc abc"), "4-6");
  }
}

TEST(MatcherEvents, OnFailAndOnEnter) {
  {
    TRecorder R;
    R.Results = {perNotImplemented};
    TPattern* P = BuildPattern(u"a");
    P->FMainChain->FNext = TPatternToken::CreateFail();
    P->FMainChain->FNext->FOnFail = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_THROW(RunOver(P, u"ab"), Exception);
  }
  {
    TRecorder R;
    R.Results = {perAccept};
    TPattern* P = BuildPattern(u"a");
    P->FMainChain->FNext = TPatternToken::CreateFail();
    P->FMainChain->FNext->FOnFail = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"xab"), "1-2");
  }
  {
    TRecorder R;
    R.Results = {perReject};
    TPattern* P = BuildPattern(u"(?:ab)?a");
    P->FMainChain->FOnEnter = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"ab"), "0-1");
  }
  {
    TRecorder R;
    R.Results = {perAccept};
    TPattern* P = BuildPattern(u"x(?:ab)");
    Nth(P, 1)->FOnEnter = TPatternEvent::Of<&TRecorder::On>(&R);
    EXPECT_EQ(RunOver(P, u"xab"), "0-1");
  }
}

TEST(MatcherEvents, SameHandlerCodeMakesTheSameToken) {
  TRecorder R1, R2;
  std::unique_ptr<TPattern> A(BuildPattern(u"ab")), B(BuildPattern(u"ab"));
  A->FMainChain->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R1);
  EXPECT_FALSE(TPatternToken::SameChain(A->FMainChain, B->FMainChain));
  B->FMainChain->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&R2);
  EXPECT_TRUE(TPatternToken::SameChain(A->FMainChain, B->FMainChain));
}

}  // namespace
}  // namespace scandroft::test
