/*
 * Builds character classes and combines them by set operations, treating code units and code
 * points above U+FFFF separately. Code units live in a byte table that SetRange sizes and zeroes
 * before members are marked; higher code points live in a range list that Normalised, Complement
 * and Intersection keep sorted and disjoint. The set operations return new classes, except
 * Subtract, which changes its first argument. Case folding relies on an index from each lower-case
 * unit back to its sources, built on first use. The shared sets are made from the same operations,
 * and since they and the index read the Unicode data, that data must be ready first.
 */
#include "pattern/engine/pattern_char.h"

#include <algorithm>
#include <mutex>

#include "foundations/unicode/unicode_astral.h"
#include "pattern/engine/unicode_access.h"

namespace scandroft {

using pattern_detail::CategoryOf;
using pattern_detail::LowerOf;
using pattern_detail::UpperOf;
using pattern_detail::LowerCasedTo;

namespace {

using TAstral = std::vector<std::pair<char32_t, char32_t>>;
constexpr char32_t kFirstAstral = 0x10000, kLastAstral = 0x10FFFF;

// Sorts and joins overlapping or adjacent ranges.
TAstral Normalised(TAstral r) {
  std::sort(r.begin(), r.end());
  TAstral out;
  for (const auto& x : r) {
    // The + 1 also joins neighbours: 10000..10005 and 10006..10010 become one range. The max keeps
    // the longer end when x lies wholly inside the previous range. Equals depends on this single
    // form.
    if (!out.empty() && x.first <= out.back().second + 1) out.back().second = std::max(out.back().second, x.second);
    else out.push_back(x);
  }
  return out;
}

// Needs sorted, disjoint ranges; next is the first code point not yet dealt with. An empty list
// gives 10000..10FFFF, and a range ending at 10FFFF moves next past the end, so no last gap is
// added.
TAstral Complement(const TAstral& a) {
  TAstral out;
  char32_t next = kFirstAstral;
  for (const auto& x : a) {
    if (x.first > next) out.emplace_back(next, x.first - 1);
    next = x.second + 1;
  }
  if (next <= kLastAstral) out.emplace_back(next, kLastAstral);
  return out;
}

TAstral Intersection(const TAstral& a, const TAstral& b) {
  TAstral out;
  for (std::size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const char32_t l = std::max(a[i].first, b[j].first), h = std::min(a[i].second, b[j].second);
    if (l <= h) out.emplace_back(l, h);
    // The range that ends first can meet nothing further in the other list, so that one is passed.
    if (a[i].second < b[j].second) ++i;
    else ++j;
  }
  return out;
}

}  // namespace

bool TPatternChar::ContainsAstral(char32_t c) const {
  auto it = std::upper_bound(Astral.begin(), Astral.end(), c,
                             [](char32_t x, const std::pair<char32_t, char32_t>& r) { return x < r.first; });
  // upper_bound finds the first range starting after c, so just the range before it can hold c. At
  // begin() no range starts early enough.
  return it != Astral.begin() && (--it)->second >= c;
}

bool TPatternChar::MayHoldPairOf(WideChar high) const {
  // One high surrogate covers 0x400 code points: D801 gives 10400..107FF. An overlap with that
  // block means that some low surrogate may complete a member.
  const char32_t first = 0x10000 + ((char32_t(high) - 0xD800) << 10), last = first + 0x3FF;
  for (const auto& x : Astral)
    if (x.first <= last && x.second >= first) return true;
  return false;
}

TPatternChar* TPatternChar::CreateCodePointRange(char32_t a, char32_t b) {
  if (a > b) std::swap(a, b);
  if (b > kLastAstral) b = kLastAstral;
  // A range across the border is split: FFF0..10010 puts FFF0..FFFF in the table and 10000..10010
  // in Astral.
  TPatternChar* r = a < kFirstAstral ? CreateRange(static_cast<WideChar>(a),
                                                   static_cast<WideChar>(std::min<char32_t>(b, 0xFFFF)))
                                     : new TPatternChar;
  if (b >= kFirstAstral) r->Astral.emplace_back(std::max(a, kFirstAstral), b);
  return r;
}

// The arguments are unsigned, not WideChar, so that 0..FFFF gives a size of 0x10000 instead of
// wrapping to 0. Old members are lost, and l > h sets the empty form, Lo 1 and Hi 0.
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

// Trims zero bytes at both ends, so that Lo and Hi are members again. With Lo 0x61 and the table
// 0, 1, 1, 0 the result is 0x62..0x63. A table without members becomes the empty form.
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
  // The units between the two cases stay zero: for k the table runs from 0x4B to 0x6B, 33 bytes
  // with two of them set.
  r->SetRange(std::min(l, u), std::max(l, u));
  r->Members[l - r->Lo] = 1;
  r->Members[u - r->Lo] = 1;
  return r;
}

