// Backups bound for an archive. A file on disk whose backup goes into an
// archive is changed long before that archive is written (once, when the
// run lets go of it). Meanwhile its original waits in a staged file beside
// the archive (a link to it, or a copy), and the run's record on disk names
// that file: a kill at any moment leaves every changed file with an
// original the undo finds. Once the archive is written the record names
// the members instead and the staged files go; an archive that cannot be
// written (a full disk, an abort) has every file it would have held put
// back as it was.
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>
#include <string_view>

#include "engine/run/concurrent_io.h"
#include "engine/run/scandroft_core.h"
#include "engine/run/scandroft_thread.h"
#include "model/action/action.h"
#include "model/archive/archive_list.h"
#include "model/results/results.h"
#include "model/target/file_control.h"
#include "model/undo/undo_action.h"
#include "model/undo/undo_run_record.h"
#include "platform/exceptions.h"
#include "platform/files.h"
#include "platform/nofollow_folders.h"
#include "platform/streams.h"

namespace scandroft {

namespace {

std::string ArchiveOf(const std::string& member) { return member.substr(0, member.rfind("::")); }
std::string MemberOf(const std::string& member) { return member.substr(member.rfind("::") + 2); }

}  // namespace

void TScandroftThread::RecordStagedAhead(const std::string& newContent) {
  if (FBackupStaged.Empty() || Core.UndoHistoryFile.empty()) return;
  TUndoFileRecord record;
  record.TargetFile = FTargetName;
  record.BackupFile = FBackupStaged.Path;
  record.BackupNeeded = true;
  record.BackupSize = FBackupSize;
  record.BackupAge = FBackupDate;
  record.Hexadecimal = FBinary;
  TFileInfo info;
  if (!newContent.empty() && GetFileInfo(newContent, info)) {
    record.TargetSize = info.Size;
    record.TargetAge = info.ModTime;
  }
  // The staged file's name is on disk already (its folder synced when it
  // was made) before the record that names it.
  WriteRunRecord({record}, true);
}

bool TScandroftThread::PutBack(const TStagedBackup& staged, const TUndoFile& record, std::string& why) {
  // Only the content this run put there is replaced: a file changed since
  // keeps its change, and its original stays in the staged file.
  TFileInfo info;
  if (!GetFileInfo(staged.Target, info) || info.Size != record.TargetSize || info.ModTime != record.TargetAge) {
    why = "\"" + staged.Target + "\" was changed meanwhile; its original stays in \"" + staged.Staged.Path + "\"";
    return false;
  }
  try {
    // Back the way the change went: through a link only in place.
    const bool followLinks = A.TargetType == ttSame;
    const std::string real = followLinks ? ResolveWriteTarget(staged.Target) : staged.Target;
    std::string name;
    const TFolderHandle folder(OpenParentHandle(KernelPath(real), name));
    // The staged link is the original itself, long on disk: a rename puts
    // it back whole. A copy from another file system is written back as
    // any file is, a link planted at the name meanwhile an error.
    if (!RenameFileAt(staged.Staged, folder.Fd(), name)) {
      if (errno != EXDEV) RaiseLastOSError(errno, "Cannot replace \"" + real + "\"");
      KeepFileAt(staged.Staged.FolderFd(), staged.Staged.Name, folder.Fd(), name, real);
      DeleteFileAt(staged.Staged);
    }
    fsync(folder.Fd());
  } catch (const Exception& e) {
    why = "its original stays in \"" + staged.Staged.Path + "\": " + e.Message();
    return false;
  }
  return true;
}

// The members each archive path left unwritten (now dropped, so that
// nothing writes them later); a nested archive that failed counts as
// unwritten whole (wholeArchives).
std::map<std::string, std::set<std::string>> TScandroftThread::UnwrittenMembers(
    const std::map<std::string, std::string>& failed, std::set<std::string>& wholeArchives) {
  std::map<std::string, std::set<std::string>> unwritten;
  for (const TStagedBackup& staged : FStagedBackups) {
    const std::string archive = ArchiveOf(staged.Backup);
    if (unwritten.count(archive)) continue;
    std::set<std::string>& names = unwritten[archive];
    try {
      for (std::string& name : ArchiveList().DiscardChanges(archive)) names.insert(std::move(name));
      if (failed.count(archive) && SplitArchivePath(archive) > 0) {
        wholeArchives.insert(archive);
        for (std::string outer = archive; SplitArchivePath(outer) > 0;) {
          outer = outer.substr(0, SplitArchivePath(outer) - 1);
          ArchiveList().DiscardChanges(outer);
        }
      }
    } catch (const Exception&) {
      wholeArchives.insert(archive);
    }
  }
  return unwritten;
}

void TScandroftThread::FinishStagedBackups(const std::vector<TFailedArchive>& failures) {
  if (FStagedBackups.empty()) return;
  std::map<std::string, std::string> failed;
  for (const TFailedArchive& failure : failures) failed.emplace(failure.Path, failure.Message);
  std::set<std::string> wholeArchives;
  std::map<std::string, std::set<std::string>> unwritten = UnwrittenMembers(failed, wholeArchives);
  std::map<std::string, int> recordAt;
  if (Core.UndoRecord)
    for (int i = 0; i < Core.UndoRecord->FileCount(); ++i) recordAt[Core.UndoRecord->Files(i).TargetFile] = i;
  // Each staged file goes (its archive holds it, or its change was given
  // up) or is put back.
  std::vector<TUndoFileRecord> written;
  std::vector<TFileAt> gone;
  struct TBack {
    const TStagedBackup* Staged;
    int At;
    bool Done = false;
    std::string Why;
  };
  std::vector<TBack> back;
  for (const TStagedBackup& staged : FStagedBackups) {
    const std::string archive = ArchiveOf(staged.Backup);
    const auto at = recordAt.find(staged.Target);
    if (staged.Target.empty() || at == recordAt.end()) {
      gone.push_back(staged.Staged);
    } else if (!wholeArchives.count(archive) && !unwritten[archive].count(MemberOf(staged.Backup))) {
      written.push_back(Core.UndoRecord->Files(at->second).Record());
      gone.push_back(staged.Staged);
    } else {
      back.push_back({&staged, at->second, false, {}});
    }
  }
  // Renames over files and flushes of folders wait for the disk: side by side.
  RunConcurrently(back.size(), [&](std::size_t i) {
    TBack& b = back[i];
    b.Done = PutBack(*b.Staged, Core.UndoRecord->Files(b.At), b.Why);
  });
  std::vector<std::string> putBack;
  std::set<int> dropped;
  for (TBack& b : back) {
    const TStagedBackup& staged = *b.Staged;
    const std::string archive = ArchiveOf(staged.Backup);
    const auto failure = failed.find(archive);
    std::string reason = Aborting() ? std::string("The run was aborted before the archive was written")
                         : failure != failed.end() ? failure->second
                                                   : std::string("The archive was not written");
    if (b.Done) {
      dropped.insert(b.At);
      putBack.push_back(staged.Target);
      reason += "; the file was put back as it was";
    } else {
      // The staged file stays the backup the undo restores from.
      Core.UndoRecord->Files(b.At).BackupFile = staged.Staged.Path;
      reason += "; " + b.Why;
    }
    std::erase_if(FPendingMembers, [&](const TPendingMember& m) { return m.Backup && m.Path == staged.Backup; });
    const std::string message = JoinMessage(
        Format("Unable to save backup file \"%s\" in archive \"%s\"", {MemberOf(staged.Backup), archive}), reason);
    if (staged.Record) {
      staged.Record->SetError(etBackupFail, message);
      if (b.Done && A.ActionType == atReplace) staged.Record->ResetTargets();
    } else if (Core.Results->ErrorType() == etNone) {
      Core.Results->SetError(etBackupFail, message);
    }
  }
  FStagedBackups.clear();
  // The record names the members before the staged files go: a kill in
  // between leaves both, never neither.
  WriteRunRecord(written, true);
  RunConcurrently(gone.size(), [&](std::size_t i) { DeleteFileAt(gone[i]); });
  // The files put back were synced in their folders before the record says so.
  if (Core.RunRecord && !FRunRecordFailed && !putBack.empty()) {
    try {
      Core.RunRecord->Drop(putBack, true);
    } catch (const Exception&) {
      // A record of a file put back finds it as before the run: harmless.
    }
  }
  for (auto i = dropped.rbegin(); i != dropped.rend(); ++i) Core.UndoRecord->RemoveFile(*i);
  if (Core.UndoRecord && Core.UndoRecord->FileCount() == 0) Core.UndoRecord.reset();
}

}  // namespace scandroft
