/*
 * Generates the menu entries that start the program on a folder, and installs or removes them
 * below the user's data folder. One function builds the complete file list, and both registration
 * and removal walk it, so a file added there is handled by both. Before a file is replaced or
 * deleted its present text is read and checked for the generated mark. A failure on one file
 * during registration leaves the others to go ahead, and the desktop database is refreshed only
 * when something changed.
 */
#include "app/desktop/folder_verbs.h"

#include <sys/stat.h>

#include "platform/desktop_entry.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/process.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

const char kVerbCaption[] = "Search with Scandroft...";
const char kRecurseCaption[] = "Search subfolders with Scandroft...";

struct TVerb {
  const char* Id;        // file and action name part
  const char* Caption;
  const char* Argument;  // what the program receives before the folder
};
// DolphinServiceMenu pairs these entries by position with its own action ids, so the order here
// must match the ids there.
const TVerb kVerbs[] = {
    {"folder", kVerbCaption, "/contextfolder"},
    {"folder-recurse", kRecurseCaption, "/contextfolderrecurse"},
};

// One such character puts the whole argument in quotes. "%" is not among them because doubling it
// is enough.
bool NeedsQuoting(unsigned char c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<':
    case '~': case '|': case '&': case ';': case '$': case '*': case '?': case '#':
    case '(': case ')': case '`':
      return true;
    default:
      return false;
  }
}

// The string-value escapes every key of a desktop entry goes through.
std::string EscapeValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// The argument and "%f" are added without escaping: DesktopExecArgument would double the percent
// sign, and the file manager could no longer put the folder in its place. So argument must hold no
// reserved characters.
std::string ExecLine(const std::string& programPath, const char* argument) {
  return "Exec=" + DesktopExecArgument(programPath) + " " + argument + " %f\n";
}

std::string ApplicationEntry(const std::string& programPath, const TVerb& verb) {
  return std::string("[Desktop Entry]\n") +
         "Type=Application\n"
         "Name=" + verb.Caption + "\n"
         "Icon=scandroft\n"
         "NoDisplay=true\n"
         "MimeType=inode/directory;\n" +
         ExecLine(programPath, verb.Argument) +
         "Terminal=false\n" + kGeneratedKey + "=true\n";
}

std::string DolphinServiceMenu(const std::string& programPath) {
  std::string text = std::string("[Desktop Entry]\n") +
                     "Type=Service\n"
                     "MimeType=inode/directory;\n"
                     "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                     "Actions=scandroftFolder;scandroftFolderRecurse;\n" +
                     kGeneratedKey + "=true\n";
  // These ids must equal the names in the Actions key above, since each one forms the heading of
  // its action's group.
  const char* ids[] = {"scandroftFolder", "scandroftFolderRecurse"};
  for (int i = 0; i < 2; ++i) {
    text += std::string("\n[Desktop Action ") + ids[i] + "]\n" + "Name=" + kVerbs[i].Caption +
            "\nIcon=scandroft\n" + ExecLine(programPath, kVerbs[i].Argument);
  }
  return text;
}

std::string NemoAction(const std::string& programPath, const TVerb& verb) {
  return std::string("[Nemo Action]\n") + "Name=" + verb.Caption + "\n" +
         "Comment=" + verb.Caption + "\n" + ExecLine(programPath, verb.Argument) +
         "Icon-Name=scandroft\n"
         "Selection=s\n"
         "Extensions=dir;\n" +
         kGeneratedKey + "=true\n";
}