TPatternChar* TPatternChar::CreateSet(const WideString& text) {
  auto* r = new TPatternChar;
  if (text.empty()) return r;
  r->SetRange(text.front(), text.back());
  // A unit outside the range set by the first and last one is skipped, which keeps the write
  // inside the table.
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
  r->Astral = AstralRangesOf(categories);
  auto in = [categories](unsigned c) { return ((categories >> CategoryOf(static_cast<WideChar>(c))) & 1u) != 0; };
  unsigned first = 0;
  while (first <= 0xFFFF && !in(first)) ++first;
  // Categories found just above U+FFFF leave the table empty, but Astral is already filled.
  if (first > 0xFFFF) return r;
  unsigned last = 0xFFFF;
  while (!in(last)) --last;
  r->SetRange(first, last);
  for (unsigned c = first; c <= last; ++c) r->Members[c - first] = in(c) ? 1 : 0;
  return r;
}

// Shared is not copied, so the clone of a shared set may be changed and belongs to the caller.
TPatternChar* TPatternChar::Clone(const TPatternChar& source) {
  auto* r = new TPatternChar;
  r->Members = source.Members;
  r->Lo = source.Lo;
  r->Hi = source.Hi;
  r->Astral = source.Astral;
  return r;
}

bool TPatternChar::IsEmpty() const {
  if (!Astral.empty()) return false;
  if (Lo > Hi) return true;
  // Looks for the value 1 itself, so the table must hold nothing but 0 and 1.
  return std::find(Members.begin(), Members.end(), 1) == Members.end();
}

