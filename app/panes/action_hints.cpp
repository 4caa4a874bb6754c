/*
 * Looks up the hint of a control by its component name in a table fixed at compile time.
 * ActionControlHint runs a binary search over kHints, so the table's order is part of the
 * algorithm: a row out of place can make its own hint, and hints near it, impossible to find, with
 * no error raised. A name that has no row gives an empty view, which callers can test for. Names
 * and texts are views of string literals, so a lookup allocates nothing and changes no shared
 * state.
 */
#include "app/panes/action_hints.h"

#include <algorithm>
#include <iterator>

namespace scandroft {

namespace {

// One row of the table. Both members are views rather than owning strings, which lets the whole
// table be constexpr and need no construction at startup. A row may only be given text that lives
// as long as the program, as the literals below do; a view of a temporary string would dangle.
struct THint {
  // The search key, compared byte by byte and so sensitive to case. It has to equal the component
  // name exactly: renaming a control without renaming its row loses the hint silently, and the
  // renamed row may also have to move to keep the table in order. A name sorts before any longer
  // name that begins with it, so "EditReplaceText" stands before "EditReplaceText2".
  std::string_view Name;
  // Both hints in one string, parted by a vertical bar. Each row holds a single bar, so a new text
  // should not use that character within its wording. Long texts are written as adjacent literals
  // that the compiler joins without adding anything between them, which is why the pieces carry
  // their own spaces at the breaks.
  std::string_view Text;
};

// Sorted by name.
constexpr THint kHints[] = {
    {"BtnBackupLocation", "Choose Backup Location|Picks the folder, the zip archive or the path "
     "with placeholders that the backup files go to."},
    {"BtnHistoryExtraText", "Extra Processing History|Recalls an extra processing search from the "
     "ones used before."},
    {"BtnHistorySearchText", "Search History|Recalls a search from the ones used before."},
    {"BtnHistorySectionText", "Sectioning History|Recalls a sectioning search from the ones used "
     "before."},
    {"BtnTargetLocation", "Choose Target Location|Picks the folder, the zip archive, the file or "
     "the path with placeholders that the target files go to."},
    {"CheckCaseAdaptive", "Adaptive Case|Gives each replacement the case of the text it replaces: "
     "all upper case, all lower case, or an initial capital."},
    {"CheckCaseSensitive", "Case Sensitive|Turn on to tell upper and lower case letters apart.  "
     "Turned off, \"a\" matches \"A\" too."},
    {"CheckConcurrent", "Concurrent Search|Turn on to search for all items at once, so that "
     "matches of different items never overlap.  Turned off, each item is searched for in turn "
     "over the whole file."},
    {"CheckDotAll", "Dot Matches Line Breaks|Turn on to let the dot in a regular expression match "
     "line breaks too."},
    {"CheckExtraCaseAdaptive", "Adaptive Case|Gives each extra replacement the case of the text "
     "it replaces."},
    {"CheckExtraCaseSensitive", "Case Sensitive|Turn on to tell upper and lower case letters apart "
     "in the extra processing."},
    {"CheckExtraConcurrent", "Concurrent Search|Turn on to search for all extra processing items "
     "at once."},
    {"CheckExtraDotAll", "Dot Matches Line Breaks|Turn on to let the dot match line breaks in the "
     "extra processing."},
    {"CheckExtraProcessing", "Extra Processing|Turn on to run a second search-and-replace over "
     "each replacement or collected text before it is used."},
    {"CheckExtraWholeWords", "Whole Words Only|Turn on to match the extra processing texts only "
     "as whole words."},
    {"CheckFindAll", "List Only Files Matching All Items|Turn on to list only the files in which "
     "every search item can be found."},
    {"CheckGroupFiles", "Group Files|Turn on to collect the results of all files together, "
     "rather than file by file."},
    {"CheckGroupSameMatches", "Group Identical Matches|Turn on to show each distinct match once, "
     "with the number of times it was found."},
    {"CheckInvertResults", "Invert Search Results|Turn on to treat sections in which the search "
     "item cannot be found as search matches."},
    {"CheckReplaceSections", "Replace Whole Sections|Turn on to replace or collect each matching "
     "section as a whole, rather than the matches inside it."},
    {"CheckSectionCaseSensitive", "Case Sensitive|Turn on to tell upper and lower case letters "
     "apart in the sectioning search."},
    {"CheckSectionConcurrent", "Concurrent Search|Turn on to search for all sectioning items at "
     "once."},
    {"CheckSectionDotAll", "Dot Matches Line Breaks|Turn on to let the dot match line breaks in "
     "the sectioning search."},
    {"CheckSectionFindAll", "Sections Matching All Items|Turn on to take only the sections in "
     "which every search item can be found."},
    {"CheckSectionWholeWords", "Whole Words Only|Turn on to match the sectioning texts only as "
     "whole words."},
    {"CheckWholeSections", "Match Whole Sections|Turn on to take a section as a match only when "
     "the search item matches all of it."},
    {"CheckWholeWords", "Whole Words Only|Turn on to match the search texts only as whole words, "
     "not inside longer words."},
    {"ComboActionType", "Action Type|What the action does with what it finds: list the files, "
     "display the matches, replace them, or collect data from them."},
    {"ComboBackupDest", "Backup Destination|Where the backup files go: beside the original, in "
     "one folder, in a folder tree, or in a zip archive."},
    {"ComboBackupLocation", "Backup Location|The folder, zip archive or path with placeholders "
     "that the backup files go to."},
    {"ComboBackupType", "Backup Type|How the files the action changes are backed up before they "
     "change, so that the action can be undone."},
    {"ComboCollectSort", "Sort Identical Matches|The order in which the grouped matches are "
     "listed."},
    {"ComboExtraPrefixDelimiter", "Prefix Delimiter|Ends a prefix (a comment) at the start of "
     "each extra processing item."},
    {"ComboExtraReplaceDelimiter", "Replace Delimiter|Separates each extra processing search item "
     "from its replacement."},
    {"ComboExtraSearchDelimiter", "Item Delimiter|Separates the extra processing items.  \"Line "
     "break\" puts one item on each line."},
    {"ComboExtraSearchType", "Extra Processing Search Type|How the extra processing search texts "
     "are read: literal text, regular expressions or hexadecimal bytes; one, a list or delimited."},
    {"ComboPrefixDelimiter", "Prefix Delimiter|Ends a prefix (a comment) at the start of each "
     "item.  \"None\": items have no prefix."},
    {"ComboReplaceDelimiter", "Replace Delimiter|Separates each search item from its replacement "
     "texts."},
    {"ComboSearchDelimiter", "Item Delimiter|Separates the search items.  \"Line break\" puts one "
     "item on each line."},
    {"ComboSearchType", "Search Type|How the search texts are read: literal text, regular "
     "expressions or hexadecimal bytes; one, a list or delimited in one text."},
    {"ComboSectionCollectDelimiter", "Collect Delimiter|Separates each sectioning item from the "
     "text it collects."},
    {"ComboSectionDelimiter", "Item Delimiter|Separates the sectioning items.  \"Line break\" puts "
     "one item on each line."},
    {"ComboSectionPrefixDelimiter", "Prefix Delimiter|Ends a prefix (a comment) at the start of "
     "each sectioning item."},
    {"ComboSectionSearchType", "Sectioning Search Type|How the sectioning search texts are read."},
    {"ComboSectionType", "File Sectioning|Whether each file is searched as a whole, line by line, "
     "or in sections that a search of its own finds."},
    {"ComboTargetDelimiter", "Delimiter|Written between the collected items or file names in the "
     "output file.  \"Line break\" puts each on a line of its own."},
    {"ComboTargetDest", "Target Destination|Where the target files go: one folder, a folder tree, "
     "a zip archive, or a path with placeholders."},
    {"ComboTargetFormat", "Encoding|The encoding of the output file."},
    {"ComboTargetLineBreakStyle", "Line Breaks|The line breaks of the files written: as in the "
     "original, or all converted to one style."},
    {"ComboTargetLocation", "Target Location|The folder, zip archive, file or path with "
     "placeholders that the target files go to."},
    {"ComboTargetType", "Target Type|What is written where: the original files, copies, one "
     "output file, or nothing."},
    {"EditComments", "Comments|What the action does and how to use it, in your own words.  The "
     "library shows it.  Web and e-mail addresses become links."},
    {"EditExtraReplace", "Extra Replacement|The replacement of the extra processing search."},
    {"EditExtraText", "Extra Processing Search|What the extra processing searches for in each "
     "replacement or collected text."},
    {"EditReplaceText", "Replacement|The text that replaces each match, or that is collected "
     "for it.  Placeholders and backreferences are filled in."},
    {"EditReplaceText2", "Second Collected Text|The second text collected for each match."},
    {"EditReplaceText3", "Third Collected Text|The third text collected for each match."},
    {"EditSearchText", "Search Text|What the action searches for."},
    {"EditSectionCollect", "Section Collect Text|The text collected from each section found, "
     "which the main search then searches through."},
    {"EditSectionText", "Sectioning Search|What the sectioning searches for: each match is a "
     "section."},
    {"SpinCollectMinimum", "Minimum Count|Only matches found at least this many times are "
     "listed."},
    {"SpinDimensions", "Dimensions|The number of texts collected for each match."},
};

}  // namespace

// The result keeps both parts and the bar; splitting them is left to the caller. The view points
// at static storage, so it can be kept after the call and outlives the name passed in. An empty
// name is a valid argument: the search stops at the first row, which does not equal it, and the
// result is empty.
std::string_view ActionControlHint(std::string_view name) {
  // Finds the first row whose name is not less than the one wanted. The comparison takes a row on
  // the left and a plain name on the right, the argument order std::lower_bound uses, so no THint
  // has to be built for the search. It must order names in the same way as the table is sorted; a
  // comparison that ignored case, for example, would no longer fit the rows.
  auto it = std::lower_bound(std::begin(kHints), std::end(kHints), name,
                             [](const THint& h, std::string_view n) { return h.Name < n; });
  // The end test has to come first, because a name greater than the last row, such as "SpinZ",
  // yields the end position, which must not be read. The equality test is needed as well, since
  // lower_bound also stops at a near neighbour: "CheckFind" lands on "CheckFindAll", differs from
  // it, and gives the empty view.
  return it != std::end(kHints) && it->Name == name ? it->Text : std::string_view();
}

}  // namespace scandroft
