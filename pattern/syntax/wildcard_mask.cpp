/*
 * Parses a mask once into a list of elements, then tests whole names against that list without
 * regard to case. Literals are folded while parsing and name characters while matching, so both
 * meet in lower case; set ranges stay as written and are tried against several case forms instead.
 * An ASCII name runs through the matcher as bytes, any other as code points cached in its
 * TMaskName, and one template serves both.
 */
#include "pattern/syntax/wildcard_mask.h"

#include <type_traits>

#include "foundations/unicode/unicode_tables.h"
#include "pattern/syntax/mask_errors.h"

namespace scandroft {

namespace {

// Code points of a UTF-8 text; surrogate pairs joined, invalid bytes kept
// as their U+DCxx stand-ins so that every name can be matched.
std::u32string CodePoints(std::string_view utf8) {
  const WideString wide = Utf8ToWide(utf8);
  std::u32string out;
  out.reserve(wide.size());
  for (size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      out += static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (wide[i + 1] - 0xDC00));
      ++i;
    } else {
      out += c;
    }
  }
  return out;
}

bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The table is used for 16-bit values only; a code point above them keeps its case and must match
// exactly.
char32_t Fold(char32_t c) { return c < 0x10000 ? UnicodeLowerTable[c] : c; }

}  // namespace

// Holds a view, not a copy: the text must outlive this object, since conversion may come later.
TMaskName::TMaskName(std::string_view utf8) : FUtf8(utf8), FAscii(IsAscii(utf8)) {}

const std::u32string& TMaskName::CodePoints() const {
  if (!FConverted) {
    FPoints = scandroft::CodePoints(FUtf8);
    FConverted = true;
  }
  return FPoints;
}

TMask::TMask(std::string_view mask) {
  const std::u32string m = CodePoints(mask);
  for (size_t i = 0; i < m.size(); ++i) {
    const char32_t c = m[i];
    if (c == '*') {
      if (FElements.empty() || FElements.back().Kind != TKind::AnyRun) FElements.push_back({TKind::AnyRun});
    } else if (c == '?') {
      FElements.push_back({TKind::AnyOne});
    } else if (c == '[') {
      TElement e{TKind::Set};
      size_t j = i + 1;
      if (j < m.size() && m[j] == '!') {
        e.Negated = true;
        ++j;
      }
      bool closed = false;
      for (; j < m.size(); ++j) {
        // A "]" in first place is a member, so "[]]" matches "]" while "[]" counts as unclosed.
        if (m[j] == ']' && !e.Ranges.empty()) {
          closed = true;
          break;
        }
        char32_t lo = m[j];
        char32_t hi = lo;
        // A "-" just before "]" is a plain member: "[a-]" takes "a" and "-".
        if (j + 2 < m.size() && m[j + 1] == '-' && m[j + 2] != ']') {
          hi = m[j + 2];
          j += 2;
          // Positions count code points from 1: "[z-a]" reports 4, the "a".
          if (hi < lo) throw EMaskException(mask, static_cast<int>(j + 1));
        }
        e.Ranges.emplace_back(lo, hi);
      }
      if (!closed) throw EMaskException(mask, static_cast<int>(m.size() + 1));
      FElements.push_back(std::move(e));
      i = j;
    } else {
      FElements.push_back({TKind::Literal, Fold(c)});
    }
  }
  // "*.*" means every name, with or without a dot.
  if (FElements.size() == 3 && FElements[0].Kind == TKind::AnyRun && FElements[1].Kind == TKind::Literal &&
      FElements[1].Ch == '.' && FElements[2].Kind == TKind::AnyRun)
    FElements.resize(1);
}

bool TMask::ElementMatches(const TElement& e, char32_t c) const {
  switch (e.Kind) {
    case TKind::Literal: return Fold(c) == e.Ch;
    case TKind::AnyOne: return true;
    case TKind::Set: {
      // A range matches in either case: [a-z] takes "Q".
      const char32_t folded = Fold(c);
      const char32_t upper = c < 0x10000 ? UnicodeUpperTable[c] : c;
      bool in = false;
      for (const auto& [lo, hi] : e.Ranges)
        if ((c >= lo && c <= hi) || (folded >= lo && folded <= hi) || (upper >= lo && upper <= hi)) {
          in = true;
          break;
        }
      // Negation is applied after all case forms, so "[!a-z]" refuses "Q" too.
      return in != e.Negated;
    }
    case TKind::AnyRun: return true;
  }
  return false;
}

bool TMask::Matches(std::string_view name) const { return Matches(TMaskName(name)); }

bool TMask::Matches(const TMaskName& name) const {
  // An ASCII byte is its own code point.
  if (name.Ascii()) return MatchesText(name.Utf8());
  return MatchesCodePoints(name.CodePoints());
}

bool TMask::MatchesCodePoints(std::u32string_view name) const { return MatchesText(name); }

template <class Char>
bool TMask::MatchesText(std::basic_string_view<Char> s) const {
  // Greedy matching that backtracks only to the last "*": linear in practice,
  // O(mask x name) at worst, never exponential.
  size_t si = 0, ei = 0;
  // npos means that no "*" has been seen, which makes a mismatch final.
  size_t starElement = std::string::npos, starText = 0;
  while (si < s.size()) {
    if (ei < FElements.size() && FElements[ei].Kind == TKind::AnyRun) {
      starElement = ei++;
      starText = si;
    } else if (ei < FElements.size() &&
               ElementMatches(FElements[ei], static_cast<char32_t>(static_cast<std::make_unsigned_t<Char>>(s[si])))) {
      ++ei;
      ++si;
    } else if (starElement != std::string::npos) {
      // The last "*" takes one more character and the rest is retried: "*ab" on "aab" fails at the
      // second "a", then succeeds from index 1.
      ei = starElement + 1;
      si = ++starText;
    } else {
      return false;
    }
  }
  while (ei < FElements.size() && FElements[ei].Kind == TKind::AnyRun) ++ei;
  // Elements left over would need more characters; an empty mask matches only an empty name.
  return ei == FElements.size();
}

}  // namespace scandroft
