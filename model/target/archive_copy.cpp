#include "model/target/archive_copy.h"

#include <unistd.h>

#include <cerrno>

#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/streams.h"

namespace scandroft {

std::string DiskArchiveOf(const std::string& archivePath) {
  return archivePath.substr(0, archivePath.find("::"));
}

std::string KeepArchiveCopy(const std::string& archiveFile) {
  // The link's own file: a hard link to a symbolic link would keep the link.
  const std::string file = ResolveWriteTarget(archiveFile);
  for (int n = 1;; ++n) {
    const std::string copy = file + ".~" + std::to_string(n) + "~";
    if (link(KernelPath(file).c_str(), KernelPath(copy).c_str()) == 0) {
      if (!SyncFolder(ExtractFilePath(copy))) {
        const int error = errno;
        DeleteFile(copy);
        throw Exception(SysErrorMessage(error));
      }
      return copy;
    }
    if (errno == EEXIST) continue;
    // No links here: a copy, never over another file.
    if (CopyFile(file, copy, true, false)) return copy;
    if (errno != EEXIST) throw Exception(SysErrorMessage(errno));
  }
}

}  // namespace scandroft
