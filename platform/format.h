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
      kind_ = Kind::String;
      str_.assign(1, v);
    } else if constexpr (std::same_as<T, char16_t> || std::same_as<T, char32_t>) {
      kind_ = Kind::String;
      str_ = WideToUtf8(WideString(1, static_cast<char16_t>(v)));
    } else if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::Signed;
      i_ = v;
    } else {
      kind_ = Kind::Unsigned;
      u_ = v;
    }
  }
  template <std::floating_point T>
  FormatArg(T v) : kind_(Kind::Float), f_(static_cast<long double>(v)) {}
  FormatArg(const char* s) : kind_(Kind::String), str_(s ? s : "") {}
  FormatArg(std::string_view s) : kind_(Kind::String), str_(s) {}
  FormatArg(const std::string& s) : kind_(Kind::String), str_(s) {}
  FormatArg(const char16_t* s) : kind_(Kind::String), str_(WideToUtf8(s ? s : u"")) {}
  FormatArg(WideStringView s) : kind_(Kind::String), str_(WideToUtf8(s)) {}
  FormatArg(const WideString& s) : kind_(Kind::String), str_(WideToUtf8(s)) {}
  FormatArg(const void* p) : kind_(Kind::Pointer), u_(reinterpret_cast<std::uintptr_t>(p)) {}

  Kind kind() const { return kind_; }
  std::int64_t AsSigned() const { return i_; }
  std::uint64_t AsUnsigned() const { return u_; }
  long double AsFloat() const { return f_; }
  const std::string& AsString() const { return str_; }

 private:
  Kind kind_;
  std::int64_t i_ = 0;
  std::uint64_t u_ = 0;
  long double f_ = 0;
  std::string str_;
};

// Formats fmt with args (see above); raises EConvertError on a bad directive.
std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args);

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
  return Format(fmt, std::initializer_list<FormatArg>{FormatArg(args)...});
}

}  // namespace scandroft
