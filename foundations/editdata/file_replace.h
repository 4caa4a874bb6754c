// Replacing files without ever losing the old content.
//
// A file is replaced by rename(2), which swaps it in one step. Where that
// cannot work (across file systems) the content is first copied to an
// exclusive temporary file beside the destination, flushed to the device and
// renamed over it: the destination is never deleted or truncated before the
// new content is safely in place.
#pragma once

#include <functional>
#include <string>

namespace scandroft {

class TStream;

// Makes Dest a file with the content of Source, replacing any existing
// Dest; with Move, Source is gone afterwards. A move that the file system
// refuses gives false (Source and Dest untouched). Copying (Move false, or a
// move across file systems, CopyFile) keeps Source's modification time and
// mode bits and raises EFOpenError (Source cannot be read) or EWriteError
// (no temporary file beside Dest, or a failed write); Dest is then
// unchanged.
bool ReplaceFile(const std::string& Source, const std::string& Dest, bool Move);

// Creation times are not kept on Linux: nothing to stamp.
void TouchFileCreationTime(const std::string& FileName);

// The file a name stands for: symbolic links followed to the file they name
// (which need not exist yet), so that replacing it keeps the link a link;
// a loop of links raises EOSError (ResolveWriteTarget).
std::string ResolveFileLinks(const std::string& FileName);

// Writes a new version of FileName through Write, which gets a stream on an
// exclusive temporary file in the same folder; the file is flushed, given
// the old file's mode bits (a new file 0666 less the umask) and renamed over
// FileName (AtomicWriteFile). When Write or any step raises, the temporary
// file is removed and FileName is untouched. With BackupName, the old file
// is first linked (or copied) to BackupName, replacing an older backup; a
// failed backup raises before anything is written.
void WriteFileAtomically(const std::string& FileName, const std::string& BackupName,
                         const std::function<void(TStream&)>& Write);

// Creates an exclusive temporary file beside FileName (mode 0600) and
// returns its descriptor; Name receives its path. Raises EFCreateError.
int CreateTempFileBeside(const std::string& FileName, std::string& Name);

}  // namespace scandroft
