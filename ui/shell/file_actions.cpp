/*
 * Finds the program that the desktop starts for a file extension, and its icon. GetFileAction
 * answers from a map and calls ReadFileAction once per extension, which goes from MIME type to
 * desktop entry to the program in its Exec line. GetIconIndex shares one icon cache between
 * lookups. ExtractExecutable is separate and only takes a command line apart.
 */
#include "ui/shell/file_actions.h"

#include <unistd.h>

#include <algorithm>

#include "platform/desktop_apps.h"
#include "platform/desktop_entry.h"
#include "platform/files.h"
#include "platform/process.h"

namespace scandroft {

namespace {

// Folds only A to Z, so the result does not depend on the locale.
bool SameTextAscii(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

std::string TrimBlanks(const std::string& text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(' ') - begin + 1);
}

}  // namespace

std::string ExtractExecutable(const std::string& commandLine) {
  std::string exe;
  if (!commandLine.empty() && commandLine[0] == '"') {
    std::size_t close = commandLine.find('"', 1);
    // Without a closing quote the rest of the line is taken.
    exe = commandLine.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  } else if (commandLine.size() >= 16 && SameTextAscii(commandLine.substr(3, 13), "Program Files")) {
    // Blanks inside the folder names: words join the path until one looks
    // like an argument. The scan starts inside "Files".
    std::size_t p = 11;
    // For C:\Program Files\My App\a.exe %1 the blank before "App" is passed, as "A" starts no
    // argument, and the blank before "%1" ends the path.
    for (;;) {
      std::size_t blank = commandLine.find(' ', p);
      if (blank == std::string::npos) {
        exe = commandLine;
        break;
      }
      std::size_t word = commandLine.find_first_not_of(' ', blank);
      if (word == std::string::npos) {
        exe = commandLine.substr(0, blank);
        break;
      }
      const char first = commandLine[word];
      if (first == '"' || first == '%' || first == '-' || first == '/') {
        exe = commandLine.substr(0, blank);
        break;
      }
      p = word;
    }
    exe = TrimBlanks(exe);
  } else {
    // Without a blank, find returns npos and the whole line is taken.
    exe = commandLine.substr(0, commandLine.find(' '));
  }
  ExpandSystemRoot(exe);
  return exe;
}

void ExpandSystemRoot(std::string&) {}

TFileActions::TFileActions(IShellImages* images, std::vector<std::string>* iconCache)
    : FImages(images), FIconCache(iconCache) {}

const TFileAction* TFileActions::GetFileAction(const std::string& ext) {
  auto found = FActions.find(ext);
  // A stored null also counts as found, so an extension without a program is not looked up again.
  if (found != FActions.end()) return found->second.get();
  std::unique_ptr<TFileAction> action;
  try {
    action = ReadFileAction(ext);
  } catch (...) {
    action.reset();  // an unreadable association is no association
  }
  const TFileAction* result = action.get();
  FActions.emplace(ext, std::move(action));
  return result;
}

std::unique_ptr<TFileAction> TFileActions::ReadFileAction(const std::string& ext) {
  ++FLookups;
  if (ext.empty()) return nullptr;
  // The lookup works on file names, so ".txt" is asked as "file.txt".
  const std::string mimeType = MimeTypeForFileName("file" + ext);
  const std::string desktopFile = FindDesktopFile(DefaultApplicationFor(mimeType));
  if (desktopFile.empty()) return nullptr;
  TDesktopEntry entry;
  if (!entry.LoadFromFile(desktopFile)) return nullptr;
  const std::vector<std::string> args = SplitExecLine(entry.Value("Desktop Entry", "Exec"));
  if (args.empty()) return nullptr;
  auto action = std::make_unique<TFileAction>();
  // A program given with a slash is checked where it stands; a bare name is searched for on the
  // path.
  const std::string program = args[0].find('/') != std::string::npos
                                  ? (access(args[0].c_str(), X_OK) == 0 && FileExists(args[0]) ? args[0] : std::string())
                                  : FindProgramOnPath(args[0]);
  action->OpenExists = !program.empty();
  // When the program is not found, the word from the Exec line is kept and OpenExists stays false.
  action->OpenCommand = program.empty() ? args[0] : program;
  action->OpenName = entry.Value("Desktop Entry", "Name");
  if (action->OpenExists) {
    const std::string icon = entry.Value("Desktop Entry", "Icon");
    // Asked only for a program that exists, so a missing one adds no image to the shared list.
    if (!icon.empty()) action->OpenIcon = GetIconIndex(icon, 0, FImages, FIconCache);
  }
  return action;
}

int TFileActions::GetIconIndex(const std::string& iconName, int iconIndex, IShellImages* images,
                               std::vector<std::string>* iconCache) {
  if (!images || !iconCache || iconName.empty()) return -1;
  // The number comes first, so a comma in the icon name cannot make two keys alike.
  const std::string key = std::to_string(iconIndex) + "," + iconName;
  auto found = std::find(iconCache->begin(), iconCache->end(), key);
  // A key's position is its image index, which holds only while each added image gets one key, in
  // the same order.
  if (found != iconCache->end()) return static_cast<int>(found - iconCache->begin());
  const int image = images->AddIcon(iconName, iconIndex);
  // A failed icon must not be cached, or later keys would be one position off.
  if (image < 0) return -1;
  iconCache->push_back(key);
  return image;
}

}  // namespace scandroft
