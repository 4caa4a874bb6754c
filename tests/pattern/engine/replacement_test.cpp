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
TPatternReplacement* Repl(TPattern* p, WideStringView text, TPatternPlaceholder* placeholder = nullptr) {
  // The caller takes ownership of the result. Its tokens point at groups of p, so the replacement
  // belongs with the matcher that holds this pattern.
  auto* r = new TPatternReplacement;
  WideString literal;
  // Collected literal text has to go out before a reference is added, or the order of the output
  // would change. Empty text adds no token.
  auto flush = [&] {
    if (!literal.empty()) r->Add(new TReplaceToken(literal, nullptr, nullptr, rcNone, false));
    literal.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const WideChar c = text[i];
    if (c == u'$' && i + 1 < text.size()) {
      flush();
      r->Add(new TReplaceToken(u"", nullptr, TPatternGroup::FindByNumber(p->FGroups, text[++i] - u'0'), rcNone, false));
    } else if (c == u'\\' && i + 2 < text.size()) {
      flush();
      // The index of the letter is the case mode: U gives 1, L 2, I 3, F 4 and N 5. The dash only
      // fills index 0, so reordering this string changes the modes.
      const WideString modes = u"-ULIFN";
      const auto mode = static_cast<std::uint8_t>(modes.find(text[i + 1]));
      r->Add(new TReplaceToken(u"", nullptr, TPatternGroup::FindByNumber(p->FGroups, text[i + 2] - u'0'), mode, false));
      // Skips the letter and the digit; the loop's own step moves past them to the next character.
      i += 2;
    } else if (c == u'%' && placeholder) {
      flush();
      i = text.find(u'%', i + 1);
      r->Add(new TReplaceToken(u"", placeholder, nullptr, rcNone, false));
    } else {
      literal.push_back(c);
    }
  }
  // Text after the last reference is still waiting here and would otherwise be lost.
  flush();
  return r;
}

struct TReplaceCase {
  const char16_t* Regex;
  const char16_t* Replacement;
  const char16_t* Input;
  const char16_t* Output;
};

// A group that took no part in the match yields nothing: "(a)(x)?" with "$2$1$0" turns "ab" into
// an empty string, "a", "a" and the untouched "b". Patterns that can match nothing test the step
// between matches: "x*" over "abc" matches at four places, the end included, giving "-a-b-c-".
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

std::string Show(const TReplaceCase& c) {
  return Utf8(c.Regex) + " / " + Utf8(c.Replacement) + " over " + Utf8(c.Input);
}

TEST(Replacement, BuiltAppendedAndInPlaceAgree) {
  for (const TReplaceCase& c : kReplaceCases) {
    // As strings, with the text between matches copied.
    {
      TVXEditorDataWideString data(c.Input);
      TPatternMatcher m(BuildPattern(c.Regex));
      std::unique_ptr<TPatternReplacement> r(Repl(m.FPattern, c.Replacement));
      WideString out;
      // Match positions are in bytes, two for each UTF-16 unit, so they are halved to index the
      // string. For "xfooy" the match runs from 2 to 8: one unit is copied before it, and the rest
      // starts at unit 4.
      std::int64_t copied = 0;
      for (bool f = m.FindFirst(&data); f; f = m.FindNext()) {
        out += WideString(c.Input).substr(copied / 2, (m.MatchStart() - copied) / 2);
        out += m.BuildReplacement(*r);
        copied = m.MatchEnd();
      }
      out += WideString(c.Input).substr(copied / 2);
      EXPECT_EQ(out, WideString(c.Output)) << "built: " << Show(c);
    }
    // Appended to another data object.
    {
      TVXEditorDataWideString data(c.Input), target;
      TPatternMatcher m(BuildPattern(c.Regex));
      std::unique_ptr<TPatternReplacement> r(Repl(m.FPattern, c.Replacement));
      std::int64_t copied = 0;
      for (bool f = m.FindFirst(&data); f; f = m.FindNext()) {
        target.AppendText(WideString(c.Input).substr(copied / 2, (m.MatchStart() - copied) / 2));
        // Takes the first token of the chain, where BuildReplacement takes the replacement object.
        // The searched data stays unchanged here, so the positions still fit c.Input.
        m.AppendReplacement(r->FFirst, &target);
        copied = m.MatchEnd();
      }
      target.AppendText(WideString(c.Input).substr(copied / 2));
      EXPECT_EQ(AllText(target), WideString(c.Output)) << "appended: " << Show(c);
    }
    // In place.
    for (TDataKind k : EditableDataKinds()) {
      auto data = MakeData(k, c.Input);
      TPatternMatcher m(BuildPattern(c.Regex));
      std::unique_ptr<TPatternReplacement> r(Repl(m.FPattern, c.Replacement));
      // Here the searched text itself changes between matches. FindNext must go on behind the
      // inserted text, or a replacement such as "[$0]" would have its own "foo" matched again.
      for (bool f = m.FindFirst(data.get()); f; f = m.FindNext()) m.ReplaceMatch(r->FFirst);
      EXPECT_EQ(AllText(*data), WideString(c.Output)) << "in place: " << Show(c) << " (" << KindName(k) << ")";
    }
  }
}

