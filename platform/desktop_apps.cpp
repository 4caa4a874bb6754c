/*
 * Resolves a file name to a MIME type, a MIME type to the id of an installed desktop entry, and an
 * Exec value to program arguments. DesktopDataFolders and DesktopConfigFolders supply the search
 * order, the user's folder first, and the lookups walk it so that earlier folders win ties.
 * MimeTypeForFileName feeds DefaultApplicationFor, whose id FindDesktopFile turns into a path; an
 * empty string means no answer, and each of these steps returns empty for empty input.
 */
#include "platform/desktop_apps.h"

#include <fnmatch.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <tuple>

#include "platform/desktop_entry.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace scandroft {

namespace {

// The loop condition is "<=" so that the text after the last ":" is visited too; being empty after
// a trailing ":", it is dropped. "/a:b:/c" gives "/a" and "/c".
std::vector<std::string> SplitPathList(const char* value, const char* fallback) {
  std::string text = value && *value ? value : fallback;
  std::vector<std::string> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    // The standard ignores relative items.
    if (!item.empty() && item[0] == '/') items.push_back(ExcludeTrailingPathDelimiter(item));
    start = end + 1;
  }
  return items;
}

// Changes only A to Z, whatever the locale, so the bytes of UTF-8 characters pass through
// untouched.
std::string AsciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

struct TGlobMatch {
  // Below the weight 0 that a line may carry, so the first matching glob replaces the empty start
  // value.
  int Weight = -1;
  bool CaseSensitive = false;
  std::size_t Length = 0;
  std::string Type;
};

// One globs file: "weight:type:glob[:flags]" lines (globs2) or "type:glob"
// (globs). A better match than best replaces it.
void MatchGlobs(const std::string& path, bool weighted, const std::string& name,
                TGlobMatch& best) {
  std::ifstream in(path);
  std::string line;
  const std::string lowerName = AsciiLower(name);
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // Lines of the plain format carry no weight; 50 lets them compete with weighted lines from
    // other folders.
    int weight = 50;
    std::size_t at = 0;
    if (weighted) {
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      weight = std::atoi(line.substr(0, colon).c_str());
      at = colon + 1;
    }
    std::size_t colon = line.find(':', at);
    if (colon == std::string::npos) continue;
    const std::string type = line.substr(at, colon - at);
    std::string glob = line.substr(colon + 1);
    bool caseSensitive = false;
    if (weighted) {
      // A third colon starts the flags: "50:text/x-c++src:*.C:cs" leaves "*.C:cs" here, the flag
      // is found from index 3 on, and the glob is cut to "*.C".
      std::size_t flags = glob.find(':');
      if (flags != std::string::npos) {
        caseSensitive = glob.find("cs", flags) != std::string::npos;
        glob.resize(flags);
      }
    }
    if (glob.empty() || type == "__NOGLOBS__") continue;
    const bool matches =
        caseSensitive ? fnmatch(glob.c_str(), name.c_str(), 0) == 0
                      : fnmatch(AsciiLower(glob).c_str(), lowerName.c_str(), 0) == 0;
    if (!matches) continue;
    // At equal weight a glob that cares for case knows better, then the
    // longer one.
    const std::size_t length = glob.size();
    // The strict ">" keeps the earlier match on a full tie, which is how the more important folder
    // wins. For "a.tar.gz" at equal weight, "*.tar.gz" (length 8) beats "*.gz" (length 4).
    if (std::tie(weight, caseSensitive, length) >
        std::tie(best.Weight, best.CaseSensitive, best.Length))
      best = {weight, caseSensitive, length, type};
  }
}

// The mimeapps.list files in lookup order.
std::vector<std::string> MimeAppsLists() {
  // "ubuntu:GNOME" gives "ubuntu" and "gnome", lowercased because the file names are. When the
  // variable is unset, only the plain mimeapps.list files remain.
  std::vector<std::string> desktops;
  if (const char* current = std::getenv("XDG_CURRENT_DESKTOP")) {
    std::string text = current;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find(':', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) desktops.push_back(AsciiLower(text.substr(start, end - start)));
      start = end + 1;
    }
  }
  std::vector<std::string> lists;
  // Within one folder the desktop's own list comes before the general one. Paths are added without
  // checking that they exist; the reader treats a missing file as an empty entry.
  auto add = [&](const std::string& folder) {
    for (const std::string& desktop : desktops) lists.push_back(folder + "/" + desktop + "-mimeapps.list");
    lists.push_back(folder + "/mimeapps.list");
  };
  for (const std::string& folder : DesktopConfigFolders()) add(folder);
  for (const std::string& folder : DesktopDataFolders()) add(folder + "/applications");
  return lists;
}

}  // namespace

