#include "app/panes/regex_tool_request.h"

#include <algorithm>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// The end of the last whole delimiter that ends at or before pos; 0 when
// there is none.
std::int64_t AfterLastBefore(WideStringView text, std::int64_t pos, WideStringView delimiter) {
  const std::int64_t n = static_cast<std::int64_t>(delimiter.size());
  if (pos < n) return 0;
  const std::size_t at = text.rfind(delimiter, static_cast<std::size_t>(pos - n));
  return at == WideStringView::npos ? 0 : static_cast<std::int64_t>(at) + n;
}

// The first delimiter starting in [from, limit) that ends by limit; -1 when
// there is none.
std::int64_t FindIn(WideStringView text, std::int64_t from, std::int64_t limit,
                    WideStringView delimiter) {
  if (delimiter.empty() || from >= limit) return -1;
  const std::size_t at = text.substr(0, static_cast<std::size_t>(limit))
                             .find(delimiter, static_cast<std::size_t>(from));
  return at == WideStringView::npos ? -1 : static_cast<std::int64_t>(at);
}

}  // namespace

TDelimitedItem ExtractDelimitedItemAtCaret(WideStringView text, std::int64_t caret,
                                           WideStringView searchDelimiter,
                                           WideStringView prefixDelimiter,
                                           WideStringView replaceDelimiter, int replacementCount) {
  const std::int64_t size = static_cast<std::int64_t>(text.size());
  caret = std::clamp<std::int64_t>(caret, 0, size);
  const WideStringView d = searchDelimiter.empty() ? WideStringView(u"\r\n") : searchDelimiter;
  std::int64_t start = AfterLastBefore(text, caret, d);
  std::int64_t end = FindIn(text, caret, size, d);
  if (end < 0) end = size;
  if (!prefixDelimiter.empty() && start != 0) {
    const std::int64_t prefix = FindIn(text, start, end, prefixDelimiter);
    if (prefix >= 0) start = prefix + static_cast<std::int64_t>(prefixDelimiter.size());
  }
  TDelimitedItem item;
  item.RegexStart = start;
  item.RegexEnd = end;
  if (replacementCount < 1) return item;
  item.HasReplacement = true;
  const std::int64_t found = FindIn(text, start, end, replaceDelimiter);
  const std::int64_t n = static_cast<std::int64_t>(replaceDelimiter.size());
  if (found < 0) {
    item.InsertReplaceDelimiter = true;
    item.ReplacementStart = item.ReplacementEnd = end + n;
    return item;
  }
  item.RegexEnd = found;
  item.ReplacementStart = found + n;
  const std::int64_t next = FindIn(text, item.ReplacementStart, end, replaceDelimiter);
  item.ReplacementEnd = next < 0 ? end : next;
  return item;
}

TToolArray BuildRegexToolRequest(const WideString& regex, const WideString* replacement,
                                 bool dotAll, bool caseSensitive) {
  return {TToolValue(1),
          TToolValue(replacement ? 1 : 0),
          TToolValue(regex),
          TToolValue(replacement ? *replacement : WideString()),
          TToolValue(dotAll),
          TToolValue(!caseSensitive),
          TToolValue(true),
          TToolValue(0),
          TToolValue(WideString())};
}

TRegexToolAnswer ReadRegexToolAnswer(const TToolValue& answer) {
  const TToolArray& values = answer.Array();
  if (values.size() < 6) throw EConvertError("The regex tool's answer is incomplete.");
  TRegexToolAnswer read;
  read.Regex = values[2].ToWideString();
  read.Replacement = values[3].ToWideString();
  read.DotAll = values[4].ToBool();
  read.CaseSensitive = !values[5].ToBool();
  return read;
}

}  // namespace scandroft