TEST(Replacement, TheMatchItselfIsKeptForAWholeMatchReference) {
  TVXEditorDataWideString data(u"xfooy foo");
  scandroft::testing::RecordingListener listener;
  data.Listener = &listener;
  TPatternMatcher m(BuildPattern(u"foo"));
  std::unique_ptr<TPatternReplacement> r(Repl(m.FPattern, u"[$0]"));
  ASSERT_TRUE(m.FindFirst(&data));
  m.ReplaceMatch(r->FFirst);
  EXPECT_EQ(AllText(data), u"x[foo]y foo");
  // Deleting "foo" and writing it back would give the same text, so only the recorded events show
  // that the match was left in place and the brackets were inserted around it.
  for (const auto& e : listener.Events) EXPECT_NE(e.Kind, "deleted");
  EXPECT_EQ(m.MatchStart(), 2);
  // The match now covers "[foo]", units 1 to 6 and so bytes 2 to 12. The two brackets add four
  // bytes, moving the end limit from 18 to 22 and the second "foo" from byte 12 to 16.
  EXPECT_EQ(m.MatchEnd(), 12);
  EXPECT_EQ(m.FEndLimit, 22);
  ASSERT_TRUE(m.FindNext());
  EXPECT_EQ(m.MatchStart(), 16);
  // The listener is declared after the data and so is destroyed first. Clearing the pointer keeps
  // the data from holding a dangling one.
  data.Listener = nullptr;
}

TEST(Replacement, LimitsMoveWithTheReplacement) {
  TVXEditorDataWideString data(u"xfooy");
  TPatternMatcher m(BuildPattern(u"foo"));
  std::unique_ptr<TPatternReplacement> bar(Repl(m.FPattern, u"bar")), longer(Repl(m.FPattern, u"12345"));
  ASSERT_TRUE(m.FindFirst(&data));
  m.ReplaceMatch(bar->FFirst);
  EXPECT_EQ(AllText(data), u"xbary");
  // Three units replace three, so the match keeps its six bytes and the limit stays at 10.
  EXPECT_EQ(m.MatchEnd() - m.MatchStart(), 6);
  EXPECT_EQ(m.FEndLimit, 10);
  ASSERT_TRUE(m.FindFirst(&data) == false);

  TVXEditorDataWideString empty(u"ab");
  TPatternMatcher e(BuildPattern(u"x*"));
  std::unique_ptr<TPatternReplacement> text(Repl(e.FPattern, u"12345"));
  ASSERT_TRUE(e.FindFirst(&empty));
  // Replacing an empty match is a pure insertion. Five units add ten bytes, so the match grows
  // from 0-0 to 0-10, and both the end limit and the range end move from 4 to 14.
  e.ReplaceMatch(text->FFirst);
  EXPECT_EQ(AllText(empty), u"12345ab");
  EXPECT_EQ(e.MatchStart(), 0);
  EXPECT_EQ(e.MatchEnd(), 10);
  EXPECT_EQ(e.FEndLimit, 14);
  EXPECT_EQ(e.FRangeEnd.Position, 14);
}

