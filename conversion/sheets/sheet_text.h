// Spreadsheets laid out as text: one block per sheet (its name, a line of
// column letters, a line per row with its number), cells separated by tabs,
// and the column headers the editor shows above it.
#pragma once

#include <cstdint>

#include "conversion/column_headers.h"
#include "conversion/sheets/spreadsheet.h"

namespace scandroft {

// Text longer than this (in UTF-16 units) is refused with a conversion
// error: a single cell far down a sheet must not make gigabytes of tabs.
inline constexpr std::size_t kMaxSheetTextSize = std::size_t{64} << 20;

// Column letters of a 0-based index, bijective base 26: A … Z, AA, AB, ….
WideString ColumnLetters(std::int64_t index);
// A cell's text: numbers as "1,234.50" (from 19 digits before the point
// as "1.5E+20"), dates as "2024-03-01" (with " 13:45:00" when there is a
// time), times of day as "13:45:00", durations as their format counts them
// ("37:15:00" for [h]:mm), "True"/"False", strings with tabs and line
// breaks as blanks; empty for Null.
WideString CellText(const TCellValue& value);

WideString SpreadsheetToText(const TSpreadSheetFile& reader, TConvertColumnHeaders& headers);

}  // namespace scandroft
