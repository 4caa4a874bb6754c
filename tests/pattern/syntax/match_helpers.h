// Compiling and running regexes in tests: matches are listed as
// "start-end(g1,g2,...)" in code units of a wide string, groups by number,
// "-" for a group that did not take part.
#pragma once

#include <memory>
#include <string>

#include "foundations/editdata/wide_string_data.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_parser.h"

namespace scandroft::test {

inline WideString Widen(std::string_view Utf8) {
  const TRegexText T = TRegexText::FromUtf8(Utf8);
  return T.Units();
}

inline std::string Spans(TPatternMatcher& M, TPattern& P, TVXEditorData& Data) {
  std::int32_t Groups = 0;
  for (TPatternGroup* G = P.FGroups; G; G = G->FNext) Groups = std::max(Groups, G->FNumber);
  for (TPatternGroup* G : P.FGroupNames) Groups = std::max(Groups, G->FNumber);
  std::string Out;
  for (bool Found = M.FindFirst(&Data); Found; Found = M.FindNext()) {
    if (!Out.empty()) Out += ' ';
    Out += std::to_string(M.MatchStart() / 2) + '-' + std::to_string(M.MatchEnd() / 2);
    std::string G;
    for (std::int32_t N = 1; N <= Groups; ++N) {
      TPatternGroup* Group = TPatternGroup::FindByNumber(P.FGroups, N);
      for (TPatternGroup* Named : P.FGroupNames)
        if (!Group && Named->FNumber == N) Group = Named;
      if (!G.empty()) G += ',';
      if (!Group || Group->GetLastStart() < 0)
        G += '-';
      else
        G += std::to_string(Group->GetLastStart() / 2) + '-' + std::to_string(Group->GetLastEnd() / 2);
    }
    if (Groups) Out += '(' + G + ')';
  }
  return Out;
}

// All matches of an already compiled pattern (the matcher takes it over).
inline std::string MatchAll(TPattern* Pattern, std::string_view Subject) {
  TVXEditorDataWideString Data(Widen(Subject));
  TPatternMatcher M(Pattern);
  return Spans(M, *Pattern, Data);
}

inline std::string MatchAll(TRegexParser& Parser, std::string_view Regex, std::string_view Subject,
                            TRegexOptions Options = {}) {
  TPattern* P = Parser.Parse(Options.DotAll, Options.CaseInsensitive, Options.MultiLine,
                             TRegexText::FromUtf8(Regex));
  return MatchAll(P, Subject);
}

inline std::string MatchAll(std::string_view Regex, std::string_view Subject,
                            TRegexOptions Options = {}) {
  TRegexParser Parser(false, false);
  return MatchAll(Parser, Regex, Subject, Options);
}

}  // namespace scandroft::test
