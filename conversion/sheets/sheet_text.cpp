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

// Fixed separators, whatever the locale: the text's offsets must not
// change when a document is converted again. Up to 18 digits before the
// point; beyond that the exponent form ("1E+300"), which the number's own
// writer shows too, rather than hundreds of digits.
WideString NumberText(double value) {
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-INF" : u"INF";
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.2f", std::fabs(value));
  std::string digits(buffer);
  const std::size_t point = digits.find('.');
  if (point > kNumberPrecision) {
    // The shortest digits that read back as the same number.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific);
    std::string text(buffer, end);
    const std::size_t e = text.find('e');
    text[e] = 'E';
    return Ascii(text);
  }
  std::string grouped;
  for (std::size_t i = 0; i < point; ++i) {
    if (i > 0 && (point - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  const bool negative = value < 0 && digits.find_first_not_of("0.") != std::string::npos;
  return Ascii((negative ? "-" : "") + grouped + digits.substr(point));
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
