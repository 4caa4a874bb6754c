// TScandroftCommandLine: the program's arguments parsed into files to open,
// an action and a file selection to build or change, results display
// options, a file to save the results into, and the run to start.
//
// Objects are loaded lazily: the first option that needs the action or the
// selection loads it from a file named earlier, or creates a fresh one. So
// a file argument has to come before the options that change what it holds.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "foundations/unicode/data_format.h"
#include "model/types/results_options.h"
#include "platform/strings.h"

namespace scandroft {

class TScandroftAction;
class TScandroftFileSelection;
class TScandroftResults;

// The caption of the message that shows ErrorMessage.
inline constexpr char kCommandLineErrorTitle[] = "Invalid command line";

class TScandroftCommandLine {
 public:
  TScandroftCommandLine();
  ~TScandroftCommandLine();
  TScandroftCommandLine(const TScandroftCommandLine&) = delete;
  TScandroftCommandLine& operator=(const TScandroftCommandLine&) = delete;

  // Fills the object from the arguments as the program got them, without
  // the program's own name. Stops at the first error, which it leaves in
  // ErrorMessage (loaders' and encoding errors included: nothing raises).
  void Parse(const std::vector<std::string>& arguments);

  // Loaded or created on first use; raise the loaders' exceptions.
  TScandroftAction& GetAction();
  TScandroftFileSelection& GetFileSelection();
  // Loads a results file that is still pending (no option needed the
  // action), with its action and selection where none exist yet. True when
  // Results is there afterwards. Another owner takes the objects by moving
  // them out of the fields below.
  bool LoadPendingResults();

  // ---- what Parse fills ----
  std::string ContextFolder;
  bool ContextFolderRecurse = false;
  std::unique_ptr<TScandroftFileSelection> FileSelection;
  std::unique_ptr<TScandroftAction> Action;
  std::unique_ptr<TScandroftResults> Results;
  TResultsOptions DisplayOptions;
  bool ResultsOptionsGiven = false;
  bool Preview = false, Execute = false, Quick = false, Quit = false;
  std::string FileSelectionFile;  // ".mxf"
  std::string ActionFile;         // ".mxa"
  std::string LibraryFile;        // ".mxl"
  std::string ResultsFile;        // ".mxr"
  std::string EditorFile;         // any other extension
  std::string UndoHistoryFile;    // ".mxu"
  std::string SaveFile;
  TVXDataFormat SaveFormat = dfBytes;
  std::string ErrorMessage;

  // The encoding of a text "save" without an encoding name.
  TVXDataFormat DefaultSaveFormat = dfUTF8;

 private:
  struct TTokens;
  void ParseFileArgument(const std::string& name);
  void ParseFileArguments(std::vector<std::string>& collected);
  void ParseOption(const std::string& name, TTokens& tokens);
  bool ParseActionOption(const std::string& name, TTokens& tokens);
  bool ParseSelectionOption(const std::string& name, TTokens& tokens);
  void ParseTarget(TTokens& tokens);
  void ParseBackup(TTokens& tokens);
  void ParseResultsOptions(TTokens& tokens);
  void ParseSave(TTokens& tokens);
  void LoadActionFileNow();
  void LoadResultsFileNow();

  // Reading options only: no file is loaded and no folder marked.
  bool FScanOnly = false;
  friend bool CommandLineAsksToQuit(const std::vector<std::string>& arguments);
};

// Whether the arguments hold the option "quit", read as Parse reads them
// (a search text "-quit" is no option) but without loading any file.
bool CommandLineAsksToQuit(const std::vector<std::string>& arguments);

// True for the option names of the table; the program's other options
// ("uninstall") are not among them.
bool IsCommandLineOption(const std::string& lowerName);
// The option names of the table, in lower case.
std::span<const char* const> CommandLineOptionNames();
// What "Scandroft --help" prints: the usage, with every option of the table.
const char* CommandLineUsage();

// The name made absolute and lexically normal ("file:" URLs converted,
// ".desktop" links replaced by their target; symbolic links stay as typed).
// Raises Exception for a file URL that names another host.
std::string NormalizeFileName(const std::string& fileName);
// The target of a ".desktop" link or a symbolic link, or the name itself
// when it has none or cannot be read.
std::string ResolveShortcut(const std::string& fileName);
// The path of a "file:" URL: "file:///p", "file://localhost/p" or
// "file:/p"; escapes decoded byte-wise, "+" kept. Raises Exception for a
// URL that names another host or has no absolute path.
std::string FileUrlToPath(const std::string& url);
// Absolute and lexically normal; there are no short names to expand, and
// symbolic links are not followed.
std::string ExpandLongPathName(const std::string& path);
// The text is exactly "1".
bool IsTrueArgument(const std::string& text);
// Hexadecimal digits read in pairs, anything else skipped; a last unpaired
// digit is dropped.
AnsiString HexTextToBytes(const std::string& text);
// Marks each folder of a "," or ";" separated list (double quotes protect
// separators) in selection, with or without subfolders, under the
// selection's global masks. A name that is not a folder (missing, or a
// file) raises Exception naming it, before anything is marked.
void AddFolders(TScandroftFileSelection& selection, const std::string& list, bool recurse);
// Marks one folder the same way; its name is taken whole (it may hold ","
// or ";"). Nothing happens when it is no folder.
void AddFolder(TScandroftFileSelection& selection, const std::string& folderName, bool recurse);

}  // namespace scandroft