bool TPatternChar::Equals(const TPatternChar* a, const TPatternChar* b) {
  if (a == b) return true;
  if (!a || !b || a->Astral != b->Astral) return false;
  auto noUnits = [](const TPatternChar* x) {
    return x->Lo > x->Hi || std::find(x->Members.begin(), x->Members.end(), 1) == x->Members.end();
  };
  if (noUnits(a) || noUnits(b)) return noUnits(a) && noUnits(b);
  const unsigned l = std::max(a->Lo, b->Lo);
  const unsigned h = std::min(a->Hi, b->Hi);
  if (a->Lo > a->Hi || b->Lo > b->Hi || l > h) return false;
  // Where one table reaches beyond the other, a member there has no counterpart, so those parts
  // must be zero.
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

// The result is not narrowed, so its table may begin or end with zero bytes, or have no member at
// all. IsEmpty and Equals allow for that.
TPatternChar* TPatternChar::Intersect(const TPatternChar& a, const TPatternChar& b) {
  auto* r = new TPatternChar;
  r->Astral = Intersection(a.Astral, b.Astral);
  const unsigned l = std::max(a.Lo, b.Lo);
  const unsigned h = std::min(a.Hi, b.Hi);
  if (a.Lo > a.Hi || b.Lo > b.Hi || l > h) return r;
  r->SetRange(l, h);
  for (unsigned c = l; c <= h; ++c)
    r->Members[c - l] = (a.Members[c - a.Lo] && b.Members[c - b.Lo]) ? 1 : 0;
  return r;
}

TPatternChar* TPatternChar::Union(const TPatternChar& a, const TPatternChar& b) {
  TAstral astral = a.Astral;
  astral.insert(astral.end(), b.Astral.begin(), b.Astral.end());
  TPatternChar* r;
  // An empty side is kept out of UnionOfUnits, where its Lo of 1 would stretch the table down to
  // 1. The clone's Astral is replaced below by the joined list.
  if (a.Lo > a.Hi || a.Members.empty()) r = Clone(b);
  else if (b.Lo > b.Hi || b.Members.empty()) r = Clone(a);
  else r = UnionOfUnits(a, b);
  r->Astral = Normalised(std::move(astral));
  return r;
}

TPatternChar* TPatternChar::UnionOfUnits(const TPatternChar& a, const TPatternChar& b) {
  auto* r = new TPatternChar;
  r->SetRange(std::min(a.Lo, b.Lo), std::max(a.Hi, b.Hi));
  for (const TPatternChar* x : {&a, &b})
    for (unsigned c = x->Lo; c <= x->Hi; ++c)
      if (x->Members[c - x->Lo]) r->Members[c - r->Lo] = 1;
  return r;
}

void TPatternChar::Subtract(TPatternChar& a, const TPatternChar& b) {
  // Intersecting with the complement can split a range: 1F600..1F64F without 1F610..1F61F leaves
  // 1F600..1F60F and 1F620..1F64F.
  a.Astral = Intersection(a.Astral, Complement(b.Astral));
  if (a.Lo > a.Hi) return;
  for (unsigned c = a.Lo; c <= a.Hi; ++c)
    if (a.Members[c - a.Lo] && b.Contains(static_cast<WideChar>(c))) a.Members[c - a.Lo] = 0;
  a.Narrow();
}

TPatternChar* TPatternChar::Invert(const TPatternChar& a) {
  auto* r = new TPatternChar;
  r->SetRange(0, 0xFFFF);
  // Contains is false outside a's own range, so an empty class turns into all code units. The
  // counter is unsigned since a 16-bit one could not pass 0xFFFF and the loop would not end.
  for (unsigned c = 0; c <= 0xFFFF; ++c) r->Members[c] = a.Contains(static_cast<WideChar>(c)) ? 0 : 1;
  r->Narrow();
  r->Astral = Complement(a.Astral);
  return r;
}

TPatternChar* TPatternChar::CaseFold(const TPatternChar& a) {
  auto* r = new TPatternChar;
  // Cased code points above U+FFFF are few (those of Lu, Ll and Lt), so each
  // member among them brings its other cases one by one.
  static const TAstral kCased = AstralRangesOf((1u << ucLu) | (1u << ucLl) | (1u << ucLt));
  TAstral astral = a.Astral;
  // The loop runs over a separate list, so appending to astral does not disturb it. The
  // single-point ranges may repeat or touch, which Normalised settles afterwards.
  for (const auto& [first, last] : Intersection(a.Astral, kCased)) {
    for (char32_t c = first; c <= last; ++c) {
      const char32_t l = AstralLowerOf(c), u = AstralUpperOf(c), lu = AstralUpperOf(l);
      for (char32_t d : {l, u, lu}) astral.emplace_back(d, d);
    }
  }
  r->Astral = Normalised(std::move(astral));
  if (a.Lo > a.Hi) return r;
  // A case-insensitive literal c matches every d with lower(d) = lower(c),
  // so the class holds every code unit whose lower case is that of a member
  // (U+212A KELVIN SIGN beside k and K), besides each member's own upper
  // case and the member itself (title-case U+01C5 is neither mapping).
  std::vector<std::uint8_t> all(0x10000, 0), lowers(0x10000, 0);
  unsigned lo = 0xFFFF, hi = 0;
  auto add = [&](WideChar d) {
    all[d] = 1;
    lo = std::min<unsigned>(lo, d);
    hi = std::max<unsigned>(hi, d);
  };
  for (unsigned c = a.Lo; c <= a.Hi; ++c) {
    if (!a.Members[c - a.Lo]) continue;
    const WideChar w = static_cast<WideChar>(c);
    add(w);
    add(UpperOf(w));
    // Members with the same lower case, such as K and k, need the reverse lookup once. The member
    // and its upper case are added before this test, because they can differ between such members.
    if (lowers[LowerOf(w)]) continue;
    lowers[LowerOf(w)] = 1;
    for (WideChar d : LowerCasedTo(LowerOf(w))) add(d);
  }
  r->SetRange(lo, hi);
  std::copy(all.begin() + lo, all.begin() + hi + 1, r->Members.begin());
  return r;
}

namespace pattern_detail {

namespace {

// Every code unit, grouped by a key below `keys`, each group ascending.
struct TUnitIndex {
  std::vector<std::uint32_t> Start;  // of each key's group in Units
  std::vector<WideChar> Units;

  template <class Key>
  TUnitIndex(unsigned keys, Key key) : Start(keys + 1, 0), Units(0x10000) {
    // A counting sort. Counts go one slot up, so that the sums below turn them into group starts:
    // groups of 2, 0 and 1 units give 0, 2, 2, 3. The key must stay below keys, or the write
    // leaves Start.
    for (unsigned d = 0; d < 0x10000; ++d) ++Start[key(WideChar(d)) + 1u];
    for (unsigned k = 0; k < keys; ++k) Start[k + 1] += Start[k];
    std::vector<std::uint32_t> next(Start.begin(), Start.end() - 1);
    // Walking the units upward keeps each group ascending. next is a copy of the starts, because
    // Start itself must stay intact for Of.
    for (unsigned d = 0; d < 0x10000; ++d) Units[next[key(WideChar(d))]++] = WideChar(d);
  }
  std::span<const WideChar> Of(unsigned k) const { return {Units.data() + Start[k], Start[k + 1] - Start[k]}; }
};

}  // namespace

// The index is built on the first call and kept, so the Unicode data must be ready by then. The
// span points into it and stays valid. For k it holds K, k and U+212A.
std::span<const WideChar> LowerCasedTo(WideChar c) {
  static const TUnitIndex index(0x10000, LowerOf);
  return index.Of(c);
}

std::span<const WideChar> UnitsOfCategory(std::uint8_t cat) {
  // The mask keeps the key below the 32 groups; the lookup below uses the same mask.
  static const TUnitIndex index(32, [](WideChar d) { return CategoryOf(d) & 31u; });
  return index.Of(cat & 31u);
}

}  // namespace pattern_detail

// These stay null until InitSharedCharSets has run.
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

// The order matters: AsciiLetters is made from the two letter sets, and AsciiWordChars from
// AsciiLetters and DigitChars.
void BuildSharedCharSets() {
  DigitChars = MakeShared(TPatternChar::CreateRange(u'0', u'9'));
  // The second 0 just sets the same byte again. What CreateSet needs is the smallest character
  // first and the largest last.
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
    // Union returns a class of its own, so its inputs can be freed.
    delete lettersDigits;
    delete underscore;
  }
  // Covers LF, VT, FF and CR. NEL, LS and PS, which the matcher's line tests also accept, are not
  // in this set.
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
  // Threads that call this together wait until the sets are complete, so none returns with a
  // pointer still null.
  static std::once_flag once;
  std::call_once(once, BuildSharedCharSets);
}

}  // namespace scandroft
