#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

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

}  // namespace scandroft
