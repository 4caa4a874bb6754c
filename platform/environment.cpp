#include "platform/environment.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/files.h"

namespace scandroft {

std::string ProgramFileName() {
  std::string buf(PATH_MAX, '\0');
  for (;;) {
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buf.size()) {
      buf.resize(static_cast<std::size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::string ProgramFolder() { return ExtractFilePath(ProgramFileName()); }

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return ExcludeTrailingPathDelimiter(home);
  struct passwd pw;
  struct passwd* result = nullptr;
  char buf[4096];
  if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && result->pw_dir)
    return ExcludeTrailingPathDelimiter(result->pw_dir);
  return "/";
}

namespace {
// An XDG base folder: the variable when it holds an absolute path (the
// standard says relative values are to be ignored), else the fallback
// below the home folder.
std::string XdgFolder(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  if (value && value[0] == '/') return ExcludeTrailingPathDelimiter(value);
  std::string home = HomeFolder();
  return (home == "/" ? std::string() : home) + fallback;
}
}  // namespace

std::string UserConfigFolder() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::string UserDataFolder() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

namespace {

// The first line of a small file; empty when it cannot be read.
std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The value of one XDG_*_DIR line of user-dirs.dirs: "$HOME/..." or an
// absolute path, in double quotes with backslash escapes (unquoted values
// are taken as they stand); empty when the line holds anything else.
std::string UserDirValue(std::string value, const std::string& home) {
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
    value.pop_back();
  std::string path;
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '\\' && i + 2 < value.size()) ++i;
      path += value[i];
    }
  } else {
    path = value;
  }
  if (path.rfind("$HOME", 0) == 0 && (path.size() == 5 || path[5] == '/'))
    path = home + path.substr(5);
  else if (path.empty() || path[0] != '/')
    return std::string();
  return ExcludeTrailingPathDelimiter(path.empty() ? "/" : path);
}

}  // namespace

std::string UserDirFolder(const std::string& name) {
  const std::string home = HomeFolder();
  const std::string key = "XDG_" + name + "_DIR=";
  std::ifstream in(UserConfigFolder() + "/user-dirs.dirs");
  std::string line;
  std::string found;
  while (std::getline(in, line)) {
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    // The last assignment wins, as when the shell reads the file.
    found = UserDirValue(line.substr(start + key.size()), home == "/" ? std::string() : home);
  }
  return found;
}

namespace {
// A user folder: its user-dirs.dirs line, else ~/<fallback> when that
// exists, else the home folder.
std::string UserDirOrFallback(const char* name, const char* fallback) {
  const std::string found = UserDirFolder(name);
  if (!found.empty()) return found;
  const std::string home = HomeFolder();
  const std::string folder = (home == "/" ? std::string() : home) + "/" + fallback;
  return DirectoryExists(folder) ? folder : home;
}
}  // namespace

std::string UserDocumentsFolder() { return UserDirOrFallback("DOCUMENTS", "Documents"); }

std::string UserDesktopFolder() { return UserDirOrFallback("DESKTOP", "Desktop"); }

bool IsRemovableDevice(dev_t device, const std::string& sysRoot) {
  const std::string link = sysRoot + "/dev/block/" + std::to_string(major(device)) + ":" +
                           std::to_string(minor(device));
  char* resolved = realpath(link.c_str(), nullptr);
  if (!resolved) return false;
  std::string folder(resolved);
  std::free(resolved);
  // A partition carries no flag of its own; its disk is the folder above.
  if (FileExists(folder + "/partition")) folder = ExtractFileDir(folder);
  return FirstLine(folder + "/removable") == "1";
}

bool IsPortableProgramFolder(const std::string& folder) {
  if (folder.empty()) return false;
  if (FileExists(IncludeTrailingPathDelimiter(folder) + "Scandroft.portable")) return true;
  struct stat st;
  return stat(folder.c_str(), &st) == 0 && IsRemovableDevice(st.st_dev);
}

bool ProgramOnRemovableDrive() {
  static const bool portable = IsPortableProgramFolder(ProgramFolder());
  return portable;
}

}  // namespace scandroft
