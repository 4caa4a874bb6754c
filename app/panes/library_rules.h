// The library pane's rules that need no window: a row's description, the
// sort order, the search with its wrap-around, finding the action an added
// one would replace, and which file is the standard library.
#pragma once

#include <string>
#include <vector>

namespace scandroft {

// Comments without their leading and trailing characters up to the blank.
std::string TrimComments(const std::string& comments);
// Up to, not including, the first line break.
std::string FirstLine(const std::string& text);
// The caption of a row for these comments: the first line once trimmed.
std::string LibraryDescription(const std::string& comments);

// One row as the sort and the search see it.
struct TLibraryRow {
  std::string Caption;
  double DateAdded = 0;
  // Its place in the library, which breaks every tie.
  int Index = 0;
  std::string Comments;
  std::string Description;
};

// A strict order (never 0 for two rows of the library): by date, or by
// caption without regard to case (then by date); ties
// go by library order; reverse turns all of it round. −1 or +1.
int LibraryCompare(const TLibraryRow& a, const TLibraryRow& b, bool byDate, bool reverse);

// The sort after a click on a column (0 description, 1 date): another
// column switches to it keeping the direction, the same one reverses.
void LibraryColumnClick(int column, bool& byDate, bool& reverse);

// The index of the last action whose comments, trimmed, equal these
// trimmed without regard to case; −1 when none.
int LibraryFindDuplicate(const std::vector<std::string>& comments, const std::string& added);

// Whether text occurs in a row's comments or, failing that, its
// description, without regard to case.
bool LibraryRowMatches(const TLibraryRow& row, const std::string& text);
// The row a search finds, starting after (or before) the selected one and
// wrapping round; the selected row itself is never tested. −1: none.
int LibrarySearch(const std::vector<TLibraryRow>& rows, int selected, const std::string& text,
                  bool forward);
// Whether the search command in that direction is enabled.
bool LibrarySearchEnabled(int rowCount, int selected, const std::string& text, bool forward);

// The standard library: "Scandroft.mxl" beside the program, else in the
// installed data folder (share/scandroft/ beside lib/scandroft/). Empty
// when there is none.
std::string StandardLibraryFile(const std::string& programFolder);
// Whether fileName is that file: canonical paths compared exactly.
bool IsStandardLibrary(const std::string& fileName, const std::string& programFolder);

}  // namespace scandroft
