// Replacement building: as a string, appended to other data, and in place,
// which must all give the same output; plus the in-place bookkeeping.
#include <gtest/gtest.h>

#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/placeholder.h"
#include "pattern/engine/replacement.h"
#include "tests/foundations/editdata/recording_listener.h"
#include "tests/pattern/engine/engine_test_support.h"
#include "tests/support/data_contents.h"

namespace scandroft::test {
namespace {

// "$n" group n, "\Un" "\Ln" "\In" "\Fn" "\Nn" (invert) group n converted,
// "%NAME%" a placeholder, anything else literal.
TPatternReplacement* Repl(TPattern* P, WideStringView Text, TPatternPlaceholder* Placeholder = nullptr) {
  auto* R = new TPatternReplacement;
  WideString Literal;
  auto Flush = [&] {
    if (!Literal.empty()) R->Add(new TReplaceToken(Literal, nullptr, nullptr, rcNone, false));
    Literal.clear();
  };
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const WideChar C = Text[I];
    if (C == u'$' && I + 1 < Text.size()) {
      Flush();
      R->Add(new TReplaceToken(u"", nullptr, TPatternGroup::FindByNumber(P->FGroups, Text[++I] - u'0'), rcNone, false));
    } else if (C == u'\\' && I + 2 < Text.size()) {
      Flush();
      const WideString Modes = u"-ULIFN";
      const auto Mode = static_cast<std::uint8_t>(Modes.find(Text[I + 1]));
      R->Add(new TReplaceToken(u"", nullptr, TPatternGroup::FindByNumber(P->FGroups, Text[I + 2] - u'0'), Mode, false));
      I += 2;
    } else if (C == u'%' && Placeholder) {
      Flush();
      I = Text.find(u'%', I + 1);
      R->Add(new TReplaceToken(u"", Placeholder, nullptr, rcNone, false));
    } else {
      Literal.push_back(C);
    }
  }
  Flush();
  return R;
}

struct TReplaceCase {
  const char16_t* Regex;
  const char16_t* Replacement;
  const char16_t* Input;
  const char16_t* Output;
};

const TReplaceCase kReplaceCases[] = {
    {u"foo", u"[$0]", u"xfooy", u"x[foo]y"},
    {u"foo", u"bar", u"xfooy", u"xbary"},
    {u"(a)|b", u"<$1>", u"ab", u"<a><>"},
    {u"x*", u"-", u"abc", u"-a-b-c-"},
    {u"x*", u"", u"axxb", u"ab"},
    {u"a", u"", u"banana", u"bnn"},
    {u"(\\w+) (\\w+)", u"$2 $1", u"hello world foo bar", u"world hello bar foo"},
    {u"(\\w+)", u"\\U1", u"ab cD", u"AB CD"},
    {u"(\\w+)", u"\\L1", u"AB cD", u"ab cd"},
    {u"(.+)", u"\\I1", u"hELLO wORLD", u"Hello World"},
    {u"(.+)", u"\\F1", u"hELLO wORLD", u"Hello world"},
    {u"(\\w+)", u"\\N1", u"Hello", u"hELLO"},
    {u"(b)(a)", u"$2$1", u"banana", u"abnana"},
    {u"(a)(x)?", u"$2$1$0", u"ab", u"aab"},
    {u"\\b", u"|", u"ab cd", u"|ab| |cd|"},
};

std::string Show(const TReplaceCase& C) {
  return Utf8(C.Regex) + " / " + Utf8(C.Replacement) + " over " + Utf8(C.Input);
}

TEST(Replacement, BuiltAppendedAndInPlaceAgree) {
  for (const TReplaceCase& C : kReplaceCases) {
    // As strings, with the text between matches copied.
    {
      TVXEditorDataWideString Data(C.Input);
      TPatternMatcher M(BuildPattern(C.Regex));
      std::unique_ptr<TPatternReplacement> R(Repl(M.FPattern, C.Replacement));
      WideString Out;
      std::int64_t Copied = 0;
      for (bool F = M.FindFirst(&Data); F; F = M.FindNext()) {
        Out += WideString(C.Input).substr(Copied / 2, (M.MatchStart() - Copied) / 2);
        Out += M.BuildReplacement(*R);
        Copied = M.MatchEnd();
      }
      Out += WideString(C.Input).substr(Copied / 2);
      EXPECT_EQ(Out, WideString(C.Output)) << "built: " << Show(C);
    }
    // Appended to another data object.
    {
      TVXEditorDataWideString Data(C.Input), Target;
      TPatternMatcher M(BuildPattern(C.Regex));
      std::unique_ptr<TPatternReplacement> R(Repl(M.FPattern, C.Replacement));
      std::int64_t Copied = 0;
      for (bool F = M.FindFirst(&Data); F; F = M.FindNext()) {
        Target.AppendText(WideString(C.Input).substr(Copied / 2, (M.MatchStart() - Copied) / 2));
        M.AppendReplacement(R->FFirst, &Target);
        Copied = M.MatchEnd();
      }
      Target.AppendText(WideString(C.Input).substr(Copied / 2));
      EXPECT_EQ(AllText(Target), WideString(C.Output)) << "appended: " << Show(C);
    }
    // In place.
    for (TDataKind K : EditableDataKinds()) {
      auto Data = MakeData(K, C.Input);
      TPatternMatcher M(BuildPattern(C.Regex));
      std::unique_ptr<TPatternReplacement> R(Repl(M.FPattern, C.Replacement));
      for (bool F = M.FindFirst(Data.get()); F; F = M.FindNext()) M.ReplaceMatch(R->FFirst);
      EXPECT_EQ(AllText(*Data), WideString(C.Output)) << "in place: " << Show(C) << " (" << KindName(K) << ")";
    }
  }
}

TEST(Replacement, TheMatchItselfIsKeptForAWholeMatchReference) {
  TVXEditorDataWideString Data(u"xfooy foo");
  scandroft::testing::RecordingListener Listener;
  Data.Listener = &Listener;
  TPatternMatcher M(BuildPattern(u"foo"));
  std::unique_ptr<TPatternReplacement> R(Repl(M.FPattern, u"[$0]"));
  ASSERT_TRUE(M.FindFirst(&Data));
  M.ReplaceMatch(R->FFirst);
  EXPECT_EQ(AllText(Data), u"x[foo]y foo");
  for (const auto& E : Listener.events) EXPECT_NE(E.kind, "deleted");
  EXPECT_EQ(M.MatchStart(), 2);
  EXPECT_EQ(M.MatchEnd(), 12);
  EXPECT_EQ(M.FEndLimit, 22);
  ASSERT_TRUE(M.FindNext());
  EXPECT_EQ(M.MatchStart(), 16);
  Data.Listener = nullptr;
}

TEST(Replacement, LimitsMoveWithTheReplacement) {
  TVXEditorDataWideString Data(u"xfooy");
  TPatternMatcher M(BuildPattern(u"foo"));
  std::unique_ptr<TPatternReplacement> Bar(Repl(M.FPattern, u"bar")), Long(Repl(M.FPattern, u"12345"));
  ASSERT_TRUE(M.FindFirst(&Data));
  M.ReplaceMatch(Bar->FFirst);
  EXPECT_EQ(AllText(Data), u"xbary");
  EXPECT_EQ(M.MatchEnd() - M.MatchStart(), 6);
  EXPECT_EQ(M.FEndLimit, 10);
  ASSERT_TRUE(M.FindFirst(&Data) == false);

  TVXEditorDataWideString Empty(u"ab");
  TPatternMatcher E(BuildPattern(u"x*"));
  std::unique_ptr<TPatternReplacement> Text(Repl(E.FPattern, u"12345"));
  ASSERT_TRUE(E.FindFirst(&Empty));
  E.ReplaceMatch(Text->FFirst);
  EXPECT_EQ(AllText(Empty), u"12345ab");
  EXPECT_EQ(E.MatchStart(), 0);
  EXPECT_EQ(E.MatchEnd(), 10);
  EXPECT_EQ(E.FEndLimit, 14);
  EXPECT_EQ(E.FRangeEnd.Position, 14);
}

TEST(Replacement, DeleteMatch) {
  TVXEditorDataWideString Data(u"ab");
  TPatternMatcher M(BuildPattern(u"x*"));
  ASSERT_TRUE(M.FindFirst(&Data));
  M.DeleteMatch();
  EXPECT_EQ(AllText(Data), u"ab");
  EXPECT_EQ(M.FEndLimit, 4);

  // Deleting every match of a FindNext loop removes all of them.
  const std::pair<const char16_t*, const char16_t*> Cases[] = {
      {u"a", u"aab"}, {u"a+", u"baaabaa"}, {u"\\d", u"1a22b333"}, {u"(?<=a)b", u"abbab"}, {u"ab|b", u"abbab"}};
  // The lookbehind sees the text as edited so far.
  const char16_t* Expected[] = {u"b", u"bb", u"ab", u"aa", u""};
  for (std::size_t I = 0; I < std::size(Cases); ++I)
    for (TDataKind K : EditableDataKinds()) {
      auto D = MakeData(K, Cases[I].second);
      TPatternMatcher N(BuildPattern(Cases[I].first));
      for (bool F = N.FindFirst(D.get()); F; F = N.FindNext()) N.DeleteMatch();
      EXPECT_EQ(AllText(*D), WideString(Expected[I])) << Utf8(Cases[I].first) << " (" << KindName(K) << ")";
    }
}

TEST(Replacement, CaseAdaptionAndPlaceholders) {
  TVXEditorDataWideString Data(u"HELLO Hello hello hELLO");
  TPatternMatcher M(BuildPattern(u"(\\w+)"));
  TPatternGroup* G1 = M.FPattern->FGroups->FNext;
  TPatternReplacement R;
  R.Add(new TReplaceToken(u"world", nullptr, G1, rcNone, true));
  TPatternPlaceholder P;
  P.SetValue(u"big dog");
  P.FAdaptCaseGroup = G1;
  R.Add(new TReplaceToken(u"", &P, nullptr, rcNone, false));
  R.Add(new TReplaceToken(u"", nullptr, G1, 6, false));  // no such case mode: nothing
  std::vector<WideString> Out;
  for (bool F = M.FindFirst(&Data); F; F = M.FindNext()) Out.push_back(M.BuildReplacement(R));
  ASSERT_EQ(Out.size(), 4u);
  EXPECT_EQ(Out[0], u"WORLDBIG DOG");
  EXPECT_EQ(Out[1], u"WorldBig dog");
  EXPECT_EQ(Out[2], u"worldbig dog");
  EXPECT_EQ(Out[3], u"worldbig dog");
  EXPECT_TRUE(G1->FUsed);
  EXPECT_FALSE(R.IsLiteral());
}

TEST(Replacement, ListOperations) {
  TPatternReplacement R;
  EXPECT_TRUE(R.IsLiteral());
  R.Add(new TReplaceToken(u"ab", nullptr, nullptr, rcNone, false));
  R.Add(new TReplaceToken(u"cd", nullptr, nullptr, rcNone, false));
  EXPECT_EQ(R.GetLiteralText(), u"abcd");
  EXPECT_TRUE(R.IsLiteral());
  R.RemoveLast();
  EXPECT_EQ(R.GetLiteralText(), u"ab");
  R.RemoveLast();
  EXPECT_EQ(R.FFirst, nullptr);
  EXPECT_EQ(R.FLast, nullptr);
}

TEST(Replacement, AppendedGroupsAreCopiedAsData) {
  for (TDataKind K : AllDataKinds()) {
    auto Data = MakeData(K, u"a\u00E9\U0001F600b");
    TVXEditorDataWideString Target(u">");
    TPatternMatcher M(BuildPattern(u"a(.+)b"));
    std::unique_ptr<TPatternReplacement> R(Repl(M.FPattern, u"[$1]"));
    ASSERT_TRUE(M.FindFirst(Data.get()));
    M.AppendReplacement(R->FFirst, &Target);
    EXPECT_EQ(AllText(Target), u">[\u00E9\U0001F600]") << KindName(K);
  }
}

}  // namespace
}  // namespace scandroft::test
