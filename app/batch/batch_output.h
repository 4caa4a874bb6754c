// What a batch run writes besides the files it changes: the listing of its
// results, an undo record the manager could not take, the default history.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "foundations/unicode/data_format.h"
#include "model/results/results.h"
#include "model/types/results_options.h"
#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TMemoryStream;
class TScandroftResults;
class TUndoAction;

// What a run found, counted: files searched, files with matches (or found
// by a find), matches, files with errors and the run's own error.
struct TResultsSummary {
  int Files = 0;
  int Matched = 0;
  std::int64_t Matches = 0;
  int Errors = 0;
};
TResultsSummary SummarizeResults(const TScandroftResults& results);
// "3 files, 2 with matches, 5 matches, 0 errors".
std::string SummaryLine(const TResultsSummary& summary);

// A file's name as listings show it: as it is, unless it holds a control
// character (U+0000-U+001F, U+007F-U+009F), which could forge a line or
// steer a terminal; such a name is written in the shell's $'...' quoting,
// as ls shows it ($'nl\nFAKE.txt', $'\033[31mred'), with "\" and "'"
// escaped and bytes that are not UTF-8 in octal.
std::string ListingName(std::string_view name);
// A message in a listing line: its sentences, which CR LF parts, joined
// by ". ", and its other control characters written as the shell's
// escapes, so the line stays one line.
std::string ListingMessage(std::string_view message);

// The lines of the listing below, each without its line break, until line
// returns false.
void ForEachListingLine(const TScandroftResults& results,
                        const std::function<bool(const WideString& line)>& line);

// A listing's lines that are notes of the run, not results, start with
// this; every result line starts with its path, which is absolute ("/") or
// quoted ("$'"), so a script tells the two apart by the first character.
inline constexpr char kListingNotePrefix[] = "# ";

// What a stopped run says on standard error and in its listing: that it
// was aborted, and after which file ("" when the run was not aborted).
std::string AbortedNote(const TScandroftResults& results);

// "path:number:text" per section, "path:count" per file with matches but no
// sections, "path" per file a find matched, "path: message" per error, after
// the notes: an aborted run's (AbortedNote) and the warning when one is
// given, each on a line of its own behind kListingNotePrefix; LF line
// breaks, encoded in format
// (with a byte order mark for UTF-16 and UTF-32), paths in their own bytes
// where the format is 8-bit. Written line by line through a temporary file
// and a rename; raises Exception when that fails.
void WriteResultsListing(const TScandroftResults& results, const std::string& fileName,
                         TVXDataFormat format, const std::string& warning = {});

// Whether "save" to fileName writes a results file (a name ending in ".mxr",
// in any case), which keeps every file searched.
bool SavesResultsFile(const std::string& fileName);

// A run's results saved as the command line's "save" asks: a results file
// when the name ends in ".mxr" (in any case), else the listing above (with
// the warning).
// Raises Exception when the file cannot be written.
void SaveRunResults(const std::string& fileName, TVXDataFormat format,
                    const TScandroftFileSelection& selection, const TScandroftAction& action,
                    TScandroftResults& results, const TResultsOptions& options,
                    const std::string& warning = {});

// Past this many matches a run keeps only counts, and says so in these words (not for quick runs, nor when matches are grouped).
inline constexpr std::int64_t kResultsMatchLimit = TScandroftResults::MaxKeptMatches;
inline constexpr char kMatchLimitWarning[] =
    "The action produced more than 100,000 search matches.  All search matches have been "
    "processed.  However, the results will show only the first 100,000 matches and the editor "
    "will only highlight the matches shown in the results.";

// The history file a run records into when none is named: "Scandroft 3 Undo
// History.mxu" beside the program in portable mode, else in the user's
// documents folder.
std::string DefaultUndoHistoryFile();

// The record in the one-action history the undo manager gave back when it
// refused it. Raises Exception when it cannot be read.
std::unique_ptr<TUndoAction> ReadRefusedRecord(const std::string& historyFile,
                                               TMemoryStream& refused);

// Saves the record as a history of its own in a new file beside
// historyFile ("NAME-1.mxu", "NAME-2.mxu", ...); returns its name. Raises
// Exception when it cannot be written.
std::string SaveRecordBeside(const std::string& historyFile, std::unique_ptr<TUndoAction> record);

}  // namespace scandroft
