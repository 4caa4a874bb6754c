// The colour sets of the regex boxes: one entry per colour role of the
// regex colouring (the index space of the colouring parsers), for a single
// regex and, with the list delimiter, for delimited lists. The preferences
// offer the three list sets as presets: default, white on black and no
// colouring; under every preset the list delimiter stays inverse bold.
#pragma once

#include "editor_controls/syntax/syntax_colors.h"

namespace scandroft {

// Entry indexes, shared with the colouring parsers' run styles.
enum TRegexColorIndex : int {
  rcPlainText = 0,
  rcSelectedText = 1,
  rcRegexToken = 2,
  rcSyntaxError = 3,
  rcComment = 4,
  rcCharClass = 5,
  rcCharClassToken = 6,
  rcNest1 = 7,  // to rcNest1 + 4: group nesting levels 1 to 5
  rcDelimiter = 12,
};

class TSyntaxColorsRegex : public TSyntaxColors {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsRegex() = default;
  // Entries 0 to 11.
  void CreateColors() override;
  void SetDefaults() override;
  void AddColorNames(std::vector<std::string>& strings) const override;
};

// Entries 0 to 12: the list delimiter last.
class TSyntaxColorsRegexList : public TSyntaxColorsRegex {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsRegexList() = default;
  void CreateColors() override;
  void SetDefaults() override;
  void AddColorNames(std::vector<std::string>& strings) const override;
};

class TSyntaxColorsRegexListWOB : public TSyntaxColorsRegexList {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsRegexListWOB() = default;
  void SetDefaults() override;
};

// Plain text throughout, but for the list delimiter.
class TSyntaxColorsRegexListNone : public TSyntaxColorsRegexList {
 protected:
  friend class TSyntaxColors;
  TSyntaxColorsRegexListNone() = default;
  void SetDefaults() override;
};

}  // namespace scandroft
