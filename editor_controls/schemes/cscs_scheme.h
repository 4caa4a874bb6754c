// The pieces of a loaded colouring scheme: colour items, bracket pairs and
// sub-syntaxes, each sub-syntax with the matcher of its combined expression.
//
// Colour indexes: each sub-syntax owns one block, its own (default) colour
// at FirstIndex and its items at FirstIndex + 1, + 2, ... in file order;
// sub-syntax 0, the main syntax, starts at 0 and each further block follows
// the one before.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor_controls/syntax/syntax_colors.h"
#include "platform/strings.h"

namespace scandroft {

class TPatternMatcher;
class TPatternReplacement;
class TPattern;

// What a click on an item's text asks the host to do.
enum TCSCSAction : std::uint8_t {
  actNone = 0,
  actExecute = 1,
  actOpenEditor = 2,
  actEmail = 3,
  actOpenBrowser = 4,
  actOpenEditorAtLine = 5,
};

// Stored targets: 0 stay, 1 back to the sub-syntax that switched in, n + 2
// sub-syntax n.
constexpr std::int32_t kCSCSTargetStay = 0;
constexpr std::int32_t kCSCSTargetBack = 1;

// Sub-syntax kinds; the main syntax is a toggle.
constexpr std::uint8_t kCSCSNested = 0;
constexpr std::uint8_t kCSCSToggle = 1;

class TCSCSColor {
 public:
  TCSCSColor();
  ~TCSCSColor();
  TCSCSColor(const TCSCSColor&) = delete;
  TCSCSColor& operator=(const TCSCSColor&) = delete;

  std::int32_t Index = 0;
  std::string Name;       // UTF-8
  std::string ExtraText;  // UTF-8; kept for hosts, unused here
  std::int32_t StyleIndex = 0;  // palette entry
  TSyntaxColor Color;
  TCSCSAction Action = actNone;
  // Compiled action parameters; null when the file gave none.
  std::unique_ptr<TPatternReplacement> Param1Template;
  std::unique_ptr<TPatternReplacement> Param2Template;
  std::int32_t Target = kCSCSTargetStay;
};

struct TCSCSBracket {
  WideString Open;
  WideString Close;
  bool Nestable = false;
  std::int32_t Mode = 0;
};

class TCSCSSubSyntax {
 public:
  // defaultStyle is already a palette entry.
  TCSCSSubSyntax(std::int32_t firstIndex, std::uint8_t kind, std::int32_t defaultStyle,
                 bool spellCheck);
  ~TCSCSSubSyntax();
  TCSCSSubSyntax(const TCSCSSubSyntax&) = delete;
  TCSCSSubSyntax& operator=(const TCSCSSubSyntax&) = delete;

  std::vector<std::unique_ptr<TCSCSColor>> Colors;
  TSyntaxColor DefaultColor;
  std::int32_t DefaultStyle = 0;
  std::int32_t FirstIndex = 0;
  std::uint8_t Kind = kCSCSToggle;
  // Runs the combined expression of all items; null until FinishRegex.
  std::unique_ptr<TPatternMatcher> Matcher;

  int ItemCount() const { return static_cast<int>(Colors.size()); }
  // Takes the finished combined expression (owned from here on).
  void FinishRegex(TPattern* pattern);
  // Whether a colour index lies in this block.
  bool Holds(std::int32_t index) const {
    return index >= FirstIndex && index <= FirstIndex + ItemCount();
  }
};

// A file's style number as a palette entry: k >= 1 selects k + 1, anything
// else plain text (0).
inline std::int32_t CSCSPaletteEntry(std::int32_t style) { return style >= 1 ? style + 1 : 0; }

}  // namespace scandroft
