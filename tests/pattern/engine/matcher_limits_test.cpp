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

// No text holds the last character its pattern asks for, so failing for certain would mean trying
// every way to split the run. For (x+x+)+y a run of n characters can be split in 2^(n-2) ways,
// which is why 60 are enough where the others need a long text. The search must report no match,
// set the flag and stay within the record limit.
TEST(MatcherLimits, ExplodingPatternsGiveUpAsTooComplex) {
  const TLimitCase cases[] = {
      {u"(a|aa)*c", u'a', 100000},   // resumptions
      {u"(?:a|b)*c", u'a', 400000},  // records
      {u"(.|\\n)*x", u'a', 400000},
      {u"(x+x+)+y", u'x', 60},
  };
  for (const TLimitCase& c : cases) {
    TVXEditorDataWideString data(WideString(c.Length, c.Fill));
    TPatternMatcher m(BuildPattern(c.Regex));
    EXPECT_FALSE(m.FindFirst(&data)) << Utf8(c.Regex);
    EXPECT_TRUE(m.FTooComplex) << Utf8(c.Regex);
    // A search that gives up no longer holds on to the data.
    EXPECT_EQ(m.FData, nullptr);
    EXPECT_LE(m.PeakRecords(), static_cast<std::size_t>(TPatternMatcher::MaxBackTrackRecords));
  }
}

TEST(MatcherLimits, LongRunsOfSingleCharactersStayCheap) {
  // Greedy single-character runs give back through one record, whatever
  // their length.
  TVXEditorDataWideString data(WideString(2000000, u'a') + u"b");
  // The run can take all two million a's and must then leave the last one to the literal a before
  // the b. One record for each character would break the bound below at once.
  TPatternMatcher m(BuildPattern(u"a*ab"));
  ASSERT_TRUE(m.FindFirst(&data));
  EXPECT_FALSE(m.FTooComplex);
  EXPECT_LT(m.PeakRecords(), 10u);
}

// One matcher serves both texts. A flag left over from the first search would make the good match
// in "aac" look like a search that gave up.
TEST(MatcherLimits, TheTooComplexFlagIsClearedByTheNextSearch) {
  TVXEditorDataWideString longText(WideString(100000, u'a'));
  TVXEditorDataWideString shortText(u"aac");
  TPatternMatcher m(BuildPattern(u"(a|aa)*c"));
  EXPECT_FALSE(m.FindFirst(&longText));
  EXPECT_TRUE(m.FTooComplex);
  EXPECT_TRUE(m.FindFirst(&shortText));
  EXPECT_FALSE(m.FTooComplex);
}

TEST(MatcherLimits, RecordsAreReusedAcrossSearches) {
  TVXEditorDataWideString data(u"xx abababc abc yy");
  TPatternMatcher m(BuildPattern(u"(a|b)+c"));
  ASSERT_TRUE(m.FindFirst(&data));
  // Taken after the first match, abababc, which repeats the group most often. The later rounds
  // also find abc and run to the end of the text; records not used again would add up over them
  // and raise the peak.
  const std::size_t peak = m.PeakRecords();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_TRUE(m.FindFirst(&data));
    while (m.FindNext()) {
    }
  }
  EXPECT_EQ(m.PeakRecords(), peak);
}

// ---------------------------------------------------------------- events

struct TRecorder {
  std::vector<std::pair<std::int64_t, std::int64_t>> Seen;
  std::vector<TPatternEventResult> Results;  // returned in turn, then perContinue
  std::size_t Calls = 0;

  TPatternEventResult On(TPatternToken&, TBackTrackInfo& r) {
    // Halving turns bytes into indices only for UTF-16 data, which RunOver uses. Over other kinds
    // only the number of entries in Seen means anything.
    Seen.emplace_back(r.FEntryPos.Position / 2, r.FEndPos.Position / 2);
    // Calls stops counting once Results is used up, so the size of Seen tells how often the
    // handler ran.
    return Calls < Results.size() ? Results[Calls++] : perContinue;
  }
};

// The n-th token of the main chain.
TPatternToken* Nth(TPattern* p, int n) {
  // Counts from 0, so in a(b)c token 1 is the group. The chain must have more than n tokens, as
  // its end is not checked for.
  TPatternToken* t = p->FMainChain;
  while (n-- > 0) t = t->FNext;
  return t;
}

std::string RunOver(TPattern* p, WideStringView text) {
  auto data = MakeData(TDataKind::Wide, text);
  return AllMatches(p, *data);
}

TEST(MatcherEvents, OnMatchSeesTheTokenAndCanAcceptRejectOrAbandon) {
  {
    TRecorder r;
    TPattern* p = BuildPattern(u"a(b)c");
    Nth(p, 1)->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r);
    EXPECT_EQ(RunOver(p, u"xabc"), "1-4[2-3]");
    ASSERT_EQ(r.Seen.size(), 1u);
    EXPECT_EQ(r.Seen[0], std::make_pair(std::int64_t(2), std::int64_t(3)));
  }
  {
    TRecorder r;
    r.Results = {perAccept};
    TPattern* p = BuildPattern(u"a(b)c");
    Nth(p, 1)->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r);
    // Accepting ends the whole match at the token, so the c is neither needed nor included.
    EXPECT_EQ(RunOver(p, u"abc"), "0-2[1-2]");
  }
  {
    TRecorder r;
    r.Results = {perReject};
    TPattern* p = BuildPattern(u"a(?:b|bc)");
    Nth(p, 1)->FSubPattern->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r);
    // Rejecting fails only this alternative. The matcher goes on to bc, which has no handler, and
    // reaches 3.
    EXPECT_EQ(RunOver(p, u"abc"), "0-3");
  }
  {
    TRecorder r;
    r.Results = {perAbandon};
    TPattern* p = BuildPattern(u"a(?:b|bc)");
    Nth(p, 1)->FSubPattern->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r);
    // Abandoning gives up the whole attempt at 0, so bc is not tried there as it is after a
    // reject. The next attempt to get this far starts at 4, where the handler has run out of
    // answers and lets b pass.
    EXPECT_EQ(RunOver(p, u"abc abc"), "4-6");
  }
}

