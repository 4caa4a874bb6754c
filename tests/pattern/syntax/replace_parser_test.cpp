/*
 * Runs replacements from text to output: a regex is compiled, the replacement is parsed against
 * its groups, and the first match in the subject supplies the values. The tables compare the final
 * text, so they cover both how a reference is resolved and what it inserts. The last test instead
 * hands the parser its group chains directly and looks at the tokens it builds.
 */
#include <gtest/gtest.h>

#include "pattern/engine/placeholder.h"
#include "pattern/syntax/replace_parser.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

struct ReplaceCase {
  const char* Replacement;
  const char* Output;
};

// The output of replacement for the first match of regex over subject.
std::string Replace(TRegexReplaceParser& parser, std::string_view regex, std::string_view subject,
                    std::string_view replacement) {
  // The order matters: the replacement is parsed against the compiled pattern, and
  // BuildReplacement needs the match that FindFirst leaves in the matcher. A failed search returns
  // a text of its own, so it shows up as a mismatch in the table.
  TRegexParser regexParser(false, false);
  TPattern* p = regexParser.Parse(false, false, false, TRegexText::FromUtf8(regex));
  TPatternMatcher m(p);
  TVXEditorDataWideString data(test::Widen(subject));
  std::unique_ptr<TPatternReplacement> r(parser.Parse(*p, TRegexText::FromUtf8(replacement)));
  if (!m.FindFirst(&data)) return "no match";
  return RegexUtf8(m.BuildReplacement(*r));
}

// Each group captures one letter of the subject. There is no group 14, so $14 is read as $1
// followed by a literal 4 and gives "a4", while the braces in ${14} rule that split out and the
// result is empty.
const char* const kTwelve = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(?<word>m)";
const char* const kSubject = "abcdefghijklm";

TEST(ReplaceParser, References) {
  const ReplaceCase kCases[] = {
      {"", ""},
      {"$$ \\$ \\\\", "$ $ \\"},
      {"x$", "x$"},
      {"\\", "\\"},
      {"$1", "a"},
      {"$12", "l"},
      {"$14", "a4"},
      {"${12}", "l"},
      {"${14}", ""},
      {"[$0] [\\0]", "[abcdefghijklm] [abcdefghijklm]"},
      {"\\U1\\u2\\L1", "ABa"},
      {"\\X1", "\\X1"},
      {"\\U$1", "\\Ua"},
      {"\\Ux", "\\Ux"},
      {"${word}\\g<word>", "mm"},
      {"${WORD}", "m"},
      {"${nope}", "${nope}"},
      {"${word", "${word"},
      {"\\g<word", "\\g<word"},
      {"${1", "${1"},
      {"\\n\\r\\t", "\n\r\t"},
      {"\\q", "\\q"},
      {"%group1%", "%group1%"},
  };
  // One parser serves all rows, so state left over from one replacement would show in the next.
  TRegexReplaceParser parser(false);
  for (const ReplaceCase& c : kCases)
    EXPECT_EQ(Replace(parser, kTwelve, kSubject, c.Replacement), c.Output) << c.Replacement;
}

class TPlaceholderReplaceParser : public TRegexReplaceParser {
 public:
  TPlaceholderReplaceParser() : TRegexReplaceParser(true) { Known.SetValue(u"val"); }
  // The text arrives with its percent signs. A null result means the name is unknown, and the
  // parser then keeps it as written, as %unknown% shows.
  TPatternPlaceholder* GetPlaceholder(const WideString& text) override {
    return text == u"%known%" ? &Known : nullptr;
  }
  TPatternPlaceholder Known;
};

TEST(ReplaceParser, Placeholders) {
  const ReplaceCase kCases[] = {
      {"100% sure", "100% sure"},
      {"%group1%", "a"},
      {"%group1:U%", "A"},
      {"%groupword%", "m"},
      {"%group99%", "%group99%"},
      {"<%known%>", "<val>"},
      {"%unknown%", "%unknown%"},
      {"%$1", "%a"},
  };
  TPlaceholderReplaceParser parser;
  for (const ReplaceCase& c : kCases)
    EXPECT_EQ(Replace(parser, kTwelve, kSubject, c.Replacement), c.Output) << c.Replacement;
}

TEST(ReplaceParser, GroupsOfASeparateChain) {
  TRegexParser regexParser(false, false);
  std::unique_ptr<TPattern> p(regexParser.Parse(false, false, false, TRegexText(u"(x)(?<n>y)")));
  TRegexReplaceParser parser(false);
  // Without a chain for numbers, only $0 refers to something.
  std::unique_ptr<TPatternReplacement> r(
      parser.Parse(p->FGroups, nullptr, p->FGroups, TRegexText(u"$0$1${n}")));
  int groups = 0;
  for (TReplaceToken* t = r->FFirst; t; t = t->FNext) groups += t->FGroup != nullptr;
  // The two are $0 and ${n}; $1 finds no group because the chain for numbers is null.
  EXPECT_EQ(groups, 2);
  EXPECT_FALSE(r->IsLiteral());
  // With no chains at all, $1 adds nothing and ${x} stays as text, so the result is one literal.
  r.reset(parser.Parse(nullptr, nullptr, nullptr, TRegexText(u"a$1b${x}")));
  EXPECT_TRUE(r->IsLiteral());
  EXPECT_EQ(r->GetLiteralText(), u"ab${x}");
}

}  // namespace
}  // namespace scandroft
