/*
 * Chooses the message folder, creates it when missing and checks it before returning its path.
 * Nothing is cached: each MessageFolder call reads the environment and checks the folder again.
 */
#include "platform/messages/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace scandroft {

namespace {

const char* const kRefused =
    "The folder \"%s\" cannot hold Scandroft's messages: %s.  It must be a folder of "
    "yours that no one else can open.";

}  // namespace

void EnsurePrivateFolder(const std::string& path) {
  // An existing folder is no error here; the checks below decide whether it can be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw EPrivateFolder(kRefused, {path, SysErrorMessage(errno)});
  struct stat st {};
  // lstat describes a link itself; stat would describe its target and the link test below could
  // not match.
  if (::lstat(path.c_str(), &st) != 0) throw EPrivateFolder(kRefused, {path, SysErrorMessage(errno)});
  if (S_ISLNK(st.st_mode)) throw EPrivateFolder(kRefused, {path, "it is a symbolic link"});
  if (!S_ISDIR(st.st_mode)) throw EPrivateFolder(kRefused, {path, "it is not a folder"});
  if (st.st_uid != ::geteuid())
    throw EPrivateFolder(kRefused, {path, "it belongs to another user"});
  // Any bit for group or others refuses the folder: 0750 & 077 leaves 050, 0700 leaves 0.
  if ((st.st_mode & 077) != 0) throw EPrivateFolder(kRefused, {path, "others have access to it"});
}

std::string MessageFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    std::string base(runtime);
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    // A base of "/" becomes empty, which gives "/scandroft" and not "//scandroft".
    std::string path = (base == "/" ? "" : base) + "/scandroft";
    // A missing or unusable runtime folder falls back to /tmp; a scandroft
    // folder there that fails the check is refused.
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) {
      EnsurePrivateFolder(path);
      return path;
    }
  }
  std::string path = "/tmp/scandroft-" + std::to_string(::geteuid());
  EnsurePrivateFolder(path);
  return path;
}

}  // namespace scandroft
