/*
 * Parses the option suffix of a placeholder and applies the result to wide and Ansi values.
 * ParsePlaceholder cuts the text at its first colon and hands the tail to Parse, which fills a
 * TPlaceholderOptions. The setters store a value and at once rewrite it in place, so the fields
 * hold the converted text, not the input. Options attached after a value was set have no effect on
 * it until ApplyOptions or ApplyOptionsAnsi runs.
 */
#include "pattern/engine/placeholder.h"

#include "pattern/engine/case_tools.h"

namespace scandroft {

void TPlaceholderOptions::Reset() {
  Width = 0;
  Alignment = 0;
  Case = 0;
  // Zero is a real result, given by an A option without digits, so absence needs a negative value.
  Number = -1;
}

namespace {

bool IsDigit(WideChar c) { return c >= u'0' && c <= u'9'; }

std::uint8_t AlignmentOf(WideChar c) {
  switch (c) {
    case u'l': case u'L': return 1;
    case u'r': case u'R': return 2;
    case u'c': case u'C': return 3;
    case u'z': case u'Z': return 4;
    case u'A': return 5;
    case u'a': return 6;
    default: return 0;
  }
}

std::uint8_t CaseOf(WideChar c) {
  switch (c) {
    case u'U': case u'u': return 1;
    case u'L': case u'l': return 2;
    case u'I': case u'i': return 3;
    case u'F': case u'f': return 4;
    default: return 0;
  }
}

}  // namespace

// A repeated option overwrites the earlier one. On failure the options read before the error stay
// set, so the fields mean nothing after false.
bool TPlaceholderOptions::Parse(WideStringView text) {
  Reset();
  std::size_t pos = 0;
  const std::size_t len = text.size();
  while (pos < len) {
    if (text[pos] != u':') return false;
    if (pos + 1 == len) return true;  // a final colon ends the options
    const WideChar letter = text[pos + 1];
    if (const std::uint8_t c = CaseOf(letter)) {
      Case = c;
      pos += 2;
    } else if (IsDigit(letter)) {
      std::size_t p = pos + 1;
      std::int64_t digits = 0;
      while (p < len && IsDigit(text[p])) {
        digits = digits * 10 + (text[p] - u'0');
        // Testing after each digit keeps the sum small however long the run is: 65536 passes,
        // 65537 is refused.
        if (digits > MaxWidth) return false;
        ++p;
      }
      if (p == len) return false;  // a width needs its alignment letter
      const std::uint8_t a = AlignmentOf(text[p]);
      if (!a) return false;
      Width = static_cast<std::int32_t>(digits);
      Alignment = a;
      pos = p + 1;
    } else if (letter == u'A' || letter == u'a') {
      std::size_t p = pos + 2;
      std::int64_t digits = 0;
      while (p < len && IsDigit(text[p])) {
        // From 214748364 on, further digits are consumed but not added, so the result fits 32
        // bits.
        if (digits < 0x7FFFFFFF / 10) digits = digits * 10 + (text[p] - u'0');
        ++p;
      }
      Number = static_cast<std::int32_t>(digits);
      pos = p;
    } else {
      return false;
    }
  }
  return true;
}

bool TPlaceholderOptions::ParsePlaceholder(TPlaceholderOptions& options, const WideString& text, WideString& name) {
  std::size_t colon = WideString::npos;
  // The last character is left out, so a colon there does not count and empty text has none.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u':') {
      colon = i;
      break;
    }
  if (colon == WideString::npos) {
    options.Reset();
    name = text;
    return true;
  }
  // In "%NAME:U:10l%" the colon is at 5 and the size is 12, so six characters, ":U:10l", are
  // parsed.
  if (!options.Parse(WideStringView(text).substr(colon, text.size() - 1 - colon))) {
    name.clear();
    return false;
  }
  name = text.substr(0, colon) + u"%";
  return true;
}

bool TPlaceholderOptions::Equals(const TPlaceholderOptions& a, const TPlaceholderOptions& b) {
  return a.Width == b.Width && a.Alignment == b.Alignment && a.Case == b.Case && a.Number == b.Number;
}

bool TPlaceholderOptions::IsDefault() const {
  // A width without an alignment, or the reverse, pads nothing and so still counts as default.
  return !(Alignment != 0 && Width != 0) && Case == 0 && Number < 0;
}

void TPatternPlaceholder::SetValue(const WideString& text) {
  FValue = text;
  ApplyOptions();
}

void TPatternPlaceholder::SetValueAnsi(const AnsiString& text) {
  FValueAnsi = text;
  ApplyOptionsAnsi();
}

void TPatternPlaceholder::ClearValue() {
  FValue.clear();
  ApplyOptions();
}

void TPatternPlaceholder::ClearValueAnsi() {
  FValueAnsi.clear();
  ApplyOptionsAnsi();
}

namespace {

template <class S>
void Pad(S& value, const TPlaceholderOptions& o) {
  using Ch = typename S::value_type;
  if (o.Width <= 0 || static_cast<std::size_t>(o.Width) <= value.size()) return;
  const std::size_t n = o.Width - value.size();
  switch (o.Alignment) {
    case 1: value.insert(0, n, Ch(' ')); break;
    case 2: value.append(n, Ch(' ')); break;
    case 3:
      // An odd gap puts the extra space in front: five missing characters become three before and
      // two after.
      value.insert(0, (n + 1) / 2, Ch(' '));
      value.append(n / 2, Ch(' '));
      break;
    case 4: value.insert(0, n, Ch('0')); break;
    case 5: value.insert(0, n, Ch('A')); break;
    case 6: value.insert(0, n, Ch('a')); break;
    default: break;
  }
}

}  // namespace

void TPatternPlaceholder::ApplyOptions() {
  if (!FOptions) return;
  // Case comes before padding, so that fill letters A or a keep their own case.
  if (FOptions->Case) FValue = pattern_detail::ConvertCase(FValue, FOptions->Case);
  Pad(FValue, *FOptions);
}

void TPatternPlaceholder::ApplyOptionsAnsi() {
  if (!FOptions) return;
  if (FOptions->Case) FValueAnsi = pattern_detail::ConvertCaseAnsi(FValueAnsi, FOptions->Case);
  Pad(FValueAnsi, *FOptions);
}

bool TPatternPlaceholder::SameOptions(const TPlaceholderOptions* options) const {
  if (options && !options->IsDefault()) return FOptions && TPlaceholderOptions::Equals(*FOptions, *options);
  return !FOptions || FOptions->IsDefault();
}

}  // namespace scandroft
