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

inline WideString Widen(std::string_view utf8) {
  const TRegexText t = TRegexText::FromUtf8(utf8);
  return t.Units();
}

inline std::string Spans(TPatternMatcher& m, TPattern& p, TVXEditorData& data) {
  std::int32_t groups = 0;
  for (TPatternGroup* g = p.FGroups; g; g = g->FNext) groups = std::max(groups, g->FNumber);
  for (TPatternGroup* g : p.FGroupNames) groups = std::max(groups, g->FNumber);
  std::string out;
  for (bool found = m.FindFirst(&data); found; found = m.FindNext()) {
    if (!out.empty()) out += ' ';
    out += std::to_string(m.MatchStart() / 2) + '-' + std::to_string(m.MatchEnd() / 2);
    std::string g;
    for (std::int32_t n = 1; n <= groups; ++n) {
      TPatternGroup* group = TPatternGroup::FindByNumber(p.FGroups, n);
      for (TPatternGroup* named : p.FGroupNames)
        if (!group && named->FNumber == n) group = named;
      if (!g.empty()) g += ',';
      if (!group || group->GetLastStart() < 0)
        g += '-';
      else
        g += std::to_string(group->GetLastStart() / 2) + '-' + std::to_string(group->GetLastEnd() / 2);
    }
    if (groups) out += '(' + g + ')';
  }
  return out;
}

// All matches of an already compiled pattern (the matcher takes it over).
inline std::string MatchAll(TPattern* pattern, std::string_view subject) {
  TVXEditorDataWideString data(Widen(subject));
  TPatternMatcher m(pattern);
  return Spans(m, *pattern, data);
}

inline std::string MatchAll(TRegexParser& parser, std::string_view regex, std::string_view subject,
                            TRegexOptions options = {}) {
  TPattern* p = parser.Parse(options.DotAll, options.CaseInsensitive, options.MultiLine,
                             TRegexText::FromUtf8(regex));
  return MatchAll(p, subject);
}

inline std::string MatchAll(std::string_view regex, std::string_view subject,
                            TRegexOptions options = {}) {
  TRegexParser parser(false, false);
  return MatchAll(parser, regex, subject, options);
}

}  // namespace scandroft::test
