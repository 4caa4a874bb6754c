/*
 * Loads and saves the program's stored documents. A load opens the file, sends an old binary file
 * to one callback and an XML file to another, and the XML callback picks its steps by the
 * wrapper's name. The helpers share one forward-moving reader, so the children must be read in the
 * order in which they were written. The loaders with several parts collect them in local variables
 * and hand them over after the last step has succeeded. XML saves run the other way: a content
 * callback writes inside an envelope, and the whole goes through an atomic file write.
 */
#include "model/stored/stored_files.h"

#include <functional>

#include "foundations/xml_reader/xml_messages.h"
#include "foundations/xml_reader/xml_reader.h"
#include "foundations/xml_writer/xml_writer.h"
#include "model/action/action.h"
#include "model/library/library.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/old_files.h"
#include "model/stored/selection_access.h"
#include "model/types/stored_file.h"
#include "model/undo/undo_history.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

constexpr char kNotOurs[] = "The file %s is not a Scandroft file";
constexpr char kBreak[] = "\r\n\r\n";

// The message is a format text whose %s takes the file's name without its folder. Texts joined
// from several pieces must therefore keep a single %s, as KindMessage plus hint does.
[[noreturn]] void RaiseFile(const AnsiString& fileName, const AnsiString& message) {
  throw EScandroftFileException(message, {ExtractFileName(fileName)});
}

// The loaders' hints, given after the message of a file of another kind.
constexpr char kSelectionHint[] =
    "To open a file selection, please select a Scandroft File Selection (*.mxf), Scandroft "
    "Action (*.mxa) or Scandroft Results (*.mxr) file.";
constexpr char kActionHint[] =
    "To open an action, please select a Scandroft Action (*.mxa) or Scandroft Results (*.mxr) "
    "file.";
constexpr char kResultsHint[] = "Please select a Scandroft Results file (*.mxr).";
constexpr char kLibraryHint[] = "Please select a Scandroft Library file (*.mxl).";

// The message of a wrapper of another kind, or nullptr for one that is no
// kind at all.
const char* KindMessage(const AnsiString& wrapper) {
  // These names must stay equal to the wrapper names that the save functions pass to
  // WriteStoredFile, or a file of a known kind would be reported as not ours.
  if (wrapper == "fileselectionfile") return "The file %s is a Scandroft File Selection file.";
  if (wrapper == "actionfile") return "The file %s is a Scandroft Action file.";
  if (wrapper == "resultsfile") return "The file %s is a Scandroft Results file.";
  if (wrapper == "libraryfile") return "The file %s is a Scandroft Library file.";
  if (wrapper == "undofile") return "The file %s contains the Scandroft Undo History.";
  return nullptr;
}

// Never returns, so callers can use it as their last branch. The hint is added for a known kind;
// an unknown wrapper gets the plain kNotOurs text.
[[noreturn]] void RaiseWrongKind(const AnsiString& fileName, const AnsiString& wrapper,
                                 const char* hint) {
  const char* message = KindMessage(wrapper);
  if (!message) RaiseFile(fileName, kNotOurs);
  RaiseFile(fileName, AnsiString(message) + kBreak + hint);
}

// The wrapper's first child must be name; its start tag is then read.
void ExpectFirstChild(TVXXMLReader& r, const char* name, const char* wrapper) {
  // HasContent speaks of the wrapper as long as no child has been read, so it is tested first: an
  // empty wrapper raises the missing-child error without a further step of the reader.
  if (!r.HasContent || !r.NextElement() || r.Name != name) RaiseXMLMissingChild(name, wrapper);
}

// The same for a later child (HasContent then tells of the child before).
void ExpectNextChild(TVXXMLReader& r, const char* name, const char* wrapper) {
  // The child before must have been read to its end, which ReadSelection and ReadAction check by
  // the name the reader stops on.
  if (!r.NextElement() || r.Name != name) RaiseXMLMissingChild(name, wrapper);
}

// A wrapper that holds elements takes no attributes.
void NoWrapperAttributes(TVXXMLReader& r, const char* wrapper) {
  // One call is enough: the first attribute found is already an error, and Name then holds that
  // attribute's name for the message.
  if (r.NextAttribute()) RaiseXMLInvalidAttribute(r.Name, wrapper);
}

