// What a batch run writes besides the files it changes: the listing of its
// results, an undo record the manager could not take, the default history.
#pragma once

#include <memory>
#include <string>

#include "foundations/unicode/data_format.h"

namespace scandroft {

class TScandroftResults;
class TUndoAction;

// "path:number:text" per section, "path:count" per file with matches but no
// sections, "path" per file a find matched, "path: message" per error; LF line breaks, encoded in format
// (with a byte order mark for UTF-16 and UTF-32). Written through a
// temporary file and a rename; raises Exception when that fails.
void WriteResultsListing(const TScandroftResults& results, const std::string& fileName,
                         TVXDataFormat format);

// The history file a run records into when none is named: "Scandroft 3 Undo
// History.mxu" beside the program in portable mode, else in the user's
// documents folder.
std::string DefaultUndoHistoryFile();

// Saves the record as a history of its own in a new file beside
// historyFile ("NAME-1.mxu", "NAME-2.mxu", ...); returns its name. Raises
// Exception when it cannot be written.
std::string SaveRecordBeside(const std::string& historyFile, std::unique_ptr<TUndoAction> record);

}  // namespace scandroft
