#include "conversion/sheets/sheet_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "conversion/convert_errors.h"

namespace scandroft {

namespace {

WideString Ascii(const std::string& s) { return WideString(s.begin(), s.end()); }

// Digits before the point that a number shows before it takes the
// exponent form.
constexpr std::size_t kNumberPrecision = 18;
// From 2^53 on, doubles hold whole numbers only.
constexpr double kWholeNumbersFrom = 9007199254740992.0;

// The digits of a number rounded to decimals places, half away from zero
// on its decimal value: the shortest digits that read back as the number
// (0.125 is "0.125", 1.005 is "1.005"), not its binary value, which lies
// a little above or below. shift moves the point right first (2 for a
// percentage). Gives the digits before the point and those after it.
void RoundedDigits(double value, int decimals, int shift, std::string& whole, std::string& fraction) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                    std::chars_format::scientific);
  const std::string text(buffer, end);
  const std::size_t e = text.find('e');
  std::string digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  // Digits before the point.
  const long long point = std::stoll(text.substr(e + 1)) + 1 + shift;
  std::string all;
  if (point <= 0) {
    all = std::string(static_cast<std::size_t>(-point), '0') + digits;
    whole = "0";
  } else {
    if (static_cast<std::size_t>(point) > digits.size()) digits.append(static_cast<std::size_t>(point) - digits.size(), '0');
    all = digits;
    whole = digits.substr(0, static_cast<std::size_t>(point));
  }
  const std::size_t fractionAt = point <= 0 ? 0 : static_cast<std::size_t>(point);
  fraction = all.substr(fractionAt);
  const bool up = fraction.size() > static_cast<std::size_t>(decimals) &&
                  fraction[static_cast<std::size_t>(decimals)] >= '5';
  fraction.resize(static_cast<std::size_t>(decimals), '0');
  if (!up) return;
  // Carry from the last kept digit leftwards.
  std::string number = whole + fraction;
  std::size_t i = number.size();
  while (i > 0 && number[i - 1] == '9') number[--i] = '0';
  if (i == 0) {
    number.insert(number.begin(), '1');
  } else {
    ++number[i - 1];
  }
  whole = number.substr(0, number.size() - fraction.size());
  fraction = number.substr(number.size() - fraction.size());
}

std::string Grouped(const std::string& whole) {
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  return grouped;
}

// A minus sign only where a digit shown is not zero ("0.00", not "-0.00").
std::string Signed(double value, const std::string& whole, const std::string& fraction) {
  const bool zero = (whole + fraction).find_first_not_of('0') == std::string::npos;
  return value < 0 && !zero ? "-" : "";
}

// Fixed separators, whatever the locale: the text's offsets must not
// change when a document is converted again. Up to 18 digits before the
// point; beyond that the exponent form ("1E+300"), which the number's own
// writer shows too, rather than hundreds of digits.
WideString NumberText(double value) {
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  std::string whole, fraction;
  if (std::fabs(value) < kWholeNumbersFrom) {
    RoundedDigits(value, 2, 0, whole, fraction);
  } else {
    // Every double this large is a whole number: its digits are exact.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(value));
    whole = buffer;
    fraction = "00";
  }
  if (whole.size() > kNumberPrecision) {
    // The shortest digits that read back as the same number.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific);
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    text[e] = 'E';
    return Ascii(text);
  }
  return Ascii(Signed(value, whole, fraction) + Grouped(whole) + "." + fraction);
}

// A percentage with its format's decimals and no grouping ("12.34%").
WideString PercentText(const TCellPercent& percent) {
  const double value = percent.Value;
  if (!std::isfinite(value) || std::fabs(value) >= kWholeNumbersFrom / 100) return NumberText(value);
  std::string whole, fraction;
  RoundedDigits(value, std::min<int>(percent.Decimals, 15), 2, whole, fraction);
  return Ascii(Signed(value, whole, fraction) + whole + (fraction.empty() ? "" : "." + fraction) + "%");
}

std::string ClockText(long long hours, long long seconds) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, seconds / 60 % 60,
                seconds % 60);
  return buffer;
}

// A duration as its format shows it: whole hours, minutes or seconds
// first ("37:15:00" for [h]:mm), the rest as a clock.
WideString DurationText(double days, TDateShown shown) {
  const long long seconds = std::llround(std::fabs(days) * 86400);
  char buffer[64];
  switch (shown) {
    case dsElapsedHours:
      std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                    seconds % 60);
      break;
    case dsElapsedMinutes:
      std::snprintf(buffer, sizeof buffer, "%lld:%02lld", seconds / 60, seconds % 60);
      break;
    default: std::snprintf(buffer, sizeof buffer, "%lld", seconds); break;
  }
  return Ascii((days < 0 && seconds > 0 ? "-" : "") + std::string(buffer));
}

