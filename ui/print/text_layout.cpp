// Tabs, wrapping and macros of the text printer: no device needed.
#include "ui/print/text_printer.h"

#include "platform/locale_formats.h"
#include "platform/strings.h"

namespace scandroft {

WideString TTextPrinter::ExpandTabs(WideStringView line, int tabSize) {
  WideString result;
  result.reserve(line.size());
  for (WideChar c : line) {
    if (c != u'\t') {
      result += c;
      continue;
    }
    // Position j (from 1) gets TabSize - ((j - 1) mod TabSize) blanks.
    const std::size_t column = result.size();
    result.append(static_cast<std::size_t>(tabSize) - column % static_cast<std::size_t>(tabSize), u' ');
  }
  return result;
}

std::vector<WideString> TTextPrinter::WrapLine(WideStringView line, int printWidth,
                                               const std::function<int(WideStringView)>& width) {
  std::vector<WideString> printed;
  // The canvas places each character at the sum of the advances before it,
  // so the width of a prefix is the sum of its characters' widths.
  std::vector<long long> before(line.size() + 1, 0);
  for (std::size_t i = 0; i < line.size(); ++i) before[i + 1] = before[i] + width(line.substr(i, 1));
  std::size_t start = 0;
  while (start < line.size()) {
    const long long origin = before[start];
    if (before[line.size()] - origin <= printWidth) {
      printed.emplace_back(line.substr(start));
      break;
    }
    // Breaks: before a blank (the blank is dropped) or after a hyphen (it
    // stays with the line). The longest line that fits wins; when none
    // fits, the shortest, so a word wider than the page stays whole.
    std::size_t bestEnd = 0, bestNext = 0, firstEnd = 0, firstNext = 0;
    for (std::size_t k = start; k < line.size(); ++k) {
      std::size_t end, next;
      if (line[k] == u' ' && k > start) {
        end = k;
        next = k + 1;
      } else if (line[k] == u'-' && k + 1 < line.size()) {
        end = next = k + 1;
      } else {
        continue;
      }
      if (firstEnd == 0) {
        firstEnd = end;
        firstNext = next;
      }
      if (before[end] - origin > printWidth) break;
      bestEnd = end;
      bestNext = next;
    }
    if (bestEnd == 0) {
      bestEnd = firstEnd;
      bestNext = firstNext;
    }
    if (bestEnd == 0) {  // no break at all: the rest prints whole
      printed.emplace_back(line.substr(start));
      break;
    }
    printed.emplace_back(line.substr(start, bestEnd - start));
    start = bestNext;
    // One blank after the break belongs to it.
    if (start < line.size() && line[start] == u' ' && bestNext == bestEnd) ++start;
  }
  return printed;
}

WideString TTextPrinter::ExpandMacros(WideStringView text, int pages, WideStringView title) const {
  const TDateTime now = Clock ? Clock() : Now();
  const std::string dateFormat = ShortDateFormat.empty() ? LocaleShortDateFormat() : ShortDateFormat;
  const std::string timeFormat = ShortTimeFormat.empty() ? LocaleShortTimeFormat() : ShortTimeFormat;
  auto upper = [](WideChar c) { return c >= u'a' && c <= u'z' ? WideChar(c - u'a' + u'A') : c; };
  WideString result;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != u'%' || i + 1 == text.size()) {
      result += text[i++];
      continue;
    }
    // What is inserted is never scanned again: a title holding "%N" prints
    // as it stands.
    const WideChar code = upper(text[i + 1]);
    if (code == u'D') {
      result += Utf8ToWide(FormatDateTime(dateFormat, now));
      i += 2;
    } else if (code == u'T') {
      result += Utf8ToWide(FormatDateTime(timeFormat, now));
      i += 2;
    } else if (code == u'N') {
      result += Utf8ToWide(std::to_string(pages));
      i += 2;
    } else if (code == u'%') {
      result += u'%';
      i += 2;
    } else if (code == u'F' && i + 2 < text.size() &&
               (upper(text[i + 2]) == u'D' || upper(text[i + 2]) == u'T' || upper(text[i + 2]) == u'N')) {
      const WideChar what = upper(text[i + 2]);
      if (what == u'D') result += Utf8ToWide(FormatDateTime(dateFormat, FileDateTime));
      else if (what == u'T') result += Utf8ToWide(FormatDateTime(timeFormat, FileDateTime));
      else result += title;
      i += 3;
    } else {
      result += text[i++];
    }
  }
  return result;
}

WideString TTextPrinter::ExpandPageMacro(WideStringView text, int page) {
  const WideString number = Utf8ToWide(std::to_string(page));
  WideString result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u'P' || text[i + 1] == u'p')) {
      result += number;
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

}  // namespace scandroft
