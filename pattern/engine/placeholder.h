// Placeholders (%NAME% values with options such as %NAME:U:10l%) and their
// options: case conversion and padding to a width.
#pragma once

#include <cstdint>

#include "platform/strings.h"

namespace scandroft {

class TPatternGroup;

struct TPlaceholderOptions {
  // Widths above this are refused as invalid options: padding a value to
  // billions of characters is never what a user meant.
  static constexpr std::int32_t MaxWidth = 65536;

  std::int32_t Width = 0;       // minimum length; 0 = none
  std::uint8_t Alignment = 0;   // 1 l, 2 r, 3 c, 4 z, 5 A, 6 a; 0 = not filled
  std::uint8_t Case = 0;        // 1 upper, 2 lower, 3 title, 4 sentence, 5 invert
  std::int32_t Number = -1;     // given with the A or a option; -1 = none

  void Reset();
  // Parses the option text that follows a placeholder name, from its first
  // colon, without the closing percent sign.  False when invalid.
  bool Parse(WideStringView text);
  // Splits a whole placeholder ("%NAME:U:10l%") into name ("%NAME%") and
  // the options.  False (and an empty name) when the options are invalid.
  static bool ParsePlaceholder(TPlaceholderOptions& options, const WideString& text, WideString& name);
  static bool Equals(const TPlaceholderOptions& a, const TPlaceholderOptions& b);
  bool IsDefault() const;
};

// A named value with options applied whenever it is set.  Owners derive from
// it (path placeholders, match and line numbers ...).
class TPatternPlaceholder {
 public:
  WideString FValue;
  AnsiString FValueAnsi;
  // When set, replacements insert the value with the case pattern of this
  // group's text.
  TPatternGroup* FAdaptCaseGroup = nullptr;
  // Not owned; nil for none.
  TPlaceholderOptions* FOptions = nullptr;

  TPatternPlaceholder() = default;
  TPatternPlaceholder(const TPatternPlaceholder&) = delete;
  TPatternPlaceholder& operator=(const TPatternPlaceholder&) = delete;
  virtual ~TPatternPlaceholder() = default;

  void SetValue(const WideString& text);
  void SetValueAnsi(const AnsiString& text);
  void ClearValue();
  void ClearValueAnsi();
  void ApplyOptions();
  void ApplyOptionsAnsi();
  // Both default (or absent) count as equal.
  bool SameOptions(const TPlaceholderOptions* options) const;
};

}  // namespace scandroft
