#include "pattern/engine/pattern_char.h"

#include <algorithm>
#include <mutex>

#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::CategoryOf;
using pattern_detail::LowerOf;
using pattern_detail::UpperOf;

void TPatternChar::SetRange(unsigned l, unsigned h) {
  if (l > h) {
    Lo = 1;
    Hi = 0;
    Members.clear();
    return;
  }
  Lo = static_cast<WideChar>(l);
  Hi = static_cast<WideChar>(h);
  Members.assign(h - l + 1, 0);
}

void TPatternChar::Narrow() {
  if (Lo > Hi) return;
  std::size_t first = 0;
  std::size_t last = Members.size();
  while (first < last && !Members[first]) ++first;
  while (last > first && !Members[last - 1]) --last;
  if (first == last) {
    SetRange(1, 0);
    return;
  }
  std::vector<std::uint8_t> cut(Members.begin() + first, Members.begin() + last);
  const unsigned newLo = Lo + first;
  Members.swap(cut);
  Lo = static_cast<WideChar>(newLo);
  Hi = static_cast<WideChar>(newLo + Members.size() - 1);
}

TPatternChar* TPatternChar::CreateChar(WideChar c) {
  auto* r = new TPatternChar;
  r->SetRange(c, c);
  r->Members[0] = 1;
  return r;
}

TPatternChar* TPatternChar::CreateBothCases(WideChar c) {
  const WideChar l = LowerOf(c);
  const WideChar u = UpperOf(c);
  if (l == u) return CreateChar(c);
  auto* r = new TPatternChar;
  r->SetRange(std::min(l, u), std::max(l, u));
  r->Members[l - r->Lo] = 1;
  r->Members[u - r->Lo] = 1;
  return r;
}

TPatternChar* TPatternChar::CreateSet(const WideString& text) {
  auto* r = new TPatternChar;
  if (text.empty()) return r;
  r->SetRange(text.front(), text.back());
  for (WideChar c : text)
    if (c >= r->Lo && c <= r->Hi) r->Members[c - r->Lo] = 1;
  return r;
}

TPatternChar* TPatternChar::CreateRange(WideChar a, WideChar b) {
  auto* r = new TPatternChar;
  r->SetRange(std::min(a, b), std::max(a, b));
  std::fill(r->Members.begin(), r->Members.end(), 1);
  return r;
}

TPatternChar* TPatternChar::CreateCategories(std::uint32_t categories) {
  auto* r = new TPatternChar;
  auto in = [categories](unsigned c) { return ((categories >> CategoryOf(static_cast<WideChar>(c))) & 1u) != 0; };
  unsigned first = 0;
  while (first <= 0xFFFF && !in(first)) ++first;
  if (first > 0xFFFF) return r;
  unsigned last = 0xFFFF;
  while (!in(last)) --last;
  r->SetRange(first, last);
  for (unsigned c = first; c <= last; ++c) r->Members[c - first] = in(c) ? 1 : 0;
  return r;
}

TPatternChar* TPatternChar::Clone(const TPatternChar& source) {
  auto* r = new TPatternChar;
  r->Members = source.Members;
  r->Lo = source.Lo;
  r->Hi = source.Hi;
  return r;
}

bool TPatternChar::IsEmpty() const {
  if (Lo > Hi) return true;
  return std::find(Members.begin(), Members.end(), 1) == Members.end();
}

bool TPatternChar::Equals(const TPatternChar* a, const TPatternChar* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  const unsigned l = std::max(a->Lo, b->Lo);
  const unsigned h = std::min(a->Hi, b->Hi);
  if (a->Lo > a->Hi || b->Lo > b->Hi || l > h) return false;
  auto outsideEmpty = [l, h](const TPatternChar* x) {
    for (unsigned c = x->Lo; c <= x->Hi; ++c)
      if ((c < l || c > h) && x->Members[c - x->Lo]) return false;
    return true;
  };
  if (!outsideEmpty(a) || !outsideEmpty(b)) return false;
  for (unsigned c = l; c <= h; ++c)
    if ((a->Members[c - a->Lo] != 0) != (b->Members[c - b->Lo] != 0)) return false;
  return true;
}

