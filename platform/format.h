// Format: printf-like formatting with the directives the program's messages
// use, checked at run time against the argument types.
//
//   %[index:][-][width][.precision]type
//
//   d  signed integer (precision = minimum digits)    u  unsigned integer
//   x  hexadecimal, upper case (precision = minimum digits)
//   s  string; precision = maximum characters (UTF-8 aware)
//   f  fixed, default precision 2     e  scientific, default precision 15
//   g  shortest of f/e, precision 15  n  like f with thousands separators
//   p  pointer                         %% a percent sign
//
// "%1:s" takes argument 1 (0-based); a directive without index takes the
// argument after the previous one. Width and precision may be "*" (taken
// from the next integer argument). Width and precision count characters.
// Numbers always use "." and ",", never the locale. A directive that does
// not fit its argument, or has none, raises EConvertError.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/strings.h"

namespace scandroft {

// One argument of Format; built implicitly from numbers and strings.
class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Float, String, Pointer };

  template <std::integral T>
  FormatArg(T v) {  // NOLINT: implicit on purpose
    if constexpr (std::same_as<T, char>) {
      FKind = Kind::String;
      FStr.assign(1, v);
    } else if constexpr (std::same_as<T, char16_t> || std::same_as<T, char32_t>) {
      FKind = Kind::String;
      FStr = WideToUtf8(WideString(1, static_cast<char16_t>(v)));
    } else if constexpr (std::is_signed_v<T>) {
      FKind = Kind::Signed;
      FSigned = v;
    } else {
      FKind = Kind::Unsigned;
      FUnsigned = v;
    }
  }
  template <std::floating_point T>
  FormatArg(T v) : FKind(Kind::Float), FFloat(static_cast<long double>(v)) {}
  FormatArg(const char* s) : FKind(Kind::String), FStr(s ? s : "") {}
  FormatArg(std::string_view s) : FKind(Kind::String), FStr(s) {}
  FormatArg(const std::string& s) : FKind(Kind::String), FStr(s) {}
  FormatArg(const char16_t* s) : FKind(Kind::String), FStr(WideToUtf8(s ? s : u"")) {}
  FormatArg(WideStringView s) : FKind(Kind::String), FStr(WideToUtf8(s)) {}
  FormatArg(const WideString& s) : FKind(Kind::String), FStr(WideToUtf8(s)) {}
  FormatArg(const void* p) : FKind(Kind::Pointer), FUnsigned(reinterpret_cast<std::uintptr_t>(p)) {}

  Kind kind() const { return FKind; }
  std::int64_t AsSigned() const { return FSigned; }
  std::uint64_t AsUnsigned() const { return FUnsigned; }
  long double AsFloat() const { return FFloat; }
  const std::string& AsString() const { return FStr; }

 private:
  Kind FKind;
  std::int64_t FSigned = 0;
  std::uint64_t FUnsigned = 0;
  long double FFloat = 0;
  std::string FStr;
};

// Formats fmt with args (see above); raises EConvertError on a bad directive.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  return Format(fmt, std::initializer_list<FormatArg>{FormatArg(args)...});
}

}  // namespace scandroft