// For a selection that is a child element. After reading, the reader must stand on the name
// "fileselection" or on an empty name; any other name means it stopped at a different element, and
// the search for the next child would start from the wrong place.
std::unique_ptr<TScandroftFileSelection> ReadSelection(TVXXMLReader& r) {
  std::unique_ptr<TScandroftFileSelection> selection = ReadSelectionElement(r);
  if (!r.Name.empty() && r.Name != "fileselection") RaiseXMLTagMismatch("fileselection", r.Name);
  return selection;
}

// Stricter than ReadSelection: here an empty name is a mismatch too.
std::unique_ptr<TScandroftAction> ReadAction(TVXXMLReader& r) {
  std::unique_ptr<TScandroftAction> action = TScandroftAction::CreateFromXML(r);
  if (r.Name != "action") RaiseXMLTagMismatch("action", r.Name);
  return action;
}

// Opens fileName for reading; old binary files go to old, XML files to
// xml with the wrapper's name read.
void OpenStoredFile(const AnsiString& fileName, const std::function<void(TStream&)>& old,
                    const std::function<void(TVXXMLReader&, const AnsiString&)>& xml) {
  // The stream and the reader live until the callback returns, so a callback must finish its
  // reading and keep no reference to either. Other programs may read the file meanwhile but not
  // write it.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  // The test moves the stream. On true it stands after the ten header bytes, where the old loaders
  // begin; on false it is back at the start, so the XML reader sees the whole file.
  if (IsOldBinaryFile(stream)) {
    old(stream);
    return;
  }
  TVXXMLReader reader(stream);
  const AnsiString wrapper = ReadStoredFileEnvelope(reader, fileName);
  xml(reader, wrapper);
}

// The selection comes before the action because LoadActionFile and LoadResultsFile read them in
// that order. With nullptr the element is left out altogether, which LoadActionFile accepts.
void WriteSelectionAndAction(TVXXMLWriter& writer, const TScandroftFileSelection* selection,
                             const TScandroftAction& action) {
  if (selection) {
    writer.OpenElement("fileselection");
    WriteSelectionElement(*selection, writer);
    writer.CloseElement("fileselection");
  }
  writer.OpenElement("action");
  action.SaveToXML(writer);
  writer.CloseElement("action");
}

}  // namespace

// Content runs while the wrapper is open, so it must close every element it opens itself. It may
// also begin with attributes, which then belong to the wrapper.
void WriteStoredDocument(TStream& stream, const char* wrapper,
                         const std::function<void(TVXXMLWriter&)>& content) {
  TVXXMLWriter writer(stream, true);
  writer.WriteHeader();
  writer.OpenElement(kStoredFileRoot);
  writer.WriteRawAttribute("xmlns:mxr", kStoredFileNamespace);
  writer.WriteRawAttribute("version", kStoredFileVersion);
  writer.OpenElement(wrapper);
  content(writer);
  writer.CloseElement(wrapper);
  writer.CloseElement(kStoredFileRoot);
  // The text must be in the stream before this returns, since WriteStoredFile lets the file be
  // replaced right afterwards.
  writer.Flush();
}

void WriteStoredFile(const AnsiString& fileName, const char* wrapper,
                     const std::function<void(TVXXMLWriter&)>& content) {
  AtomicWriteNoLink(fileName, [&](TStream& stream) { WriteStoredDocument(stream, wrapper, content); });
}

AnsiString ReadStoredFileEnvelope(TVXXMLReader& reader, const AnsiString& fileName) {
  reader.ReadHeader();
  if (!reader.NextElement() || reader.Name != "scandroft") RaiseFile(fileName, kNotOurs);
  bool versioned = false;
  // The attributes may come in any order and those other than the version are skipped, so the loop
  // runs to the end instead of stopping at the first match.
  while (reader.NextAttribute()) {
    if (reader.Name != "version") continue;
    // The comparison is by exact text: "3.3" passes, "3.30" does not. A new value of
    // kStoredFileVersion must be added here as well, or the program refuses the files it has just
    // written.
    if (reader.Value != u"3.0" && reader.Value != u"3.1" && reader.Value != u"3.3")
      RaiseFile(fileName,
                "This file %s was created with a more recent version of Scandroft.\r\n"
                "Please upgrade your copy of Scandroft.");
    versioned = true;
  }
  // A root without a version, or with nothing inside, counts as not ours. The last test also moves
  // the reader on to the wrapper, whose name is returned with its attributes still unread.
  if (!versioned || !reader.HasContent || !reader.NextElement()) RaiseFile(fileName, kNotOurs);
  return reader.Name;
}

