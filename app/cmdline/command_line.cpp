/*
 * Reads the command line into an action, a file selection, results options and run flags. Parse
 * walks the tokens once: names of files are only recorded, while options act at once on the
 * objects that GetAction and GetFileSelection hand out. Those two load a recorded file at the
 * first need, so an option changes what the files before it hold, and the order of arguments
 * matters. A fault goes into ErrorMessage and ends the parse. With FScanOnly set, the same parser
 * runs on blank objects to learn whether "quit" is asked for.
 */
#include "app/cmdline/command_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

#include "foundations/unicode/char_decoding.h"
#include "foundations/unicode/data_format.h"
#include "model/action/action.h"
#include "model/results/results.h"
#include "model/selection/file_selection.h"
#include "model/stored/stored_files.h"
#include "platform/exceptions.h"
#include "platform/files.h"

namespace scandroft {

namespace {

// A text typed on the command line comes in the locale's character set.
// The C locale's ASCII has no high bytes: scripts run under it pass UTF-8.
// Names and masks stay as bytes read as UTF-8: they match names on disk
// byte for byte.
WideString TypedText(const std::string& text) {
  if (SystemDataFormat == dfUTF8) return Utf8ToWide(text);
  std::string codeset;
  // Separators and case are dropped so that spellings of one set compare equal: "ANSI_X3.4-1968"
  // becomes "ANSIX3.41968", the name tested below.
  for (char c : LocaleCharacterSet(ThreadLocaleName()))
    if (c != '-' && c != '_') codeset += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  if (codeset == "ANSIX3.41968" || codeset == "ASCII" || codeset == "USASCII") return Utf8ToWide(text);
  return DecodeText(text, SystemDataFormat);
}

// The spelling must be lower case, as lookups compare with a lowered name. A new option needs an
// entry here for its "/name" form, a branch in ParseOption or its helpers, and a place in the
// usage text.
const char* const kOptions[] = {
    "contextfolder", "contextfolderrecurse", "search", "replace", "collect", "find",
    "searchtext", "replacetext", "searchbytes", "replacebytes", "regex", "literal",
    "delimitprefix", "delimitsearch", "delimitreplace", "optnonoverlap", "optdotall",
    "optwords", "optcase", "optadaptive", "optinvert", "target", "backup", "optbinary",
    "optarchives", "folder", "folderrecurse", "masks", "resultsoptions", "save", "preview",
    "execute", "quick", "quit",
};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trim(const std::string& text) {
  auto blank = [](unsigned char c) { return c <= ' '; };
  std::size_t first = 0, last = text.size();
  while (first < last && blank(text[first])) ++first;
  while (last > first && blank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// "-name" and "--name" are always options; "/name" only when the table
// has it, since every absolute path begins with "/".
bool IsOptionToken(const std::string& token, std::string& name) {
  if (token.compare(0, 2, "--") == 0) {
    name = Lower(token.substr(2));
    return true;
  }
  if (!token.empty() && token[0] == '-') {
    name = Lower(token.substr(1));
    return true;
  }
  if (!token.empty() && token[0] == '/' && IsCommandLineOption(Lower(token.substr(1)))) {
    name = Lower(token.substr(1));
    return true;
  }
  return false;
}

// True only when the whole token is a number in range: "12" and "+12" pass, while "12a", "+" and
// an empty text do not. from_chars takes no leading plus, so it is skipped first.
bool ParseInteger(const std::string& text, std::int64_t& value) {
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last;
}

// The suffix has to be given in lower case, as only the end of text is lowered.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && Lower(text.substr(text.size() - suffix.size())) == suffix;
}

bool IsDelimited(TSearchType type) {
  return type == stLiteralDelimited || type == stRegexDelimited || type == stHexDelimited;
}

// These two tests rely on the order of TSearchType: the literal types come first, then the regex
// types, then the hex types.
bool IsHexType(TSearchType type) { return type >= stHex; }
bool IsRegexType(TSearchType type) { return type >= stRegex && type < stHex; }

}  // namespace

std::span<const char* const> CommandLineOptionNames() { return kOptions; }

const char* CommandLineUsage() {
  return "Usage: Scandroft [FILE...] [OPTION...]\n"
         "Without arguments Scandroft opens its window; files and options fill its panes and may\n"
         "start a run there. With -quit, or without a display, it runs once without a window:\n"
         "  Scandroft ACTION.mxa -folderrecurse DIR -preview -save out.txt -quit\n"
         "  Scandroft -replace -searchtext OLD -replacetext NEW -folderrecurse DIR -execute -quit\n"
         "Files: .mxa action, .mxf file selection, .mxr results, .mxl library, .mxu undo history,\n"
         "  a folder (searched with its subfolders), anything else opens in the editor.\n"
         "Options: -search -replace -collect -find -searchtext T -replacetext T -searchbytes HEX\n"
         "  -replacebytes HEX -regex -literal -delimitprefix T -delimitsearch T -delimitreplace T\n"
         "  -optnonoverlap 0|1 -optdotall 0|1 -optwords 0|1 -optcase 0|1 -optadaptive 0|1\n"
         "  -optinvert 0|1 -target TYPE [DEST [LOCATION]] -backup TYPE [DEST [LOCATION]]\n"
         "  -optbinary 0|1 -optarchives 0|1 -folder LIST -folderrecurse LIST\n"
         "  -contextfolder DIR -contextfolderrecurse DIR\n"
         "  -masks INCLUDE EXCLUDE REGEX -resultsoptions N... -save FILE [ENCODING]\n"
         "  -preview -execute -quick -quit\n"
         "A run without a window exits with 0 on success, 1 when the run or a file reported an\n"
         "error or it was interrupted, 2 for a bad command line or input file.\n"
         "Scandroft /uninstall removes its folder verbs from the desktop's menus and exits with 1;\n"
         "while a Scandroft window is open it removes nothing and exits with 0.\n"
         "The help (Help > Command Line in the window) explains every option.\n";
}

bool IsCommandLineOption(const std::string& lowerName) {
  return std::any_of(std::begin(kOptions), std::end(kOptions),
                     [&](const char* option) { return lowerName == option; });
}

// A reading position over the caller's list, which is held by reference and must outlive it. Peek
// and Next do not check for the end, so HasNext comes first.
struct TScandroftCommandLine::TTokens {
  const std::vector<std::string>& Items;
  std::size_t Index = 0;

