// Character classes of the pattern engine: sets of UTF-16 code units kept as
// a byte table over the range between the smallest and largest member.
#pragma once

#include <cstdint>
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
  // One of the shared sets: tokens holding it never free it.
  bool Shared = false;

  // Constructors return new, unshared classes owned by the caller.
  static TPatternChar* CreateChar(WideChar C);
  // The lower- and upper-case mapping of C (C itself when both are C).
  static TPatternChar* CreateBothCases(WideChar C);
  // Every code unit of Text; Text's first unit must be its smallest and its
  // last its largest.
  static TPatternChar* CreateSet(const WideString& Text);
  static TPatternChar* CreateRange(WideChar A, WideChar B);
  // Bit n of Categories = general category n of the Unicode tables.  A set
  // that no code unit has gives an empty class.
  static TPatternChar* CreateCategories(std::uint32_t Categories);
  static TPatternChar* Clone(const TPatternChar& Source);

  bool Contains(WideChar C) const { return C >= Lo && C <= Hi && Members[C - Lo] != 0; }
  bool IsEmpty() const;

  static bool Equals(const TPatternChar* A, const TPatternChar* B);
  static TPatternChar* Intersect(const TPatternChar& A, const TPatternChar& B);
  static TPatternChar* Union(const TPatternChar& A, const TPatternChar& B);
  // Removes B's members from A and narrows A to its remaining members.
  static void Subtract(TPatternChar& A, const TPatternChar& B);
  static TPatternChar* Invert(const TPatternChar& A);
  // For every member c: c itself and its lower- and upper-case mappings.
  // The matcher tests classes without folding, so the compiler folds them.
  static TPatternChar* CaseFold(const TPatternChar& A);

 private:
  void SetRange(unsigned L, unsigned H);  // sized, no members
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
