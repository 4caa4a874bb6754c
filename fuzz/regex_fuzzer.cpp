// Compiles a random regex and runs it over random text, optimised and not:
// both must find the same matches and captures. Input: one flag byte (bit 0
// case-insensitive, 1 dot-all, 2 multi-line, 3 placeholders), the regex, a
// NUL byte, then the text (UTF-8).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "foundations/editdata/big_buffer.h"
#include "foundations/foundations.h"
#include "pattern/engine/matcher.h"
#include "pattern/syntax/regex_parser.h"
#include "pattern/syntax/replace_parser.h"

using namespace scandroft;

namespace {

std::string Run(TPattern* p, TVXEditorData& data) {
  TPatternMatcher m(p);
  std::string out;
  int count = 0;
  for (bool found = m.FindFirst(&data); found && count < 200; found = m.FindNext(), ++count) {
    out += std::to_string(m.MatchStart()) + '-' + std::to_string(m.MatchEnd());
    for (TPatternGroup* g = p->FGroups->FNext; g; g = g->FNext)
      out += ',' + std::to_string(g->GetLastStart()) + '-' + std::to_string(g->GetLastEnd());
    out += ' ';
  }
  return m.FTooComplex ? std::string("too complex") : out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const bool ready = (InitFoundations(), true);
  (void)ready;
  if (size < 1 || size > 4096) return 0;
  const std::uint8_t flags = bytes[0];
  const std::string input(reinterpret_cast<const char*>(bytes + 1), size - 1);
  const std::size_t split = input.find('\0');
  const std::string regex = input.substr(0, split);
  const std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);
  const bool ci = flags & 1, dotAll = flags & 2, multiLine = flags & 4;
  auto data = TVXEditorDataBigBuffer::CreateFromString(text, dfUTF8);
  try {
    TRegexParser optimised(flags & 8, false);
    TRegexParser plain(flags & 8, false);
    plain.Optimize = TOptimizeSwitches::None();
    TPattern* a = optimised.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex));
    TPattern* b = plain.Parse(dotAll, ci, multiLine, TRegexText::FromUtf8(regex));
    TRegexReplaceParser replace(flags & 8);
    std::unique_ptr<TPatternReplacement> r(replace.Parse(*a, TRegexText::FromUtf8(text)));
    const std::string ra = Run(a, *data), rb = Run(b, *data);
    if (ra != rb && ra != "too complex" && rb != "too complex") std::abort();
  } catch (const ERegexParser&) {
  }
  return 0;
}