WideString DateText(const TCellDate& date) {
  double days = date.Days;
  if (!std::isfinite(days) || std::fabs(days) > 3e6) return NumberText(days);
  if (date.Shown != dsDate && date.Shown != dsTime) return DurationText(days, date.Shown);
  const double whole = std::floor(days);
  long long seconds = std::llround((days - whole) * 86400);
  if (seconds == 86400) seconds = 0;
  if (date.Shown == dsTime) return Ascii(ClockText(seconds / 3600, seconds));
  std::string text;
  if (date.Serial1900 && whole == 60) {
    // The day the 1900 date system counts and the calendar does not.
    text = "1900-02-29";
  } else {
    // Civil date from a day count (days from 1970-01-01 by Hinnant's
    // method); the 1900 serial numbers before March 1900 are one day
    // ahead of the count.
    long long z = static_cast<long long>(whole) - 25569 + 719468;
    if (date.Serial1900 && whole >= 0 && whole < 60) ++z;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    if (m <= 2) ++y;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02lld-%02lld", y, m, d);
    text = buffer;
  }
  if (seconds > 0) text += " " + ClockText(seconds / 3600, seconds);
  return Ascii(text);
}

}  // namespace

WideString ColumnLetters(std::int64_t index) {
  WideString letters;
  for (std::int64_t n = index + 1; n > 0; n = (n - 1) / 26)
    letters.insert(letters.begin(), static_cast<char16_t>(u'A' + (n - 1) % 26));
  return letters;
}

WideString CellText(const TCellValue& value) {
  struct TVisitor {
    WideString operator()(std::monostate) const { return {}; }
    WideString operator()(std::int32_t v) const { return Ascii(std::to_string(v)); }
    WideString operator()(std::uint32_t v) const { return Ascii(std::to_string(v)); }
    WideString operator()(double v) const { return NumberText(v); }
    WideString operator()(const TCellDate& v) const { return DateText(v); }
    WideString operator()(const TCellPercent& v) const { return PercentText(v); }
    WideString operator()(bool v) const { return v ? u"True" : u"False"; }
    WideString operator()(const WideString& v) const {
      // A tab or line break inside a cell would break the layout.
      WideString text = v;
      for (char16_t& c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
      return text;
    }
  };
  return std::visit(TVisitor{}, value);
}

WideString SpreadsheetToText(const TSpreadSheetFile& reader, TConvertColumnHeaders& headers) {
  int maxRows = 1, maxCols = 1;
  const TSpreadSheets& sheets = reader.Sheets();
  for (int s = 0; s < sheets.Count(); ++s) {
    maxRows = std::max(maxRows, sheets.Items(s).Cells.RowCount());
    maxCols = std::max(maxCols, sheets.Items(s).Cells.ColCount());
  }
  std::vector<std::size_t> widths(static_cast<std::size_t>(maxCols) + 1, 6);
  widths[0] = std::to_string(maxRows).size();

  WideString out;
  auto check = [&out] {
    if (out.size() > kMaxSheetTextSize)
      throw EConvertDocument("The spreadsheet is too large to be shown as text.");
  };
  for (int s = 0; s < sheets.Count(); ++s) {
    const TSpreadSheet& sheet = sheets.Items(s);
    const int rows = sheet.Cells.RowCount(), cols = sheet.Cells.ColCount();
    if (s > 0) out += u'\f';
    out += sheet.Caption;
    out += u"\r\n";
    for (int c = 0; c < cols; ++c) {
      out += u'\t';
      out += ColumnLetters(c);
    }
    for (int r = 0; r < rows; ++r) {
      const std::string number = std::to_string(r + 1);
      out += u"\r\n";
      out.append(widths[0] - number.size(), u' ');
      out += Ascii(number);
      std::size_t pendingTabs = 0;
      for (int c = 0; c < cols; ++c) {
        ++pendingTabs;
        const TCellValue value = sheet.Cells.GetCellValue(c, r);
        if (IsNull(value)) continue;
        const WideString text = CellText(value);
        std::size_t& width = widths[static_cast<std::size_t>(c) + 1];
        width = std::max(width, text.size() + 1);
        out.append(pendingTabs, u'\t');
        out += text;
        pendingTabs = 0;
      }
      out.append(pendingTabs, u'\t');
      check();
    }
  }
  headers.clear();
  headers.push_back(TConvertColumnHeader{});
  std::int64_t position = 0;
  for (std::size_t k = 0; k < widths.size(); ++k) {
    position += static_cast<std::int64_t>(widths[k]) + 1;
    TConvertColumnHeader header;
    header.Column = static_cast<std::int32_t>(std::min<std::int64_t>(position, INT32_MAX));
    header.Caption = ColumnLetters(static_cast<std::int64_t>(k));
    header.ExtraFlag = 1;
    headers.push_back(std::move(header));
  }
  return out;
}

}  // namespace scandroft
