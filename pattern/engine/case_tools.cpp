#include "pattern/engine/case_tools.h"

#include "foundations/unicode/string_tools.h"
#include "foundations/unicode/unicode_tables.h"

namespace scandroft::pattern_detail {

namespace {

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }
char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }

}  // namespace

WideString ConvertCase(const WideString& Text, std::uint8_t Mode) {
  switch (Mode) {
    case 1: return WideUpperCase(Text);
    case 2: return WideLowerCase(Text);
    case 3: return TitleCase(Text);
    case 4: return SentenceCase(Text);
    case 5: return InvertCase(Text);
    default: return Text;
  }
}

AnsiString ConvertCaseAnsi(const AnsiString& Text, std::uint8_t Mode) {
  AnsiString R(Text);
  switch (Mode) {
    case 1:
      for (auto& C : R) C = AsciiUpper(C);
      return R;
    case 2:
      for (auto& C : R) C = AsciiLower(C);
      return R;
    case 3: return TitleCaseAnsi(Text);
    case 4: return SentenceCaseAnsi(Text);
    case 5: return InvertCaseAnsi(Text);
    default: return R;
  }
}

WideString AdaptCaseTo(const WideString& Sample, const WideString& Replacement) {
  return AdaptCase(Sample, Replacement);
}

}  // namespace scandroft::pattern_detail
