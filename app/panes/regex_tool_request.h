// What the action pane sends to the regex-building tool and how it reads
// the answer, without a window: the item around the caret of a delimited
// regex list, and the nine-value request array.
#pragma once

#include <cstdint>

#include "platform/strings.h"
#include "ui/regex_tool/tool_value.h"

namespace scandroft {

// Positions are UTF-16 units of the box's text.
struct TDelimitedItem {
  std::int64_t RegexStart = 0, RegexEnd = 0;
  // Whether a replacement goes along, and where it lies.
  bool HasReplacement = false;
  std::int64_t ReplacementStart = 0, ReplacementEnd = 0;
  // The item has no replace delimiter yet: one goes in at RegexEnd (the
  // item's end), and the empty replacement then lies after it. The box is
  // changed only once the tool was reached.
  bool InsertReplaceDelimiter = false;
};

// The item around caret in a delimited list: items end at searchDelimiter
// (a line break when empty); when the item does not start the text, it
// starts after prefixDelimiter found in it. With replacementCount >= 1 the
// regex ends at replaceDelimiter and the replacement runs to the next one
// or the item's end.
TDelimitedItem ExtractDelimitedItemAtCaret(WideStringView text, std::int64_t caret,
                                           WideStringView searchDelimiter,
                                           WideStringView prefixDelimiter,
                                           WideStringView replaceDelimiter, int replacementCount);

// The request: 1, whether a replacement goes along, the regex, the
// replacement ("" without one), dot-all, not case-sensitive, true, 0, "".
TToolArray BuildRegexToolRequest(const WideString& regex, const WideString* replacement,
                                 bool dotAll, bool caseSensitive);

// The answer read back (the same layout).
struct TRegexToolAnswer {
  WideString Regex, Replacement;
  bool DotAll = false, CaseSensitive = false;
};
// EConvertError when a value is missing or does not convert.
TRegexToolAnswer ReadRegexToolAnswer(const TToolValue& answer);

}  // namespace scandroft