TEST(Replacement, DeleteMatch) {
  TVXEditorDataWideString data(u"ab");
  TPatternMatcher m(BuildPattern(u"x*"));
  ASSERT_TRUE(m.FindFirst(&data));
  // The first match is empty, so there is nothing to remove and the limit stays at the two units
  // of "ab".
  m.DeleteMatch();
  EXPECT_EQ(AllText(data), u"ab");
  EXPECT_EQ(m.FEndLimit, 4);

  // Deleting every match of a FindNext loop removes all of them.
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"a", u"aab"}, {u"a+", u"baaabaa"}, {u"\\d", u"1a22b333"}, {u"(?<=a)b", u"abbab"}, {u"ab|b", u"abbab"}};
  // The lookbehind sees the text as edited so far.
  const char16_t* expected[] = {u"b", u"bb", u"ab", u"aa", u""};
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (TDataKind k : EditableDataKinds()) {
      auto d = MakeData(k, cases[i].second);
      TPatternMatcher n(BuildPattern(cases[i].first));
      // After a deletion the search must resume at the same position, because the following text
      // has moved there: in "aab" the second "a" lands at 0. For "(?<=a)b" over "abbab", removing
      // the first "b" puts the next one behind the "a", so it goes too and "aa" remains.
      for (bool f = n.FindFirst(d.get()); f; f = n.FindNext()) n.DeleteMatch();
      EXPECT_EQ(AllText(*d), WideString(expected[i])) << Utf8(cases[i].first) << " (" << KindName(k) << ")";
    }
}

TEST(Replacement, CaseAdaptionAndPlaceholders) {
  TVXEditorDataWideString data(u"HELLO Hello hello hELLO");
  TPatternMatcher m(BuildPattern(u"(\\w+)"));
  TPatternGroup* g1 = m.FPattern->FGroups->FNext;
  TPatternReplacement r;
  // The last argument makes the literal follow the case of g1: "HELLO" gives "WORLD" and "Hello"
  // gives "World". The mixed "hELLO" fits no adaptable form, so "world" stays as written.
  r.Add(new TReplaceToken(u"world", nullptr, g1, rcNone, true));
  TPatternPlaceholder p;
  p.SetValue(u"big dog");
  // A placeholder carries its own group for case adaption. With "Hello" only the first letter of
  // its value is raised, giving "Big dog", not "Big Dog".
  p.FAdaptCaseGroup = g1;
  r.Add(new TReplaceToken(u"", &p, nullptr, rcNone, false));
  r.Add(new TReplaceToken(u"", nullptr, g1, 6, false));  // no such case mode: nothing
  std::vector<WideString> out;
  for (bool f = m.FindFirst(&data); f; f = m.FindNext()) out.push_back(m.BuildReplacement(r));
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], u"WORLDBIG DOG");
  EXPECT_EQ(out[1], u"WorldBig dog");
  EXPECT_EQ(out[2], u"worldbig dog");
  EXPECT_EQ(out[3], u"worldbig dog");
  EXPECT_TRUE(g1->FUsed);
  EXPECT_FALSE(r.IsLiteral());
}

TEST(Replacement, ListOperations) {
  TPatternReplacement r;
  EXPECT_TRUE(r.IsLiteral());
  r.Add(new TReplaceToken(u"ab", nullptr, nullptr, rcNone, false));
  r.Add(new TReplaceToken(u"cd", nullptr, nullptr, rcNone, false));
  EXPECT_EQ(r.GetLiteralText(), u"abcd");
  EXPECT_TRUE(r.IsLiteral());
  r.RemoveLast();
  EXPECT_EQ(r.GetLiteralText(), u"ab");
  // Removing the final token must reset both ends of the list, not just the first.
  r.RemoveLast();
  EXPECT_EQ(r.FFirst, nullptr);
  EXPECT_EQ(r.FLast, nullptr);
}

TEST(Replacement, AppendedGroupsAreCopiedAsData) {
  // The source is only read here, so kinds outside the editable ones take part as well.
  for (TDataKind k : AllDataKinds()) {
    // Group 1 holds an accented letter and a character that needs a surrogate pair in UTF-16, so a
    // copy that split or dropped half a character would show in the wide target.
    auto data = MakeData(k, u"a\u00E9\U0001F600b");
    TVXEditorDataWideString target(u">");
    TPatternMatcher m(BuildPattern(u"a(.+)b"));
    std::unique_ptr<TPatternReplacement> r(Repl(m.FPattern, u"[$1]"));
    ASSERT_TRUE(m.FindFirst(data.get()));
    m.AppendReplacement(r->FFirst, &target);
    EXPECT_EQ(AllText(target), u">[\u00E9\U0001F600]") << KindName(k);
  }
}

}  // namespace
}  // namespace scandroft::test