std::vector<std::string> DesktopDataFolders() {
  std::vector<std::string> folders{UserDataFolder()};
  // A folder named again keeps its first, more important place. The comparison is by text, so two
  // spellings of one folder both stay.
  for (const std::string& item : SplitPathList(std::getenv("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    if (std::find(folders.begin(), folders.end(), item) == folders.end()) folders.push_back(item);
  return folders;
}

std::vector<std::string> DesktopConfigFolders() {
  std::vector<std::string> folders{UserConfigFolder()};
  for (const std::string& item : SplitPathList(std::getenv("XDG_CONFIG_DIRS"), "/etc/xdg"))
    if (std::find(folders.begin(), folders.end(), item) == folders.end()) folders.push_back(item);
  return folders;
}

std::string MimeTypeForFileName(const std::string& fileName) {
  const std::string name = ExtractFileName(fileName);
  if (name.empty()) return {};
  // One best match is carried through all folders, with no early exit: a heavier glob in a later
  // folder still beats a lighter one found before.
  TGlobMatch best;
  for (const std::string& folder : DesktopDataFolders()) {
    const std::string globs2 = folder + "/mime/globs2";
    if (FileExists(globs2))
      MatchGlobs(globs2, true, name, best);
    else
      MatchGlobs(folder + "/mime/globs", false, name, best);
  }
  return best.Type;
}

std::string FindDesktopFile(const std::string& desktopId) {
  // An id is a file name: no folder of its own, nothing that climbs.
  if (desktopId.empty() || desktopId.find('/') != std::string::npos || desktopId[0] == '.')
    return {};
  // Each folder is tried with the plain name and all its subfolder forms before the next one, so a
  // nested file in the user's folder hides a plain one in a system folder.
  for (const std::string& folder : DesktopDataFolders()) {
    const std::string applications = folder + "/applications/";
    if (FileExists(applications + desktopId)) return applications + desktopId;
    // "a-b-c.desktop" may live as "a/b-c.desktop" or "a/b/c.desktop".
    std::string relative = desktopId;
    for (std::size_t dash = relative.find('-'); dash != std::string::npos;
         dash = relative.find('-', dash + 1)) {
      // Replacements add up from left to right, so "a-b/c.desktop" is never tried.
      relative[dash] = '/';
      if (FileExists(applications + relative)) return applications + relative;
    }
  }
  return {};
}

std::string DefaultApplicationFor(const std::string& mimeType) {
  if (mimeType.empty()) return {};
  const std::vector<std::string> lists = MimeAppsLists();
  std::vector<TDesktopEntry> entries(lists.size());
  for (std::size_t i = 0; i < lists.size(); ++i) entries[i].LoadFromFile(lists[i]);
  // The defaults of all lists are tried before any association, so a default in the last list
  // beats an added association in the first. Removed associations do not affect this pass.
  for (const TDesktopEntry& entry : entries)
    for (const std::string& id : entry.List("Default Applications", mimeType))
      if (!FindDesktopFile(id).empty()) return id;
  std::set<std::string> removed;
  for (const TDesktopEntry& entry : entries) {
    // Removals are gathered before the additions of the same list are tried, so they hide ids
    // added there and in later lists, but not in earlier ones. The cache pass below sees the whole
    // set.
    for (const std::string& id : entry.List("Removed Associations", mimeType)) removed.insert(id);
    for (const std::string& id : entry.List("Added Associations", mimeType))
      if (!removed.count(id) && !FindDesktopFile(id).empty()) return id;
  }
  for (const std::string& folder : DesktopDataFolders()) {
    TDesktopEntry cache;
    if (!cache.LoadFromFile(folder + "/applications/mimeinfo.cache")) continue;
    for (const std::string& id : cache.List("MIME Cache", mimeType))
      if (!removed.count(id) && !FindDesktopFile(id).empty()) return id;
  }
  return {};
}

std::vector<std::string> SplitExecLine(const std::string& exec) {
  std::vector<std::string> args;
  std::string arg;
  // inArg tells an empty argument from no argument at all. The other two flags tell "%f" alone,
  // which vanishes, from a quoted empty string, which stays.
  bool inArg = false, onlyFieldCode = true, hadFieldCode = false;
  auto finish = [&] {
    // For app "" --file=%f %U the result is "app", an empty argument and "--file="; only the last
    // one held nothing but a field code.
    if (inArg && !(hadFieldCode && onlyFieldCode && arg.empty())) args.push_back(arg);
    arg.clear();
    inArg = false;
    onlyFieldCode = true;
    hadFieldCode = false;
  };
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    // Tested before blanks and field codes, so inside quotes a blank does not split and a single
    // "%" is ordinary text. A closing quote does not end the argument: a"b c"d is one argument,
    // "ab cd".
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        arg += exec[++i];  // a literal "%" is doubled inside quotes too
      } else if (c == '\\' && i + 1 < exec.size() && std::string("\"`$\\").find(exec[i + 1]) != std::string::npos) {
        arg += exec[++i];
      } else {
        arg += c;
      }
      onlyFieldCode = false;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      finish();
      continue;
    }
    inArg = true;
    if (c == '"') {
      quoted = true;
      onlyFieldCode = false;
    } else if (c == '%' && i + 1 < exec.size()) {
      // The character after "%" is consumed whatever it is, so unknown codes vanish as well. A "%"
      // at the very end has no code and is kept as text by the last branch.
      const char code = exec[++i];
      if (code == '%') {
        arg += '%';
        onlyFieldCode = false;
      } else {
        hadFieldCode = true;  // a field code: expanded by nobody here
      }
    } else {
      arg += c;
      onlyFieldCode = false;
    }
  }
  // The last argument has no blank after it to end it; text after an unclosed quote is delivered
  // here too.
  finish();
  return args;
}

}  // namespace scandroft