  bool HasNext() const { return Index < Items.size(); }
  const std::string& Peek() const { return Items[Index]; }
  std::string Next() { return Items[Index++]; }
  // The next token when it is an integer; otherwise it stays unread.
  bool NextInteger(std::int64_t& value) {
    if (!HasNext() || !ParseInteger(Peek(), value)) return false;
    ++Index;
    return true;
  }
  // A location is not taken when it is an option.
  bool NextIsLocation() const {
    // So "/tmp" is taken as a location, while "/quit" and "-quit" are left for Parse.
    std::string name;
    return HasNext() && !IsOptionToken(Peek(), name);
  }
};

TScandroftCommandLine::TScandroftCommandLine() = default;
TScandroftCommandLine::~TScandroftCommandLine() = default;

// Consecutive plain tokens gather in collected until they name something that exists: "my" and
// "notes.txt" become "my notes.txt" if that file is there. An option, "--" or the end of the line
// closes the group, and its pieces are then handled one by one. The loop ends at the first error.
void TScandroftCommandLine::Parse(const std::vector<std::string>& arguments) {
  TTokens tokens{arguments};
  std::vector<std::string> collected;
  bool optionsEnded = false;
  while (tokens.HasNext() && ErrorMessage.empty()) {
    std::string token = tokens.Next();
    std::string name;
    // After "--" a token such as "-old.txt" is a name, not an option.
    if (!optionsEnded && token == "--") {
      ParseFileArguments(collected);
      optionsEnded = true;
    } else if (!optionsEnded && IsOptionToken(token, name)) {
      ParseFileArguments(collected);
      if (ErrorMessage.empty()) ParseOption(name, tokens);
    } else {
      // Pieces of a name with blanks are joined until they name something.
      collected.push_back(std::move(token));
      std::string joined;
      for (const std::string& piece : collected) joined += (joined.empty() ? "" : " ") + piece;
      // The test comes after each piece, so the shortest joined name that exists wins.
      if (FileExists(joined) || DirectoryExists(joined)) {
        collected.clear();
        ParseFileArgument(joined);
      }
    }
    // A scan reads on past a fault: "quit" after it still counts.
    if (FScanOnly) ErrorMessage.clear();
  }
  if (ErrorMessage.empty()) ParseFileArguments(collected);
}

// Pieces that never joined into an existing name count one by one.
void TScandroftCommandLine::ParseFileArguments(std::vector<std::string>& collected) {
  for (const std::string& piece : collected) {
    std::string name = Trim(piece);
    if (!name.empty() && ErrorMessage.empty()) ParseFileArgument(name);
  }
  collected.clear();
}

// Records the path in the field its kind calls for; a later file of the same kind replaces an
// earlier one. Folders are tested first, so a folder named "old.mxa" becomes the context folder
// and not the action.
void TScandroftCommandLine::ParseFileArgument(const std::string& name) {
  std::string path;
  try {
    path = NormalizeFileName(name);
  } catch (const Exception& e) {
    ErrorMessage = e.Message();
    return;
  }
  if (DirectoryExists(path)) {
    ContextFolder = path;
    ContextFolderRecurse = true;
  } else if (EndsWithNoCase(path, ".mxu")) {
    UndoHistoryFile = path;
  } else if (EndsWithNoCase(path, ".mxl")) {
    LibraryFile = path;
  } else if (EndsWithNoCase(path, ".mxr")) {
    ResultsFile = path;
  } else if (EndsWithNoCase(path, ".mxa")) {
    ActionFile = path;
  } else if (EndsWithNoCase(path, ".mxf")) {
    FileSelectionFile = path;
  } else {
    EditorFile = path;
  }
}

// Each helper returns whether the name is its own, having read its values from tokens; a name
// nobody claims is an error. Exceptions from loading files, normalizing paths or checking ranges
// become ErrorMessage here.
void TScandroftCommandLine::ParseOption(const std::string& name, TTokens& tokens) {
  try {
    if (name == "contextfolder" || name == "contextfolderrecurse") {
      // An option whose value is missing at the end of the line is ignored without an error, as it
      // is for the flag, text, folder and save options.
      if (!tokens.HasNext()) return;
      ContextFolder = ExpandLongPathName(tokens.Next());
      ContextFolderRecurse = name == "contextfolderrecurse";
    } else if (ParseActionOption(name, tokens) || ParseSelectionOption(name, tokens)) {
    } else if (name == "resultsoptions") {
      ParseResultsOptions(tokens);
    } else if (name == "save") {
      ParseSave(tokens);
    } else if (name == "preview") {
      Preview = true;
    } else if (name == "execute") {
      Execute = true;
    } else if (name == "quick") {
      Quick = true;
    } else if (name == "quit") {
      Quit = true;
    } else {
      ErrorMessage = "/" + name + " is not a valid Scandroft command line parameter";
    }
  } catch (const Exception& e) {
    ErrorMessage = e.Message();
  } catch (const std::exception& e) {
    ErrorMessage = e.what();
  }
}

// True when name is an action option, even if its value is missing, so that ParseOption does not
// report a known name as invalid. GetAction is called only once there is something to set, as it
// may load a file.
bool TScandroftCommandLine::ParseActionOption(const std::string& name, TTokens& tokens) {
  static const struct {
    const char* Name;
    TActionType Type;
  } kTypes[] = {{"search", atSearch}, {"replace", atReplace}, {"collect", atCollect},
                {"find", atFind}};
  for (const auto& entry : kTypes) {
    if (name != entry.Name) continue;
    GetAction().ActionType = entry.Type;
    return true;
  }
  static const struct {
    const char* Name;
    bool TScandroftAction::*Flag;
  } kFlags[] = {{"optnonoverlap", &TScandroftAction::Concurrent},
                {"optdotall", &TScandroftAction::DotAll},
                {"optwords", &TScandroftAction::WholeWords},
                {"optcase", &TScandroftAction::CaseSensitive},
                {"optadaptive", &TScandroftAction::CaseAdaptive},
                {"optinvert", &TScandroftAction::InvertResults}};
  for (const auto& entry : kFlags) {
    if (name != entry.Name) continue;
    if (tokens.HasNext()) {
      std::string value = tokens.Next();
      GetAction().*entry.Flag = IsTrueArgument(value);
    }
    return true;
  }
  if (name == "regex" || name == "literal") {
    TScandroftAction& action = GetAction();
    // Switching between regex and literal keeps a delimited search delimited, while list and hex
    // types are given up: stHexDelimited with "regex" gives stRegexDelimited, and stLiteralList
    // gives stRegex.
    bool delimited = IsDelimited(action.SearchType);
    if (name == "regex")
      action.SearchType = delimited ? stRegexDelimited : stRegex;
    else
      action.SearchType = delimited ? stLiteralDelimited : stLiteral;
    return true;
  }
  if (name == "target") {
    ParseTarget(tokens);
    return true;
  }
  if (name == "backup") {
    ParseBackup(tokens);
    return true;
  }
  const bool textOption = name == "searchtext" || name == "replacetext" || name == "searchbytes" ||
                          name == "replacebytes" || name == "delimitprefix" ||
                          name == "delimitsearch" || name == "delimitreplace";
  if (!textOption) return false;
  if (!tokens.HasNext()) return true;
  const std::string text = tokens.Next();
  TScandroftAction& action = GetAction();
  if (name == "searchtext") {
    action.SearchText = TypedText(text);
    // Typed text is neither bytes nor a list, so hex and list types fall back to a single or
    // delimited text type. stRegex is left alone, which lets "-regex" come before or after
    // "-searchtext".
    switch (action.SearchType) {
      case stLiteralList: case stHex: case stHexList: action.SearchType = stLiteral; break;
      case stRegexList: action.SearchType = stRegex; break;
      case stHexDelimited: action.SearchType = stLiteralDelimited; break;
      default: break;
    }
  } else if (name == "replacetext") {
    action.Replacement = TypedText(text);
  } else if (name == "searchbytes" || name == "replacebytes") {
    (name == "searchbytes" ? action.SearchBytes : action.ReplacementBytes) = HexTextToBytes(text);
    action.SearchType = IsDelimited(action.SearchType) ? stHexDelimited : stHex;
  } else {
    // Giving a delimiter makes the search delimited within its family: stRegexList becomes
    // stRegexDelimited, stHex becomes stHexDelimited.
    action.SearchType = IsHexType(action.SearchType)     ? stHexDelimited
                        : IsRegexType(action.SearchType) ? stRegexDelimited
                                                         : stLiteralDelimited;
    const std::string typed = WideToUtf8(TypedText(text));
    if (name == "delimitprefix") action.PrefixDelimiter = typed;
    else if (name == "delimitsearch") action.SearchDelimiter = typed;
    else action.ReplaceDelimiter = typed;
  }
  return true;
}

bool TScandroftCommandLine::ParseSelectionOption(const std::string& name, TTokens& tokens) {
  if (name == "optbinary" || name == "optarchives") {
    if (!tokens.HasNext()) return true;
    bool value = IsTrueArgument(tokens.Next());
    if (name == "optbinary")
      GetFileSelection().SetSearchBinary(value);
    else
      GetFileSelection().SetSearchArchives(value);
  } else if (name == "folder" || name == "folderrecurse") {
    if (!tokens.HasNext()) return true;
    const std::string list = tokens.Next();
    if (!FScanOnly) AddFolders(GetFileSelection(), list, name == "folderrecurse");
  } else if (name == "masks") {
    // The three values are taken as they come, even when one begins with "-", so an unused mask
    // has to be passed as an empty argument. With fewer than three left nothing is set.
    std::vector<std::string> values;
    while (values.size() < 3 && tokens.HasNext()) values.push_back(tokens.Next());
    if (values.size() < 3) return true;
    TGlobalMaskOptions options;
    options.Include = Utf8ToWide(values[0]);
    options.Exclude = Utf8ToWide(values[1]);
    options.Regex = IsTrueArgument(values[2]);
    options.UseGlobal = true;
    GetFileSelection().SetGlobalMasks(options);
  } else {
    return false;
  }
  return true;
}

namespace {

// A location of the command line, made absolute; a path with placeholders
// that starts with one stays as written, as the placeholder may give the
// whole path.
std::string LocationArgument(const std::string& text, bool placeholders) {
  if (placeholders && !text.empty() && text[0] == '%') return text;
  return NormalizeFileName(text);
}

// Called on the 64-bit value before it is cast to an enum, so an out-of-range number reaches no
// field: "-target 9" throws "9 is not a valid target type for /target (0 to 6)".
void CheckRange(const char* option, const char* what, std::int64_t value, int highest) {
  if (value >= 0 && value <= highest) return;
  throw Exception(std::to_string(value) + " is not a valid " + what + " for /" + option +
                  " (0 to " + std::to_string(highest) + ")");
}

}  // namespace

// Type 0 ("same"), 3 ("none") and 6 ("delete") write no files of their own,
// so nothing more is read for them.
void TScandroftCommandLine::ParseTarget(TTokens& tokens) {
  // These defaults stand when nothing follows the option, so a bare "-target" at the end of the
  // line means ttNone.
  std::int64_t type = ttNone, dest = tdSingleFolder;
  tokens.NextInteger(type);
  CheckRange("target", "target type", type, ttDelete);
  TScandroftAction& action = GetAction();
  action.TargetType = static_cast<TTargetType>(type);
  if (type == ttSame || type == ttNone || type == ttDelete) return;
  tokens.NextInteger(dest);
  CheckRange("target", "target destination", dest, tdPlaceholders);
  action.TargetDest = static_cast<TTargetDest>(dest);
  if (tokens.NextIsLocation()) action.TargetLocation = LocationArgument(tokens.Next(), dest == tdPlaceholders);
}

void TScandroftCommandLine::ParseBackup(TTokens& tokens) {
  std::int64_t type = btMultiBak, dest = bdSameFolder;
  tokens.NextInteger(type);
  CheckRange("backup", "backup type", type, btHistory);
  TScandroftAction& action = GetAction();
  action.BackupType = static_cast<TBackupType>(type);
  if (type == btNone) return;
  tokens.NextInteger(dest);
  CheckRange("backup", "backup destination", dest, bdNumberedArchive);
  action.BackupDest = static_cast<TBackupDest>(dest);
  // Placeholder backups take their whole path from the location, whatever
  // the destination says.
  const bool placeholders = type == btPlaceholders;
  // A path after this stays unread, and Parse takes it as a file argument.
  if (dest == bdSameFolder && !placeholders) return;
  if (tokens.NextIsLocation()) action.BackupLocation = LocationArgument(tokens.Next(), placeholders);
}

// Reads up to six numbers by position and stops at the first token that is no integer; the
// remaining options keep their values. Numbers are clamped, not refused: "9 2 -1" sets Display to
// 5, Group to 2 and Totals to 0.
void TScandroftCommandLine::ParseResultsOptions(TTokens& tokens) {
  // Set before a number is read, so even an option without numbers keeps LoadResultsFileNow from
  // replacing DisplayOptions.
  ResultsOptionsGiven = true;
  static const int kHighest[] = {5, 5, 5, 5, 4, 3};
  for (int i = 0; i < 6; ++i) {
    std::int64_t value;
    if (!tokens.NextInteger(value)) return;
    auto clamped = static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, kHighest[i]));
    switch (i) {
      case 0: DisplayOptions.Display = static_cast<TResultsDisplayOption>(clamped); break;
      case 1: DisplayOptions.Group = static_cast<TResultsGroupOption>(clamped); break;
      case 2: DisplayOptions.Totals = static_cast<TResultsTotalsOption>(clamped); break;
      case 3: DisplayOptions.SortFiles = static_cast<TResultsSortFilesOption>(clamped); break;
      case 4: DisplayOptions.SortMatches = static_cast<TResultsSortMatchesOption>(clamped); break;
      default: DisplayOptions.Replace = static_cast<TResultsReplaceOption>(clamped); break;
    }
  }
}

