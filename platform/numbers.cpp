/*
 * Both conversions share one template, whose type argument sets the accepted range.
 */
#include "platform/numbers.h"

#include <charconv>
#include <string>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

template <typename T>
T ParseInteger(std::string_view text) {
  T value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a minus but no plus, so "+42" is read from the 4.
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  // Parsing "12a" stops at the a without an error, so the end is checked too.
  if (first == last || error != std::errc() || end != last)
    throw EConvertError("'%s' is not a valid integer value", {std::string(text)});
  return value;
}

}  // namespace

std::int32_t StrToInt(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::int64_t StrToInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

}  // namespace scandroft