TPatternChar* TPatternChar::Intersect(const TPatternChar& a, const TPatternChar& b) {
  auto* r = new TPatternChar;
  const unsigned l = std::max(a.Lo, b.Lo);
  const unsigned h = std::min(a.Hi, b.Hi);
  if (a.Lo > a.Hi || b.Lo > b.Hi || l > h) return r;
  r->SetRange(l, h);
  for (unsigned c = l; c <= h; ++c)
    r->Members[c - l] = (a.Members[c - a.Lo] && b.Members[c - b.Lo]) ? 1 : 0;
  return r;
}

TPatternChar* TPatternChar::Union(const TPatternChar& a, const TPatternChar& b) {
  if (a.Lo > a.Hi || a.Members.empty()) return Clone(b);
  if (b.Lo > b.Hi || b.Members.empty()) return Clone(a);
  auto* r = new TPatternChar;
  r->SetRange(std::min(a.Lo, b.Lo), std::max(a.Hi, b.Hi));
  for (const TPatternChar* x : {&a, &b})
    for (unsigned c = x->Lo; c <= x->Hi; ++c)
      if (x->Members[c - x->Lo]) r->Members[c - r->Lo] = 1;
  return r;
}

void TPatternChar::Subtract(TPatternChar& a, const TPatternChar& b) {
  if (a.Lo > a.Hi) return;
  for (unsigned c = a.Lo; c <= a.Hi; ++c)
    if (a.Members[c - a.Lo] && b.Contains(static_cast<WideChar>(c))) a.Members[c - a.Lo] = 0;
  a.Narrow();
}

TPatternChar* TPatternChar::Invert(const TPatternChar& a) {
  auto* r = new TPatternChar;
  r->SetRange(0, 0xFFFF);
  for (unsigned c = 0; c <= 0xFFFF; ++c) r->Members[c] = a.Contains(static_cast<WideChar>(c)) ? 0 : 1;
  r->Narrow();
  return r;
}

TPatternChar* TPatternChar::CaseFold(const TPatternChar& a) {
  auto* r = new TPatternChar;
  if (a.Lo > a.Hi) return r;
  std::vector<std::uint8_t> all(0x10000, 0);
  for (unsigned c = a.Lo; c <= a.Hi; ++c) {
    if (!a.Members[c - a.Lo]) continue;
    const WideChar w = static_cast<WideChar>(c);
    // Keeping c itself matters for title-case letters (U+01C5), which are
    // neither their own lower nor upper mapping.
    all[c] = 1;
    all[LowerOf(w)] = 1;
    all[UpperOf(w)] = 1;
  }
  r->SetRange(0, 0xFFFF);
  r->Members.swap(all);
  r->Narrow();
  return r;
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

TPatternChar* MakeShared(TPatternChar* c) {
  c->Shared = true;
  return c;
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
    TPatternChar* lettersDigits = TPatternChar::Union(*AsciiLetters, *DigitChars);
    TPatternChar* underscore = TPatternChar::CreateChar(u'_');
    AsciiWordChars = MakeShared(TPatternChar::Union(*lettersDigits, *underscore));
    delete lettersDigits;
    delete underscore;
  }
  LineBreakChars = MakeShared(TPatternChar::CreateRange(0x0A, 0x0D));
  TabAndLineBreakChars = MakeShared(TPatternChar::CreateRange(0x09, 0x0D));
  {
    // Zs = 22, Zl = 23, Zp = 24.
    TPatternChar* spaces = TPatternChar::CreateCategories((1u << 22) | (1u << 23) | (1u << 24));
    WhiteSpaceChars = MakeShared(TPatternChar::Union(*spaces, *TabAndLineBreakChars));
    delete spaces;
  }
}

}  // namespace

void InitSharedCharSets() {
  static std::once_flag once;
  std::call_once(once, BuildSharedCharSets);
}

}  // namespace scandroft
