/*
 * Finds the target of a link file, trying a symbolic link first and a desktop entry second. A
 * symbolic link fills just the path; a desktop entry also fills the descriptive fields. An empty
 * path after a normal return means the link names no local file, and ResolveShortcut then keeps
 * the link's own name.
 */
#include "app/cmdline/shell_link.h"

#include <sys/stat.h>
#include <unistd.h>

#include "app/cmdline/command_line.h"
#include "platform/desktop_entry.h"
#include "platform/exceptions.h"

namespace scandroft {

namespace {

bool ReadSymbolicLink(const std::string& fileName, std::string& target) {
  struct stat info;
  if (lstat(fileName.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
  // Some file systems report a size of 0 for links, hence the spare room.
  std::string buffer(static_cast<std::size_t>(info.st_size) + 256, '\0');
  ssize_t length = readlink(fileName.c_str(), buffer.data(), buffer.size());
  // A full buffer may hold a cut-off target, so it counts as a failure.
  if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) return false;
  buffer.resize(static_cast<std::size_t>(length));
  if (buffer.empty()) return false;
  if (buffer[0] != '/') {
    std::string absolute = ExpandLongPathName(fileName);
    // A relative target starts at the link's folder: "../x" in "/a/b/link" becomes "/a/x".
    buffer = absolute.substr(0, absolute.rfind('/') + 1) + buffer;
  }
  target = ExpandLongPathName(buffer);
  return true;
}

}  // namespace

void TShellLink::Resolve(const std::string& fileName) {
  *this = TShellLink();
  if (ReadSymbolicLink(fileName, Path)) return;
  TDesktopEntry entry;
  if (!entry.LoadFromFile(fileName)) throw Exception("Cannot load " + fileName);
  const std::string group = "Desktop Entry";
  const bool isLink = entry.Value(group, "Type") == "Link";
  Url = entry.Value(group, "URL");
  Description = entry.Value(group, "Comment");
  IconPath = entry.Value(group, "Icon");
  WorkingDirectory = entry.Value(group, "Path");
  if (!isLink) throw Exception("Cannot load " + fileName);
  if (Url.size() >= 5 && (Url.compare(0, 5, "file:") == 0 || Url.compare(0, 5, "FILE:") == 0)) {
    try {
      Path = FileUrlToPath(Url);
    } catch (const Exception&) {
      Path.clear();  // another host's file is no local target
    }
  } else if (!Url.empty() && Url[0] == '/') {
    Path = ExpandLongPathName(Url);
  }
}

}  // namespace scandroft
