/*
 * Forwards the copying, reading and writing of selections to one process-wide set of callbacks,
 * which has to be installed before the first call.
 */
#include "model/undo/undo_selection.h"

#include "model/selection/file_selection.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

TUndoSelectionIO SelectionIO;

[[noreturn]] void NotAvailable() {
  throw EInvalidOperation("File selections cannot be copied, read or written by undo records yet");
}

}  // namespace

// Replaces the whole set: a callback left empty here is unavailable afterwards, even if an earlier
// set had it.
void SetUndoSelectionIO(TUndoSelectionIO io) { SelectionIO = std::move(io); }

std::unique_ptr<TScandroftFileSelection> CopyUndoSelection(const TScandroftFileSelection& selection) {
  // Calling an empty std::function would raise std::bad_function_call instead.
  if (!SelectionIO.Copy) NotAvailable();
  return SelectionIO.Copy(selection);
}

std::unique_ptr<TScandroftFileSelection> ReadUndoSelection(TVXXMLReader& reader) {
  if (!SelectionIO.Read) NotAvailable();
  return SelectionIO.Read(reader);
}

void WriteUndoSelection(const TScandroftFileSelection& selection, TVXXMLWriter& writer) {
  if (!SelectionIO.Write) NotAvailable();
  SelectionIO.Write(selection, writer);
}

}  // namespace scandroft
