#include "pattern/engine/case_tools.h"

#include "pattern/engine/unicode_access.h"

namespace scandroft::pattern_detail {

namespace {

// Word separators of title case: code values below 184 only; the UTF-16
// form does not separate at ")" and "?", the 8-bit form does.
bool IsSeparator(unsigned C, bool Ansi) {
  if (C <= 38) return true;
  if (C == 40 || (C >= 42 && C <= 46) || C == 60 || C == 91 || C == 123 || C == 183) return true;
  return Ansi && (C == 41 || C == 63);
}

WideString Upper(const WideString& S) {
  WideString R(S);
  for (auto& C : R) C = UpperOf(C);
  return R;
}

WideString Lower(const WideString& S) {
  WideString R(S);
  for (auto& C : R) C = LowerOf(C);
  return R;
}

WideString Title(const WideString& S) {
  WideString R = Lower(S);
  bool AtWordStart = true;
  for (auto& C : R) {
    if (IsSeparator(C, false)) {
      AtWordStart = true;
    } else if (AtWordStart && C != u'\'') {
      C = UpperOf(C);
      AtWordStart = false;
    }
  }
  return R;
}

WideString Sentence(const WideString& S) {
  WideString R = Lower(S);
  if (!R.empty()) R[0] = UpperOf(S[0]);
  return R;
}

WideString Invert(const WideString& S) {
  WideString R(S);
  for (auto& C : R) {
    const WideChar L = LowerOf(C);
    C = L != C ? L : UpperOf(C);
  }
  return R;
}

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 32) : C; }
char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + 32) : C; }

}  // namespace

WideString ConvertCase(const WideString& Text, std::uint8_t Mode) {
  switch (Mode) {
    case 1: return Upper(Text);
    case 2: return Lower(Text);
    case 3: return Title(Text);
    case 4: return Sentence(Text);
    case 5: return Invert(Text);
    default: return Text;
  }
}

AnsiString ConvertCaseAnsi(const AnsiString& Text, std::uint8_t Mode) {
  AnsiString R(Text);
  switch (Mode) {
    case 1:
      for (auto& C : R) C = AsciiUpper(C);
      break;
    case 2:
      for (auto& C : R) C = AsciiLower(C);
      break;
    case 3: {
      bool AtWordStart = true;
      for (auto& C : R) {
        C = AsciiLower(C);
        if (IsSeparator(static_cast<unsigned char>(C), true)) {
          AtWordStart = true;
        } else if (AtWordStart && C != '\'') {
          C = AsciiUpper(C);
          AtWordStart = false;
        }
      }
      break;
    }
    case 4:
      for (auto& C : R) C = AsciiLower(C);
      if (!R.empty()) R[0] = AsciiUpper(R[0]);
      break;
    case 5:
      for (auto& C : R) C = (C >= 'a' && C <= 'z') ? AsciiUpper(C) : AsciiLower(C);
      break;
    default:
      break;
  }
  return R;
}

WideString AdaptCaseTo(const WideString& Sample, const WideString& Replacement) {
  if (Replacement.empty()) return Replacement;
  if (Sample == Lower(Sample)) return Lower(Replacement);
  if (Sample == Upper(Sample)) return Upper(Replacement);
  if (Sample == Sentence(Sample)) return Sentence(Replacement);
  if (Sample == Title(Sample)) return Title(Replacement);
  return Replacement;
}

}  // namespace scandroft::pattern_detail
