/*
 * Converts a variant value into text, an unsigned integer or a Boolean. Each conversion tests
 * which alternative is held; ToBool hands what it does not settle itself to ToUInt32, so both
 * share the same rules and errors there.
 */
#include "ui/regex_tool/tool_value.h"

#include <charconv>
#include <cmath>

#include "platform/exceptions.h"

namespace scandroft {

const TToolArray& TToolValue::Array() const {
  // Static, so the returned reference stays valid for values that hold no array.
  static const TToolArray kNone;
  if (auto* array = std::get_if<std::shared_ptr<TToolArray>>(&FValue)) return **array;
  return kNone;
}

WideString TToolValue::ToWideString() const {
  if (auto* text = std::get_if<WideString>(&FValue)) return *text;
  if (auto* flag = std::get_if<bool>(&FValue)) return *flag ? u"True" : u"False";
  if (auto* whole = std::get_if<std::int64_t>(&FValue)) return Utf8ToWide(std::to_string(*whole));
  if (auto* number = std::get_if<double>(&FValue)) {
    char buffer[64];
    // Writes the shortest text that reads back as the same number, whatever the locale: 1.5 gives
    // "1.5".
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *number);
    return Utf8ToWide(std::string(buffer, error == std::errc() ? end : buffer));
  }
  if (IsEmpty()) return {};
  throw EConvertError("Could not convert an array of values into text");
}

std::uint32_t TToolValue::ToUInt32() const {
  std::int64_t whole = 0;
  if (auto* flag = std::get_if<bool>(&FValue)) {
    whole = *flag ? 1 : 0;
  } else if (auto* value = std::get_if<std::int64_t>(&FValue)) {
    whole = *value;
  } else if (auto* number = std::get_if<double>(&FValue)) {
    if (!std::isfinite(*number)) throw EConvertError("Could not convert a number into an unsigned integer");
    // Rounds to a whole number; in the default rounding mode halves go to the even neighbour, so
    // 2.5 gives 2 and 3.5 gives 4.
    whole = static_cast<std::int64_t>(std::nearbyint(*number));
  } else if (auto* text = std::get_if<WideString>(&FValue)) {
    const std::string utf8 = WideToUtf8(*text);
    auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), whole);
    // The whole text must be used up: "12" passes, "12 " and "12.5" throw.
    if (error != std::errc() || end != utf8.data() + utf8.size() || utf8.empty())
      throw EConvertError("Could not convert \"" + utf8 + "\" into an unsigned integer");
  } else if (IsEmpty()) {
    whole = 0;
  } else {
    throw EConvertError("Could not convert an array of values into an unsigned integer");
  }
  // One range check serves all sources: -1 is refused whether it came as a number or as text, and
  // 4294967295 is the largest value accepted.
  if (whole < 0 || whole > 0xFFFFFFFFll) throw EConvertError("Could not convert a value out of range into an unsigned integer");
  return static_cast<std::uint32_t>(whole);
}

bool TToolValue::ToBool() const {
  if (auto* flag = std::get_if<bool>(&FValue)) return *flag;
  if (auto* text = std::get_if<WideString>(&FValue)) {
    if (*text == u"True" || *text == u"true") return true;
    if (*text == u"False" || *text == u"false") return false;
  }
  // Tested directly, since ToUInt32 would round 0.5 to 0 and refuse -1.
  if (auto* number = std::get_if<double>(&FValue)) return *number != 0;
  if (auto* whole = std::get_if<std::int64_t>(&FValue)) return *whole != 0;  // -1 is true too
  if (IsArray()) throw EConvertError("Could not convert an array of values into a Boolean");
  // Reached by empty, which is false, and by text other than the four spellings above: "0" is
  // false, "2" is true, "yes" throws.
  return ToUInt32() != 0;
}

}  // namespace scandroft