void TScandroftCommandLine::ParseSave(TTokens& tokens) {
  if (!tokens.HasNext()) return;
  SaveFile = NormalizeFileName(tokens.Next());
  if (EndsWithNoCase(SaveFile, ".mxr")) return;
  // Any other word is read as the encoding; only the end of the line or a token that is empty or
  // begins with "-" or "/" gives DefaultSaveFormat.
  if (tokens.HasNext() && !tokens.Peek().empty() && tokens.Peek()[0] != '-' &&
      tokens.Peek()[0] != '/')
    SaveFormat = DataFormatFromName(tokens.Next());
  else
    SaveFormat = DefaultSaveFormat;
}

// ---- lazily loaded objects ----

void TScandroftCommandLine::LoadActionFileNow() {
  // Loads into locals first, so an exception leaves the members as they were and ActionFile still
  // pending.
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  LoadActionFile(ActionFile, selection, action);
  Action = std::move(action);
  // The file's own selection only fills a gap; one already loaded or built by options stays.
  if (!FileSelection) FileSelection = std::move(selection);
  ActionFile.clear();
}

// The loaded results replace Results, but the action and selection stored with them are used only
// where none exists yet.
void TScandroftCommandLine::LoadResultsFileNow() {
  std::unique_ptr<TScandroftFileSelection> selection;
  std::unique_ptr<TScandroftAction> action;
  std::unique_ptr<TScandroftResults> results;
  TResultsOptions options;
  LoadResultsFile(ResultsFile, selection, action, results, options);
  Results = std::move(results);
  if (!Action) Action = std::move(action);
  if (!FileSelection) FileSelection = std::move(selection);
  // Options given on the command line win over the file's.
  if (!ResultsOptionsGiven) DisplayOptions = options;
  ResultsFile.clear();
}

