// The program's stored files: file selections (.mxf), actions (.mxa),
// results (.mxr), libraries (.mxl) and undo histories (.mxu). All share one
// envelope: the XML declaration, the root "mxr:scandroft" with the format's
// version, and one wrapper element naming the kind.
//
// Loaders also take files of older versions (old_files.h). A load that
// fails leaves every out parameter empty: what was read is freed. Writers
// replace the file atomically, so a failed save leaves the old file whole.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "model/types/results_options.h"
#include "platform/exceptions.h"
#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TScandroftLibrary;
class TScandroftResults;
class TScandroftUndo;
class TStream;
class TVXXMLReader;
class TVXXMLWriter;

// A file of another kind, of a later version, or not one of ours. Errors of
// the XML structure stay EVXXMLReader; a file that cannot be opened gives
// the stream error.
class EScandroftFileException : public Exception {
 public:
  using Exception::Exception;
};

// The file selection of a file-selection, action or results file.
void LoadFileSelectionFile(const AnsiString& fileName,
                           std::unique_ptr<TScandroftFileSelection>& fileSelection);
// The action of an action or results file, with its file selection when the
// file holds one (otherwise fileSelection stays empty).
void LoadActionFile(const AnsiString& fileName,
                    std::unique_ptr<TScandroftFileSelection>& fileSelection,
                    std::unique_ptr<TScandroftAction>& action);
// The three objects of a results file; options come from the file.
void LoadResultsFile(const AnsiString& fileName,
                     std::unique_ptr<TScandroftFileSelection>& fileSelection,
                     std::unique_ptr<TScandroftAction>& action,
                     std::unique_ptr<TScandroftResults>& results, TResultsOptions& options);
// The library of a library file.
void LoadLibraryFile(const AnsiString& fileName, std::unique_ptr<TScandroftLibrary>& library);

// Reads the envelope up to the wrapper's start tag: the declaration, the
// root and its version. Returns the wrapper's name; raises the "not a
// Scandroft file" and "more recent version" messages naming fileName.
AnsiString ReadStoredFileEnvelope(TVXXMLReader& reader, const AnsiString& fileName);

// Writes a stored document of any kind at the stream's position: the
// envelope around what content writes inside the wrapper.
void WriteStoredDocument(TStream& stream, const char* wrapper,
                         const std::function<void(TVXXMLWriter&)>& content);
// The same as a file. The file is replaced atomically: when anything raises,
// the old file stays as it was.
void WriteStoredFile(const AnsiString& fileName, const char* wrapper,
                     const std::function<void(TVXXMLWriter&)>& content);

void SaveFileSelectionFile(const AnsiString& fileName, const TScandroftFileSelection& selection);
// selection may be nullptr: an action file without a file selection.
void SaveActionFile(const AnsiString& fileName, const TScandroftFileSelection* selection,
                    const TScandroftAction& action);
void SaveResultsFile(const AnsiString& fileName, const TScandroftFileSelection& selection,
                     const TScandroftAction& action, TScandroftResults& results,
                     const TResultsOptions& options);
void SaveLibraryFile(const AnsiString& fileName, const TScandroftLibrary& library);
void SaveUndoFile(const AnsiString& fileName, const TScandroftUndo& undo);

}  // namespace scandroft
