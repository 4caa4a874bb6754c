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

// The output of Replacement for the first match of Regex over Subject.
std::string Replace(TRegexReplaceParser& Parser, std::string_view Regex, std::string_view Subject,
                    std::string_view Replacement) {
  TRegexParser RegexParser(false, false);
  TPattern* P = RegexParser.Parse(false, false, false, TRegexText::FromUtf8(Regex));
  TPatternMatcher M(P);
  TVXEditorDataWideString Data(test::Widen(Subject));
  std::unique_ptr<TPatternReplacement> R(Parser.Parse(*P, TRegexText::FromUtf8(Replacement)));
  if (!M.FindFirst(&Data)) return "no match";
  return RegexUtf8(M.BuildReplacement(*R));
}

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
  TRegexReplaceParser Parser(false);
  for (const ReplaceCase& C : kCases)
    EXPECT_EQ(Replace(Parser, kTwelve, kSubject, C.Replacement), C.Output) << C.Replacement;
}

class TPlaceholderReplaceParser : public TRegexReplaceParser {
 public:
  TPlaceholderReplaceParser() : TRegexReplaceParser(true) { Known.SetValue(u"val"); }
  TPatternPlaceholder* GetPlaceholder(const WideString& Text) override {
    return Text == u"%known%" ? &Known : nullptr;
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
  TPlaceholderReplaceParser Parser;
  for (const ReplaceCase& C : kCases)
    EXPECT_EQ(Replace(Parser, kTwelve, kSubject, C.Replacement), C.Output) << C.Replacement;
}

TEST(ReplaceParser, GroupsOfASeparateChain) {
  TRegexParser RegexParser(false, false);
  std::unique_ptr<TPattern> P(RegexParser.Parse(false, false, false, TRegexText(u"(x)(?<n>y)")));
  TRegexReplaceParser Parser(false);
  // Without a chain for numbers, only $0 refers to something.
  std::unique_ptr<TPatternReplacement> R(
      Parser.Parse(P->FGroups, nullptr, P->FGroups, TRegexText(u"$0$1${n}")));
  int Groups = 0;
  for (TReplaceToken* T = R->FFirst; T; T = T->FNext) Groups += T->FGroup != nullptr;
  EXPECT_EQ(Groups, 2);
  EXPECT_FALSE(R->IsLiteral());
  R.reset(Parser.Parse(nullptr, nullptr, nullptr, TRegexText(u"a$1b${x}")));
  EXPECT_TRUE(R->IsLiteral());
  EXPECT_EQ(R->GetLiteralText(), u"ab${x}");
}

}  // namespace
}  // namespace scandroft
