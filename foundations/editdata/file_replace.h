// Saving a file with a backup of its old version, over the platform's safe
// replacement (platform/files.h): the new version is written beside the
// file and renamed over it, so the old content is never lost.
#pragma once

#include <functional>
#include <string>

namespace scandroft {

class TStream;

// Writes a new version of fileName through write, which gets a stream on an
// exclusive temporary file in the same folder; the file is flushed, given
// the old file's mode bits (a new file 0666 less the umask) and renamed over
// fileName (AtomicWriteFile). When write or any step raises, the temporary
// file is removed and fileName is untouched. With backupName, the old file
// is first linked (or copied) to backupName, replacing an older backup; a
// failed backup raises before anything is written.
void WriteFileAtomically(const std::string& fileName, const std::string& backupName,
                         const std::function<void(TStream&)>& write);

}  // namespace scandroft