void LoadFileSelectionFile(const AnsiString& fileName,
                           std::unique_ptr<TScandroftFileSelection>& fileSelection) {
  fileSelection.reset();
  std::unique_ptr<TScandroftFileSelection> selection;
  OpenStoredFile(
      fileName, [&](TStream& stream) { selection = LoadOldFileSelection(stream); },
      [&](TVXXMLReader& r, const AnsiString& wrapper) {
        if (wrapper == "fileselectionfile") {
          // Here the wrapper itself carries the selection's attributes and children, so the reader
          // ends on "fileselectionfile". ReadSelection would reject that name as a mismatch.
          selection = ReadSelectionElement(r);
        } else if (wrapper == "actionfile") {
          NoWrapperAttributes(r, "actionfile");
          // An action file may rightly lack a selection, so this case gets a message for the user
          // and not an XML structure error. In a results file the selection is required.
          if (!r.HasContent || !r.NextElement() || r.Name != "fileselection")
            RaiseFile(fileName,
                      "The Scandroft Action file %s does not contain a file selection.  Please "
                      "select another Scandroft Action file, or a Scandroft File Selection file.");
          selection = ReadSelection(r);
        } else if (wrapper == "resultsfile") {
          NoWrapperAttributes(r, "resultsfile");
          ExpectFirstChild(r, "fileselection", "resultsfile");
          selection = ReadSelection(r);
        } else {
          RaiseWrongKind(fileName, wrapper, kSelectionHint);
        }
      });
  fileSelection = std::move(selection);
}

void LoadActionFile(const AnsiString& fileName,
                    std::unique_ptr<TScandroftFileSelection>& fileSelection,
                    std::unique_ptr<TScandroftAction>& action) {
  fileSelection.reset();
  action.reset();
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> read;
  OpenStoredFile(
      fileName, [&](TStream& stream) { LoadOldAction(stream, selection, read); },
      [&](TVXXMLReader& r, const AnsiString& wrapper) {
        if (wrapper == "actionfile") {
          NoWrapperAttributes(r, "actionfile");
          if (!r.HasContent || !r.NextElement()) RaiseXMLMissingChild("action", "actionfile");
          // Two layouts are valid. With a selection first, it is read and the next child must be
          // the action; without one, the reader already stands on the action's start tag. Both
          // ways meet at ReadAction in the same position.
          if (r.Name == "fileselection") {
            selection = ReadSelection(r);
            ExpectNextChild(r, "action", "actionfile");
          } else if (r.Name != "action") {
            RaiseXMLMissingChild("action", "actionfile");
          }
          read = ReadAction(r);
        } else if (wrapper == "resultsfile") {
          // Both children are required here. Reading stops after the action, so the results that
          // follow are not looked at.
          NoWrapperAttributes(r, "resultsfile");
          ExpectFirstChild(r, "fileselection", "resultsfile");
          selection = ReadSelection(r);
          ExpectNextChild(r, "action", "resultsfile");
          read = ReadAction(r);
        } else {
          RaiseWrongKind(fileName, wrapper, kActionHint);
        }
      });
  // The selection is still empty here when an action file held none; that is a success, not an
  // error.
  fileSelection = std::move(selection);
  action = std::move(read);
}

