/*
 * Builds the external-editor menus, picks a file's default editor and turns configured command
 * text into a process start. Menu and default choice share one test: EditorExtensionMask makes a
 * mask from the file name and EditorTakesMask looks for it in an editor's list. To launch,
 * ExpandEditorCommand splits the command line, fills each argument and passes the result on as a
 * TEditorCommand for StartEditorCommand. No state is kept between calls; editors, paths and
 * position come from the caller.
 */
#include "app/panes/external_editors.h"

#include <sys/stat.h>
#include <unistd.h>

#include "foundations/unicode/unicode_tables.h"
#include "model/types/enums.h"
#include "pattern/syntax/path_extracter.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/process.h"
#include "platform/strings.h"
#include "ui/prefs/editor_prefs.h"
#include "ui/shell/file_actions.h"

namespace scandroft {

namespace {

// Case is folded on decoded characters, because folding single bytes cannot handle letters that
// take several bytes in UTF-8.
std::string Lower(const std::string& text) { return WideToUtf8(WideLowerCase(Utf8ToWide(text))); }

// The name without folders; for an archive member the member's own name.
std::string ShownName(const std::string& fileName) {
  // A split result of zero or less counts as a plain path, and the name is then taken from the
  // whole string.
  const int split = SplitArchivePath(fileName);
  return ExtractFileName(split > 0 ? fileName.substr(split + 1) : fileName);
}

// The folder on disk: for an archive member the archive's folder.
std::string DiskFolder(const std::string& fileName) {
  std::string path = fileName;
  // The first "::" is used, so with nested archives the path is cut after the outermost one, the
  // one that lies on disk. "/d/a.zip::x/y.txt" is cut to "/d/a.zip" and yields "/d/".
  const std::size_t archive = path.find("::");
  if (archive != std::string::npos && archive >= 2) path.resize(archive);
  return ExtractFilePath(path);
}

// The folder's own name: its last part without the trailing "/".
std::string FolderName(const std::string& folder) {
  // "/home/docs/" becomes "docs". The loop leaves at least one character, so the root survives as
  // "/" and is returned as it is, having no last part to extract.
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path == "/") return path;
  return ExtractFileName(path);
}

TExternalEditorItem Item(int tag, std::string caption, bool beginGroup) {
  TExternalEditorItem item;
  item.Tag = tag;
  item.Caption = std::move(caption);
  item.BeginGroup = beginGroup;
  return item;
}

// A slash is required, so a bare program name is not looked up in the current folder. The
// regular-file test is needed because X_OK also succeeds for folders that may be searched.
bool IsExecutableFile(const std::string& path) {
  struct stat st;
  return !path.empty() && path.find('/') != std::string::npos &&
         ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string EditorExtensionMask(const std::string& fileName) {
  return "*" + Lower(ExtractFileExt(ShownName(fileName))) + ";";
}

// A plain substring search is enough because the mask carries its own "*" and ";": "*.c;" is not
// found in "*.cpp;". The last entry of a list therefore needs its ";" as well.
bool EditorTakesMask(const TScandroftEditorPrefs& editor, const std::string& mask) {
  return editor.Extensions.empty() || Lower(editor.Extensions).find(mask) != std::string::npos;
}

std::vector<TExternalEditorItem> BuildFileItems(
    const std::vector<const TScandroftEditorPrefs*>& editors, const std::string& fileName,
    bool hasResults, const TFileAction* association) {
  std::vector<TExternalEditorItem> items;
  const std::string name = ShownName(fileName);
  const std::string mask = EditorExtensionMask(fileName);
  TPathExtracter paths;
  paths.SetPath(fileName);
  // The tag is the index in editors, not the position in the menu: when only editors 0 and 2 take
  // the file, the items carry 0 and 2. The pointers must not be null.
  for (std::size_t i = 0; i < editors.size(); ++i) {
    const TScandroftEditorPrefs& editor = *editors[i];
    if (!EditorTakesMask(editor, mask)) continue;
    TExternalEditorItem item =
        Item(static_cast<int>(i), Format("Edit %0:s with %1:s", name, editor.Caption), false);
    const std::vector<std::string> args =
        SplitEditorCommandLine(FillEditorPlaceholders(editor.CommandLine, paths, nullptr));
    if (!args.empty()) item.Program = args[0];
    items.push_back(std::move(item));
  }
  // Remembers whether the Open item has already begun the desktop group; the Edit item begins it
  // only when there is no Open item.
  bool opened = false;
  if (association && association->OpenExists) {
    TExternalEditorItem item = Item(
        eeShellOpen,
        Format("Open %0:s with %1:s", name,
               association->OpenName.empty() ? ExtractFileName(association->OpenCommand)
                                             : association->OpenName),
        true);
    item.Program = association->OpenCommand;
    item.ImageIndex = association->OpenIcon;
    items.push_back(std::move(item));
    opened = true;
  }
  if (association && association->EditExists) {
    TExternalEditorItem item =
        Item(eeShellEdit, Format("Edit %0:s with %1:s", name, ExtractFileName(association->EditCommand)),
             !opened);
    item.Program = association->EditCommand;
    item.ImageIndex = association->EditIcon;
    items.push_back(std::move(item));
  }
  items.push_back(Item(eeQuillon, Format("Edit %s with Quillon Pro", name), true));
  if (hasResults) items.push_back(Item(eeQuillonAll, "Edit all files with Quillon Pro", false));
  // For an archive member this names the folder that holds the archive, not a folder inside it.
  items.push_back(Item(eeExplore, Format("Explore folder %s", FolderName(DiskFolder(fileName))), true));
  items.push_back(Item(eeScandroft, Format("Edit %s in Scandroft", name), true));
  return items;
}

std::vector<TExternalEditorItem> BuildFolderItems(const std::string& folder) {
  const std::string name = FolderName(folder);
  return {Item(eeExplore, Format("Explore folder %s", name), false),
          Item(eeQuillonFolder, Format("Edit files in folder %s with Quillon Pro", name), true)};
}

std::vector<TExternalEditorItem> BuildEmptyItems() {
  TExternalEditorItem item = Item(eeNone, "No editors available", false);
  item.Enabled = false;
  return {item};
}

// Two passes let a default editor that names the extension win over a general one, whatever their
// order. With editor 0 taking every file and editor 1 listing "*.txt;", both default, "a.txt"
// gives 1 and "a.cpp" gives 0. The first pass must skip empty lists itself, since EditorTakesMask
// accepts them.
int DefaultEditorIndex(const std::vector<const TScandroftEditorPrefs*>& editors,
                       const std::string& fileName) {
  const std::string mask = EditorExtensionMask(fileName);
  for (std::size_t i = 0; i < editors.size(); ++i)
    if (editors[i]->Default && !editors[i]->Extensions.empty() && EditorTakesMask(*editors[i], mask))
      return static_cast<int>(i);
  for (std::size_t i = 0; i < editors.size(); ++i)
    if (editors[i]->Default && editors[i]->Extensions.empty()) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> SplitEditorCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::string current;
  // Kept apart from current being non-empty, so that a quoted empty string still counts as an
  // argument: ed "a b"c "" gives three, namely ed, a bc and an empty one.
  bool inArgument = false;
  bool quoted = false;
  for (std::size_t i = 0; i < commandLine.size(); ++i) {
    const char c = commandLine[i];
    if (quoted) {
      if (c != '"') {
        current += c;
      } else if (i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
        current += '"';
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (inArgument) args.push_back(std::move(current));
      // The string was just moved from and its content is unspecified, so it has to be cleared
      // before the next argument.
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == '"')
        quoted = true;
      else
        current += c;
    }
  }
  // Adds the last argument, which no blank ends. An unclosed quote also finishes here, with
  // everything up to the end of the text in it.
  if (inArgument) args.push_back(std::move(current));
  return args;
}

std::string FillEditorPlaceholders(const std::string& text, TPathExtracter& paths,
                                   const TEditorPosition* position) {
  std::string result;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t open = text.find('%', i);
    if (open == std::string::npos) break;
    result.append(text, i, open - i);
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string::npos) {
      // A lone "%" has no partner; going back to it lets the final append copy it with the rest.
      i = open;
      break;
    }
    const std::string name = text.substr(open + 1, close - open - 1);
    std::optional<std::string> value;
    // The position names are tried first, in any case, and so hide path placeholders of the same
    // name. Without a position they are looked up in paths like other names.
    if (position) {
      const std::string upper = WideToUtf8(WideUpperCase(Utf8ToWide(name)));
      if (upper == "START") value = std::to_string(position->Start);
      else if (upper == "STOP") value = std::to_string(position->Stop);
      else if (upper == "LINE") value = std::to_string(position->Line);
      else if (upper == "COL") value = std::to_string(position->Column);
    }
    if (!value && !name.empty()) value = paths.Lookup(name);
    if (value) {
      result += *value;
      i = close + 1;
    } else {
      // Not a placeholder: the "%" stays and the next one may open one.
      result += '%';
      i = open + 1;
    }
  }
  // When the text ended with a placeholder, i equals its size; append accepts that and adds
  // nothing.
  result.append(text, i, std::string::npos);
  return result;
}

