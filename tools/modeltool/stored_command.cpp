// modeltool roundtrip FILE: loads a stored file of any kind, writes it again
// through the program's own writer and compares the bytes.
// modeltool load-old FILE: converts a file of versions 1 and 2 and prints
// the selection and the action it gives.
#include <cstdio>
#include <memory>
#include <string>

#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/library/library.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/old_files.h"
#include "model/stored/selection_access.h"
#include "model/stored/stored_files.h"
#include "model/undo/undo_history.h"
#include "platform/files.h"
#include "platform/streams.h"
#include "tools/modeltool/commands.h"

namespace scandroft::modeltool {

namespace {

// Writes the file again into temp with the writer of its kind.
void Rewrite(const std::string& file, const AnsiString& wrapper, const std::string& temp) {
  // Declared ahead of the branches because the selection, action and results kinds share them;
  // each branch fills only what its own loader gives.
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  if (wrapper == "fileselectionfile") {
    LoadFileSelectionFile(file, selection);
    SaveFileSelectionFile(temp, *selection);
  } else if (wrapper == "actionfile") {
    LoadActionFile(file, selection, action);
    // The selection goes on as a pointer, not a reference, so an action file without one can be
    // passed on as null.
    SaveActionFile(temp, selection.get(), *action);
  } else if (wrapper == "resultsfile") {
    std::unique_ptr<TScandroftResults> results;
    TResultsOptions options;
    LoadResultsFile(file, selection, action, results, options);
    SaveResultsFile(temp, *selection, *action, *results, options);
  } else if (wrapper == "libraryfile") {
    std::unique_ptr<TScandroftLibrary> library;
    LoadLibraryFile(file, library);
    SaveLibraryFile(temp, *library);
  } else if (wrapper == "undofile") {
    // The stream stays open until SaveUndoFile has returned, as the history made from it is used
    // in the same statement.
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    SaveUndoFile(temp, *TScandroftUndo::CreateFromStream(file, stream));
  } else {
    // Raises the loader's message for a file that is not ours.
    LoadActionFile(file, selection, action);
  }
}

}  // namespace

// Compares the file's bytes with those of a fresh save. The envelope read first gives the wrapper
// name by which Rewrite picks the loader and writer.
int RoundTripCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  const std::string& file = args[0];
  TMemoryStream original;
  original.LoadFromFile(file);
  // Tested before the XML reader sees the data, so an old binary file gets a pointer to load-old,
  // not an XML error.
  if (IsOldBinaryFile(original)) {
    std::fprintf(stderr, "modeltool: %s is a file of an older version (see load-old)\n",
                 file.c_str());
    return 2;
  }
  AnsiString wrapper;
  {
    TVXXMLReader reader(original);
    wrapper = ReadStoredFileEnvelope(reader, file);
  }
  const std::string temp = CreateTempFile(GetTempPath(), "mxr");
  std::string written;
  // The output is copied into memory so the temporary file can be deleted before the comparison.
  // The handler deletes it as well when loading or saving throws, then lets main report the error.
  try {
    Rewrite(file, wrapper, temp);
    TMemoryStream output;
    output.LoadFromFile(temp);
    written = output.ToString();
  } catch (...) {
    DeleteFile(temp);
    throw;
  }
  DeleteFile(temp);
  const std::string before = original.ToString();
  if (written == before) {
    Print(wrapper + ": written back byte for byte\n");
    return 0;
  }
  // Counts equal bytes from 0. If one text is the start of the other, the result is the shorter
  // length: "abc" against "abcd" differs from byte 3.
  std::size_t at = 0;
  while (at < written.size() && at < before.size() && written[at] == before[at]) ++at;
  Print(wrapper + ": differs from byte " + std::to_string(at) + "\n");
  return 1;
}

int LoadOldCommand(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  TFileStream stream(args[0], fmOpenRead | fmShareDenyWrite);
  if (!IsOldBinaryFile(stream)) {
    std::fprintf(stderr, "modeltool: %s is not a file of an older version\n", args[0].c_str());
    return 2;
  }
  TCompatibilityStore header;
  header.ReadHeader(stream);
  // Loading starts at offset 10 however far ReadHeader moved the stream.
  stream.SetPosition(10);
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  // Kind 2 gives a selection only, and action stays null; other kinds go through LoadOldAction,
  // which is handed both.
  if (header.Kind == 2)
    selection = LoadOldFileSelection(stream);
  else
    LoadOldAction(stream, selection, action);
  TMemoryStream output;
  TVXXMLWriter writer(output, true);
  // No XML header is written, and with an action there are two elements side by side, so the
  // output is not one XML document.
  writer.OpenElement("fileselection");
  WriteSelectionElement(*selection, writer);
  writer.CloseElement("fileselection");
  if (action) {
    writer.OpenElement("action");
    action->SaveToXML(writer);
    writer.CloseElement("action");
  }
  writer.Flush();
  Print(output.ToString());
  return 0;
}

}  // namespace scandroft::modeltool
