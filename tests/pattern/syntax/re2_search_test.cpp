// Go's RE2 search test data run through the engine over UTF-8 data. The
// file comes with the Debian package golang-1.19-src; cases outside this
// flavour are named in re2_search_skip.txt with the reason.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "foundations/editdata/big_buffer.h"
#include "tests/pattern/syntax/match_helpers.h"

namespace scandroft {
namespace {

const char* const kDataFile = "/usr/share/go-1.19/src/regexp/testdata/re2-search.txt";

void AppendUtf8(std::string& Out, char32_t C) {
  if (C < 0x80) {
    Out += char(C);
  } else if (C < 0x800) {
    Out += char(0xC0 | (C >> 6));
    Out += char(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    Out += char(0xE0 | (C >> 12));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  } else {
    Out += char(0xF0 | (C >> 18));
    Out += char(0x80 | ((C >> 12) & 0x3F));
    Out += char(0x80 | ((C >> 6) & 0x3F));
    Out += char(0x80 | (C & 0x3F));
  }
}

// A Go string literal ("..." with Go's escapes) to its bytes.
std::string Unquote(const std::string& Q) {
  std::string Out;
  for (std::size_t I = 1; I + 1 < Q.size(); ++I) {
    if (Q[I] != '\\') {
      Out += Q[I];
      continue;
    }
    const char E = Q[++I];
    auto Hex = [&](int Digits) {
      char32_t V = std::stoul(Q.substr(I + 1, Digits), nullptr, 16);
      I += Digits;
      return V;
    };
    switch (E) {
      case 'a': Out += '\a'; break;
      case 'b': Out += '\b'; break;
      case 'f': Out += '\f'; break;
      case 'n': Out += '\n'; break;
      case 'r': Out += '\r'; break;
      case 't': Out += '\t'; break;
      case 'v': Out += '\v'; break;
      case 'x': Out += char(Hex(2)); break;
      case 'u': AppendUtf8(Out, Hex(4)); break;
      case 'U': AppendUtf8(Out, Hex(8)); break;
      default:
        if (E >= '0' && E <= '7') {
          Out += char(std::stoul(Q.substr(I, 3), nullptr, 8));
          I += 2;
        } else {
          Out += E;
        }
    }
  }
  return Out;
}

// The form the data file writes a subject in, for the skip list.
std::string Quote(const std::string& S) {
  std::string Q = "\"";
  for (char C : S) {
    if (C == '\n') Q += "\\n";
    else if (C == '"' || C == '\\') Q += std::string("\\") + C;
    else Q += C;
  }
  return Q + '"';
}

std::set<std::string> LoadSkipList() {
  std::set<std::string> Skip;
  std::ifstream In(SCANDROFT_SOURCE_DIR "/tests/pattern/syntax/re2_search_skip.txt");
  for (std::string Line; std::getline(In, Line);)
    if (!Line.empty() && Line[0] == '"') Skip.insert(Line);
  return Skip;
}

// "s-e s-e ..." for group 0 and each group, "-" for none; "-" alone: no match.
std::string Result(TPatternMatcher& M, TPattern& P, TVXEditorData& Data) {
  if (!M.FindFirst(&Data)) return "-";
  std::int32_t Groups = 0;
  for (TPatternGroup* G = P.FGroups; G; G = G->FNext) Groups = std::max(Groups, G->FNumber);
  std::string Out = std::to_string(M.MatchStart()) + '-' + std::to_string(M.MatchEnd());
  for (std::int32_t N = 1; N <= Groups; ++N) {
    TPatternGroup* G = TPatternGroup::FindByNumber(P.FGroups, N);
    Out += ' ';
    if (!G || G->GetLastStart() < 0)
      Out += '-';
    else
      Out += std::to_string(G->GetLastStart()) + '-' + std::to_string(G->GetLastEnd());
  }
  return Out;
}

TEST(Re2Search, GoTestData) {
  std::ifstream In(kDataFile);
  if (!In) GTEST_SKIP() << kDataFile << " is missing: install golang-1.19-src";
  const std::set<std::string> Skip = LoadSkipList();
  ASSERT_FALSE(Skip.empty()) << "re2_search_skip.txt not found";
  std::vector<std::string> Strings;
  std::string Line;
  int Passed = 0, Skipped = 0, Failed = 0, Regexes = 0;
  bool InStrings = false;
  TRegexParser Parser(false, false);
  while (std::getline(In, Line)) {
    if (Line == "strings") {
      Strings.clear();
      InStrings = true;
      continue;
    }
    if (Line == "regexps") {
      InStrings = false;
      continue;
    }
    if (Line.empty() || Line[0] != '"') continue;
    if (InStrings) {
      Strings.push_back(Unquote(Line));
      continue;
    }
    ++Regexes;
    const bool Skipped1 = Skip.count(Line) != 0;
    std::unique_ptr<TPattern> P;
    std::string Error;
    try {
      P.reset(Parser.Parse(false, false, false, TRegexText::FromUtf8(Unquote(Line))));
    } catch (const ERegexParser& E) {
      Error = E.Message();
    }
    for (const std::string& Subject : Strings) {
      std::string Results;
      std::getline(In, Results);
      std::vector<std::string> Columns;
      std::stringstream S(Results);
      for (std::string C; std::getline(S, C, ';');) Columns.push_back(C);
      ASSERT_EQ(Columns.size(), 4u) << Results;
      std::string Actual = "error: " + Error;
      if (P) {
        auto Data = TVXEditorDataBigBuffer::CreateFromString(Subject, dfUTF8);
        TRegexParser Copy(false, false);
        TPatternMatcher M(Copy.Parse(false, false, false, TRegexText::FromUtf8(Unquote(Line))));
        Actual = Result(M, *M.FPattern, *Data);
        // The optimiser must not change any result, skipped cases included.
        Copy.Optimize = TOptimizeSwitches::None();
        TPatternMatcher Plain(Copy.Parse(false, false, false, TRegexText::FromUtf8(Unquote(Line))));
        EXPECT_EQ(Result(Plain, *Plain.FPattern, *Data), Actual) << "unoptimised " << Line;
      }
      if (Skipped1 || Skip.count(Line + " over " + Quote(Subject))) {
        ++Skipped;
      } else if (Actual == Columns[1]) {
        ++Passed;
      } else {
        ++Failed;
        ADD_FAILURE() << Line << " over " << Quote(Subject) << ": expected " << Columns[1]
                      << ", got " << Actual;
      }
    }
  }
  std::printf("RE2 search data: %d regexes; %d cases passed, %d skipped, %d failed\n", Regexes,
              Passed, Skipped, Failed);
  EXPECT_GT(Passed, 1000);
}

}  // namespace
}  // namespace scandroft
