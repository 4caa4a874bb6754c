/*
 * Expands a format string in one left-to-right pass, appending plain text and finished directives
 * to a single output string. For a directive, the main loop reads index, width and precision, then
 * fetches the argument, converts it to text by type, and pads that text last, so padding is the
 * same for numbers and strings. Two cursors carry the state: the position in the format and the
 * number of the next argument, which "*" and explicit indexes move as well. Failures leave as
 * exceptions, so a caller gets no partial result.
 */
#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/exceptions.h"

namespace scandroft {

namespace {

// One parsed directive. A Width or Precision of -1 means "not given"; a negative value from "*"
// has the same effect, so it gives no padding and the type's default precision.
struct Spec {
  bool Left = false;
  int Width = -1;
  int Precision = -1;
  char Type = 0;
};

// Counts code points by skipping UTF-8 continuation bytes (10xxxxxx): "é" is two bytes but counts
// as 1.
std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Byte length of the first `chars` characters of s.
std::size_t PrefixBytes(std::string_view s, std::size_t chars) {
  std::size_t i = 0;
  while (i < s.size()) {
    // Stops at the first byte of the character after the quota, so a multi-byte character is never
    // split. For "aéb" and 2 characters the result is 3 bytes.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == 0) break;
      --chars;
    }
    ++i;
  }
  return i;
}

// Pads with zeros up to precision and never shortens. Callers pass digits without a sign, or the
// zeros would land before the minus.
std::string PadDigits(std::string digits, int precision) {
  if (precision > 0 && digits.size() < static_cast<std::size_t>(precision))
    digits.insert(0, precision - digits.size(), '0');
  return digits;
}

std::string WithThousands(const std::string& fixed) {
  // fixed is "[-]digits[.digits]"
  std::size_t start = fixed[0] == '-' ? 1 : 0;
  std::size_t dot = fixed.find('.');
  if (dot == std::string::npos) dot = fixed.size();
  std::string out = fixed.substr(0, start);
  for (std::size_t i = start; i < dot; ++i) {
    out += fixed[i];
    // Digits still to come before the point; a comma follows when they form whole groups. In
    // "1234567.50", 6 are left after the 1 and 3 after the 4, giving "1,234,567.50".
    std::size_t left = dot - i - 1;
    if (left > 0 && left % 3 == 0) out += ',';
  }
  out += fixed.substr(dot);
  return out;
}

std::string FormatFloat(long double v, char type, int precision) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  char buf[512];
  switch (type) {
    case 'f':
    case 'n': {
      int p = precision < 0 ? 2 : std::min(precision, 18);
      // Bounds the fixed form: below this limit there are at most 301 digits before the point,
      // which with sign, point and 18 decimals fits buf. Larger values switch to scientific form,
      // for type n too.
      if (std::fabs(v) >= 1e300L) return FormatFloat(v, 'e', 15);
      std::snprintf(buf, sizeof buf, "%.*Lf", p, v);
      std::string s = buf;
      if (s == "-0" || (s.rfind("-0.", 0) == 0 && s.find_first_not_of("0.", 1) == std::string::npos))
        s.erase(0, 1);  // no "-0.00"
      return type == 'n' ? WithThousands(s) : s;
    }
    case 'e': {
      // d.ddd...E+ddd with `precision` significant digits
      int p = precision < 0 ? 15 : std::max(1, std::min(precision, 18));
      std::snprintf(buf, sizeof buf, "%.*LE", p - 1, v);
      std::string s = buf;
      std::size_t e = s.find('E');
      std::string mant = s.substr(0, e), exp = s.substr(e + 2);
      char sign = s[e + 1];
      // Widens the exponent to at least three digits: 1234.5 with precision 5 comes from printf as
      // "1.2345E+03" and leaves as "1.2345E+003".
      exp.insert(0, exp.size() < 3 ? 3 - exp.size() : 0, '0');
      return mant + "E" + sign + exp;
    }
    default: {  // 'g'
      int p = precision < 0 ? 15 : std::max(1, std::min(precision, 18));
      std::snprintf(buf, sizeof buf, "%.*LG", p, v);
      std::string s = buf;
      std::size_t e = s.find('E');
      // Present just when printf chose the scientific form; its exponent then loses leading zeros,
      // so "1E-05" becomes "1E-5".
      if (e != std::string::npos) {
        std::string mant = s.substr(0, e), exp = s.substr(e + 2);
        char sign = s[e + 1];
        while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
        s = mant + "E" + sign + exp;
      }
      return s;
    }
  }
}

// Calls Format itself to build the message. That ends there, because the fixed text has one %s and
// gets one string.
[[noreturn]] void Invalid(std::string_view fmt) {
  throw EConvertError(Format("Format '%s' invalid or incompatible with argument", {std::string(fmt)}));
}

}  // namespace

