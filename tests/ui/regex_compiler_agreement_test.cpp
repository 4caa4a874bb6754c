// The regex boxes colour exactly what the compiler refuses: over many short
// generated regexes, TRegexParser accepts a regex if and only if its
// colouring has no error run. Aside: texts the compiler refuses as a whole
// (nothing to search for), and a conditional's third branch, which the box
// marks although the compiler takes it.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>

#include "pattern/engine/pattern_graph.h"
#include "pattern/syntax/regex_parser.h"
#include "tests/ui/regex_test_support.h"

namespace scandroft::test {
namespace {

// Short regexes built from pieces that are valid, faulty or incomplete:
// atoms, groups of every kind (sometimes left open), classes and
// quantifiers, with stray brackets now and then.
class TRegexGenerator {
 public:
  explicit TRegexGenerator(unsigned seed) : FRandom(seed) {}

  std::string Next() { return Sequence(0); }

 private:
  static constexpr const char* kAtoms[] = {
      "a", "b", "ab", "\xF0\x9F\x98\x80", "^", "$", ".", "\\", "\\1", "\\2", "\\12", "\\d",
      "\\q", "\\b", "\\X", "\\0", "\\012", "\\x4", "\\x41", "\\u00e9", "\\p{L}", "\\pL",
      "\\p{Foo}", "\\P{Lu}", "\\k<x>", "\\k<z>", "\\k<", "(?P=z)", "(?#c)", "(?#", "(?i)",
      "(?x)", "(?-m)", "|", "%a%", "\\-", "\\A", "{", "}", "{,2}", ")", "]", "(?", "(?<", "(?P"};
  static constexpr const char* kGroups[] = {
      "(", "(?:", "(?=", "(?<=", "(?!", "(?<!", "(?>", "(?<x>", "(?'y'", "(?P<z>", "(?i:",
      "(?-s:", "(?q:", "(?(1)", "(?(x)", "(?(3)", "(?(?=a)", "(?(?<!b)"};
  static constexpr const char* kClassItems[] = {
      "a", "z", "-", "^", "]", "\\d", "\\q", "\\-", "\\]", "\\x4", "\\x41", "\\p{L}",
      "\\p{Foo}", "\\P{Any}", "\\0", "\\b", "\\", "(", "|", "\xF0\x9F\x98\x80"};
  static constexpr const char* kQuantifiers[] = {"*", "+", "?", "{2}", "{1}", "{1,}", "{2,1}",
                                                  "*?", "+?", "?+", "{2}+"};

  template <std::size_t N>
  const char* Pick(const char* const (&list)[N]) {
    return list[std::uniform_int_distribution<std::size_t>(0, N - 1)(FRandom)];
  }
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(FRandom); }

  std::string Sequence(int depth) {
    std::string out;
    for (int n = 1 + Below(4); n > 0; --n) {
      const int kind = Below(10);
      if (kind < 5 || depth >= 3) {
        out += Pick(kAtoms);
      } else if (kind < 8) {
        out += Pick(kGroups);
        out += Sequence(depth + 1);
        if (Below(8) != 0) out += ")";
      } else {
        out += Below(3) == 0 ? "[^" : "[";
        for (int k = Below(4); k > 0; --k) out += Pick(kClassItems);
        if (Below(8) != 0) out += "]";
      }
      if (Below(3) == 0) out += Pick(kQuantifiers);
    }
    return out;
  }

  std::mt19937 FRandom;
};

// What the compiler says: "" when it accepts.
std::string Compile(const std::string& regex) {
  TRegexParser compiler(false, false);
  try {
    delete compiler.Parse(TRegexOptions{}, Utf8ToWide(regex));
    return {};
  } catch (const ERegexParser& e) {
    return e.Message();
  }
}

bool IsThirdBranch(const TSyntaxRegexToken& t) {
  return t.Kind == tkError && t.Parent && t.Parent->Kind == tkConditional &&
         t.Parent->HasAlternation && t.End - t.Start == 1;
}

// Error tokens other than a conditional's third branch; or, with them, any.
bool HasErrorRun(const TSyntaxRegex& tree, bool& thirdBranch) {
  bool errors = false;
  thirdBranch = false;
  for (const auto& t : tree.Tokens()) {
    const bool linked = t->Prev || t->Parent || t.get() == tree.First;
    if (!linked) continue;
    if (IsThirdBranch(*t)) {
      thirdBranch = true;
      continue;
    }
    errors = errors || RegexTokenStyle(*t) == rcSyntaxError;
  }
  return errors;
}

TEST(RegexCompilerAgreementTest, ErrorRunsAreWhatTheCompilerRefuses) {
  TRegexGenerator generator(20061309);
  int compared = 0;
  for (int round = 0; round < 40000; ++round) {
    const std::string regex = generator.Next();
    const std::string refusal = Compile(regex);
    if (refusal == "Please enter a regular expression to search for") continue;
    auto data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(regex), dfUTF8);
    TSyntaxRegex tree;
    RegexSyntax().Tokenize(*data, 0, tree, data->Size);
    bool thirdBranch = false;
    const bool errors = HasErrorRun(tree, thirdBranch);
    if (thirdBranch && refusal.empty()) continue;
    ++compared;
    EXPECT_EQ(errors, !refusal.empty())
        << "regex " << regex << "\ncompiler: " << (refusal.empty() ? "accepts" : refusal)
        << "\ntree:\n" << DumpTokens(tree);
    if (HasFailure()) break;
  }
  EXPECT_GT(compared, 30000);
}

// Two digits after a backslash: with ten groups or more they name one
// group, which must exist.
TEST(RegexCompilerAgreementTest, ReferencesAfterManyGroups) {
  for (int groups = 0; groups <= 16; ++groups) {
    std::string prefix;
    for (int g = 0; g < groups; ++g) prefix += "(x)";
    for (int reference = 1; reference <= 29; ++reference) {
      for (const char* tail : {"", "a", "(y)"}) {
        const std::string regex = prefix + "\\" + std::to_string(reference) + tail;
        auto data = TVXEditorDataBuffered::CreateFromBytes(AnsiString(regex), dfUTF8);
        TSyntaxRegex tree;
        RegexSyntax().Tokenize(*data, 0, tree, data->Size);
        bool thirdBranch = false;
        EXPECT_EQ(HasErrorRun(tree, thirdBranch), !Compile(regex).empty()) << regex;
      }
    }
  }
}

}  // namespace
}  // namespace scandroft::test