std::string TEditorCommand::Display() const {
  std::string text;
  for (const std::string& arg : Arguments) {
    if (!text.empty()) text += ' ';
    // An empty argument is quoted too, otherwise it would vanish from the message.
    const bool plain = !arg.empty() && arg.find_first_of(" \t\"'") == std::string::npos;
    text += plain ? arg : "\"" + arg + "\"";
  }
  return text;
}

TEditorCommand ExpandEditorCommand(const TScandroftEditorPrefs& editor, const std::string& path,
                                   const TEditorPosition& position) {
  TPathExtracter paths;
  paths.SetPath(path);
  TEditorCommand command;
  for (const std::string& arg : SplitEditorCommandLine(editor.CommandLine))
    command.Arguments.push_back(FillEditorPlaceholders(arg, paths, &position));
  command.WorkingFolder = FillEditorPlaceholders(editor.WorkingFolder, paths, nullptr);
  return command;
}

// Nothing is checked or caught here; an empty argument list and a failed start are both left to
// StartDetachedProcess.
void StartEditorCommand(const TEditorCommand& command) {
  TProcessOptions options;
  options.WorkingDirectory = command.WorkingFolder;
  options.CloseOtherDescriptors = true;
  StartDetachedProcess(command.Arguments, options);
}

// A folder ignores the range. For a file only stop decides: 10 and 25 give "/s10-25", while a stop
// of 0 leaves the range out whatever start is.
std::vector<std::string> QuillonArguments(const std::string& program, const std::string& path,
                                          bool isFolder, std::int64_t start, std::int64_t stop) {
  if (isFolder) return {program, "/folder", path};
  if (stop > 0) return {program, path, "/s" + std::to_string(start) + "-" + std::to_string(stop)};
  return {program, path};
}

// A setting without a slash fails the first test, so even a valid bare name leads to the PATH
// search for the fixed program name.
std::string FindQuillonProgram(const std::string& setting) {
  if (IsExecutableFile(setting)) return setting;
  return FindProgramOnPath("quillonpro");
}

}  // namespace scandroft
