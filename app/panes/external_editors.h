// The external-editors menu without a window: which items it offers for a
// file or a folder, which configured editor is the default for a file, and
// how an editor's command line becomes a program with its arguments.
//
// A command line is split into arguments before anything is filled in, and
// each placeholder of the configured text is filled once: a file name can
// never add an argument, reach a shell or bring a placeholder of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scandroft {

class TFileAction;
class TPathExtracter;
class TScandroftEditorPrefs;

// What an item does; 0 and above name a configured editor by its index.
enum TExternalEditorTag : int {
  eeScandroft = -1,       // the editor pane
  eeQuillon = -2,         // the maker's editor, one file
  eeQuillonAll = -3,      // the maker's editor, every matched file
  eeShellOpen = -4,       // the desktop's program for the file's type
  eeShellEdit = -5,       // never offered: the desktop has no edit verb
  eeExplore = -6,         // the file manager
  eeQuillonFolder = -7,   // the maker's editor, a folder
  eeNone = -100,          // the disabled item of an empty menu
};

struct TExternalEditorItem {
  int Tag = eeNone;
  std::string Caption;
  // The program whose icon the item shows (a configured editor's, the
  // desktop program's), or empty for the menu's own images.
  std::string Program;
  // The desktop program's icon image, -1 when none.
  int ImageIndex = -1;
  bool BeginGroup = false;
  bool Enabled = true;
};

// Where in the file an editor opens; all 0 when nothing is chosen.
struct TEditorPosition {
  std::int64_t Start = 0;
  std::int64_t Stop = 0;
  int Line = 0;
  int Column = 0;
};

// "*" + the file's extension with its dot + ";", lower-cased ("*.txt;";
// "*;" for a name without one), the form an editor's extension list holds.
std::string EditorExtensionMask(const std::string& fileName);
// The editor takes files of that mask: its list is empty (every file) or
// holds the mask, ignoring case.
bool EditorTakesMask(const TScandroftEditorPrefs& editor, const std::string& mask);

// The items for a file (a path, or "archive::member"): the configured
// editors that take it, the desktop's program for its type (association
// may be null), the maker's editor, "Edit all files" with results, the
// file manager and the editor pane.
std::vector<TExternalEditorItem> BuildFileItems(
    const std::vector<const TScandroftEditorPrefs*>& editors, const std::string& fileName,
    bool hasResults, const TFileAction* association);
// The items for a folder (its path ends with "/").
std::vector<TExternalEditorItem> BuildFolderItems(const std::string& folder);
// The single disabled item "No editors available".
std::vector<TExternalEditorItem> BuildEmptyItems();

// The index of the editor that opens the file by default: the first
// default editor naming its extension, else the first default editor for
// every file; -1 when none.
int DefaultEditorIndex(const std::vector<const TScandroftEditorPrefs*>& editors,
                       const std::string& fileName);

// A configured command line as arguments: blanks and tabs separate,
// double quotes group (and are dropped), "" inside quotes is one quote.
std::vector<std::string> SplitEditorCommandLine(const std::string& commandLine);

// Fills every "%NAME%" of text once, from left to right: path placeholders
// from paths, and with position also "%START%", "%STOP%", "%LINE%" and
// "%COL%" in decimal. What a placeholder brings is never searched again;
// an unknown "%...%" stays as written.
std::string FillEditorPlaceholders(const std::string& text, TPathExtracter& paths,
                                   const TEditorPosition* position);

// What starts one editor.
struct TEditorCommand {
  std::vector<std::string> Arguments;  // the program first
  std::string WorkingFolder;           // empty: ours
  // The arguments as the user reads them, for error messages.
  std::string Display() const;
};
// The editor's command for the file at path: its command line split, then
// each argument filled; its working folder with path placeholders only.
TEditorCommand ExpandEditorCommand(const TScandroftEditorPrefs& editor, const std::string& path,
                                   const TEditorPosition& position);
// Starts the command detached, without a shell, with standard input,
// output and error only. Raises EOSError (with the system's message) when
// it cannot start, EArgumentError for an empty command line.
void StartEditorCommand(const TEditorCommand& command);

// The maker's editor: its arguments for a file or folder ([path],
// ["/folder", path] or [path, "/sA-B"] when Stop > 0), after program.
std::vector<std::string> QuillonArguments(const std::string& program, const std::string& path,
                                          bool isFolder, std::int64_t start, std::int64_t stop);
// The program: setting when it names an executable file, else
// "quillonpro" on PATH; empty when neither exists.
std::string FindQuillonProgram(const std::string& setting);

}  // namespace scandroft
