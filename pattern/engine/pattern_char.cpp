#include "pattern/engine/pattern_char.h"

#include <algorithm>
#include <mutex>

#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::CategoryOf;
using pattern_detail::LowerOf;
using pattern_detail::UpperOf;

void TPatternChar::SetRange(unsigned L, unsigned H) {
  if (L > H) {
    Lo = 1;
    Hi = 0;
    Members.clear();
    return;
  }
  Lo = static_cast<WideChar>(L);
  Hi = static_cast<WideChar>(H);
  Members.assign(H - L + 1, 0);
}

void TPatternChar::Narrow() {
  if (Lo > Hi) return;
  std::size_t First = 0;
  std::size_t Last = Members.size();
  while (First < Last && !Members[First]) ++First;
  while (Last > First && !Members[Last - 1]) --Last;
  if (First == Last) {
    SetRange(1, 0);
    return;
  }
  std::vector<std::uint8_t> Cut(Members.begin() + First, Members.begin() + Last);
  const unsigned NewLo = Lo + First;
  Members.swap(Cut);
  Lo = static_cast<WideChar>(NewLo);
  Hi = static_cast<WideChar>(NewLo + Members.size() - 1);
}

TPatternChar* TPatternChar::CreateChar(WideChar C) {
  auto* R = new TPatternChar;
  R->SetRange(C, C);
  R->Members[0] = 1;
  return R;
}

TPatternChar* TPatternChar::CreateBothCases(WideChar C) {
  const WideChar L = LowerOf(C);
  const WideChar U = UpperOf(C);
  if (L == U) return CreateChar(C);
  auto* R = new TPatternChar;
  R->SetRange(std::min(L, U), std::max(L, U));
  R->Members[L - R->Lo] = 1;
  R->Members[U - R->Lo] = 1;
  return R;
}

TPatternChar* TPatternChar::CreateSet(const WideString& Text) {
  auto* R = new TPatternChar;
  if (Text.empty()) return R;
  R->SetRange(Text.front(), Text.back());
  for (WideChar C : Text)
    if (C >= R->Lo && C <= R->Hi) R->Members[C - R->Lo] = 1;
  return R;
}

TPatternChar* TPatternChar::CreateRange(WideChar A, WideChar B) {
  auto* R = new TPatternChar;
  R->SetRange(std::min(A, B), std::max(A, B));
  std::fill(R->Members.begin(), R->Members.end(), 1);
  return R;
}

TPatternChar* TPatternChar::CreateCategories(std::uint32_t Categories) {
  auto* R = new TPatternChar;
  auto In = [Categories](unsigned C) { return ((Categories >> CategoryOf(static_cast<WideChar>(C))) & 1u) != 0; };
  unsigned First = 0;
  while (First <= 0xFFFF && !In(First)) ++First;
  if (First > 0xFFFF) return R;
  unsigned Last = 0xFFFF;
  while (!In(Last)) --Last;
  R->SetRange(First, Last);
  for (unsigned C = First; C <= Last; ++C) R->Members[C - First] = In(C) ? 1 : 0;
  return R;
}

TPatternChar* TPatternChar::Clone(const TPatternChar& Source) {
  auto* R = new TPatternChar;
  R->Members = Source.Members;
  R->Lo = Source.Lo;
  R->Hi = Source.Hi;
  return R;
}

bool TPatternChar::IsEmpty() const {
  if (Lo > Hi) return true;
  return std::find(Members.begin(), Members.end(), 1) == Members.end();
}

bool TPatternChar::Equals(const TPatternChar* A, const TPatternChar* B) {
  if (A == B) return true;
  if (!A || !B) return false;
  const unsigned L = std::max(A->Lo, B->Lo);
  const unsigned H = std::min(A->Hi, B->Hi);
  if (A->Lo > A->Hi || B->Lo > B->Hi || L > H) return false;
  auto OutsideEmpty = [L, H](const TPatternChar* X) {
    for (unsigned C = X->Lo; C <= X->Hi; ++C)
      if ((C < L || C > H) && X->Members[C - X->Lo]) return false;
    return true;
  };
  if (!OutsideEmpty(A) || !OutsideEmpty(B)) return false;
  for (unsigned C = L; C <= H; ++C)
    if ((A->Members[C - A->Lo] != 0) != (B->Members[C - B->Lo] != 0)) return false;
  return true;
}

TPatternChar* TPatternChar::Intersect(const TPatternChar& A, const TPatternChar& B) {
  auto* R = new TPatternChar;
  const unsigned L = std::max(A.Lo, B.Lo);
  const unsigned H = std::min(A.Hi, B.Hi);
  if (A.Lo > A.Hi || B.Lo > B.Hi || L > H) return R;
  R->SetRange(L, H);
  for (unsigned C = L; C <= H; ++C)
    R->Members[C - L] = (A.Members[C - A.Lo] && B.Members[C - B.Lo]) ? 1 : 0;
  return R;
}

