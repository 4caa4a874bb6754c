/*
 * Decides from a number format's text whether it shows a date, a time of day or a duration. The
 * text is first reduced to a list of codes, with literals, escapes and separators dropped, so that
 * the codes on either side of an m can tell month from minute. The codes found then set flags, and
 * a fixed precedence among the flags picks one answer. Nothing is kept between calls.
 */
#include "conversion/sheets/number_format.h"

#include <vector>

namespace scandroft {

namespace {

// The date and time codes of a format, in order; a run of one letter is
// one code ("yyyy" is one y).
enum TCode : char {
  cdDay = 'd',
  cdYear = 'y',
  cdM = 'm',       // month or minute, decided by its neighbours
  cdMonth = 'M',   // mmm and longer: always the month
  cdHour = 'h',
  cdSecond = 's',
  cdAmPm = 'a',
  // Capitals keep the elapsed codes apart from the clock codes; minutes take N because M already
  // stands for the month.
  cdElapsedHours = 'H',
  cdElapsedMinutes = 'N',
  cdElapsedSeconds = 'S',
};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | 0x20) : c; }

// Only text is folded to lower case, so what must be given in lower case; at must not exceed
// text.size(), or the subtraction wraps.
bool StartsWithNoCase(WideStringView text, std::size_t at, WideStringView what) {
  if (text.size() - at < what.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (Lower(text[at + i]) != what[i]) return false;
  return true;
}

std::vector<TCode> Codes(WideStringView format) {
  std::vector<TCode> codes;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    switch (c) {
      case u'"': {  // a literal text
        const std::size_t close = format.find(u'"', i + 1);
        // An unclosed quote or bracket discards the codes already found, so the format counts as
        // no date.
        if (close == WideStringView::npos) return {};
        i = close;
        continue;
      }
      case u'\\':  // an escaped character
      case u'_':   // the width of the next character
      case u'*':   // a fill character
        ++i;
        continue;
      case u'[': {
        // Colours, conditions and locales are passed over; [h], [mm] and
        // [ss] are elapsed times.
        const std::size_t close = format.find(u']', i + 1);
        if (close == WideStringView::npos) return {};
        const WideStringView inner = format.substr(i + 1, close - i - 1);
        // Accepts one repeated letter only: [hh] passes, while [Red] does not and adds no code.
        if (!inner.empty() && inner.find_first_not_of(inner[0]) == WideStringView::npos) {
          switch (Lower(inner[0])) {
            case u'h': codes.push_back(cdElapsedHours); break;
            case u'm': codes.push_back(cdElapsedMinutes); break;
            case u's': codes.push_back(cdElapsedSeconds); break;
            default: break;
          }
        }
        i = close;
        continue;
      }
      default: break;
    }
    // Tested before the single letters, or the m of "am/pm" would be taken for a month or minute.
    if (StartsWithNoCase(format, i, u"am/pm") || StartsWithNoCase(format, i, u"a/p")) {
      codes.push_back(cdAmPm);
      // With the loop's own step this passes five characters for "am/pm" and three for "a/p".
      i += Lower(format[i + 1]) == u'm' ? 4 : 2;
      continue;
    }
    const char16_t letter = Lower(c);
    if (letter != u'd' && letter != u'y' && letter != u'm' && letter != u'h' && letter != u's')
      continue;
    std::size_t run = 1;
    while (i + run < format.size() && Lower(format[i + run]) == letter) ++run;
    i += run - 1;
    if (letter == u'm') {
      codes.push_back(run >= 3 ? cdMonth : cdM);
    } else {
      codes.push_back(static_cast<TCode>(letter));
    }
  }
  return codes;
}

}  // namespace

bool DateFormatShows(WideStringView format, TDateShown& shown) {
  const std::vector<TCode> codes = Codes(format);
  bool date = false, time = false, hours = false, minutes = false, seconds = false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    switch (codes[i]) {
      case cdDay:
      case cdYear:
      case cdMonth: date = true; break;
      // In "yyyy-mm-dd hh:mm" the codes are y m d h m: the first m sits between y and d and is a
      // month, the second follows h and is minutes.
      case cdM: {
        const bool afterHour = i > 0 && (codes[i - 1] == cdHour || codes[i - 1] == cdElapsedHours);
        const bool beforeSecond = i + 1 < codes.size() &&
                                  (codes[i + 1] == cdSecond || codes[i + 1] == cdElapsedSeconds);
        (afterHour || beforeSecond ? time : date) = true;
        break;
      }
      case cdHour:
      case cdSecond:
      case cdAmPm: time = true; break;
      case cdElapsedHours: hours = true; break;
      case cdElapsedMinutes: minutes = true; break;
      case cdElapsedSeconds: seconds = true; break;
    }
  }
  // Order matters: "[h]:mm:ss" sets both hours and time, and must come out as elapsed hours.
  if (date) {
    shown = dsDate;
  } else if (hours) {
    shown = dsElapsedHours;
  } else if (minutes) {
    shown = dsElapsedMinutes;
  } else if (seconds) {
    shown = dsElapsedSeconds;
  } else if (time) {
    shown = dsTime;
  } else {
    // Leaves shown unassigned, so callers may read it only after true.
    return false;
  }
  return true;
}

bool IsDateFormatText(WideStringView format) {
  TDateShown shown;
  return DateFormatShows(format, shown);
}

}  // namespace scandroft
