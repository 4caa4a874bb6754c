// What an undo record needs of a file selection: a copy of the selection
// that ran, and its "fileselection" element read and written. The
// selection's own code provides these at start-up (SetUndoSelectionIO,
// before other threads exist); until it does, each of them raises
// EInvalidOperation, and records without a selection still work.
#pragma once

#include <functional>
#include <memory>

namespace scandroft {

class TScandroftFileSelection;
class TVXXMLReader;
class TVXXMLWriter;

struct TUndoSelectionIO {
  // A copy holding what a stored file holds of the selection.
  std::function<std::unique_ptr<TScandroftFileSelection>(const TScandroftFileSelection&)> Copy;
  // Reads a "fileselection" element whose name was just read; the reader
  // ends on its end tag (or on its name, when the element is empty).
  std::function<std::unique_ptr<TScandroftFileSelection>(TVXXMLReader&)> Read;
  // Writes attributes and children into the element the caller opened.
  std::function<void(const TScandroftFileSelection&, TVXXMLWriter&)> Write;
};

void SetUndoSelectionIO(TUndoSelectionIO io);

std::unique_ptr<TScandroftFileSelection> CopyUndoSelection(const TScandroftFileSelection& selection);
std::unique_ptr<TScandroftFileSelection> ReadUndoSelection(TVXXMLReader& reader);
void WriteUndoSelection(const TScandroftFileSelection& selection, TVXXMLWriter& writer);

}  // namespace scandroft
