// Character classes of the pattern engine: sets of UTF-16 code units kept as
// a byte table over the range between the smallest and largest member.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TPatternChar {
 public:
  // Members[c - Lo] tells whether c belongs; nothing outside Lo..Hi does.
  // Lo > Hi means the class is empty (and the table may be empty too).
  std::vector<std::uint8_t> Members;
  WideChar Lo = 1;
  WideChar Hi = 0;
  // Members above U+FFFF (which the data holds as surrogate pairs): sorted,
  // disjoint, non-adjacent ranges of code points.
  std::vector<std::pair<char32_t, char32_t>> Astral;
  // One of the shared sets: tokens holding it never free it.
  bool Shared = false;

  // Constructors return new, unshared classes owned by the caller.
  static TPatternChar* CreateChar(WideChar c);
  // The lower- and upper-case mapping of c (c itself when both are c).
  static TPatternChar* CreateBothCases(WideChar c);
  // Every code unit of text; text's first unit must be its smallest and its
  // last its largest.
  static TPatternChar* CreateSet(const WideString& text);
  static TPatternChar* CreateRange(WideChar a, WideChar b);
  // Code points a..b in either order, above U+FFFF too.
  static TPatternChar* CreateCodePointRange(char32_t a, char32_t b);
  // Bit n of categories = general category n of the Unicode tables, in every
  // plane.  A set that no code point has gives an empty class.
  static TPatternChar* CreateCategories(std::uint32_t categories);
  static TPatternChar* Clone(const TPatternChar& source);

  bool Contains(WideChar c) const { return c >= Lo && c <= Hi && Members[c - Lo] != 0; }
  bool ContainsCodePoint(char32_t c) const {
    return c < 0x10000 ? Contains(static_cast<WideChar>(c)) : ContainsAstral(c);
  }
  // Whether a code point above U+FFFF with this high surrogate may belong.
  bool MayHoldPairOf(WideChar high) const;
  bool IsEmpty() const;

  static bool Equals(const TPatternChar* a, const TPatternChar* b);
  static TPatternChar* Intersect(const TPatternChar& a, const TPatternChar& b);
  static TPatternChar* Union(const TPatternChar& a, const TPatternChar& b);
  // Removes b's members from a and narrows a to its remaining members.
  static void Subtract(TPatternChar& a, const TPatternChar& b);
  static TPatternChar* Invert(const TPatternChar& a);
  // For every member c: c itself and its lower- and upper-case mappings.
  // The matcher tests classes without folding, so the compiler folds them.
  static TPatternChar* CaseFold(const TPatternChar& a);

 private:
  bool ContainsAstral(char32_t c) const;
  static TPatternChar* UnionOfUnits(const TPatternChar& a, const TPatternChar& b);
  void SetRange(unsigned l, unsigned h);  // sized, no members
  void Narrow();                          // cut the range to the members
};

// Shared sets, built once by InitSharedCharSets and never freed or changed.
extern TPatternChar* DigitChars;
extern TPatternChar* HexDigitsUpper;
extern TPatternChar* HexDigitsLower;
extern TPatternChar* HexDigits;
extern TPatternChar* UpperLetters;
extern TPatternChar* LowerLetters;
extern TPatternChar* AsciiLetters;
extern TPatternChar* AsciiWordChars;
extern TPatternChar* LineBreakChars;
extern TPatternChar* TabAndLineBreakChars;
extern TPatternChar* WhiteSpaceChars;

// Builds the shared sets once; later calls do nothing.  Needs the Unicode
// tables loaded (InitFoundations).  TPattern's constructor calls it too.
void InitSharedCharSets();

}  // namespace scandroft