// A pending action file comes first and replaces the present action, so options given before the
// file do not survive. Otherwise the present action is used, then the one from a pending results
// file, then a blank one.
TScandroftAction& TScandroftCommandLine::GetAction() {
  if (FScanOnly) {
    if (!Action) Action = std::make_unique<TScandroftAction>();
  } else if (!ActionFile.empty()) {
    LoadActionFileNow();
  } else if (!Action) {
    if (!ResultsFile.empty()) LoadResultsFileNow();
    if (!Action) Action = std::make_unique<TScandroftAction>();
  }
  return *Action;
}

// Sources in order: a pending selection file, the present selection, the action file, the results
// file, a blank one. Loading the action file here also sets Action and clears ActionFile.
TScandroftFileSelection& TScandroftCommandLine::GetFileSelection() {
  if (FScanOnly) {
    if (!FileSelection) FileSelection = std::make_unique<TScandroftFileSelection>();
  } else if (!FileSelectionFile.empty()) {
    std::unique_ptr<TScandroftFileSelection> selection;
    LoadFileSelectionFile(FileSelectionFile, selection);
    FileSelection = std::move(selection);
    FileSelectionFile.clear();
  } else if (!FileSelection) {
    if (!ActionFile.empty()) LoadActionFileNow();
    if (!FileSelection && !ResultsFile.empty()) LoadResultsFileNow();
    if (!FileSelection) FileSelection = std::make_unique<TScandroftFileSelection>();
  }
  return *FileSelection;
}

// A full parse, not a search for the word, as option values must be skipped: in "-searchtext
// -quit" the second token is the text to search for.
bool CommandLineAsksToQuit(const std::vector<std::string>& arguments) {
  TScandroftCommandLine line;
  line.FScanOnly = true;
  line.Parse(arguments);
  return line.Quit;
}

// Also true when GetAction or GetFileSelection loaded the results earlier. Load exceptions are not
// caught here and reach the caller.
bool TScandroftCommandLine::LoadPendingResults() {
  if (!ResultsFile.empty()) LoadResultsFileNow();
  return Results != nullptr;
}

}  // namespace scandroft