void LoadResultsFile(const AnsiString& fileName,
                     std::unique_ptr<TScandroftFileSelection>& fileSelection,
                     std::unique_ptr<TScandroftAction>& action,
                     std::unique_ptr<TScandroftResults>& results, TResultsOptions& options) {
  fileSelection.reset();
  action.reset();
  results.reset();
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> readAction;
  std::unique_ptr<TScandroftResults> readResults;
  // Reading fills a copy, so a failed load leaves the caller's options as they were, although the
  // three pointers have been emptied.
  TResultsOptions readOptions = options;
  OpenStoredFile(
      fileName,
      [&](TStream&) {
        // This callback always raises, so the code after OpenStoredFile is reached for XML files
        // alone.
        RaiseFile(
            fileName,
            AnsiString("The file %s is a Scandroft Results file saved with Scandroft 1.x or 2.x.") +
                kBreak +
                "Scandroft versions 3.0 and later are no longer able to read these files due to "
                "the significant improvements that were made to the results display in "
                "Scandroft.  Version 1.x and 2.x results files do not contain the necessary "
                "information to support these features." +
                kBreak +
                "To open this file, please install the older version of Scandroft that you used "
                "to create them.  Both the older version and your current copy of Scandroft will "
                "coexist just fine on your computer.  " +
                kBreak +
                "To execute the action that produced these results, open the file from the "
                "Action menu instead of the Results menu.  The Action->Open command can extract "
                "the action and file selection information from an old Scandroft Results file.");
      },
      [&](TVXXMLReader& r, const AnsiString& wrapper) {
        if (wrapper != "resultsfile") RaiseWrongKind(fileName, wrapper, kResultsHint);
        NoWrapperAttributes(r, "resultsfile");
        ExpectFirstChild(r, "fileselection", "resultsfile");
        selection = ReadSelection(r);
        ExpectNextChild(r, "action", "resultsfile");
        readAction = ReadAction(r);
        ExpectNextChild(r, "results", "resultsfile");
        // The results are read against the selection, which must therefore exist by now;
        // ExpectFirstChild has made sure that the file holds one.
        readResults = TScandroftResults::CreateFromXML(r, readOptions, *selection);
        readResults->SetAction(*readAction);
        readResults->SetSyntaxRoles();
      });
  // Moving a unique_ptr changes the owner and not the object's address, so references made to the
  // selection or the action during the load stay valid while the caller keeps them.
  fileSelection = std::move(selection);
  action = std::move(readAction);
  results = std::move(readResults);
  options = readOptions;
}

// Opens the file itself and has no branch for the old binary format. The result is assigned
// directly: if CreateFromXML raises, the assignment does not happen and library stays empty.
void LoadLibraryFile(const AnsiString& fileName, std::unique_ptr<TScandroftLibrary>& library) {
  library.reset();
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  TVXXMLReader reader(stream);
  const AnsiString wrapper = ReadStoredFileEnvelope(reader, fileName);
  if (wrapper != "libraryfile") RaiseWrongKind(fileName, wrapper, kLibraryHint);
  library = TScandroftLibrary::CreateFromXML(reader);
}

// Writes the selection's attributes and children straight into the wrapper, with no
// "fileselection" element between; LoadFileSelectionFile relies on this.
void SaveFileSelectionFile(const AnsiString& fileName, const TScandroftFileSelection& selection) {
  WriteStoredFile(fileName, "fileselectionfile",
                  [&](TVXXMLWriter& writer) { WriteSelectionElement(selection, writer); });
}

void SaveActionFile(const AnsiString& fileName, const TScandroftFileSelection* selection,
                    const TScandroftAction& action) {
  WriteStoredFile(fileName, "actionfile",
                  [&](TVXXMLWriter& writer) { WriteSelectionAndAction(writer, selection, action); });
}

void SaveResultsFile(const AnsiString& fileName, const TScandroftFileSelection& selection,
                     const TScandroftAction& action, TScandroftResults& results,
                     const TResultsOptions& options) {
  WriteStoredFile(fileName, "resultsfile", [&](TVXXMLWriter& writer) {
    WriteSelectionAndAction(writer, &selection, action);
    // No element is opened here for the results: SaveToXML has to write it, as LoadResultsFile
    // expects a child named "results" after the action.
    results.SaveToXML(writer, options);
  });
}

void SaveLibraryFile(const AnsiString& fileName, const TScandroftLibrary& library) {
  WriteStoredFile(fileName, "libraryfile", [&](TVXXMLWriter& writer) {
    // The date must be written before the action is opened, while the item's start tag can still
    // take attributes. An empty library gives a wrapper without items.
    for (int i = 0; i < library.Count(); ++i) {
      const TScandroftLibraryAction& item = library.Items(i);
      writer.OpenElement("item");
      writer.WriteDateTimeAttribute("added", item.DateAdded);
      writer.OpenElement("action");
      item.SaveToXML(writer);
      writer.CloseElement("action");
      writer.CloseElement("item");
    }
  });
}

// No wrapper is named here, as SaveToStream produces the entire content of the file.
void SaveUndoFile(const AnsiString& fileName, const TScandroftUndo& undo) {
  // Paths and search texts of the user's work: the owner's alone, like the journal.
  AtomicWritePrivateFile(fileName, [&](TStream& stream) { undo.SaveToStream(stream); });
}

}  // namespace scandroft