TPatternChar* TPatternChar::Union(const TPatternChar& A, const TPatternChar& B) {
  if (A.Lo > A.Hi || A.Members.empty()) return Clone(B);
  if (B.Lo > B.Hi || B.Members.empty()) return Clone(A);
  auto* R = new TPatternChar;
  R->SetRange(std::min(A.Lo, B.Lo), std::max(A.Hi, B.Hi));
  for (const TPatternChar* X : {&A, &B})
    for (unsigned C = X->Lo; C <= X->Hi; ++C)
      if (X->Members[C - X->Lo]) R->Members[C - R->Lo] = 1;
  return R;
}

void TPatternChar::Subtract(TPatternChar& A, const TPatternChar& B) {
  if (A.Lo > A.Hi) return;
  for (unsigned C = A.Lo; C <= A.Hi; ++C)
    if (A.Members[C - A.Lo] && B.Contains(static_cast<WideChar>(C))) A.Members[C - A.Lo] = 0;
  A.Narrow();
}

TPatternChar* TPatternChar::Invert(const TPatternChar& A) {
  auto* R = new TPatternChar;
  R->SetRange(0, 0xFFFF);
  for (unsigned C = 0; C <= 0xFFFF; ++C) R->Members[C] = A.Contains(static_cast<WideChar>(C)) ? 0 : 1;
  R->Narrow();
  return R;
}

TPatternChar* TPatternChar::CaseFold(const TPatternChar& A) {
  auto* R = new TPatternChar;
  if (A.Lo > A.Hi) return R;
  std::vector<std::uint8_t> All(0x10000, 0);
  for (unsigned C = A.Lo; C <= A.Hi; ++C) {
    if (!A.Members[C - A.Lo]) continue;
    const WideChar W = static_cast<WideChar>(C);
    // Keeping c itself matters for title-case letters (U+01C5), which are
    // neither their own lower nor upper mapping.
    All[C] = 1;
    All[LowerOf(W)] = 1;
    All[UpperOf(W)] = 1;
  }
  R->SetRange(0, 0xFFFF);
  R->Members.swap(All);
  R->Narrow();
  return R;
}

TPatternChar* DigitChars = nullptr;
TPatternChar* HexDigitsUpper = nullptr;
TPatternChar* HexDigitsLower = nullptr;
TPatternChar* HexDigits = nullptr;
TPatternChar* UpperLetters = nullptr;
TPatternChar* LowerLetters = nullptr;
TPatternChar* AsciiLetters = nullptr;
TPatternChar* AsciiWordChars = nullptr;
TPatternChar* LineBreakChars = nullptr;
TPatternChar* TabAndLineBreakChars = nullptr;
TPatternChar* WhiteSpaceChars = nullptr;

namespace {

TPatternChar* MakeShared(TPatternChar* C) {
  C->Shared = true;
  return C;
}

void BuildSharedCharSets() {
  DigitChars = MakeShared(TPatternChar::CreateRange(u'0', u'9'));
  HexDigitsUpper = MakeShared(TPatternChar::CreateSet(u"01234567890ABCDEF"));
  HexDigitsLower = MakeShared(TPatternChar::CreateSet(u"01234567890abcdef"));
  HexDigits = MakeShared(TPatternChar::CreateSet(u"01234567890ABCDEFabcdef"));
  UpperLetters = MakeShared(TPatternChar::CreateRange(u'A', u'Z'));
  LowerLetters = MakeShared(TPatternChar::CreateRange(u'a', u'z'));
  AsciiLetters = MakeShared(TPatternChar::Union(*UpperLetters, *LowerLetters));
  {
    TPatternChar* LettersDigits = TPatternChar::Union(*AsciiLetters, *DigitChars);
    TPatternChar* Underscore = TPatternChar::CreateChar(u'_');
    AsciiWordChars = MakeShared(TPatternChar::Union(*LettersDigits, *Underscore));
    delete LettersDigits;
    delete Underscore;
  }
  LineBreakChars = MakeShared(TPatternChar::CreateRange(0x0A, 0x0D));
  TabAndLineBreakChars = MakeShared(TPatternChar::CreateRange(0x09, 0x0D));
  {
    // Zs = 22, Zl = 23, Zp = 24.
    TPatternChar* Spaces = TPatternChar::CreateCategories((1u << 22) | (1u << 23) | (1u << 24));
    WhiteSpaceChars = MakeShared(TPatternChar::Union(*Spaces, *TabAndLineBreakChars));
    delete Spaces;
  }
}

}  // namespace

void InitSharedCharSets() {
  static std::once_flag Once;
  std::call_once(Once, BuildSharedCharSets);
}

}  // namespace scandroft
