#include "pattern/engine/placeholder.h"

#include "pattern/engine/case_tools.h"

namespace scandroft {

void TPlaceholderOptions::Reset() {
  Width = 0;
  Alignment = 0;
  Case = 0;
  Number = -1;
}

namespace {

bool IsDigit(WideChar C) { return C >= u'0' && C <= u'9'; }

std::uint8_t AlignmentOf(WideChar C) {
  switch (C) {
    case u'l': case u'L': return 1;
    case u'r': case u'R': return 2;
    case u'c': case u'C': return 3;
    case u'z': case u'Z': return 4;
    case u'A': return 5;
    case u'a': return 6;
    default: return 0;
  }
}

std::uint8_t CaseOf(WideChar C) {
  switch (C) {
    case u'U': case u'u': return 1;
    case u'L': case u'l': return 2;
    case u'I': case u'i': return 3;
    case u'F': case u'f': return 4;
    default: return 0;
  }
}

}  // namespace

bool TPlaceholderOptions::Parse(WideStringView Text) {
  Reset();
  std::size_t Pos = 0;
  const std::size_t Len = Text.size();
  while (Pos < Len) {
    if (Text[Pos] != u':') return false;
    if (Pos + 1 == Len) return true;  // a final colon ends the options
    const WideChar Letter = Text[Pos + 1];
    if (const std::uint8_t C = CaseOf(Letter)) {
      Case = C;
      Pos += 2;
    } else if (IsDigit(Letter)) {
      std::size_t P = Pos + 1;
      std::int64_t Digits = 0;
      while (P < Len && IsDigit(Text[P])) {
        Digits = Digits * 10 + (Text[P] - u'0');
        if (Digits > MaxWidth) return false;
        ++P;
      }
      if (P == Len) return false;  // a width needs its alignment letter
      const std::uint8_t A = AlignmentOf(Text[P]);
      if (!A) return false;
      Width = static_cast<std::int32_t>(Digits);
      Alignment = A;
      Pos = P + 1;
    } else if (Letter == u'A' || Letter == u'a') {
      std::size_t P = Pos + 2;
      std::int64_t Digits = 0;
      while (P < Len && IsDigit(Text[P])) {
        if (Digits < 0x7FFFFFFF / 10) Digits = Digits * 10 + (Text[P] - u'0');
        ++P;
      }
      Number = static_cast<std::int32_t>(Digits);
      Pos = P;
    } else {
      return false;
    }
  }
  return true;
}

bool TPlaceholderOptions::ParsePlaceholder(TPlaceholderOptions& Options, const WideString& Text, WideString& Name) {
  std::size_t Colon = WideString::npos;
  for (std::size_t I = 0; I + 1 < Text.size(); ++I)
    if (Text[I] == u':') {
      Colon = I;
      break;
    }
  if (Colon == WideString::npos) {
    Options.Reset();
    Name = Text;
    return true;
  }
  if (!Options.Parse(WideStringView(Text).substr(Colon, Text.size() - 1 - Colon))) {
    Name.clear();
    return false;
  }
  Name = Text.substr(0, Colon) + u"%";
  return true;
}

bool TPlaceholderOptions::Equals(const TPlaceholderOptions& A, const TPlaceholderOptions& B) {
  return A.Width == B.Width && A.Alignment == B.Alignment && A.Case == B.Case && A.Number == B.Number;
}

bool TPlaceholderOptions::IsDefault() const {
  return !(Alignment != 0 && Width != 0) && Case == 0 && Number < 0;
}

void TPatternPlaceholder::SetValue(const WideString& Text) {
  FValue = Text;
  ApplyOptions();
}

void TPatternPlaceholder::SetValueAnsi(const AnsiString& Text) {
  FValueAnsi = Text;
  ApplyOptionsAnsi();
}

void TPatternPlaceholder::ClearValue() {
  FValue.clear();
  ApplyOptions();
}

void TPatternPlaceholder::ClearValueAnsi() {
  FValueAnsi.clear();
  ApplyOptionsAnsi();
}

namespace {

template <class S>
void Pad(S& Value, const TPlaceholderOptions& O) {
  using Ch = typename S::value_type;
  if (O.Width <= 0 || static_cast<std::size_t>(O.Width) <= Value.size()) return;
  const std::size_t N = O.Width - Value.size();
  switch (O.Alignment) {
    case 1: Value.insert(0, N, Ch(' ')); break;
    case 2: Value.append(N, Ch(' ')); break;
    case 3:
      Value.insert(0, (N + 1) / 2, Ch(' '));
      Value.append(N / 2, Ch(' '));
      break;
    case 4: Value.insert(0, N, Ch('0')); break;
    case 5: Value.insert(0, N, Ch('A')); break;
    case 6: Value.insert(0, N, Ch('a')); break;
    default: break;
  }
}

}  // namespace

void TPatternPlaceholder::ApplyOptions() {
  if (!FOptions) return;
  if (FOptions->Case) FValue = pattern_detail::ConvertCase(FValue, FOptions->Case);
  Pad(FValue, *FOptions);
}

void TPatternPlaceholder::ApplyOptionsAnsi() {
  if (!FOptions) return;
  if (FOptions->Case) FValueAnsi = pattern_detail::ConvertCaseAnsi(FValueAnsi, FOptions->Case);
  Pad(FValueAnsi, *FOptions);
}

bool TPatternPlaceholder::SameOptions(const TPlaceholderOptions* Options) const {
  if (Options && !Options->IsDefault()) return FOptions && TPlaceholderOptions::Equals(*FOptions, *Options);
  return !FOptions || FOptions->IsDefault();
}

}  // namespace scandroft