std::string Format(std::string_view fmt, std::initializer_list<FormatArg> list) {
  const FormatArg* args = list.begin();
  const std::size_t count = list.size();
  std::string out;
  out.reserve(fmt.size() + 16 * count);
  std::size_t next = 0;  // argument of the next directive without index
  std::size_t i = 0;

  auto takeArg = [&](std::size_t index) -> const FormatArg& {
    if (index >= count)
      throw EConvertError(Format("No argument for format '%s'", {std::string(fmt)}));
    return args[index];
  };
  // Reads digits or "*" at the cursor and reports whether it found either; otherwise value keeps
  // what it had. A "*" uses up an argument.
  auto readNumber = [&](int& value) {
    if (i < fmt.size() && fmt[i] == '*') {
      const FormatArg& a = takeArg(next++);
      if (a.kind() == FormatArg::Kind::Signed) value = static_cast<int>(a.AsSigned());
      else if (a.kind() == FormatArg::Kind::Unsigned) value = static_cast<int>(a.AsUnsigned());
      else Invalid(fmt);
      ++i;
      return true;
    }
    if (i >= fmt.size() || fmt[i] < '0' || fmt[i] > '9') return false;
    value = 0;
    while (i < fmt.size() && fmt[i] >= '0' && fmt[i] <= '9') {
      // The cap keeps a long run of digits from overflowing int: the largest intermediate value is
      // 100000 * 10 + 9.
      value = std::min(value * 10 + (fmt[i] - '0'), 100000);
      ++i;
    }
    return true;
  };

  while (i < fmt.size()) {
    char c = fmt[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i < fmt.size() && fmt[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    Spec spec;
    // index: digits or "*" followed by ':'
    {
      // A number here may be an index or already the width; only a ':' tells. Without one, both
      // cursors go back, so the 8 in "%8d" is read again as width and the "*" in "%*d" takes the
      // same argument again.
      std::size_t save = i;
      std::size_t saveNext = next;
      int index = 0;
      if (readNumber(index) && i < fmt.size() && fmt[i] == ':') {
        ++i;
        if (index < 0) Invalid(fmt);
        // Moves the running counter, so later directives continue from here: after "%1:s" a plain
        // "%s" takes argument 2.
        next = static_cast<std::size_t>(index);
      } else {
        i = save;
        next = saveNext;
      }
    }
    if (i < fmt.size() && fmt[i] == '-') {
      spec.Left = true;
      ++i;
    }
    readNumber(spec.Width);
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      // A bare '.' means precision 0, not the default: "%.f" prints no decimals.
      if (!readNumber(spec.Precision)) spec.Precision = 0;
    }
    if (i >= fmt.size()) Invalid(fmt);
    spec.Type = static_cast<char>(fmt[i++] | 0x20);  // lower case
    // Fetched after width and precision, so "%*.*f" takes its arguments in the order width,
    // precision, value.
    const FormatArg& a = takeArg(next++);
    using K = FormatArg::Kind;
    std::string text;
    switch (spec.Type) {
      case 'd':
        if (a.kind() == K::Signed) {
          std::int64_t v = a.AsSigned();
          // Negates in unsigned arithmetic, because the lowest int64 has no positive counterpart.
          // The sign goes on after the zeros: -5 with precision 3 gives "-005".
          std::uint64_t mag = v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
          text = (v < 0 ? "-" : "") + PadDigits(std::to_string(mag), spec.Precision);
        } else if (a.kind() == K::Unsigned) {
          text = PadDigits(std::to_string(a.AsUnsigned()), spec.Precision);
        } else {
          Invalid(fmt);
        }
        break;
      case 'u':
        // A negative value wraps to 64 bits: -1 prints as 18446744073709551615.
        if (a.kind() == K::Signed) text = PadDigits(std::to_string(static_cast<std::uint64_t>(a.AsSigned())), spec.Precision);
        else if (a.kind() == K::Unsigned) text = PadDigits(std::to_string(a.AsUnsigned()), spec.Precision);
        else Invalid(fmt);
        break;
      case 'x': {
        std::uint64_t v;
        // Signed arguments were widened to 64 bits, so an int of -1 prints sixteen F digits.
        if (a.kind() == K::Signed) v = static_cast<std::uint64_t>(a.AsSigned());
        else if (a.kind() == K::Unsigned || a.kind() == K::Pointer) v = a.AsUnsigned();
        else Invalid(fmt);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
        text = PadDigits(buf, spec.Precision);
        break;
      }
      case 'p': {
        if (a.kind() != K::Pointer) Invalid(fmt);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(a.AsUnsigned()));
        text = buf;
        break;
      }
      case 'f':
      case 'e':
      case 'g':
      case 'n':
      case 'm': {
        long double v;
        // Integers are not converted: "%f" with an int argument raises.
        if (a.kind() == K::Float) v = a.AsFloat();
        else Invalid(fmt);
        text = FormatFloat(v, spec.Type == 'm' ? 'n' : spec.Type, spec.Precision);
        break;
      }
      case 's':
        if (a.kind() != K::String) Invalid(fmt);
        text = a.AsString();
        if (spec.Precision >= 0) text.resize(PrefixBytes(text, spec.Precision));
        break;
      default:
        Invalid(fmt);
    }
    std::size_t chars = CountChars(text);
    // Compares characters, not bytes, so "é" with width 3 gets two spaces. Text longer than the
    // width stays whole.
    if (spec.Width > 0 && chars < static_cast<std::size_t>(spec.Width)) {
      std::string pad(spec.Width - chars, ' ');
      text = spec.Left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

}  // namespace scandroft