TEST(MatcherEvents, OnFailAndOnEnter) {
  {
    TRecorder r;
    r.Results = {perNotImplemented};
    TPattern* p = BuildPattern(u"a");
    // A fail token can never match, so its handler is sure to run once the a is taken. The answer
    // perNotImplemented surfaces as an exception, while perAccept in the next block turns the
    // failure into a match ending there.
    p->FMainChain->FNext = TPatternToken::CreateFail();
    p->FMainChain->FNext->FOnFail = TPatternEvent::Of<&TRecorder::On>(&r);
    EXPECT_THROW(RunOver(p, u"ab"), Exception);
  }
  {
    TRecorder r;
    r.Results = {perAccept};
    TPattern* p = BuildPattern(u"a");
    p->FMainChain->FNext = TPatternToken::CreateFail();
    p->FMainChain->FNext->FOnFail = TPatternEvent::Of<&TRecorder::On>(&r);
    EXPECT_EQ(RunOver(p, u"xab"), "1-2");
  }
  {
    TRecorder r;
    r.Results = {perReject};
    TPattern* p = BuildPattern(u"(?:ab)?a");
    p->FMainChain->FOnEnter = TPatternEvent::Of<&TRecorder::On>(&r);
    EXPECT_EQ(RunOver(p, u"ab"), "0-1");
  }
  {
    TRecorder r;
    r.Results = {perAccept};
    TPattern* p = BuildPattern(u"x(?:ab)");
    Nth(p, 1)->FOnEnter = TPatternEvent::Of<&TRecorder::On>(&r);
    // Accepting on entry ends the match before the group reads anything, which leaves only the x.
    EXPECT_EQ(RunOver(p, u"xab"), "0-1");
  }
}

// Tokens taken once in a row go over the bytes together; an event or a
// capture on one of them still sees that token alone, as character reads do.
TEST(MatcherEvents, TokensTakenOnceInARowKeepTheirEvents) {
  // Keeps byte positions as they come, because the kinds store characters in different widths; the
  // index map converts them further down.
  struct TPlaces {
    std::vector<std::pair<std::int64_t, std::int64_t>> Seen;  // byte positions
    TPatternEventResult On(TPatternToken&, TBackTrackInfo& r) {
      Seen.emplace_back(r.FEntryPos.Position, r.FEndPos.Position);
      return perContinue;
    }
  };
  for (TDataKind k : AllDataKinds()) {
    std::string results[2];
    for (bool byteScan : {false, true}) {
      TPlaces match;
      TRecorder fail;
      // The class fails twice after def, at the underscore and at the 9. The first answer lets the
      // failure stand, the second makes a match of what was taken so far.
      fail.Results = {perReject, perAccept};
      TPattern* p = BuildPattern(u"d(e)f[a-z]ne");
      Nth(p, 2)->FOnMatch = TPatternEvent::Of<&TPlaces::On>(&match);
      Nth(p, 3)->FOnFail = TPatternEvent::Of<&TRecorder::On>(&fail);
      auto data = MakeData(k, u"def_ne define deFine def9ne defxne");
      TIndexMap map(*data);
      TPatternMatcher m(p);
      m.FByteScan = byteScan;
      // Index 0 holds the result of character reads and index 1 that of byte scans.
      std::string& r = results[byteScan];
      for (bool f = m.FindFirst(data.get()); f; f = m.FindNext()) r += Describe(m, *data, map) + ",";
      r += " match";
      for (auto [from, to] : match.Seen) r += " " + std::to_string(map.Index(from)) + "-" + std::to_string(map.Index(to));
      r += " fail " + std::to_string(fail.Seen.size());
    }
    EXPECT_EQ(results[1], results[0]) << KindName(k);
    // The match 21-24 is the def of def9ne, accepted from the fail handler. The f at 2-3 is
    // reported although def_ne fails afterwards, and deFine brings no event since its F stops the
    // match before the class.
    EXPECT_EQ(results[0], "7-13[8-9],21-24[22-23],28-34[29-30], match 2-3 9-10 23-24 30-31 fail 2") << KindName(k);
  }
}

// Handlers compare by the method they call and not by the object they call it on: r1 and r2
// differ, yet the chains are equal. A handler on one side alone makes them differ.
TEST(MatcherEvents, SameHandlerCodeMakesTheSameToken) {
  TRecorder r1, r2;
  std::unique_ptr<TPattern> a(BuildPattern(u"ab")), b(BuildPattern(u"ab"));
  a->FMainChain->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r1);
  EXPECT_FALSE(TPatternToken::SameChain(a->FMainChain, b->FMainChain));
  b->FMainChain->FOnMatch = TPatternEvent::Of<&TRecorder::On>(&r2);
  EXPECT_TRUE(TPatternToken::SameChain(a->FMainChain, b->FMainChain));
}

}  // namespace
}  // namespace scandroft::test
