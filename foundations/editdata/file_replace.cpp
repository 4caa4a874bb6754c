// Saving for the editor: the platform's atomic write with a backup step.
#include "foundations/editdata/file_replace.h"

#include <unistd.h>

#include "platform/files.h"
#include "platform/nofollow_folders.h"

namespace scandroft {

namespace {

// Keeps the current version of target as backupName (replacing an older
// one): a hard link where the file system allows, else a copy.
void KeepBackup(const std::string& target, const std::string& backupName) {
  const std::string backup = ResolveWriteTarget(backupName);
  std::string fromName, name;
  const TFolderHandle from(OpenParentHandle(target, fromName));
  const TFolderHandle to(OpenParentHandle(backup, name));
  KeepFileAt(from.Fd(), fromName, to.Fd(), name, backup);
}

}  // namespace

void WriteFileAtomically(const std::string& fileName, const std::string& backupName,
                         const std::function<void(TStream&)>& write) {
  const std::string target = ResolveWriteTarget(fileName);
  TFileInfo old;
  // A folder or special file is refused by the write itself, before any backup.
  if (!backupName.empty() && GetFileInfo(target, old) && !old.IsDirectory && !old.IsSpecial)
    KeepBackup(target, backupName);
  AtomicWriteFile(target, write);
}

}  // namespace scandroft
