// What a spreadsheet's number format shows: a plain number, a date (maybe
// with a time of day), a time of day alone, or a duration.
#pragma once

#include "conversion/sheets/spreadsheet.h"
#include "platform/strings.h"

namespace scandroft {

// Whether a number format shows a date or a time: it holds d, m, y, h or
// s (or an elapsed-time form such as [h]) outside quoted text, escaped
// characters and other bracketed parts. When it does, shown tells what:
// any date token makes it a date; time tokens alone a time of day, or a
// duration when an elapsed form ([h], [mm], [ss]) leads. An m is minutes
// right after an hour or right before seconds, else the month.
bool DateFormatShows(WideStringView format, TDateShown& shown);
bool IsDateFormatText(WideStringView format);

}  // namespace scandroft
