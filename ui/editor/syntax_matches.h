// The word-list colouring plug-in: highlights every occurrence of one text
// over the colouring of the parser plugged into it, optionally ignoring
// case and optionally as a whole word only. The library pane lays it over
// the comments editor of an action to show the library search text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "editor_controls/syntax/syntax_parser.h"
#include "platform/strings.h"

namespace scandroft {

class TVXEditorData;

// A letter, a number or connector punctuation, judged by the category of
// the whole code point (one above U+FFFF included).
bool IsWordCodePoint(char32_t codePoint);
// Whether the character ending at / starting at position is a word
// character; a surrogate pair is read as one code point.
bool WordCharBefore(TVXEditorData& data, std::int64_t position);
bool WordCharAt(TVXEditorData& data, std::int64_t position);

// Styles 0 .. n-1 are the plugged-in parser's, n .. 2n-1 the same under
// ColorMatch.
class TSyntaxParserMatchesPlugIn : public TSyntaxParserPlugIn {
 public:
  TSyntaxParserMatchesPlugIn();

  // The highlight: default text on yellow, underlined, spell-checked.
  TSyntaxColor ColorMatch;

  const WideString& MatchText() const { return FMatchText; }
  // Stored lower-cased while Caseless is set; empty highlights nothing.
  void SetMatchText(WideStringView text);
  bool Caseless() const { return FCaseless; }
  // Turning it on lower-cases the stored text; turning it off keeps it.
  void SetCaseless(bool value);
  bool WholeWords = false;

  int PlugInColorCount() const { return FPlugInColorCount; }

  int GetSyntaxColorCount() const override;
  TSyntaxColor& GetSyntaxColors(int index) override;
  std::string GetSyntaxColorNames(int index) const override;
  void Parse(std::int64_t& start, std::int64_t& stop, std::int64_t min, std::int64_t max) override;
  // The plug-in resets, ColorMatch gets its defaults, the overlays follow.
  void ResetColors() override;
  // Passed on to the plug-in; ColorMatch is not taken from the set.
  void AssignColors(const TSyntaxColors& colors) override;

 protected:
  void PlugInChanged() override;

 private:
  void SetDefaultMatchColor();

  std::vector<TSyntaxColor> FDerived;
  int FPlugInColorCount = 0;
  WideString FMatchText;
  bool FCaseless = false;
};

}  // namespace scandroft
