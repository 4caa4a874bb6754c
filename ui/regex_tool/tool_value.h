// The values that travel to and from an outside tool: empty, Boolean,
// integer, number, text, or an array of values (as an automation variant).
#pragma once

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "platform/strings.h"

namespace scandroft {

class TToolValue;
using TToolArray = std::vector<TToolValue>;

class TToolValue {
 public:
  TToolValue() = default;
  TToolValue(bool value) : FValue(value) {}
  TToolValue(int value) : FValue(std::int64_t{value}) {}
  TToolValue(std::int64_t value) : FValue(value) {}
  TToolValue(double value) : FValue(value) {}
  TToolValue(WideString value) : FValue(std::move(value)) {}
  TToolValue(const char16_t* value) : FValue(WideString(value)) {}
  TToolValue(TToolArray value) : FValue(std::make_shared<TToolArray>(std::move(value))) {}

  bool IsEmpty() const { return std::holds_alternative<std::monostate>(FValue); }
  bool IsArray() const { return std::holds_alternative<std::shared_ptr<TToolArray>>(FValue); }
  // The array (an empty one for any other value).
  const TToolArray& Array() const;

  // Conversions as an automation variant makes them: a number as its
  // shortest decimal text, a Boolean as "True" or "False", empty as "".
  // An array converts to nothing: EConvertError.
  WideString ToWideString() const;
  // Text must hold a whole number; true is 1 here. EConvertError when the
  // value is no number or out of range.
  std::uint32_t ToUInt32() const;
  bool ToBool() const;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, WideString, std::shared_ptr<TToolArray>> FValue;
};

}  // namespace scandroft