// False covers a missing file as well as an unreadable one; RegisterFolderContextMenu tells the
// two apart afterwards.
bool ReadWhole(const std::string& path, std::string& content) {
  try {
    TFileStream stream(path, fmOpenRead);
    content.assign(static_cast<std::size_t>(stream.Size()), '\0');
    stream.ReadBuffer(content.data(), content.size());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void RefreshDatabase(const std::string& dataFolder) {
  const std::string tool = FindProgramOnPath("update-desktop-database");
  // The database is a convenience, so a missing tool is no error, and the result of the run is not
  // looked at either.
  if (tool.empty()) return;
  TProcessOptions options;
  options.Quiet = true;
  RunProcess({tool, dataFolder + "/applications"}, options);
}

}  // namespace

std::string DesktopExecArgument(const std::string& argument) {
  // An empty argument needs quotes, or it would vanish from the command line.
  bool quote = argument.empty();
  for (unsigned char c : argument) quote = quote || NeedsQuoting(c);
  std::string out;
  if (quote) out += '"';
  for (char c : argument) {
    if (c == '%') {
      out += "%%";
    } else if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
      out += '\\';
      out += c;
    } else {
      out += c;
    }
  }
  if (quote) out += '"';
  // The second layer of escaping doubles the backslashes of the first: one backslash in a path
  // becomes two inside the quotes and four in the file. A reader undoes the layers in reverse
  // order.
  return EscapeValue(out);
}

std::vector<TFolderVerbFile> FolderVerbFiles(const std::string& programPath) {
  std::vector<TFolderVerbFile> files;
  for (const TVerb& verb : kVerbs) {
    files.push_back({std::string("applications/scandroft-") + verb.Id + ".desktop",
                     ApplicationEntry(programPath, verb), false});
  }
  files.push_back({"kio/servicemenus/scandroft-folder.desktop", DolphinServiceMenu(programPath), true});
  for (const TVerb& verb : kVerbs) {
    files.push_back({std::string("nemo/actions/scandroft-") + verb.Id + ".nemo_action",
                     NemoAction(programPath, verb), false});
  }
  return files;
}

// Parses the text instead of searching it, so the key counts only in one of these two groups and
// only with the value "true".
bool IsGeneratedByUs(const std::string& content) {
  TDesktopEntry entry;
  entry.LoadFromText(content);
  for (const char* group : {"Desktop Entry", "Nemo Action"}) {
    if (entry.Value(group, kGeneratedKey) == "true") return true;
  }
  return false;
}

int RegisterFolderContextMenu(const std::string& programPath, const std::string& dataFolder) {
  int written = 0;
  try {
    for (const TFolderVerbFile& file : FolderVerbFiles(programPath)) {
      // A try for each file, so one that cannot be written does not keep the rest from being
      // installed.
      try {
        const std::string path = dataFolder + "/" + file.RelativePath;
        std::string existing;
        if (ReadWhole(path, existing)) {
          if (!IsGeneratedByUs(existing)) continue;  // someone else's file
          struct stat info {};
          // A service menu with the right text but without its owner's execute bit is written
          // again, which restores the mode.
          const bool modeRight = !file.Executable ||
                                 (::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IXUSR));
          if (existing == file.Content && modeRight) continue;
        } else if (FileExists(path) || DirectoryExists(path)) {
          continue;  // there but unreadable: not ours to replace
        }
        if (!ForceDirectories(ExtractFileDir(path))) continue;
        // In its folder's handle, never through a link at its name.
        TWriteAtOptions options;
        if (file.Executable) options.Mode = 0755;
        AtomicWriteNoLink(path, file.Content, options);
        // Reached only when the write did not raise, so the count holds finished files.
        ++written;
      } catch (const std::exception&) {
        // The program starts without this verb.
      }
    }
    // Starts that find everything in place do not run the external tool.
    if (written > 0) RefreshDatabase(dataFolder);
  } catch (const std::exception&) {
  }
  return written;
}

int UnregisterFolderContextMenu(const std::string& dataFolder) {
  int removed = 0;
  try {
    // Only the relative paths are used here, and they do not depend on the program path, so an
    // empty one will do.
    for (const TFolderVerbFile& file : FolderVerbFiles({})) {
      const std::string path = dataFolder + "/" + file.RelativePath;
      std::string existing;
      // The order of the tests matters: deletion is reached only after the file was read and its
      // mark found. A file edited since then is still removed while it keeps the mark.
      if (ReadWhole(path, existing) && IsGeneratedByUs(existing) && DeleteFile(path)) ++removed;
    }
    if (removed > 0) RefreshDatabase(dataFolder);
  } catch (const std::exception&) {
  }
  return removed;
}

}  // namespace scandroft
