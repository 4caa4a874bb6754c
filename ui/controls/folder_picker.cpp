/*
 * Walks up from the given path, dropping one trailing component at a time, until stat reports a
 * folder; a file or a missing name just moves the walk to its parent.
 */
#include "ui/controls/folder_picker.h"

#include <sys/stat.h>

namespace scandroft {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Without trailing "/", except that the root stays "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::optional<std::string> DeepestExistingFolder(const std::string& path) {
  std::string p = WithoutTrailingSlash(path);
  while (true) {
    if (IsFolder(p)) return p == "/" ? p : p + "/";
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string q = WithoutTrailingSlash(slash == 0 ? "/" : p.substr(0, slash));
    // The root is its own parent, so an unchanged path has to end the loop.
    if (q == p) return std::nullopt;
    p = q;
  }
}

}  // namespace scandroft
