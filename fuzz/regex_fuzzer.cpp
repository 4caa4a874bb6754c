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

std::string Run(TPattern* P, TVXEditorData& Data) {
  TPatternMatcher M(P);
  std::string Out;
  int Count = 0;
  for (bool Found = M.FindFirst(&Data); Found && Count < 200; Found = M.FindNext(), ++Count) {
    Out += std::to_string(M.MatchStart()) + '-' + std::to_string(M.MatchEnd());
    for (TPatternGroup* G = P->FGroups->FNext; G; G = G->FNext)
      Out += ',' + std::to_string(G->GetLastStart()) + '-' + std::to_string(G->GetLastEnd());
    Out += ' ';
  }
  return M.FTooComplex ? std::string("too complex") : Out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Bytes, std::size_t Size) {
  static const bool Ready = (InitFoundations(), true);
  (void)Ready;
  if (Size < 1 || Size > 4096) return 0;
  const std::uint8_t Flags = Bytes[0];
  const std::string Input(reinterpret_cast<const char*>(Bytes + 1), Size - 1);
  const std::size_t Split = Input.find('\0');
  const std::string Regex = Input.substr(0, Split);
  const std::string Text = Split == std::string::npos ? std::string() : Input.substr(Split + 1);
  const bool CI = Flags & 1, DotAll = Flags & 2, MultiLine = Flags & 4;
  auto Data = TVXEditorDataBigBuffer::CreateFromString(Text, dfUTF8);
  try {
    TRegexParser Optimised(Flags & 8, false);
    TRegexParser Plain(Flags & 8, false);
    Plain.Optimize = TOptimizeSwitches::None();
    TPattern* A = Optimised.Parse(DotAll, CI, MultiLine, TRegexText::FromUtf8(Regex));
    TPattern* B = Plain.Parse(DotAll, CI, MultiLine, TRegexText::FromUtf8(Regex));
    TRegexReplaceParser Replace(Flags & 8);
    std::unique_ptr<TPatternReplacement> R(Replace.Parse(*A, TRegexText::FromUtf8(Text)));
    const std::string RA = Run(A, *Data), RB = Run(B, *Data);
    if (RA != RB && RA != "too complex" && RB != "too complex") std::abort();
  } catch (const ERegexParser&) {
  }
  return 0;
}
